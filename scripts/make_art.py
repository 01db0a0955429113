#!/usr/bin/env python3
"""Draws the demo's pictures into content/demo/Art/.

One look for the whole demo: a small palette, flat shapes, dark outlines.
The output is committed; run this again after changing a drawing. Running it
twice writes the same bytes (no randomness, no time stamps in the files).

Needs Pillow (Debian: python3-pil) and the DejaVu fonts (fonts-dejavu-core).
Sizes are in pixels at 72 pixels per world unit, the 1280 x 720 screen.
"""
import os
import sys

from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "demo", "Art")
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

# The palette: every picture takes its colours from here.
INK = (28, 22, 34, 255)          # outlines
NIGHT = (36, 44, 78, 255)
DUSK = (62, 70, 118, 255)
BRICK = (122, 62, 52, 255)
BRICK_DARK = (92, 44, 40, 255)
STONE = (112, 112, 122, 255)
STONE_LIGHT = (160, 160, 168, 255)
IRON = (70, 74, 84, 255)
WOOD = (140, 92, 52, 255)
WOOD_DARK = (104, 66, 38, 255)
FIRE = (242, 150, 48, 255)
GLOW = (255, 214, 102, 255)
ORE_BLUE = (70, 132, 212, 255)
CREAM = (238, 228, 200, 255)
CLEAR = (0, 0, 0, 0)

OUTLINE = 4


def font(size):
    return ImageFont.truetype(FONT, size)


def canvas(w, h, fill=CLEAR):
    img = Image.new("RGBA", (w, h), fill)
    return img, ImageDraw.Draw(img)


def box(d, xy, fill, width=OUTLINE):
    d.rectangle(xy, fill=fill, outline=INK, width=width)


def label(d, text, centre, size, fill=CREAM):
    d.text(centre, text, font=font(size), fill=fill, anchor="mm", stroke_width=3, stroke_fill=INK)


def save(img, name):
    path = os.path.join(ROOT, name)
    img.save(path, format="PNG", optimize=False)
    return path


# --- The menu --------------------------------------------------------------

def menu_background():
    img, d = canvas(1280, 720, NIGHT)
    d.rectangle((0, 360, 1280, 720), fill=DUSK)
    # A row of hills and a lantern on its post: the game's sign.
    for i, x in enumerate(range(-80, 1360, 240)):
        d.ellipse((x, 430 - (i % 2) * 40, x + 360, 760), fill=IRON, outline=INK, width=OUTLINE)
    box(d, (624, 250, 656, 560), WOOD_DARK)
    box(d, (590, 150, 690, 260), GLOW)
    d.polygon([(580, 150), (700, 150), (640, 100)], fill=IRON, outline=INK)
    d.line([(640, 160), (640, 250)], fill=FIRE, width=10)
    label(d, "LANTERN", (640, 60), 72, GLOW)
    return img


def menu_button(text):
    img, d = canvas(144, 72)
    d.rounded_rectangle((2, 2, 141, 69), radius=14, fill=BRICK, outline=INK, width=OUTLINE)
    d.rounded_rectangle((10, 10, 133, 30), radius=8, fill=BRICK_DARK)
    label(d, text, (72, 38), 26)
    return img


# --- The furnace level -----------------------------------------------------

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


def stove():
    img, d = canvas(115, 144)
    box(d, (6, 20, 108, 140), IRON)
    box(d, (20, 0, 44, 24), IRON)           # chimney
    box(d, (22, 60, 92, 118), INK, 2)       # the open mouth
    d.rectangle((28, 98, 86, 114), fill=FIRE)
    d.rectangle((36, 90, 78, 100), fill=GLOW)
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


def valve():
    img, d = canvas(58, 43)
    box(d, (24, 20, 34, 43), IRON)
    d.ellipse((6, 2, 52, 30), fill=BRICK, outline=INK, width=OUTLINE)
    d.line([(12, 16), (46, 16)], fill=INK, width=4)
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
    "menu_background.png": menu_background,
    "button_play.png": lambda: menu_button("Play"),
    "button_resume.png": lambda: menu_button("Resume"),
    "furnace_background.png": furnace_background,
    "stove.png": stove,
    "bucket.png": bucket,
    "ore_grey.png": lambda: ore_pile(STONE),
    "ore_blue.png": lambda: ore_pile(ORE_BLUE),
    "ore_lumps_grey.png": lambda: ore_lumps(STONE),
    "ore_lumps_blue.png": lambda: ore_lumps(ORE_BLUE),
    "valve.png": valve,
    "tube.png": tube,
    "exit_door.png": exit_door,
    "toolbox.png": toolbox,
}


def main():
    os.makedirs(ROOT, exist_ok=True)
    for name, draw in PICTURES.items():
        print(save(draw(), name))
    return 0


if __name__ == "__main__":
    sys.exit(main())
