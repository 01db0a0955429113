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


def _envelope(i, n, attack, decay):
    t = i / RATE
    rise = min(1.0, t / attack) if attack > 0 else 1.0
    return rise * (2.718281828 ** (-t / decay)) * (1.0 if i < n else 0.0)


def tone(freq, seconds, decay=0.1, volume=0.6, slide=0.0, attack=0.004):
    """A sine note that fades; `slide` bends the pitch by that many Hz a second."""
    import math

    n = int(seconds * RATE)
    out, phase = [], 0.0
    for i in range(n):
        phase += 2 * math.pi * (freq + slide * i / RATE) / RATE
        out.append(volume * _envelope(i, n, attack, decay) * math.sin(phase))
    return out


def noise(seconds, decay=0.05, volume=0.5, smooth=0.0, attack=0.002):
    """A burst of noise; `smooth` (0..1) darkens it. The same bytes every run."""
    n = int(seconds * RATE)
    out, state, last = [], 12345, 0.0
    for i in range(n):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        white = state / 0x3FFFFFFF - 1.0
        last = smooth * last + (1 - smooth) * white
        out.append(volume * _envelope(i, n, attack, decay) * last)
    return out


def mix(*parts, at=None):
    """Sums sounds; `at` gives each part's start in seconds (default 0)."""
    at = at or [0.0] * len(parts)
    starts = [int(s * RATE) for s in at]
    out = [0.0] * max(s + len(p) for s, p in zip(starts, parts))
    for s, p in zip(starts, parts):
        for i, v in enumerate(p):
            out[s + i] += v
    return out
