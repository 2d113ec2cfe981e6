#include "tests/support/control_skins.h"

#include "controls/registration.h"
#include "render/resources/resource_manager.h"

const char* TestControls_SkinPath() { return TAVIK_BUILD_RESOURCES "/Toolkit"; }

void TestControls_Register()
{
    Resource_AddSourcePath(&Resource_Manager, TestControls_SkinPath());
    Controls_RegisterClasses();
}
