"""The furnace level's pictures."""
from PIL import ImageDraw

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
    "bucket.png": bucket,
    "ore_grey.png": lambda: ore_pile(STONE),
    "ore_blue.png": lambda: ore_pile(ORE_BLUE),
    "ore_lumps_grey.png": lambda: ore_lumps(STONE),
    "ore_lumps_blue.png": lambda: ore_lumps(ORE_BLUE),
    "tube.png": tube,
    "exit_door.png": exit_door,
    "toolbox.png": toolbox,
}


# --- The furnace's objects in each of their states --------------------------


def stove_body(d):
    box(d, (6, 20, 108, 140), IRON)
    box(d, (20, 0, 44, 24), IRON)           # chimney
    for x in (14, 100):
        d.ellipse((x - 4, 128, x + 4, 136), fill=STONE_LIGHT, outline=INK, width=2)  # rivets


def stove_cold():
    # The door shut, the glass dark: nothing burns.
    img, d = canvas(115, 144)
    stove_body(d)
    box(d, (22, 60, 92, 118), WOOD_DARK, 3)
    box(d, (36, 72, 78, 100), NIGHT, 3)      # the door's window
    d.ellipse((82, 84, 90, 92), fill=STONE_LIGHT, outline=INK, width=2)
    return img


def stove_open():
    # The door swung aside, the mouth empty and waiting for ore.
    img, d = canvas(115, 144)
    stove_body(d)
    box(d, (22, 60, 92, 118), INK, 2)
    d.rectangle((26, 108, 88, 114), fill=BRICK_DARK)
    d.polygon([(8, 56), (22, 60), (22, 118), (8, 124)], fill=WOOD_DARK, outline=INK, width=3)
    return img


def stove_fired():
    # Burning: flames in the mouth, the iron lit, smoke from the chimney.
    img, d = canvas(115, 144)
    stove_body(d)
    d.rectangle((10, 24, 104, 136), outline=FIRE, width=3)
    box(d, (22, 60, 92, 118), INK, 2)
    d.rectangle((26, 96, 88, 114), fill=FIRE)
    for x in (30, 48, 66):
        d.polygon([(x, 100), (x + 9, 66), (x + 18, 100)], fill=GLOW, outline=FIRE, width=2)
    for i, (x, y) in enumerate(((32, 6), (46, 0), (60, 4))):
        d.ellipse((x, y, x + 16 - i * 2, y + 14 - i * 2), fill=STONE_LIGHT, outline=INK, width=2)
    return img


def stove_puff():
    # A try that does not catch: a grey puff out of the open mouth.
    img = stove_open()
    d = ImageDraw.Draw(img)
    for x, y, r in ((40, 70, 14), (62, 64, 16), (52, 84, 12)):
        d.ellipse((x - r, y - r, x + r, y + r), fill=STONE_LIGHT, outline=INK, width=2)
    return img


def valve_turned(horizontal):
    img, d = canvas(58, 43)
    box(d, (24, 20, 34, 43), IRON)
    d.ellipse((6, 2, 52, 30), fill=BRICK, outline=INK, width=OUTLINE)
    if horizontal:
        d.line([(12, 16), (46, 16)], fill=INK, width=5)
    else:
        d.line([(29, 4), (29, 28)], fill=INK, width=5)
    return img


def tube_door():
    # The inspection hatch on the tube, shut.
    img, d = canvas(58, 29)
    box(d, (2, 2, 55, 26), IRON, 3)
    for x in (10, 47):
        d.ellipse((x - 3, 11, x + 3, 17), fill=STONE_LIGHT)
    return img


PICTURES.update({
    "stove.png": stove_cold,
    "stove_open.png": stove_open,
    "stove_fired.png": stove_fired,
    "stove_puff.png": stove_puff,
    "valve.png": lambda: valve_turned(False),
    "valve_horizontal.png": lambda: valve_turned(True),
    "tube_door.png": tube_door,
})

SOUNDS = {
    # Picking something up: a quick rising pair.
    "pickup.wav": lambda: mix(tone(523, 0.1, decay=0.05), tone(784, 0.18, decay=0.08), at=[0, 0.07]),
    # The stove catching: a dark whoosh and a low roar.
    "stove.wav": lambda: mix(noise(0.9, decay=0.35, volume=0.6, smooth=0.93, attack=0.08),
                             tone(70, 0.9, decay=0.4, volume=0.35, attack=0.05)),
    # The valve: a metal squeak sliding up, then a clank.
    "valve.wav": lambda: mix(tone(600, 0.25, decay=0.2, volume=0.35, slide=1400),
                             noise(0.08, decay=0.02, volume=0.5, smooth=0.4), at=[0, 0.24]),
}
