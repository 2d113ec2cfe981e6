#include "controls/text_area.h"

// TEXTAREA is not registered yet; its class arrives with the full control.
void TextArea_Register() {}
