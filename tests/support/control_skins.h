// The control classes registered as the programs do, with the toolkit skin
// the build drew (<build>/resources/Toolkit).
#pragma once

// The build's toolkit skin folder.
const char* TestControls_SkinPath();
// Adds that folder as a resource source (once) and registers the classes.
void TestControls_Register();
