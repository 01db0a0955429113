"""The Boot menu's info and developer panel: its button, backdrop, the
panel's buttons and the text field a record's name is typed into."""
from look import *  # noqa: F401,F403
from menu import menu_button, saves_background


def reports_background():
    # The saved-games night and hills, with a lantern-lit notice board the
    # panel's texts and buttons sit on.
    img = saves_background()
    d = ImageDraw.Draw(img)
    box(d, (300, 70, 980, 650), WOOD)
    box(d, (320, 90, 960, 630), WOOD_DARK)
    for y in (110, 610):
        for x in (340, 940):
            d.ellipse((x - 8, y - 8, x + 8, y + 8), fill=IRON, outline=INK, width=2)
    return img


def text_field():
    # Pale paper with a dark rim, so the typed name reads in cream on ink.
    img, d = canvas(480, 60)
    d.rounded_rectangle((2, 2, 477, 57), radius=8, fill=INK, outline=STONE_LIGHT, width=OUTLINE)
    return img


PICTURES = {
    "reports_background.png": reports_background,
    "reports_text_field.png": text_field,
    "button_download.png": lambda: menu_button("Download", width=200),
    "button_test_error.png": lambda: menu_button("Test error", width=200),
    "button_website.png": lambda: menu_button("Website", width=200),
    "button_close.png": lambda: menu_button("Close", width=200),
}
