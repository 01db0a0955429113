"""Level 19's bathyscaphe on ropes: the water, the craft with its hook, the
rope segments, the stops, the remote-control panel with its buttons, and the
door to the level from level 1. Level 25's fight: the arena, the large
creature and its club, the small creature and its fist, the hero, the two
knife spots, the level's buttons and its door."""
from look import *  # noqa: F401,F403

WATER = (40, 84, 120, 255)
WATER_DEEP = (28, 56, 92, 255)
ROPE = (196, 160, 104, 255)


def water_background():
    img, d = canvas(1280, 720, WATER)
    for y in range(0, 720, 8):
        shade = tuple(int(a + (b - a) * y / 720) for a, b in zip(WATER, WATER_DEEP))
        d.rectangle((0, y, 1280, y + 8), fill=shade)
    d.rectangle((0, 0, 1280, 28), fill=DUSK)  # the surface the ropes hang from
    for x in range(40, 1280, 160):
        d.ellipse((x, 640, x + 90, 700), fill=MOSS_DARK, outline=INK, width=3)
    return img


def craft():
    img, d = canvas(130, 101)
    d.ellipse((8, 8, 122, 80), fill=GLOW, outline=INK, width=OUTLINE)
    d.ellipse((40, 22, 76, 58), fill=ORE_BLUE, outline=INK, width=3)  # the porthole
    box(d, (56, 78, 74, 98), IRON, 3)  # the hook's mount
    return img


def hook():
    img, d = canvas(36, 36)
    d.arc((4, 4, 32, 32), 0, 200, fill=INK, width=6)
    d.arc((4, 4, 32, 32), 0, 200, fill=STONE_LIGHT, width=3)
    return img


def rope_part():
    img, d = canvas(12, 26)
    d.rounded_rectangle((2, 0, 10, 25), radius=3, fill=ROPE, outline=INK, width=2)
    return img


def stop_buoy():
    img, d = canvas(44, 44)
    d.ellipse((4, 4, 40, 40), fill=ALARM, outline=INK, width=3)
    d.ellipse((14, 14, 30, 30), fill=CREAM)
    return img


def panel():
    img, d = canvas(360, 100)
    box(d, (2, 2, 358, 98), IRON)
    box(d, (12, 12, 348, 88), NIGHT, 2)
    return img


def rope_button(n):
    def draw():
        img, d = canvas(72, 72)
        box(d, (2, 2, 70, 70), WOOD)
        label(d, str(n), (36, 36), 34, GLOW)
        return img
    return draw


def go_button():
    img, d = canvas(72, 72)
    box(d, (2, 2, 70, 70), MOSS)
    label(d, "GO", (36, 36), 26, CREAM)
    return img


def door():
    img, d = canvas(101, 72)
    box(d, (3, 3, 98, 70), WATER)
    d.ellipse((30, 10, 70, 44), fill=GLOW, outline=INK, width=3)
    label(d, "19", (50, 57), 14)
    return img


PICTURES = {
    "bathy_background.png": water_background,
    "bathy_craft.png": craft,
    "bathy_hook.png": hook,
    "bathy_rope_part.png": rope_part,
    "bathy_stop.png": stop_buoy,
    "bathy_panel.png": panel,
    "bathy_button_0.png": rope_button(0),
    "bathy_button_1.png": rope_button(1),
    "bathy_button_go.png": go_button,
    "bathy_door.png": door,
}


def arena():
    img, d = canvas(1280, 720, NIGHT)
    d.rectangle((0, 470, 1280, 720), fill=BRICK_DARK)
    for x in range(0, 1280, 128):
        box(d, (x, 470, x + 128, 520), BRICK, 3)
    d.ellipse((1130, 150, 1230, 250), fill=GLOW)  # the moon over the arena
    return img


def creature():
    img, d = canvas(144, 173)
    d.ellipse((8, 30, 136, 150), fill=MOSS, outline=INK, width=OUTLINE)
    for x in (48, 96):
        d.ellipse((x - 12, 60, x + 12, 84), fill=CREAM, outline=INK, width=3)
        d.ellipse((x - 4, 68, x + 4, 76), fill=ALARM)
    box(d, (30, 146, 56, 171), MOSS_DARK, 3)
    box(d, (88, 146, 114, 171), MOSS_DARK, 3)
    return img


def club():
    img, d = canvas(144, 36)
    box(d, (2, 12, 96, 24), WOOD, 3)
    d.ellipse((90, 2, 142, 34), fill=WOOD_DARK, outline=INK, width=3)
    return img


def small_creature():
    img, d = canvas(72, 72)
    d.ellipse((4, 10, 68, 68), fill=ORE_BLUE, outline=INK, width=OUTLINE)
    d.ellipse((20, 26, 32, 38), fill=CREAM)
    d.ellipse((40, 26, 52, 38), fill=CREAM)
    d.line([(18, 10), (10, 0)], fill=INK, width=3)
    d.line([(54, 10), (62, 0)], fill=INK, width=3)
    return img


def fist():
    img, d = canvas(58, 44)
    d.ellipse((2, 2, 56, 42), fill=ORE_BLUE, outline=INK, width=3)
    return img


def hero():
    img, d = canvas(58, 130)
    d.ellipse((13, 2, 45, 34), fill=SKIN, outline=INK, width=OUTLINE)
    box(d, (9, 34, 49, 92), ALARM)
    box(d, (11, 92, 25, 128), IRON)
    box(d, (33, 92, 47, 128), IRON)
    return img


def knife(ready):
    def draw():
        img, d = canvas(72, 72)
        box(d, (2, 2, 70, 70), GLOW if ready else STONE)
        d.polygon([(14, 58), (50, 22), (58, 14), (50, 30)], fill=STONE_LIGHT, outline=INK)
        box(d, (10, 52, 22, 64), WOOD_DARK, 2)
        return img
    return draw


def fight_button(text):
    def draw():
        img, d = canvas(101, 58)
        box(d, (2, 2, 99, 56), WOOD)
        label(d, text, (50, 29), 20, CREAM)
        return img
    return draw


def fight_door():
    img, d = canvas(101, 72)
    box(d, (3, 3, 98, 70), BRICK)
    box(d, (36, 12, 64, 44), MOSS, 3)
    label(d, "25", (50, 57), 14)
    return img


PICTURES.update({
    "fight_background.png": arena,
    "fight_creature.png": creature,
    "fight_club.png": club,
    "fight_small_creature.png": small_creature,
    "fight_fist.png": fist,
    "fight_hero.png": hero,
    "fight_knife_waiting.png": knife(False),
    "fight_knife_ready.png": knife(True),
    "fight_button_up.png": fight_button("UP"),
    "fight_button_strike.png": fight_button("STRIKE"),
    "fight_button_swing.png": fight_button("SWING"),
    "fight_button_walk.png": fight_button("WALK"),
    "fight_button_wait.png": fight_button("WAIT"),
    "fight_button_aim.png": fight_button("AIM"),
    "fight_door.png": fight_door,
})
