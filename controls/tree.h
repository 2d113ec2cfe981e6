// TREE: a tree of items.
#pragma once

void TreeView_Register();
