"""The yard's last members: the energy field's remote and the locker, the
window whose mask opens, and the cards with their tear button; the icons of
the cards, the torn cards and the joker in the inventory bar (100 pixels,
144 a unit, as the other item icons)."""
from look import *  # noqa: F401,F403


def field_remote():
    img, d = canvas(72, 101)
    box(d, (4, 2, 68, 99), IRON)
    for i, (x, y) in enumerate(((22, 24), (50, 24), (22, 56), (50, 56))):
        d.ellipse((x - 10, y - 10, x + 10, y + 10), fill=GLOW if i == 3 else STONE_LIGHT, outline=INK, width=2)
    label(d, "4", (50, 56), 12, INK)
    d.line([(36, 74), (36, 94)], fill=ALARM, width=4)
    return img


def locker():
    img, d = canvas(72, 101)
    box(d, (2, 2, 70, 99), STONE)
    box(d, (10, 10, 62, 91), STONE_LIGHT, 3)
    box(d, (48, 44, 58, 58), IRON, 2)
    return img


def mask_frame():
    img, d = canvas(101, 101)
    d.ellipse((4, 4, 97, 97), outline=INK, width=8)
    d.ellipse((8, 8, 93, 93), outline=WOOD, width=4)
    return img


def mask_shape():
    img, d = canvas(101, 101)
    d.ellipse((10, 10, 91, 91), fill=CREAM)
    return img


def mask_sky():
    img, d = canvas(101, 101)
    d.ellipse((8, 8, 93, 93), fill=NIGHT)
    for x, y in ((20, 30), (60, 18), (78, 60), (34, 70), (52, 44)):
        d.ellipse((x - 4, y - 4, x + 4, y + 4), fill=GLOW)
    return img


def mask_shutter():
    img, d = canvas(101, 101)
    d.ellipse((8, 8, 93, 93), fill=WOOD_DARK, outline=INK, width=3)
    d.line([(10, 50), (91, 50)], fill=INK, width=3)
    return img


def cards():
    img, d = canvas(101, 72)
    for i, x in enumerate((14, 36, 58)):
        box(d, (x, 8 + 4 * (i % 2), x + 30, 62), CREAM, 3)
        d.ellipse((x + 9, 26, x + 21, 38), fill=ALARM if i == 1 else INK)
    return img


def tear_button():
    img, d = canvas(101, 58)
    box(d, (2, 2, 99, 56), WOOD)
    label(d, "TEAR", (50, 29), 20, CREAM)
    return img


def deck():
    img, d = canvas(72, 58)
    for k in range(3):
        box(d, (8 + 3 * k, 10 - 3 * k, 60 + 3 * k, 50 - 3 * k), CREAM, 3)
    d.ellipse((30, 20, 44, 34), fill=ALARM)
    return img


def item_cards():
    img, d = canvas(100, 100)
    for k in range(3):
        box(d, (16 + 8 * k, 22 - 4 * k, 62 + 8 * k, 86 - 4 * k), CREAM, 3)
    d.ellipse((50, 40, 68, 58), fill=ALARM)
    return img


def item_torn_cards():
    img, d = canvas(100, 100)
    d.polygon([(16, 20), (50, 20), (44, 50), (54, 84), (16, 84)], fill=CREAM, outline=INK)
    d.polygon([(58, 20), (86, 20), (86, 84), (62, 84), (52, 50)], fill=CREAM, outline=INK)
    return img


def item_joker():
    img, d = canvas(100, 100)
    box(d, (22, 10, 78, 90), CREAM, 3)
    d.polygon([(34, 46), (50, 22), (66, 46)], fill=MOSS, outline=INK)
    d.ellipse((40, 46, 60, 66), fill=SKIN, outline=INK, width=2)
    return img


PICTURES = {
    "yard_field_remote.png": field_remote,
    "yard_locker.png": locker,
    "yard_mask_frame.png": mask_frame,
    "yard_mask_shape.png": mask_shape,
    "yard_mask_sky.png": mask_sky,
    "yard_mask_shutter.png": mask_shutter,
    "yard_cards.png": cards,
    "yard_tear_button.png": tear_button,
    "yard_deck.png": deck,
    "item_yard_cards.png": item_cards,
    "item_torn_cards.png": item_torn_cards,
    "item_joker.png": item_joker,
}
