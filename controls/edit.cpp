#include "controls/edit.h"

// EDIT is not registered yet; its class arrives with the full control.
void Edit_Register() {}
