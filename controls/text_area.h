// TEXTAREA: a multi-line text control.
#pragma once

void TextArea_Register();
