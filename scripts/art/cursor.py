"""The pointer over things that can be used: a hand, its finger tip on the
hot spot (the top left pixel), open while hovering and pressed on a click."""
from look import *  # noqa: F401,F403


def hand(pressed):
    img, d = canvas(32, 32)
    tip = 4 if pressed else 1
    d.rounded_rectangle((2, tip, 10, 20), radius=4, fill=SKIN, outline=INK, width=2)  # the pointing finger
    d.rounded_rectangle((4, 14, 26, 31), radius=6, fill=SKIN, outline=INK, width=2)   # the fist
    for x in (10, 16, 21):
        d.line([(x, 16), (x, 22 if pressed else 20)], fill=INK, width=1)
    return img


PICTURES = {
    "cursor_hand.png": lambda: hand(False),
    "cursor_hand_pressed.png": lambda: hand(True),
}
