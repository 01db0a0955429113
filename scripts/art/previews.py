"""The saved-games slots' previews: each level's background, small (the
slot's 120 x 80 picture frame), with a frame so it reads on the dark panel."""
from PIL import ImageDraw, ImageOps

from look import *  # noqa: F401,F403
import furnace
import levels


def preview(draw):
    img = ImageOps.fit(draw(), (120, 80))
    d = ImageDraw.Draw(img)
    d.rectangle((0, 0, 119, 79), outline=CREAM, width=3)
    return img


PICTURES = {
    "preview_level1.png": lambda: preview(levels.level1_background),
    "preview_level2.png": lambda: preview(levels.level2_background),
    "preview_furnace.png": lambda: preview(furnace.furnace_background),
}
