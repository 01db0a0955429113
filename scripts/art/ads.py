"""The simulated full-screen advertisement: its panel and its close button.

The panel fills the 1280 x 720 screen; the engine writes the ad's name, kind
and countdown over it.
"""
from look import *  # noqa: F401,F403


def ad_panel():
    img, d = canvas(1280, 720, NIGHT)
    d.rounded_rectangle((40, 40, 1239, 679), radius=32, fill=DUSK, outline=INK, width=OUTLINE)
    d.rounded_rectangle((64, 64, 204, 124), radius=14, fill=GLOW, outline=INK, width=OUTLINE)
    label(d, "AD", (134, 94), 36, INK)
    # A lantern, the advertised thing.
    d.rectangle((620, 150, 660, 172), fill=IRON, outline=INK, width=3)
    d.rounded_rectangle((596, 172, 684, 262), radius=18, fill=GLOW, outline=INK, width=OUTLINE)
    d.ellipse((626, 196, 654, 240), fill=FIRE)
    label(d, "Tap the ad to learn more", (640, 600), 28)
    return img


def ad_close():
    img, d = canvas(80, 80)
    d.ellipse((4, 4, 75, 75), fill=IRON, outline=INK, width=OUTLINE)
    d.line((26, 26, 54, 54), fill=CREAM, width=8)
    d.line((54, 26, 26, 54), fill=CREAM, width=8)
    return img


PICTURES = {
    "ad_panel.png": ad_panel,
    "ad_close.png": ad_close,
}
