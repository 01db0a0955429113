"""The demo's one look: the palette and the drawing helpers every picture uses.

Sizes are in pixels at 72 pixels per world unit, the 1280 x 720 screen.
Needs Pillow (Debian: python3-pil) and the DejaVu fonts (fonts-dejavu-core).
"""

import os

from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content", "demo", "Art")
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


# --- Sounds -----------------------------------------------------------------
# Sounds are lists of samples in -1..1, mono, at RATE; written as 16-bit WAV.

RATE = 22050
SOUND_ROOT = os.path.join(os.path.dirname(ROOT), "Sounds")


def save_sound(samples, name):
    import struct
    import wave

    path = os.path.join(SOUND_ROOT, name)
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        clipped = (max(-1.0, min(1.0, s)) for s in samples)
        out.writeframes(b"".join(struct.pack("<h", int(round(s * 32767))) for s in clipped))
    return path


# Colours added for the character and the items.
MOSS = (96, 140, 72, 255)
MOSS_DARK = (64, 98, 52, 255)
SKIN = (236, 190, 150, 255)
ALARM = (214, 64, 64, 255)
