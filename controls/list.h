// LIST: a list of items.
#pragma once

void ListBox_Register();
