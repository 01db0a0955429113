"""The cut-scene level: a cellar with a chest whose lid comes off and a lamp
that lights."""
from look import *  # noqa: F401,F403


def cellar_background():
    img, d = canvas(1280, 720, STONE)
    for row, y in enumerate(range(0, 520, 52)):
        shift = (row % 2) * 60
        for x in range(-120 + shift, 1280, 120):
            d.rectangle((x, y, x + 118, y + 50), fill=STONE, outline=IRON, width=3)
    d.rectangle((0, 520, 1280, 720), fill=WOOD_DARK, outline=INK, width=OUTLINE)
    for x in range(0, 1280, 160):
        d.line([(x, 520), (x, 720)], fill=INK, width=3)
    return img


def chest():
    # The open chest: the lid (a picture of its own) covers the dark inside.
    img, d = canvas(144, 108)
    box(d, (6, 36, 138, 104), WOOD)
    d.rectangle((14, 36, 130, 50), fill=INK)
    for x in (30, 114):
        d.line([(x, 52), (x, 104)], fill=WOOD_DARK, width=8)
    box(d, (62, 54, 82, 72), GLOW, 3)                                   # the lock plate
    return img


def chest_lid():
    img, d = canvas(144, 72)
    d.chord((6, 8, 138, 100), 180, 360, fill=WOOD, outline=INK, width=OUTLINE)
    d.rectangle((6, 50, 138, 56), fill=INK)
    for x in (30, 114):
        d.line([(x, 12), (x, 52)], fill=WOOD_DARK, width=8)
    return img


PICTURES = {
    "cellar_background.png": cellar_background,
    "chest.png": chest,
    "chest_lid.png": chest_lid,
}
