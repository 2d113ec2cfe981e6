// Tavik Editor.
#include "apps/command_line.h"
#include "apps/startup.h"
#include "editor/editor.h"

int main(int argc, char** argv)
{
    static const APP_COMMAND_LINE line = {"tavik-editor", "Tavik Editor 5.8.0", "FILE",
                                          "Edits the layouts of a control surface; FILE is a project to open.\n"};
    APP_ARGUMENTS args;
    int status = App_ParseCommandLine(&line, argc, argv, &args, stdout, stderr);
    if (status != APP_COMMAND_LINE_RUN) return status;
    // The true turns on resource watching in App_AddBundleSources, and "Editor" is the bundle
    // folder added after Fonts and Toolkit.
    return App_Run("Tavik Editor", "Editor", true, Editor_Main, args.argc, args.argv);
}
