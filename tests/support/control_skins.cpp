/*
 * Adds a directory source handler and the build's Toolkit folder to the resource manager once per
 * program, then registers the control classes.
 */
#include "tests/support/control_skins.h"

#include "controls/registration.h"
#include "render/resources/resource_manager.h"
#include "render/resources/sources.h"

const char* TestControls_SkinPath() { return TAVIK_BUILD_RESOURCES "/Toolkit"; }

void TestControls_Register()
{
    // Once per program: a folder handler and the skin folder.
    static bool added = false;
    if (!added) {
        added = true;
        Resource_AddSourceHandler(&Resource_Manager, new SourceHandlerDir);
        Resource_AddSourcePath(&Resource_Manager, TestControls_SkinPath());
    }
    // Runs on every call.
    Controls_RegisterClasses();
}
