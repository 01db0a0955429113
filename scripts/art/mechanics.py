"""The yard of objects that act on their own: the walker and its arrows, the
shooting figures, the watcher whose eyes follow, the falling leaves, the box,
the sliding picture, the exit, and the door to the yard from level 1."""
from look import *  # noqa: F401,F403


def yard_background():
    img, d = canvas(1280, 720, DUSK)
    d.rectangle((0, 500, 1280, 720), fill=STONE)
    for x in range(0, 1280, 96):
        d.line([(x, 500), (x + 48, 720)], fill=STONE_LIGHT, width=3)
    # The zone the figures guard, under them.
    box(d, (496, 504, 784, 640), NIGHT, 3)
    return img


def walker():
    img, d = canvas(58, 115)
    d.ellipse((13, 2, 45, 34), fill=CREAM, outline=INK, width=OUTLINE)
    box(d, (9, 34, 49, 86), FIRE)
    box(d, (11, 86, 25, 113), IRON)
    box(d, (33, 86, 47, 113), IRON)
    return img


def arrow(direction):
    img, d = canvas(72, 72)
    box(d, (2, 2, 70, 70), WOOD)
    points = [(18, 20), (54, 36), (18, 52)] if direction == "right" else [(54, 20), (18, 36), (54, 52)]
    d.polygon(points, fill=GLOW, outline=INK)
    return img


def figure():
    img, d = canvas(72, 108)
    box(d, (14, 40, 58, 104), STONE_LIGHT)
    d.ellipse((16, 4, 56, 44), fill=STONE, outline=INK, width=OUTLINE)
    box(d, (50, 56, 72, 66), INK, 2)  # the barrel
    return img


def watcher():
    img, d = canvas(144, 72)
    d.ellipse((4, 4, 140, 68), fill=BRICK, outline=INK, width=OUTLINE)
    for x in (40, 104):
        d.ellipse((x - 18, 18, x + 18, 54), fill=CREAM, outline=INK, width=3)
        d.ellipse((x - 6, 30, x + 6, 42), fill=INK)
    return img


def leaf():
    img, d = canvas(29, 18)
    d.ellipse((1, 1, 28, 17), fill=FIRE, outline=INK, width=2)
    d.line([(3, 9), (26, 9)], fill=BRICK_DARK, width=2)
    return img


def crate():
    img, d = canvas(101, 101)
    box(d, (3, 3, 98, 98), WOOD)
    d.line([(8, 8), (93, 93)], fill=WOOD_DARK, width=6)
    d.line([(93, 8), (8, 93)], fill=WOOD_DARK, width=6)
    label(d, "!", (50, 50), 34, GLOW)
    return img


def tablet():
    img, d = canvas(173, 115)
    box(d, (2, 2, 171, 113), IRON)
    box(d, (14, 12, 159, 103), NIGHT, 2)
    return img


def tablet_picture():
    img, d = canvas(58, 58)
    d.ellipse((4, 4, 54, 54), fill=ORE_BLUE, outline=INK, width=3)
    d.rectangle((22, 22, 36, 36), fill=GLOW)
    return img


def exit_sign():
    img, d = canvas(115, 72)
    box(d, (2, 2, 113, 70), IRON)
    label(d, "EXIT", (57, 36), 22, GLOW)
    return img


def yard_door():
    img, d = canvas(101, 72)
    box(d, (3, 3, 98, 70), WOOD)
    d.ellipse((36, 14, 64, 42), fill=FIRE, outline=INK, width=3)
    label(d, "YARD", (50, 56), 14)
    return img


PICTURES = {
    "mechanics_background.png": yard_background,
    "mechanics_pers.png": walker,
    "mechanics_arrow_right.png": lambda: arrow("right"),
    "mechanics_arrow_left.png": lambda: arrow("left"),
    "mechanics_figure.png": figure,
    "mechanics_watcher.png": watcher,
    "mechanics_leaf.png": leaf,
    "mechanics_box.png": crate,
    "mechanics_ipad.png": tablet,
    "mechanics_ipad_picture.png": tablet_picture,
    "mechanics_exit.png": exit_sign,
    "mechanics_door.png": yard_door,
}


def boom():
    import math
    import random

    rng = random.Random(909)
    n = int(0.8 * RATE)
    out, low = [], 0.0
    for i in range(n):
        low += 0.05 * (rng.uniform(-1, 1) - low)  # a dull rumble under the crack
        crack = rng.uniform(-1, 1) * math.exp(-40 * i / RATE)
        out.append(0.9 * (0.6 * crack + 3.0 * low) * math.exp(-5 * i / RATE))
    return out


SOUNDS = {
    "Box_Boom.wav": boom,
}


def television():
    img, d = canvas(144, 101)
    box(d, (2, 2, 142, 88), WOOD_DARK)
    box(d, (14, 12, 130, 78), NIGHT, 3)
    for y in (24, 40, 56):
        d.line([(22, y), (122, y)], fill=DUSK, width=4)
    box(d, (40, 88, 104, 99), IRON, 2)
    return img


def hill():
    img, d = canvas(144, 86)
    d.polygon([(2, 84), (72, 6), (142, 84)], fill=STONE, outline=INK)
    d.polygon([(56, 24), (72, 6), (88, 24)], fill=CREAM)
    return img


def head():
    img, d = canvas(58, 58)
    d.ellipse((3, 3, 55, 55), fill=STONE_LIGHT, outline=INK, width=OUTLINE)
    d.ellipse((30, 20, 44, 34), fill=INK)
    return img


PICTURES.update({
    "mechanics_tv.png": television,
    "mechanics_hill.png": hill,
    "mechanics_head.png": head,
})


def cloud():
    img, d = canvas(115, 72)
    for xy in ((4, 22, 60, 68), (36, 4, 96, 56), (62, 24, 112, 70)):
        d.ellipse(xy, fill=CREAM, outline=INK, width=3)
    return img


PICTURES["mechanics_cloud.png"] = cloud


def spring_button():
    img, d = canvas(72, 72)
    box(d, (6, 44, 66, 68), IRON)
    for y in (36, 26, 16):
        d.line([(20, y + 8), (52, y)], fill=STONE_LIGHT, width=4)
    box(d, (16, 4, 56, 18), FIRE, 3)
    return img


def portal_bug():
    img, d = canvas(72, 58)
    d.ellipse((4, 10, 68, 54), fill=ORE_BLUE, outline=INK, width=OUTLINE)
    for x in (24, 48):
        d.ellipse((x - 6, 20, x + 6, 32), fill=CREAM)
    d.line([(20, 10), (12, 0)], fill=INK, width=3)
    d.line([(52, 10), (60, 0)], fill=INK, width=3)
    return img


PICTURES["mechanics_spring.png"] = spring_button
PICTURES["mechanics_portal_bug.png"] = portal_bug
