#include "controls/table_view.h"

// TABLEVIEW is not registered yet; its class arrives with the full control.
void TableView_Register() {}
