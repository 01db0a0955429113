"""The Boot menu's pictures."""
from look import *  # noqa: F401,F403


def menu_background():
    img, d = canvas(1280, 720, NIGHT)
    d.rectangle((0, 360, 1280, 720), fill=DUSK)
    # A row of hills and a lantern on its post: the game's sign.
    for i, x in enumerate(range(-80, 1360, 240)):
        d.ellipse((x, 430 - (i % 2) * 40, x + 360, 760), fill=IRON, outline=INK, width=OUTLINE)
    box(d, (624, 250, 656, 560), WOOD_DARK)
    box(d, (590, 150, 690, 260), GLOW)
    d.polygon([(580, 150), (700, 150), (640, 100)], fill=IRON, outline=INK)
    d.line([(640, 160), (640, 250)], fill=FIRE, width=10)
    label(d, "LANTERN", (640, 60), 72, GLOW)
    return img


def saves_background():
    # The saved-games menu: the same night and hills, no sign, so the panel and
    # its texts stand clear.
    img, d = canvas(1280, 720, NIGHT)
    d.rectangle((0, 360, 1280, 720), fill=DUSK)
    for i, x in enumerate(range(-80, 1360, 240)):
        d.ellipse((x, 520 - (i % 2) * 40, x + 360, 860), fill=IRON, outline=INK, width=OUTLINE)
    return img


def loading_background():
    # Between scenes: the lantern on black; the percentage is written below it.
    img, d = canvas(1280, 720, (12, 12, 20, 255))
    box(d, (610, 250, 670, 340), GLOW)
    d.polygon([(600, 250), (680, 250), (640, 215)], fill=IRON, outline=INK)
    d.line([(640, 262), (640, 330)], fill=FIRE, width=8)
    box(d, (630, 340, 650, 420), WOOD_DARK, 3)
    label(d, "Loading", (640, 500), 40, CREAM)
    return img


def menu_button(text, pressed=False, width=144):
    # Pressed: pushed in, darker and without its top light, the label lower.
    img, d = canvas(width, 72)
    if pressed:
        d.rounded_rectangle((2, 5, width - 3, 69), radius=14, fill=BRICK_DARK, outline=INK, width=OUTLINE)
        label(d, text, (width // 2, 41), 26, GLOW)
        return img
    d.rounded_rectangle((2, 2, width - 3, 69), radius=14, fill=BRICK, outline=INK, width=OUTLINE)
    d.rounded_rectangle((10, 10, width - 11, 30), radius=8, fill=BRICK_DARK)
    label(d, text, (width // 2, 38), 26)
    return img


PICTURES = {
    "menu_background.png": menu_background,
    "saves_background.png": saves_background,
    "loading_background.png": loading_background,
}

SOUNDS = {
    # A short click for every tap on a button.
    "tap.wav": lambda: mix(tone(1200, 0.05, decay=0.012, volume=0.5), noise(0.02, decay=0.006, volume=0.3)),
}
