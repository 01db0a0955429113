"""The options panel, its controls, the in-game menu and the hero's body part."""
from look import *  # noqa: F401,F403
from menu import menu_button


def options_panel():
    # A wooden board behind the options column, bottom left of the menu.
    img, d = canvas(260, 400)
    d.rounded_rectangle((2, 2, 257, 397), radius=18, fill=WOOD_DARK, outline=INK, width=OUTLINE)
    d.rounded_rectangle((12, 12, 247, 387), radius=12, fill=WOOD, outline=INK, width=2)
    for y in (96, 176, 256, 336):
        d.line([(16, y), (243, y)], fill=WOOD_DARK, width=3)
    for x, y in ((22, 22), (236, 22), (22, 376), (236, 376)):
        d.ellipse((x - 5, y - 5, x + 5, y + 5), fill=IRON, outline=INK)
    return img


def option_button():
    # Light and plain, so the caption reads on it; the chosen language tints it black.
    img, d = canvas(180, 40)
    d.rounded_rectangle((1, 1, 178, 38), radius=10, fill=STONE_LIGHT, outline=INK, width=3)
    d.line([(10, 33), (169, 33)], fill=STONE, width=3)
    return img


def option_check(on):
    img, d = canvas(28, 28)
    d.rounded_rectangle((1, 1, 26, 26), radius=5, fill=CREAM if on else STONE, outline=INK, width=3)
    if on:
        d.line([(6, 14), (12, 20), (22, 7)], fill=MOSS_DARK, width=5)
    return img


def menu_ingame_button():
    # Three bars: the in-game menu, top left of a level.
    img, d = canvas(72, 72)
    d.rounded_rectangle((2, 2, 69, 69), radius=14, fill=BRICK, outline=INK, width=OUTLINE)
    for y in (22, 35, 48):
        d.rounded_rectangle((18, y - 4, 53, y + 4), radius=4, fill=CREAM, outline=INK, width=2)
    return img


def ingame_menu_panel():
    img, d = canvas(420, 300)
    d.rounded_rectangle((2, 2, 417, 297), radius=20, fill=NIGHT, outline=INK, width=OUTLINE)
    d.rounded_rectangle((14, 14, 405, 285), radius=14, fill=DUSK, outline=INK, width=2)
    box(d, (196, 24, 224, 60), GLOW, 3)
    d.line([(210, 30), (210, 54)], fill=FIRE, width=4)
    return img


def telo_belt():
    # The hero's belt with its buckle: a body part the level tester watches.
    img, d = canvas(36, 12)
    d.rounded_rectangle((1, 2, 34, 9), radius=3, fill=WOOD_DARK, outline=INK, width=2)
    d.rectangle((13, 0, 22, 11), fill=GLOW, outline=INK, width=2)
    return img


def click_ripple():
    # A warm ring around the tap, drawn over every menu; its middle stays clear
    # so the button under it still reads.
    img, d = canvas(120, 120)
    d.ellipse((2, 2, 117, 117), outline=INK, width=2)
    d.ellipse((4, 4, 115, 115), outline=GLOW, width=8)
    d.ellipse((12, 12, 107, 107), outline=INK, width=2)
    d.ellipse((24, 24, 95, 95), outline=CREAM, width=3)
    return img


PICTURES = {
    "options_panel.png": options_panel,
    "option_button.png": option_button,
    "option_check_on.png": lambda: option_check(True),
    "option_check_off.png": lambda: option_check(False),
    "menu_ingame_button.png": menu_ingame_button,
    "ingame_menu_panel.png": ingame_menu_panel,
    "telo_belt.png": telo_belt,
    "click_ripple.png": click_ripple,
    # The menu's buttons without a word: their captions are labels in the player's language.
    "button_blank.png": lambda: menu_button(""),
    "button_blank_pressed.png": lambda: menu_button("", True),
    "button_blank_wide.png": lambda: menu_button("", width=216),
    "button_blank_wide_pressed.png": lambda: menu_button("", True, width=216),
}
