"""The character: a standing and two walking frames for each facing, and the
puzzled pose of a wrong tap. Drawn on a 72 x 144 canvas, feet on the bottom
row (the sprites' pivot), about two world units tall."""
from PIL import ImageDraw, ImageOps

from look import *  # noqa: F401,F403

W, H = 72, 144
FEET = 140


def legs(d, cx, stride):
    # stride: how far the front foot reaches (0 standing); the back foot mirrors it.
    for dx in (-stride, stride):
        hip = cx + (dx // 3)
        d.line([(hip, 96), (cx + dx, FEET - 6)], fill=INK, width=12)
        d.line([(hip, 96), (cx + dx, FEET - 6)], fill=WOOD_DARK, width=6)
        d.rectangle((cx + dx - 8, FEET - 8, cx + dx + 8, FEET), fill=INK)


def body(d, cx):
    d.rounded_rectangle((cx - 18, 56, cx + 18, 102), radius=8, fill=MOSS, outline=INK, width=OUTLINE)
    d.line([(cx - 16, 92), (cx + 16, 92)], fill=WOOD, width=5)  # belt


def head(d, cx, face):
    d.ellipse((cx - 17, 18, cx + 17, 54), fill=SKIN, outline=INK, width=OUTLINE)
    # The cap, the same from every side, so the facings read as one person.
    d.chord((cx - 19, 12, cx + 19, 44), 180, 360, fill=MOSS_DARK, outline=INK, width=OUTLINE)
    if face == "side":
        d.ellipse((cx + 7, 29, cx + 13, 36), fill=INK)
        d.polygon([(cx + 15, 35), (cx + 24, 42), (cx + 15, 46)], fill=SKIN, outline=INK)
        d.line([(cx - 17, 44), (cx - 8, 44)], fill=WOOD_DARK, width=5)  # hair at the nape
    elif face == "front":
        for ex in (cx - 9, cx + 4):
            d.ellipse((ex, 31, ex + 5, 37), fill=INK)
        d.arc((cx - 6, 38, cx + 6, 48), 20, 160, fill=INK, width=2)
    else:  # from behind: hair under the cap instead of a face
        d.chord((cx - 17, 18, cx + 17, 54), 200, 340, fill=WOOD_DARK, outline=INK, width=2)
        d.rectangle((cx - 15, 30, cx + 15, 42), fill=WOOD_DARK)


def arm(d, start, end):
    d.line([start, end], fill=INK, width=11)
    d.line([start, end], fill=MOSS_DARK, width=5)
    d.ellipse((end[0] - 5, end[1] - 5, end[0] + 5, end[1] + 5), fill=SKIN, outline=INK, width=2)


def side(step):
    """Facing right; step is -1, 0 or 1 (which leg is in front)."""
    img, d = canvas(W, H)
    cx = W // 2
    legs(d, cx, 12 * step)
    body(d, cx)
    arm(d, (cx, 62), (cx - 12 * step, 94) if step else (cx + 2, 96))
    head(d, cx, "side")
    return img


def facing_away_or_front(face, step):
    img, d = canvas(W, H)
    cx = W // 2
    for x, lift in ((cx - 9, step), (cx + 9, -step)):
        top = FEET - 44
        foot = FEET - 6 - max(0, 6 * lift)
        d.line([(x, top), (x, foot)], fill=INK, width=12)
        d.line([(x, top), (x, foot)], fill=WOOD_DARK, width=6)
        d.rectangle((x - 7, foot - 2, x + 7, foot + 6), fill=INK)
    body(d, cx)
    arm(d, (cx - 17, 62), (cx - 24, 94 - 4 * step))
    arm(d, (cx + 17, 62), (cx + 24, 94 + 4 * step))
    head(d, cx, face)
    return img


def puzzled(base_face, flip=False):
    """Both hands up beside the head and a question mark: the tap found no way."""
    img, d = canvas(W, H)
    cx = W // 2
    legs(d, cx, 0)
    body(d, cx)
    arm(d, (cx - 16, 64), (cx - 28, 44))
    arm(d, (cx + 16, 64), (cx + 28, 44))
    head(d, cx, base_face)
    if flip:
        img = ImageOps.mirror(img)
        d = ImageDraw.Draw(img)
    label(d, "?", (cx + (-22 if flip else 22), 10), 22, ALARM)
    return img


def mirrored(draw):
    return lambda: ImageOps.mirror(draw())


FRAMES = {
    "Right": {"idle": lambda: side(0), "walk_a": lambda: side(1), "walk_b": lambda: side(-1),
              "wrong": lambda: puzzled("side")},
    "Up": {"idle": lambda: facing_away_or_front("back", 0), "walk_a": lambda: facing_away_or_front("back", 1),
           "walk_b": lambda: facing_away_or_front("back", -1), "wrong": lambda: puzzled("back")},
    "Down": {"idle": lambda: facing_away_or_front("front", 0), "walk_a": lambda: facing_away_or_front("front", 1),
             "walk_b": lambda: facing_away_or_front("front", -1), "wrong": lambda: puzzled("front")},
}
FRAMES["Left"] = {pose: mirrored(draw) for pose, draw in FRAMES["Right"].items()}
FRAMES["Left"]["wrong"] = lambda: puzzled("side", flip=True)

PICTURES = {f"hero_{facing.lower()}_{pose}.png": draw
            for facing, poses in FRAMES.items() for pose, draw in poses.items()}

# Footsteps are the music module's, one set per ground.
SOUNDS = {
    # Two falling notes, the hero's first voice on a wrong tap: that did not work.
    "wrong.wav": lambda: mix(tone(392, 0.16, decay=0.08, volume=0.5), tone(262, 0.3, decay=0.12, volume=0.5), at=[0, 0.14]),
}
