"""Level 21 (the telescopic arm, the creature with the golden cup, the basket
it is dropped over, the arrow switches and their buttons), level 36 (the
floating lamp with its light circle and rider, the lean buttons, the
mechanism, the television of pulses, the heartbeat light and the small bug)
and the doors to both from level 1."""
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


# ---- Level 36: the lamp ride ------------------------------------------------

def lamp_background():
    img, d = canvas(1280, 720, NIGHT)
    d.rectangle((0, 640, 1280, 720), fill=STONE)
    for x in range(0, 1280, 80):
        d.line([(x, 640), (x + 40, 720)], fill=STONE_LIGHT, width=3)
    # The opening in the ceiling the ride ends at.
    box(d, (140, 0, 500, 30), DUSK)
    # The monitor's screen the trace runs across.
    box(d, (760, 300, 1240, 470), INK, 3)
    for y in range(320, 470, 30):
        d.line([(770, y), (1230, y)], fill=NIGHT, width=1)
    label(d, "LEVEL 36", (640, 40), 30)
    return img


def hanging_lamp():
    img, d = canvas(86, 58)
    d.polygon([(8, 54), (78, 54), (60, 14), (26, 14)], fill=IRON, outline=INK)
    box(d, (36, 2, 50, 14), IRON, 3)
    d.ellipse((30, 40, 56, 58), fill=GLOW, outline=INK, width=3)
    return img


def light_circle(lit):
    img, d = canvas(130, 130)
    fill = (255, 214, 102, 150) if lit else (255, 214, 102, 70)
    d.ellipse((4, 4, 126, 126), fill=fill, outline=INK, width=3)
    return img


def rider():
    img, d = canvas(36, 72)
    d.ellipse((8, 2, 28, 22), fill=CREAM, outline=INK, width=3)
    box(d, (8, 22, 28, 52), FIRE, 3)
    box(d, (8, 52, 16, 70), IRON, 2)
    box(d, (20, 52, 28, 70), IRON, 2)
    return img


def bone():
    img, d = canvas(11, 29)
    box(d, (1, 1, 10, 28), CREAM, 2)
    return img


def lean_button(direction, on):
    img, d = canvas(86, 86)
    box(d, (2, 2, 84, 84), WOOD if on else WOOD_DARK)
    fill = GLOW if on else STONE
    points = [(60, 20), (24, 43), (60, 66)] if direction == "left" else [(26, 20), (62, 43), (26, 66)]
    d.polygon(points, fill=fill, outline=INK)
    return img


def word_button(text, fill):
    img, d = canvas(115, 58)
    box(d, (2, 2, 113, 56), fill)
    label(d, text, (57, 29), 20, GLOW)
    return img


def mechanism(normal):
    img, d = canvas(86, 86)
    box(d, (4, 4, 82, 82), IRON)
    d.line([(43, 62), (26 if normal else 62, 22)], fill=STONE_LIGHT, width=8)
    d.ellipse((34, 54, 52, 72), fill=ORE_BLUE if normal else BRICK, outline=INK, width=3)
    return img


def pulse_tv(on):
    img, d = canvas(130, 101)
    box(d, (2, 2, 128, 86), WOOD_DARK)
    box(d, (12, 12, 118, 76), DUSK if on else INK, 3)
    if on:
        d.line([(20, 44), (50, 44), (58, 24), (66, 62), (74, 44), (110, 44)], fill=GLOW, width=4)
    box(d, (40, 86, 90, 99), IRON, 2)
    return img


def heart_light():
    img, d = canvas(58, 58)
    d.ellipse((4, 4, 54, 54), fill=BRICK, outline=INK, width=OUTLINE)
    d.ellipse((18, 18, 40, 40), fill=FIRE)
    return img


def pen():
    img, d = canvas(14, 14)
    d.ellipse((1, 1, 13, 13), fill=GLOW, outline=INK, width=2)
    return img


def small_bug(running):
    img, d = canvas(58, 43)
    d.ellipse((4, 8, 54, 40), fill=ORE_BLUE if not running else FIRE, outline=INK, width=3)
    for x in (20, 38):
        d.ellipse((x - 5, 16, x + 5, 26), fill=CREAM)
    for x in (14, 29, 44):
        d.line([(x, 38), (x - (6 if running else 0), 43)], fill=INK, width=3)
    return img


def lid(open_):
    img, d = canvas(72, 29)
    if open_:
        d.polygon([(4, 26), (36, 2), (40, 6), (12, 28)], fill=STONE_LIGHT, outline=INK)
    else:
        box(d, (2, 12, 70, 27), STONE_LIGHT, 3)
    return img


def finish_flag():
    img, d = canvas(58, 58)
    d.line([(10, 56), (10, 4)], fill=INK, width=4)
    d.polygon([(12, 4), (54, 14), (12, 26)], fill=GLOW, outline=INK)
    return img


PICTURES.update({
    "lamp_background.png": lamp_background,
    "lamp_lamp.png": hanging_lamp,
    "lamp_circle_dim.png": lambda: light_circle(False),
    "lamp_circle_lit.png": lambda: light_circle(True),
    "lamp_rider.png": rider,
    "lamp_bone.png": bone,
    "lamp_lean_left_on.png": lambda: lean_button("left", True),
    "lamp_lean_left_off.png": lambda: lean_button("left", False),
    "lamp_lean_right_on.png": lambda: lean_button("right", True),
    "lamp_lean_right_off.png": lambda: lean_button("right", False),
    "lamp_board.png": lambda: word_button("BOARD", WOOD),
    "lamp_go.png": lambda: word_button("GO", BRICK),
    "lamp_mechanism_broken.png": lambda: mechanism(False),
    "lamp_mechanism_normal.png": lambda: mechanism(True),
    "lamp_tv_off.png": lambda: pulse_tv(False),
    "lamp_tv_on.png": lambda: pulse_tv(True),
    "lamp_light.png": heart_light,
    "lamp_pen.png": pen,
    "lamp_bug.png": lambda: small_bug(False),
    "lamp_bug_run.png": lambda: small_bug(True),
    "lamp_lid.png": lambda: lid(False),
    "lamp_lid_open.png": lambda: lid(True),
    "lamp_finish.png": finish_flag,
    "lamp_mode_1.png": lambda: word_button("MODE 1", IRON),
    "lamp_mode_2.png": lambda: word_button("MODE 2", IRON),
    "lamp_mode_3.png": lambda: word_button("MODE 3", IRON),
    "lamp_door.png": lambda: door("LAMP", FIRE),
})
