"""The achievements: a medal per achievement (locked and unlocked), the
screen's panels, the unlock pop-up and the menu's three buttons."""
import math

from look import *  # noqa: F401,F403

# Resource name (without "achievement_") -> the sign its medal carries.
ACHIEVEMENTS = [
    ("lucky_investor", "coin"),
    ("remember_everything", "eye"),
    ("mysterious_event", "question"),
    ("hive_invader", "hex"),
    ("repair_specialist", "wrench"),
    ("the_experimenter", "flask"),
    ("happy_misfortune", "star"),
    ("melomaniac", "note"),
    ("family_psychologist", "heart"),
    ("master_of_waves", "waves"),
    ("true_zarvelon", "crown"),
    ("landscape_designer", "tree"),
    ("flashbacker", "clock"),
    ("gravity_master", "apple"),
    ("reanimator", "bolt"),
    ("wunderkind", "lantern"),
]

SIZE = 64


def sign(d, kind, c, ink):
    """Draws the sign centred on c (x, y) in the colour ink."""
    x, y = c
    if kind == "coin":
        d.ellipse((x - 12, y - 12, x + 12, y + 12), fill=ink, outline=INK, width=2)
        d.line([(x, y - 7), (x, y + 7)], fill=INK, width=3)
    elif kind == "eye":
        d.ellipse((x - 15, y - 8, x + 15, y + 8), fill=CREAM, outline=INK, width=2)
        d.ellipse((x - 6, y - 6, x + 6, y + 6), fill=ink)
    elif kind == "question":
        label(d, "?", (x, y + 1), 30, ink)
    elif kind == "hex":
        d.polygon([(x + 13 * math.cos(a), y + 13 * math.sin(a)) for a in [i * math.pi / 3 for i in range(6)]],
                  fill=ink, outline=INK)
    elif kind == "wrench":
        d.line([(x - 10, y + 10), (x + 8, y - 8)], fill=ink, width=7)
        d.ellipse((x + 2, y - 15, x + 15, y - 2), fill=ink, outline=INK, width=2)
    elif kind == "flask":
        d.polygon([(x - 4, y - 14), (x + 4, y - 14), (x + 4, y - 4), (x + 13, y + 12), (x - 13, y + 12),
                   (x - 4, y - 4)], fill=ink, outline=INK)
    elif kind == "star":
        pts = []
        for i in range(10):
            r = 15 if i % 2 == 0 else 6
            a = -math.pi / 2 + i * math.pi / 5
            pts.append((x + r * math.cos(a), y + r * math.sin(a)))
        d.polygon(pts, fill=ink, outline=INK)
    elif kind == "note":
        d.ellipse((x - 12, y + 2, x - 2, y + 12), fill=ink, outline=INK)
        d.line([(x - 3, y + 7), (x - 3, y - 13), (x + 10, y - 8)], fill=ink, width=4)
    elif kind == "heart":
        d.ellipse((x - 13, y - 10, x + 1, y + 3), fill=ink)
        d.ellipse((x - 1, y - 10, x + 13, y + 3), fill=ink)
        d.polygon([(x - 13, y - 2), (x + 13, y - 2), (x, y + 13)], fill=ink)
    elif kind == "waves":
        for dy in (-7, 2, 11):
            d.arc((x - 15, y + dy - 6, x, y + dy + 6), 180, 360, fill=ink, width=3)
            d.arc((x, y + dy - 6, x + 15, y + dy + 6), 0, 180, fill=ink, width=3)
    elif kind == "crown":
        d.polygon([(x - 14, y + 10), (x - 14, y - 8), (x - 6, y), (x, y - 12), (x + 6, y), (x + 14, y - 8),
                   (x + 14, y + 10)], fill=ink, outline=INK)
    elif kind == "tree":
        box(d, (x - 3, y + 2, x + 3, y + 14), WOOD_DARK, 2)
        d.polygon([(x - 13, y + 4), (x + 13, y + 4), (x, y - 15)], fill=ink, outline=INK)
    elif kind == "clock":
        d.ellipse((x - 14, y - 14, x + 14, y + 14), fill=CREAM, outline=INK, width=2)
        d.line([(x, y), (x, y - 10)], fill=ink, width=3)
        d.line([(x, y), (x + 8, y + 3)], fill=ink, width=3)
    elif kind == "apple":
        d.ellipse((x - 12, y - 8, x + 12, y + 14), fill=ink, outline=INK, width=2)
        d.line([(x, y - 8), (x + 3, y - 15)], fill=WOOD_DARK, width=3)
    elif kind == "bolt":
        d.polygon([(x + 4, y - 15), (x - 9, y + 2), (x, y + 2), (x - 4, y + 15), (x + 9, y - 3), (x, y - 3)],
                  fill=ink, outline=INK)
    elif kind == "lantern":
        box(d, (x - 8, y - 8, x + 8, y + 12), ink, 2)
        d.polygon([(x - 11, y - 8), (x + 11, y - 8), (x, y - 16)], fill=IRON, outline=INK)


def medal(kind, unlocked):
    img, d = canvas(SIZE, SIZE)
    rim = GLOW if unlocked else STONE
    face = FIRE if unlocked else IRON
    d.ellipse((2, 2, SIZE - 3, SIZE - 3), fill=rim, outline=INK, width=OUTLINE)
    d.ellipse((9, 9, SIZE - 10, SIZE - 10), fill=face, outline=INK, width=2)
    sign(d, kind, (SIZE // 2, SIZE // 2), CREAM if unlocked else STONE_LIGHT)
    if not unlocked:
        # A small padlock at the foot of the medal.
        box(d, (40, 40, 58, 56), STONE_LIGHT, 2)
        d.arc((43, 32, 55, 46), 180, 360, fill=INK, width=3)
    return img


def screen_panel():
    img, d = canvas(1200, 560)
    d.rounded_rectangle((2, 2, 1197, 557), radius=24, fill=NIGHT, outline=INK, width=OUTLINE)
    d.rounded_rectangle((14, 14, 1185, 90), radius=16, fill=DUSK)
    label(d, "ACHIEVEMENTS", (600, 52), 44, GLOW)
    return img


def details_panel():
    img, d = canvas(640, 220)
    d.rounded_rectangle((2, 2, 637, 217), radius=18, fill=DUSK, outline=INK, width=OUTLINE)
    box(d, (24, 42, 160, 178), NIGHT, 3)
    return img


def popup_frame():
    img, d = canvas(360, 96)
    d.rounded_rectangle((2, 2, 357, 93), radius=18, fill=BRICK, outline=INK, width=OUTLINE)
    d.rounded_rectangle((12, 12, 84, 84), radius=12, fill=BRICK_DARK)
    label(d, "Unlocked!", (220, 48), 34, GLOW)
    return img


def close_button():
    img, d = canvas(56, 56)
    d.ellipse((2, 2, 53, 53), fill=BRICK, outline=INK, width=OUTLINE)
    d.line([(18, 18), (38, 38)], fill=CREAM, width=6)
    d.line([(38, 18), (18, 38)], fill=CREAM, width=6)
    return img


PICTURES = {
    "achievements_panel.png": screen_panel,
    "achievements_details.png": details_panel,
    "achievements_popup.png": popup_frame,
    "achievements_close.png": close_button,
}
for _name, _kind in ACHIEVEMENTS:
    PICTURES[f"achievement_{_name}_locked.png"] = lambda k=_kind: medal(k, False)
    PICTURES[f"achievement_{_name}_unlocked.png"] = lambda k=_kind: medal(k, True)
