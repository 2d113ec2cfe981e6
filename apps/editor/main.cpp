// Tavik Editor.
#include "apps/startup.h"
#include "editor/editor.h"

int main(int argc, char** argv) { return App_Run("Tavik Editor", "Editor", true, Editor_Main, argc, argv); }
