#include "controls/tree.h"

// TREE is not registered yet; its class arrives with the full control.
void TreeView_Register() {}
