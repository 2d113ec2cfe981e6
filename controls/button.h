// BUTTON: a push button that tells its parent when it is pushed.
#pragma once

void Button_Register();
