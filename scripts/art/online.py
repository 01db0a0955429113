"""The Boot menu's send-my-id button."""
from menu import menu_button  # noqa: F401


PICTURES = {
    "button_send_id.png": lambda: menu_button("My ID"),
}
