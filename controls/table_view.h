// TABLEVIEW: a table of cells.
#pragma once

void TableView_Register();
