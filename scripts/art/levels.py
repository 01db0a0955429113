"""The small demo levels around the furnace: level 1 (the yard with the
furnace's door), level 2, the walk level's paths and the items storeroom.
World points map to pixels as x = 640 + 72 * wx, y = 360 - 72 * wy."""
from look import *  # noqa: F401,F403
from menu import menu_button


def px(wx, wy):
    return 640 + 72 * wx, 360 - 72 * wy


def small_button(text):
    # The walk level's buttons: 1.2 x 0.8 world units.
    img, d = canvas(86, 58)
    d.rounded_rectangle((2, 2, 83, 55), radius=10, fill=WOOD, outline=INK, width=OUTLINE)
    label(d, text, (43, 29), 15)
    return img


def night_sky(d):
    d.rectangle((0, 0, 1280, 720), fill=NIGHT)
    for i, (x, y) in enumerate(((90, 60), (300, 120), (520, 40), (760, 90), (980, 50), (1180, 130), (420, 200))):
        r = 3 + i % 2
        d.ellipse((x - r, y - r, x + r, y + r), fill=CREAM)


def level1_background():
    img, d = canvas(1280, 720)
    night_sky(d)
    d.ellipse((1040, 40, 1130, 130), fill=CREAM, outline=INK, width=OUTLINE)   # the moon
    d.rectangle((0, 470, 1280, 720), fill=MOSS_DARK, outline=INK, width=OUTLINE)
    # The furnace house on the left, its door where the Furnace button is.
    box(d, (60, 200, 520, 520), BRICK)
    for y in range(220, 500, 40):
        d.line([(64, y), (516, y)], fill=BRICK_DARK, width=3)
    d.polygon([(40, 210), (290, 90), (540, 210)], fill=IRON, outline=INK, width=OUTLINE)
    box(d, (400, 70, 450, 160), IRON)
    for i, (x, y) in enumerate(((420, 40), (446, 14), (478, 0))):
        d.ellipse((x, y, x + 26 - 4 * i, y + 22 - 4 * i), fill=STONE_LIGHT, outline=INK, width=2)
    box(d, (200, 330, 360, 520), WOOD_DARK)
    box(d, (250, 250, 310, 300), GLOW, 3)                                        # a lit window
    # The path out to the right, to the next level's sign.
    d.polygon([(640, 720), (820, 470), (900, 470), (1000, 720)], fill=STONE, outline=INK, width=3)
    box(d, (1002, 430, 1014, 560), WOOD_DARK, 3)
    return img


def level2_background():
    img, d = canvas(1280, 720, DUSK)
    d.rectangle((0, 0, 1280, 300), fill=NIGHT)
    for i, x in enumerate(range(-100, 1400, 200)):
        h = 120 + (i * 53) % 90
        d.polygon([(x, 470), (x + 100, 470 - h), (x + 200, 470)], fill=MOSS_DARK, outline=INK, width=3)
    d.rectangle((0, 470, 1280, 720), fill=MOSS, outline=INK, width=OUTLINE)
    for x in range(40, 1280, 160):
        box(d, (x, 380, x + 16, 480), WOOD_DARK, 3)                               # a fence
    d.line([(0, 410), (1280, 410)], fill=WOOD, width=8)
    label(d, "LEVEL 2", (640, 120), 64, GLOW)
    return img


def level3_background():
    # Dawn over a lake: the last level before the way home to the menu.
    img, d = canvas(1280, 720, DUSK)
    d.rectangle((0, 0, 1280, 200), fill=NIGHT)
    d.ellipse((560, 300, 720, 460), fill=GLOW, outline=INK, width=OUTLINE)   # the rising sun
    d.rectangle((0, 380, 1280, 720), fill=ORE_BLUE, outline=INK, width=OUTLINE)
    for y in range(410, 720, 50):
        d.line([(100 + y % 200, y), (1180 - y % 160, y)], fill=CREAM, width=2)
    d.polygon([(0, 720), (0, 520), (380, 480), (820, 720)], fill=MOSS, outline=INK, width=OUTLINE)
    label(d, "LEVEL 3", (640, 120), 64, GLOW)
    return img


def walk_background():
    img, d = canvas(1280, 720, MOSS)
    d.rectangle((0, 0, 1280, 150), fill=NIGHT)
    # The paths between the way-points: gate, bridge, well, cellar.
    gate, bridge, well, cellar = px(-6, -2), px(-1, -2), px(3, 0), px(3, -4)
    for a, b in ((gate, bridge), (bridge, well), (well, cellar), (cellar, gate)):
        d.line([a, b], fill=INK, width=46)
        d.line([a, b], fill=STONE_LIGHT, width=38)
    # A stream under the bridge.
    d.polygon([(560, 150), (620, 150), (640, 720), (560, 720)], fill=ORE_BLUE, outline=INK, width=3)
    box(d, (bridge[0] - 90, bridge[1] - 26, bridge[0] + 90, bridge[1] + 26), WOOD, 3)
    # The gate, the well and the cellar's trapdoor.
    box(d, (gate[0] - 60, gate[1] - 120, gate[0] - 44, gate[1] + 10), WOOD_DARK, 3)
    box(d, (gate[0] + 44, gate[1] - 120, gate[0] + 60, gate[1] + 10), WOOD_DARK, 3)
    d.ellipse((well[0] - 54, well[1] - 110, well[0] + 54, well[1] - 50), fill=STONE, outline=INK, width=OUTLINE)
    d.ellipse((well[0] - 40, well[1] - 102, well[0] + 40, well[1] - 60), fill=NIGHT)
    box(d, (cellar[0] - 50, cellar[1] + 6, cellar[0] + 50, cellar[1] + 60), WOOD_DARK)
    return img


def storeroom_background():
    img, d = canvas(1280, 720, WOOD_DARK)
    for x in range(0, 1280, 90):
        d.line([(x, 0), (x, 500)], fill=INK, width=3)
    d.rectangle((0, 500, 1280, 720), fill=STONE, outline=INK, width=OUTLINE)
    return img


def shelf():
    img, d = canvas(144, 144)
    for y in (30, 80, 130):
        box(d, (4, y, 140, y + 10), WOOD, 3)
    for x, c in ((20, ORE_BLUE), (60, GLOW), (100, CREAM)):
        box(d, (x, 48, x + 26, 80), c, 3)
    return img


def crate():
    img, d = canvas(144, 144)
    box(d, (8, 20, 136, 140), WOOD)
    d.line([(8, 20), (136, 140)], fill=WOOD_DARK, width=10)
    d.line([(136, 20), (8, 140)], fill=WOOD_DARK, width=10)
    return img


def dark_door():
    img, d = canvas(144, 216)
    box(d, (14, 6, 130, 214), INK)
    box(d, (26, 18, 118, 214), NIGHT, 3)
    d.ellipse((96, 110, 108, 122), fill=STONE_LIGHT)
    return img


def well():
    img, d = canvas(144, 144)
    box(d, (30, 10, 40, 90), WOOD_DARK, 3)
    box(d, (104, 10, 114, 90), WOOD_DARK, 3)
    d.polygon([(16, 14), (72, 0), (128, 14)], fill=BRICK, outline=INK, width=3)
    d.rectangle((14, 70, 130, 140), fill=STONE, outline=INK, width=OUTLINE)
    d.ellipse((14, 56, 130, 90), fill=NIGHT, outline=INK, width=OUTLINE)
    return img


PICTURES = {
    "level1_background.png": level1_background,
    "level2_background.png": level2_background,
    "level3_background.png": level3_background,
    "walk_background.png": walk_background,
    "storeroom_background.png": storeroom_background,
    "button_furnace.png": lambda: menu_button("Furnace"),
    "button_level2.png": lambda: menu_button("Level 2"),
    "button_level3.png": lambda: menu_button("Level 3"),
    "button_furnace_pressed.png": lambda: menu_button("Furnace", True),
    "button_level2_pressed.png": lambda: menu_button("Level 2", True),
    "button_level3_pressed.png": lambda: menu_button("Level 3", True),
    "button_menu.png": lambda: menu_button("Menu"),
    "button_menu_pressed.png": lambda: menu_button("Menu", True),
    "button_to_well.png": lambda: small_button("Well"),
    "button_to_cellar.png": lambda: small_button("Cellar"),
    "button_to_gate.png": lambda: small_button("Gate"),
    "button_where.png": lambda: small_button("Where?"),
    "shelf.png": shelf,
    "crate.png": crate,
    "dark_door.png": dark_door,
    "well.png": well,
}
