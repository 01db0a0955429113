"""The Boot menu's Saved games button, wide enough for its label."""
from menu import menu_button

PICTURES = {
    "button_saved_games.png": lambda: menu_button("Saved games", width=216),
    "button_saved_games_pressed.png": lambda: menu_button("Saved games", True, width=216),
}
