#include "controls/list.h"

// LIST is not registered yet; its class arrives with the full control.
void ListBox_Register() {}
