// COMBO: a combo box.
#pragma once

void Combo_Register();
