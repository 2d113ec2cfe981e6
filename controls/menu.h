// MENU: the context menu.
#pragma once

void Menu_Register();
