#include "controls/dock.h"

// DOCK is not registered yet; its class arrives with the full control.
void Dock_Register() {}
