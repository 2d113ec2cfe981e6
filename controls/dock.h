// DOCK: the docking window.
#pragma once

void Dock_Register();
