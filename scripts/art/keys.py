"""The key counter, its button and green light, and the key windows.

The windows are drawn at their size on the 1280 x 720 screen.
"""
from look import *  # noqa: F401,F403


def key_shape(d, x, y, size, fill):
    r = size // 4
    d.ellipse((x, y, x + 2 * r, y + 2 * r), fill=fill, outline=INK, width=OUTLINE)
    d.ellipse((x + r - r // 2, y + r - r // 2, x + r + r // 2, y + r + r // 2), fill=WOOD_DARK, outline=INK, width=2)
    d.rectangle((x + 2 * r - 2, y + r - 6, x + size, y + r + 6), fill=fill, outline=INK, width=3)
    d.rectangle((x + size - 18, y + r + 4, x + size - 8, y + r + 18), fill=fill, outline=INK, width=3)
    d.rectangle((x + size - 36, y + r + 4, x + size - 26, y + r + 14), fill=fill, outline=INK, width=3)


def key_button():
    img, d = canvas(96, 96)
    d.rounded_rectangle((4, 4, 92, 92), radius=18, fill=IRON, outline=INK, width=OUTLINE)
    key_shape(d, 12, 26, 72, GLOW)
    return img


def key_light():
    img, d = canvas(28, 28)
    d.ellipse((2, 2, 26, 26), fill=(88, 204, 96, 255), outline=INK, width=3)
    d.ellipse((8, 7, 14, 13), fill=CREAM)
    return img


def key_panel():
    img, d = canvas(160, 64)
    d.rounded_rectangle((2, 2, 157, 61), radius=14, fill=WOOD_DARK, outline=INK, width=OUTLINE)
    return img


def window(title, lines):
    img, d = canvas(560, 320)
    d.rounded_rectangle((4, 4, 555, 315), radius=24, fill=WOOD, outline=INK, width=OUTLINE)
    d.rounded_rectangle((20, 20, 539, 299), radius=16, fill=WOOD_DARK)
    label(d, title, (280, 62), 34, GLOW)
    for i, text in enumerate(lines):
        label(d, text, (280, 128 + 40 * i), 24)
    return img


def window_button(text, fill):
    img, d = canvas(200, 64)
    d.rounded_rectangle((4, 4, 195, 59), radius=14, fill=fill, outline=INK, width=OUTLINE)
    label(d, text, (100, 32), 26)
    return img


PICTURES = {
    "key_button.png": key_button,
    "key_light.png": key_light,
    "key_panel.png": key_panel,
    "key_window_offer.png": lambda: window("A key for an ad?", ["Watch one advertisement", "and earn one key."]),
    "key_window_no_ads.png": lambda: window("No advertisement", ["None can be shown now.", "Try again later."]),
    "key_window_debt.png": lambda: window("You owe keys", ["Your balance is below zero.", "Watch an ad to pay it back."]),
    "key_button_yes.png": lambda: window_button("Watch", (70, 132, 212, 255)),
    "key_button_no.png": lambda: window_button("Close", BRICK),
}
