"""Item icons: what the inventory bar shows and the dragged item carries.
100 x 100 pixels, the bar's icon size; in the scene they stand at half a
world unit (the sprites' 144 pixels a unit)."""
from look import *  # noqa: F401,F403

S = 100


def nozzle(good):
    img, d = canvas(S, S)
    d.polygon([(20, 30), (80, 30), (62, 78), (38, 78)], fill=GLOW if good else STONE, outline=INK, width=OUTLINE)
    box(d, (14, 18, 86, 32), IRON)
    if good:
        box(d, (42, 78, 58, 94), IRON, 3)
    else:
        # Bent and cracked: it fits, but nothing passes it.
        d.polygon([(38, 78), (50, 78), (30, 96), (22, 92)], fill=IRON, outline=INK)
        d.line([(46, 36), (56, 50), (48, 64)], fill=ALARM, width=4)
    return img


def rag():
    img, d = canvas(S, S)
    d.polygon([(14, 30), (60, 14), (88, 40), (80, 82), (30, 88), (10, 60)], fill=CREAM, outline=INK, width=OUTLINE)
    d.line([(24, 44), (70, 34)], fill=STONE_LIGHT, width=4)
    d.line([(22, 66), (72, 60)], fill=STONE_LIGHT, width=4)
    return img


def cloth():
    img, d = canvas(S, S)
    d.rounded_rectangle((12, 24, 88, 80), radius=10, fill=ORE_BLUE, outline=INK, width=OUTLINE)
    for y in (38, 52, 66):
        d.line([(18, y), (82, y)], fill=CREAM, width=3)
    return img


def rope(short):
    img, d = canvas(S, S)
    turns = 1 if short else 3
    for i in range(turns):
        r = 34 - i * 9
        d.ellipse((50 - r, 50 - r, 50 + r, 50 + r), outline=INK, width=10)
        d.ellipse((50 - r, 50 - r, 50 + r, 50 + r), outline=WOOD, width=5)
    if short:
        d.line([(70, 70), (90, 92)], fill=INK, width=10)
        d.line([(70, 70), (90, 92)], fill=WOOD, width=5)
    return img


def lamp(lit):
    img, d = canvas(S, S)
    if lit:
        d.ellipse((18, 14, 82, 78), fill=(255, 214, 102, 110))
    d.arc((34, 4, 66, 30), 180, 360, fill=INK, width=OUTLINE)
    box(d, (30, 18, 70, 26), IRON, 3)
    box(d, (34, 26, 66, 74), GLOW if lit else NIGHT, 3)
    d.line([(50, 30), (50, 70)], fill=FIRE if lit else IRON, width=6)
    box(d, (26, 74, 74, 88), IRON, 3)
    return img


def oil():
    img, d = canvas(S, S)
    box(d, (42, 8, 58, 26), IRON, 3)
    d.rounded_rectangle((22, 24, 78, 92), radius=14, fill=MOSS, outline=INK, width=OUTLINE)
    d.polygon([(50, 44), (60, 62), (50, 72), (40, 62)], fill=GLOW, outline=INK, width=2)
    return img


def knife():
    img, d = canvas(S, S)
    d.polygon([(16, 84), (70, 24), (86, 14), (78, 32), (26, 92)], fill=STONE_LIGHT, outline=INK, width=OUTLINE)
    d.line([(12, 88), (34, 66)], fill=INK, width=16)
    d.line([(14, 86), (32, 68)], fill=WOOD, width=9)
    return img


PICTURES = {
    "item_right_nozzle.png": lambda: nozzle(True),
    "item_wrong_nozzle.png": lambda: nozzle(False),
    "item_rag.png": rag,
    "item_cloth.png": cloth,
    "item_rope.png": lambda: rope(False),
    "item_short_rope.png": lambda: rope(True),
    "item_lamp.png": lambda: lamp(False),
    "item_lit_lamp.png": lambda: lamp(True),
    "item_oil.png": oil,
    "item_knife.png": knife,
}
