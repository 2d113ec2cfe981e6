// STATIC: a text label.
#pragma once

void Static_Register();
