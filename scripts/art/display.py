"""The display hall: a level wider than the screen, and its props packed into
the "Display" atlas (content/demo/Resources/Atlases/Display.json is written
with the sheet, from the same layout, so regions and pixels agree).
"""
import json
import math
import os

from look import *  # noqa: F401,F403

SHEET = (512, 256)
# name -> (x, y, w, h) from the sheet's top-left, as drawn.
LAYOUT = {
    "lantern": (0, 0, 96, 160),
    "crate": (100, 0, 96, 96),
    "lever_up": (200, 0, 64, 128),
    "banner": (270, 0, 144, 200),
    "box": (420, 0, 72, 72),
    "plaque": (100, 100, 96, 64),
}
ATLAS = os.path.join(os.path.dirname(ROOT), "Resources", "Atlases", "Display.json")


def display_hall():
    # 40 x 10 world units: the middle 17.8 are one screen.
    img, d = canvas(2880, 720, NIGHT)
    d.rectangle((0, 470, 2880, 720), fill=DUSK)
    for x in range(0, 2880, 320):
        box(d, (x + 40, 120, x + 280, 470), BRICK)
        d.ellipse((x + 60, 60, x + 260, 240), fill=NIGHT, outline=INK, width=OUTLINE)
        box(d, (x + 150, 240, x + 170, 470), BRICK_DARK)
    for x in range(0, 2880, 96):
        d.line([(x, 470), (x + 48, 720)], fill=IRON, width=3)
    label(d, "DISPLAY HALL", (1440, 40), 44, GLOW)
    return img


def draw_lantern(d, x, y):
    box(d, (x + 40, y + 100, x + 56, y + 156), WOOD_DARK)
    box(d, (x + 16, y + 24, x + 80, y + 104), GLOW)
    d.polygon([(x + 8, y + 24), (x + 88, y + 24), (x + 48, y + 2)], fill=IRON, outline=INK)
    d.line([(x + 48, y + 36), (x + 48, y + 92)], fill=FIRE, width=8)


def draw_crate(d, x, y, w, h):
    box(d, (x + 2, y + 2, x + w - 3, y + h - 3), WOOD)
    d.line([(x + 6, y + 6), (x + w - 7, y + h - 7)], fill=WOOD_DARK, width=8)
    d.line([(x + w - 7, y + 6), (x + 6, y + h - 7)], fill=WOOD_DARK, width=8)


def draw_lever(d, x, y):
    box(d, (x + 8, y + 96, x + 56, y + 124), IRON)
    d.line([(x + 32, y + 104), (x + 44, y + 20)], fill=INK, width=12)
    d.line([(x + 32, y + 104), (x + 44, y + 20)], fill=STONE_LIGHT, width=6)
    d.ellipse((x + 32, y + 6, x + 58, y + 32), fill=BRICK, outline=INK, width=OUTLINE)


def draw_banner(d, x, y):
    box(d, (x + 10, y + 2, x + 134, y + 14), WOOD_DARK)
    d.polygon([(x + 20, y + 14), (x + 124, y + 14), (x + 124, y + 196), (x + 72, y + 160), (x + 20, y + 196)],
              fill=ORE_BLUE, outline=INK)
    for i in range(5):
        a = math.pi / 2 + i * 2 * math.pi / 5
        d.ellipse((x + 72 + 30 * math.cos(a) - 8, y + 80 - 30 * math.sin(a) - 8,
                   x + 72 + 30 * math.cos(a) + 8, y + 80 - 30 * math.sin(a) + 8), fill=GLOW, outline=INK)


def draw_plaque(d, x, y):
    d.rounded_rectangle((x + 2, y + 2, x + 93, y + 61), radius=10, fill=STONE, outline=INK, width=OUTLINE)
    label(d, "FAR", (x + 48, y + 32), 26)


def display_atlas():
    img, d = canvas(*SHEET)
    draw_lantern(d, *LAYOUT["lantern"][:2])
    draw_crate(d, *LAYOUT["crate"])
    draw_lever(d, *LAYOUT["lever_up"][:2])
    draw_banner(d, *LAYOUT["banner"][:2])
    draw_crate(d, *LAYOUT["box"])
    draw_plaque(d, *LAYOUT["plaque"][:2])
    # Regions count from the bottom-left, as sprite rects do.
    sprites = [{"name": n, "rect": [x, SHEET[1] - y - h, w, h]} for n, (x, y, w, h) in LAYOUT.items()]
    doc = {"type": "SpriteAtlas", "tag": "Display", "picture": "Art/display_atlas.png", "pixelsPerUnit": 72,
           "sprites": sprites}
    with open(ATLAS, "w") as out:
        out.write(json.dumps(doc, indent=2) + "\n")
    return img


def chime():
    # A soft bell: two partials fading over a second.
    n = RATE
    return [0.4 * math.exp(-3 * i / n) * (math.sin(2 * math.pi * 660 * i / RATE) + 0.5 * math.sin(2 * math.pi * 990 * i / RATE))
            for i in range(n)]


PICTURES = {
    "display_hall.png": display_hall,
    "display_atlas.png": display_atlas,
}
SOUNDS = {
    "display_chime.wav": chime,
}
