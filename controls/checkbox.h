// CHECKBOX: a check box with a caption.
#pragma once

void Checkbox_Register();
