"""Level 21 (the telescopic arm, the creature with the golden cup, the basket
it is dropped over, the arrow switches and their buttons) and the doors to it
from level 1."""
from look import *  # noqa: F401,F403

GOLD = GLOW


def arm_background():
    img, d = canvas(1280, 720, NIGHT)
    d.rectangle((0, 600, 1280, 720), fill=STONE)
    for x in range(0, 1280, 80):
        d.line([(x, 600), (x + 40, 720)], fill=STONE_LIGHT, width=3)
    # The beam the arm hangs from, and the shelf of the arrows.
    box(d, (200, 40, 440, 70), IRON)
    box(d, (760, 286, 1240, 326), WOOD)
    label(d, "LEVEL 21", (640, 40), 30)
    return img


def arm_head():
    img, d = canvas(43, 43)
    d.ellipse((3, 3, 40, 40), fill=IRON, outline=INK, width=OUTLINE)
    d.line([(12, 30), (21, 40), (30, 30)], fill=STONE_LIGHT, width=4)
    return img


def arm_stick():
    img, d = canvas(18, 158)
    box(d, (3, 0, 15, 157), STONE_LIGHT, 3)
    d.line([(9, 8), (9, 150)], fill=STONE, width=2)
    return img


def arm_joint():
    img, d = canvas(29, 29)
    d.ellipse((2, 2, 27, 27), fill=FIRE, outline=INK, width=3)
    return img


def golden_cup():
    img, d = canvas(36, 43)
    d.polygon([(3, 3), (33, 3), (26, 24), (10, 24)], fill=GOLD, outline=INK)
    box(d, (15, 24, 21, 34), GOLD, 2)
    box(d, (8, 34, 28, 41), GOLD, 2)
    return img


def creature():
    img, d = canvas(130, 101)
    d.ellipse((6, 20, 124, 98), fill=ORE_BLUE, outline=INK, width=OUTLINE)
    for x in (44, 86):
        d.ellipse((x - 11, 40, x + 11, 62), fill=CREAM, outline=INK, width=3)
        d.ellipse((x - 4, 48, x + 4, 56), fill=INK)
    d.line([(30, 24), (18, 2)], fill=INK, width=4)
    d.line([(100, 24), (112, 2)], fill=INK, width=4)
    return img


def basket():
    img, d = canvas(86, 58)
    d.polygon([(2, 4), (84, 4), (72, 56), (14, 56)], fill=WOOD, outline=INK)
    for x in (24, 43, 62):
        d.line([(x, 8), (x - 4 + (x - 43) // 6, 52)], fill=WOOD_DARK, width=3)
    return img


def arrow_switch():
    img, d = canvas(86, 43)
    d.polygon([(2, 12), (56, 12), (56, 2), (84, 21), (56, 41), (56, 31), (2, 31)], fill=FIRE, outline=INK)
    return img


def push_button(mark):
    img, d = canvas(72, 72)
    box(d, (2, 2, 70, 70), WOOD)
    if mark == "left":
        d.polygon([(50, 18), (20, 36), (50, 54)], fill=GLOW, outline=INK)
    elif mark == "right":
        d.polygon([(22, 18), (52, 36), (22, 54)], fill=GLOW, outline=INK)
    else:
        d.ellipse((20, 20, 52, 52), fill=GLOW, outline=INK, width=3)
    return img


def arm_lever():
    img, d = canvas(101, 72)
    box(d, (2, 2, 99, 70), IRON)
    label(d, "TAP", (50, 36), 24, GLOW)
    return img


def solved_lamp():
    img, d = canvas(43, 43)
    d.ellipse((3, 3, 40, 40), fill=GLOW, outline=INK, width=OUTLINE)
    return img


def door(text, lamp):
    img, d = canvas(101, 58)
    box(d, (3, 3, 98, 55), BRICK)
    d.ellipse((38, 8, 62, 32), fill=lamp, outline=INK, width=3)
    label(d, text, (50, 44), 14)
    return img


PICTURES = {
    "arm_background.png": arm_background,
    "arm_head.png": arm_head,
    "arm_stick.png": arm_stick,
    "arm_joint.png": arm_joint,
    "arm_cup.png": golden_cup,
    "arm_creature.png": creature,
    "arm_basket.png": basket,
    "arm_arrow.png": arrow_switch,
    "arm_push_left.png": lambda: push_button("left"),
    "arm_push_right.png": lambda: push_button("right"),
    "arm_push_centre.png": lambda: push_button("centre"),
    "arm_lever.png": arm_lever,
    "arm_solved.png": solved_lamp,
    "arm_door.png": lambda: door("ARM", GOLD),
}
