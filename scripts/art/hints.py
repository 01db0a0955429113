"""The hint television, its mini-game, the hint button and the help pictures.

The mini-game's pieces are drawn at 72 pixels per unit of the run; the
television shows the run at 0.4 of that size.
"""
from look import *  # noqa: F401,F403

SCREEN = (432, 252)  # the television's screen, 6 x 3.5 units


def tv_frame():
    img, d = canvas(576, 432)
    d.rounded_rectangle((2, 2, 573, 429), radius=30, fill=WOOD, outline=INK, width=OUTLINE)
    d.rounded_rectangle((18, 18, 557, 413), radius=22, fill=WOOD_DARK)
    # The window the screen shows through (its centre 0.5 units above the set's).
    d.rectangle((64, 46, 512, 314), fill=IRON, outline=INK, width=OUTLINE)
    d.rectangle((72, 54, 504, 306), fill=CLEAR)
    # The panel the buttons sit on.
    d.rounded_rectangle((60, 330, 516, 410), radius=14, fill=IRON, outline=INK, width=OUTLINE)
    for x in (96, 480):
        d.ellipse((x - 12, 358, x + 12, 382), fill=STONE_LIGHT, outline=INK, width=2)
    return img


def tv_shutter():
    img, d = canvas(*SCREEN, STONE)
    for y in range(0, SCREEN[1], 28):
        d.rectangle((0, y, SCREEN[0], y + 24), fill=STONE, outline=INK, width=2)
        d.line([(0, y + 6), (SCREEN[0], y + 6)], fill=STONE_LIGHT, width=3)
    label(d, "?", (SCREEN[0] // 2, SCREEN[1] // 2), 120, GLOW)
    return img


def tv_night():
    img, d = canvas(*SCREEN, NIGHT)
    d.rectangle((0, 200, SCREEN[0], SCREEN[1]), fill=DUSK)
    for i in range(40):
        x, y = (i * 97) % SCREEN[0], (i * 53) % 190
        d.ellipse((x, y, x + 3, y + 3), fill=CREAM)
    return img


def tv_mask():
    img, _ = canvas(*SCREEN, CREAM)
    return img


def button(kind):
    img, d = canvas(72, 72)
    d.ellipse((4, 4, 68, 68), fill=BRICK, outline=INK, width=OUTLINE)
    if kind == "up":
        d.polygon([(36, 18), (56, 48), (16, 48)], fill=CREAM, outline=INK)
    elif kind == "down":
        d.polygon([(36, 54), (56, 24), (16, 24)], fill=CREAM, outline=INK)
    elif kind == "fire":
        d.ellipse((24, 24, 48, 48), fill=GLOW, outline=INK, width=3)
    else:
        d.line([(22, 22), (50, 50)], fill=CREAM, width=8)
        d.line([(50, 22), (22, 50)], fill=CREAM, width=8)
    return img


def piece():
    # A small lantern flying right.
    img, d = canvas(72, 72)
    d.polygon([(6, 20), (6, 52), (24, 36)], fill=FIRE, outline=INK)
    box(d, (20, 16, 60, 56), GLOW)
    d.rectangle((28, 24, 52, 48), fill=FIRE)
    d.polygon([(60, 26), (70, 36), (60, 46)], fill=IRON, outline=INK)
    return img


def shot():
    img, d = canvas(29, 14)
    d.ellipse((1, 1, 27, 12), fill=GLOW, outline=INK, width=2)
    return img


def column(w, h):
    img, d = canvas(w, h)
    box(d, (2, 2, w - 3, h - 3), STONE)
    for y in range(20, h - 10, 40):
        d.line([(6, y), (w - 6, y)], fill=STONE_LIGHT, width=3)
    return img


def spikes(w, h, down):
    img, d = canvas(w, h)
    base = 0 if down else h - 24
    box(d, (2, base + 2 if down else base, w - 3, base + 22 if down else h - 3), IRON)
    tip = h - 4 if down else 4
    root = 24 if down else h - 24
    step = 36
    for x in range(0, w, step):
        d.polygon([(x + 2, root), (x + step - 2, root), (x + step // 2, tip)], fill=STONE_LIGHT, outline=INK)
    return img


def cube():
    img, d = canvas(144, 144)
    box(d, (4, 4, 139, 139), BRICK)
    box(d, (28, 28, 115, 115), BRICK_DARK, 3)
    d.line([(28, 28), (115, 115)], fill=INK, width=3)
    d.line([(115, 28), (28, 115)], fill=INK, width=3)
    return img


def hedgehog(dead):
    img, d = canvas(144, 144 if not dead else 72)
    if dead:
        d.ellipse((8, 24, 136, 70), fill=WOOD_DARK, outline=INK, width=OUTLINE)
        for x in (40, 100):
            d.line([(x - 8, 36), (x + 8, 52)], fill=INK, width=4)
            d.line([(x + 8, 36), (x - 8, 52)], fill=INK, width=4)
        return img
    for i in range(9):
        x = 14 + i * 14
        d.polygon([(x, 60), (x + 14, 60), (x + 7, 6 + (i % 2) * 10)], fill=WOOD_DARK, outline=INK)
    d.ellipse((6, 40, 138, 140), fill=WOOD, outline=INK, width=OUTLINE)
    d.ellipse((20, 72, 40, 92), fill=CREAM, outline=INK, width=3)
    d.ellipse((26, 78, 34, 86), fill=INK)
    d.ellipse((0, 96, 16, 110), fill=INK)
    return img


def bars(w, h):
    img, d = canvas(w, h)
    for x in range(4, w - 4, 14):
        d.rectangle((x, 0, x + 8, h), fill=IRON, outline=INK, width=2)
    return img


def hatch():
    img, d = canvas(144, 648)
    box(d, (4, 4, 139, 643), WOOD)
    for y in range(60, 640, 120):
        d.line([(8, y), (136, y)], fill=WOOD_DARK, width=5)
    d.ellipse((100, 300, 124, 348), fill=GLOW, outline=INK, width=3)
    return img


def finish():
    img, d = canvas(72, 648)
    for row, y in enumerate(range(0, 648, 36)):
        for col, x in enumerate(range(0, 72, 36)):
            d.rectangle((x, y, x + 35, y + 35), fill=CREAM if (row + col) % 2 else INK)
    return img


def hint_button():
    img, d = canvas(96, 96)
    d.ellipse((4, 4, 92, 92), fill=GLOW, outline=INK, width=OUTLINE)
    label(d, "?", (48, 50), 56, BRICK)
    return img


def hint_icons():
    # The hint group's sign: a small television.
    img, d = canvas(96, 72)
    box(d, (6, 10, 90, 66), WOOD)
    d.rectangle((16, 18, 64, 58), fill=NIGHT, outline=INK, width=3)
    d.ellipse((72, 24, 82, 34), fill=STONE_LIGHT, outline=INK, width=2)
    d.line([(30, 10), (20, 0)], fill=INK, width=3)
    d.line([(50, 10), (60, 0)], fill=INK, width=3)
    return img


def help_picture(title, steps):
    img, d = canvas(*SCREEN, CREAM)
    d.rectangle((0, 0, SCREEN[0] - 1, SCREEN[1] - 1), outline=INK, width=OUTLINE)
    label(d, title, (SCREEN[0] // 2, 30), 28, BRICK)
    for i, text in enumerate(steps):
        y = 80 + i * 52
        d.ellipse((24, y - 16, 56, y + 16), fill=GLOW, outline=INK, width=3)
        label(d, str(i + 1), (40, y), 20, INK)
        d.text((72, y), text, font=font(22), fill=INK, anchor="lm")
    return img


PICTURES = {
    "tv_frame.png": tv_frame,
    "tv_shutter.png": tv_shutter,
    "tv_night.png": tv_night,
    "tv_mask.png": tv_mask,
    "tv_button_up.png": lambda: button("up"),
    "tv_button_down.png": lambda: button("down"),
    "tv_button_fire.png": lambda: button("fire"),
    "tv_button_exit.png": lambda: button("exit"),
    "run_piece.png": piece,
    "run_shot.png": shot,
    "run_column.png": lambda: column(144, 360),
    "run_spikes_top.png": lambda: spikes(144, 216, True),
    "run_spikes_bottom.png": lambda: spikes(144, 468, False),
    "run_cube.png": cube,
    "run_hedgehog.png": lambda: hedgehog(False),
    "run_hedgehog_dead.png": lambda: hedgehog(True),
    "run_shutter.png": lambda: bars(43, 648),
    "run_hatch.png": hatch,
    "run_finish.png": finish,
    "hint_button.png": hint_button,
    "hint_icons.png": hint_icons,
    "help_level1.png": lambda: help_picture("Level 1", ["Tap the furnace door", "Walk in and look around"]),
    "help_level2.png": lambda: help_picture("Level 2", ["Go back to level 1", "Take the furnace door"]),
    "help_furnace.png": lambda: help_picture("The furnace", ["Fit the right nozzle", "Grey and blue ore in", "Turn the valve, fire"]),
}


# --- The tutorial level ---------------------------------------------------


def tutorial_background():
    img, d = canvas(1280, 720, DUSK)
    d.rectangle((0, 0, 1280, 300), fill=NIGHT)
    for x in range(0, 1280, 160):
        d.rectangle((x, 300, x + 150, 500), fill=WOOD, outline=WOOD_DARK, width=4)
    d.rectangle((0, 500, 1280, 720), fill=STONE, outline=INK, width=OUTLINE)
    return img


def cannon():
    img, d = canvas(144, 108)
    d.polygon([(20, 40), (130, 20), (136, 52), (26, 72)], fill=IRON, outline=INK)
    d.ellipse((130, 18, 142, 54), fill=INK)
    for x in (30, 90):
        d.ellipse((x, 56, x + 44, 100), fill=WOOD, outline=INK, width=OUTLINE)
    return img


def ring():
    img, d = canvas(72, 72)
    d.ellipse((8, 8, 64, 64), outline=INK, width=14)
    d.ellipse((10, 10, 62, 62), outline=GLOW, width=8)
    return img


def ring_stand():
    img, d = canvas(72, 144)
    box(d, (30, 40, 42, 140), WOOD_DARK)
    box(d, (8, 128, 64, 142), WOOD)
    d.line([(36, 40), (36, 8)], fill=IRON, width=6)
    return img


def basket():
    img, d = canvas(108, 72)
    d.polygon([(6, 20), (102, 20), (88, 68), (20, 68)], fill=WOOD, outline=INK, width=OUTLINE)
    for x in range(24, 96, 16):
        d.ellipse((x, 8, x + 14, 24), outline=IRON, width=4)
    return img


def ball_pile():
    img, d = canvas(108, 72)
    for x, y in ((10, 36), (40, 36), (70, 36), (25, 10), (55, 10)):
        d.ellipse((x, y, x + 30, y + 30), fill=IRON, outline=INK, width=3)
    return img


def item_icon(kind):
    img, d = canvas(100, 100)
    d.rounded_rectangle((4, 4, 96, 96), radius=14, fill=CREAM, outline=INK, width=OUTLINE)
    if kind in ("chain", "chain_ball"):
        for i in range(4):
            x = 16 + i * 16
            d.ellipse((x, 40, x + 24, 58), outline=IRON, width=5)
    if kind in ("ball", "chain_ball"):
        x = 58 if kind == "chain_ball" else 30
        d.ellipse((x, 30, x + 38, 68), fill=IRON, outline=INK, width=3)
    return img


def wide_button(text, w, h, fill):
    img, d = canvas(w, h)
    d.rounded_rectangle((2, 2, w - 3, h - 3), radius=h // 3, fill=fill, outline=INK, width=OUTLINE)
    label(d, text, (w // 2, h // 2), h // 2 - 4)
    return img


def step_panel():
    img, d = canvas(760, 110)
    d.rounded_rectangle((2, 2, 757, 107), radius=20, fill=NIGHT, outline=INK, width=OUTLINE)
    d.rounded_rectangle((12, 12, 747, 24), radius=6, fill=DUSK)
    return img


def tutorial_door():
    img, d = canvas(144, 72)
    d.rounded_rectangle((2, 2, 141, 69), radius=14, fill=WOOD, outline=INK, width=OUTLINE)
    label(d, "Tutorial", (72, 36), 22)
    return img


PICTURES.update({
    "tutorial_background.png": tutorial_background,
    "tutorial_cannon.png": cannon,
    "tutorial_ring.png": ring,
    "tutorial_ring_stand.png": ring_stand,
    "tutorial_basket.png": basket,
    "tutorial_balls.png": ball_pile,
    "item_chain.png": lambda: item_icon("chain"),
    "item_ball.png": lambda: item_icon("ball"),
    "item_chain_ball.png": lambda: item_icon("chain_ball"),
    "tutorial_button.png": lambda: wide_button("Tutorial?", 200, 64, BRICK),
    "tutorial_next.png": lambda: wide_button("Next", 140, 56, BRICK),
    "tutorial_step.png": step_panel,
    "tutorial_door.png": tutorial_door,
})
