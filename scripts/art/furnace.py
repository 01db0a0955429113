"""The furnace level's pictures."""
from look import *  # noqa: F401,F403


def furnace_background():
    img, d = canvas(1280, 720, BRICK)
    for row, y in enumerate(range(0, 500, 36)):
        shift = (row % 2) * 40
        for x in range(-80 + shift, 1280, 80):
            d.rectangle((x, y, x + 78, y + 34), fill=BRICK, outline=BRICK_DARK, width=3)
    # The floor the character walks on: world y = -3 is screen row 576.
    d.rectangle((0, 500, 1280, 720), fill=STONE, outline=INK, width=OUTLINE)
    for x in range(0, 1280, 120):
        d.line([(x, 500), (x - 60, 720)], fill=STONE_LIGHT, width=3)
    # The shelf under the bucket's place, at world x = -3.
    box(d, (346, 402, 518, 420), WOOD)
    return img


def stove():
    img, d = canvas(115, 144)
    box(d, (6, 20, 108, 140), IRON)
    box(d, (20, 0, 44, 24), IRON)           # chimney
    box(d, (22, 60, 92, 118), INK, 2)       # the open mouth
    d.rectangle((28, 98, 86, 114), fill=FIRE)
    d.rectangle((36, 90, 78, 100), fill=GLOW)
    return img


def bucket():
    img, d = canvas(72, 72)
    d.polygon([(10, 20), (62, 20), (54, 68), (18, 68)], fill=STONE_LIGHT, outline=INK, width=OUTLINE)
    d.arc((12, 0, 60, 40), 180, 360, fill=INK, width=OUTLINE)
    d.line([(14, 36), (58, 36)], fill=STONE, width=5)
    return img


def ore_pile(colour):
    img, d = canvas(72, 72)
    d.pieslice((2, 24, 70, 110), 180, 360, fill=colour, outline=INK, width=OUTLINE)
    for x, y in ((20, 46), (38, 38), (52, 50)):
        d.ellipse((x, y, x + 10, y + 8), fill=CREAM)
    return img


def ore_lumps(colour):
    # What a bucket or the stove holds: a few lumps of one ore.
    img, d = canvas(43, 29)
    for x, y in ((2, 10), (16, 4), (24, 12)):
        d.ellipse((x, y, x + 17, y + 16), fill=colour, outline=INK, width=3)
    return img


def valve():
    img, d = canvas(58, 43)
    box(d, (24, 20, 34, 43), IRON)
    d.ellipse((6, 2, 52, 30), fill=BRICK, outline=INK, width=OUTLINE)
    d.line([(12, 16), (46, 16)], fill=INK, width=4)
    return img


def tube():
    img, d = canvas(101, 115)
    box(d, (20, 10, 80, 112), STONE)
    d.line([(20, 40), (80, 40)], fill=INK, width=3)
    d.line([(20, 80), (80, 80)], fill=INK, width=3)
    return img


def exit_door():
    img, d = canvas(72, 144)
    box(d, (4, 4, 68, 143), WOOD)
    box(d, (14, 16, 58, 60), WOOD_DARK, 3)
    d.ellipse((48, 76, 60, 88), fill=GLOW, outline=INK, width=2)
    label(d, "EXIT", (36, 118), 16)
    return img


def toolbox():
    img, d = canvas(86, 72)
    box(d, (4, 24, 82, 68), BRICK)
    d.arc((26, 4, 60, 40), 180, 360, fill=INK, width=OUTLINE)
    box(d, (36, 36, 50, 48), STONE_LIGHT, 2)
    return img


PICTURES = {
    "furnace_background.png": furnace_background,
    "stove.png": stove,
    "bucket.png": bucket,
    "ore_grey.png": lambda: ore_pile(STONE),
    "ore_blue.png": lambda: ore_pile(ORE_BLUE),
    "ore_lumps_grey.png": lambda: ore_lumps(STONE),
    "ore_lumps_blue.png": lambda: ore_lumps(ORE_BLUE),
    "valve.png": valve,
    "tube.png": tube,
    "exit_door.png": exit_door,
    "toolbox.png": toolbox,
}
