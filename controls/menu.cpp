#include "controls/menu.h"

// MENU is not registered yet; its class arrives with the full control.
void Menu_Register() {}
