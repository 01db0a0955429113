"""The puzzle hall's pictures: eight close-ups of switches and moving parts,
the machines of its lower row, the covers of the close-ups not yet reached,
and the door to the hall from level 1."""
from look import *  # noqa: F401,F403


def hall_background():
    img, d = canvas(1280, 720, NIGHT)
    for x in range(0, 1280, 64):
        d.line([(x, 0), (x, 720)], fill=DUSK, width=2)
    d.rectangle((0, 0, 1280, 100), fill=INK)
    return img


def panel():
    # One close-up: 4.4 x 2.8 units.
    img, d = canvas(317, 202)
    box(d, (2, 2, 314, 199), IRON)
    box(d, (12, 12, 304, 189), DUSK, 2)
    return img


def cover():
    img, d = canvas(317, 202)
    box(d, (2, 2, 314, 199), WOOD_DARK)
    for y in range(20, 200, 36):
        d.line([(6, y), (310, y)], fill=WOOD, width=6)
    d.ellipse((140, 82, 176, 118), fill=IRON, outline=INK, width=OUTLINE)
    d.rectangle((154, 100, 162, 124), fill=INK)
    return img


def knob(fill):
    img, d = canvas(36, 36)
    d.ellipse((3, 3, 33, 33), fill=fill, outline=INK, width=OUTLINE)
    return img


def square_button(fill, mark=None):
    img, d = canvas(43, 43)
    box(d, (3, 3, 40, 40), fill)
    if mark:
        label(d, mark, (21, 21), 18)
    return img


def lamp_socket():
    img, d = canvas(43, 58)
    box(d, (8, 36, 35, 55), IRON)
    d.ellipse((4, 2, 39, 38), fill=CREAM, outline=INK, width=OUTLINE)
    return img


def lamp_hook():
    img, d = canvas(36, 50)
    d.line([(18, 0), (18, 16)], fill=INK, width=4)
    d.ellipse((4, 14, 32, 46), fill=GLOW, outline=INK, width=OUTLINE)
    return img


def slab():
    img, d = canvas(22, 86)
    box(d, (2, 2, 20, 84), STONE_LIGHT)
    return img


def arrow(direction):
    img, d = canvas(43, 43)
    box(d, (3, 3, 40, 40), BRICK)
    pts = [(12, 21), (30, 10), (30, 32)] if direction == "left" else [(31, 21), (13, 10), (13, 32)]
    d.polygon(pts, fill=CREAM, outline=INK)
    return img


def figure_part(w, h, fill):
    img, d = canvas(w, h)
    d.rounded_rectangle((3, 3, w - 3, h - 3), radius=8, fill=fill, outline=INK, width=OUTLINE)
    return img


def sword():
    img, d = canvas(22, 94)
    d.polygon([(11, 2), (18, 16), (18, 70), (4, 70), (4, 16)], fill=STONE_LIGHT, outline=INK)
    box(d, (0, 70, 21, 76), WOOD_DARK, 2)
    box(d, (7, 76, 15, 92), WOOD, 2)
    return img


def dial():
    img, d = canvas(58, 58)
    d.ellipse((3, 3, 55, 55), fill=WOOD, outline=INK, width=OUTLINE)
    d.ellipse((22, 22, 36, 36), fill=WOOD_DARK, outline=INK, width=2)
    return img


def dial_mark():
    # Stands at the dial's rim where it points: top, right, bottom, left.
    img, d = canvas(14, 14)
    d.ellipse((1, 1, 13, 13), fill=CREAM, outline=INK, width=2)
    return img


def lever():
    img, d = canvas(36, 58)
    box(d, (6, 40, 30, 55), IRON)
    d.line([(18, 44), (28, 8)], fill=INK, width=6)
    d.ellipse((20, 0, 36, 16), fill=FIRE, outline=INK, width=3)
    return img


def machine():
    img, d = canvas(115, 101)
    box(d, (4, 20, 110, 97), IRON)
    for x in (24, 56, 88):
        box(d, (x - 8, 2, x + 8, 24), STONE, 3)
    d.ellipse((40, 40, 76, 76), fill=GLOW, outline=INK, width=OUTLINE)
    return img


def plate():
    img, d = canvas(86, 43)
    box(d, (3, 14, 83, 40), IRON)
    d.ellipse((18, 4, 68, 22), fill=FIRE, outline=INK, width=3)
    return img


def kettle():
    img, d = canvas(58, 58)
    d.ellipse((6, 14, 52, 56), fill=BRICK, outline=INK, width=OUTLINE)
    d.line([(46, 28), (57, 18)], fill=INK, width=5)
    d.arc((14, 0, 44, 30), 180, 360, fill=INK, width=4)
    return img


def floor_tile():
    img, d = canvas(86, 29)
    box(d, (2, 2, 84, 27), STONE)
    d.line([(30, 2), (24, 27)], fill=STONE_LIGHT, width=3)
    d.line([(60, 2), (54, 27)], fill=STONE_LIGHT, width=3)
    return img


def water():
    img, d = canvas(72, 36)
    box(d, (2, 2, 70, 34), ORE_BLUE)
    for x in range(8, 66, 16):
        d.arc((x, 8, x + 14, 20), 180, 360, fill=CREAM, width=2)
    return img


def jar(fill):
    img, d = canvas(43, 50)
    box(d, (6, 10, 37, 47), CREAM)
    box(d, (10, 2, 33, 12), WOOD_DARK, 3)
    if fill:
        d.rectangle((10, 47 - fill, 33, 43), fill=ORE_BLUE)
    return img


def tramp():
    img, d = canvas(50, 86)
    box(d, (8, 30, 42, 84), WOOD_DARK)
    d.ellipse((10, 2, 40, 32), fill=CREAM, outline=INK, width=OUTLINE)
    return img


def octopus():
    img, d = canvas(72, 72)
    d.ellipse((12, 2, 60, 46), fill=BRICK, outline=INK, width=OUTLINE)
    for x in range(10, 66, 12):
        d.line([(x, 40), (x - 4, 70)], fill=INK, width=5)
    d.ellipse((24, 16, 32, 24), fill=CREAM)
    d.ellipse((40, 16, 48, 24), fill=CREAM)
    return img


def hall_door():
    img, d = canvas(72, 144)
    box(d, (4, 4, 68, 143), IRON)
    for y in (28, 60, 92):
        box(d, (18, y, 54, y + 20), GLOW, 3)
    label(d, "HALL", (36, 124), 16)
    return img


PICTURES = {
    "hall_background.png": hall_background,
    "hall_panel.png": panel,
    "hall_cover.png": cover,
    "knob.png": lambda: knob(STONE),
    "knob_lit.png": lambda: knob(GLOW),
    "ring_button.png": lambda: square_button(STONE_LIGHT),
    "board_button.png": lambda: square_button(WOOD),
    "reset_button.png": lambda: square_button(IRON, "R"),
    "lamp_socket.png": lamp_socket,
    "lamp_hook.png": lamp_hook,
    "door_slab.png": slab,
    "arrow_left.png": lambda: arrow("left"),
    "arrow_right.png": lambda: arrow("right"),
    "figure_body.png": lambda: figure_part(58, 58, STONE),
    "figure_head.png": lambda: figure_part(43, 36, STONE_LIGHT),
    "figure_crown.png": lambda: figure_part(43, 22, GLOW),
    "figure_arrow.png": lambda: figure_part(14, 43, BRICK),
    "sword.png": sword,
    "dial.png": dial,
    "dial_mark.png": dial_mark,
    "timed_button.png": lambda: square_button(FIRE),
    "lever.png": lever,
    "machine.png": machine,
    "plate.png": plate,
    "kettle.png": kettle,
    "floor_tile.png": floor_tile,
    "water.png": water,
    "jar_empty.png": lambda: jar(0),
    "jar_full.png": lambda: jar(33),
    "tramp.png": tramp,
    "octopus.png": octopus,
    "hall_door.png": hall_door,
}
