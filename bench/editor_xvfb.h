// The running editor's benchmarks on a private Xvfb (1280 x 800): the display,
// a scratch folder with its own configuration folder, and MIDI in memory. The
// folder goes with the object.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "apps/startup.h"
#include "editor/editor.h"
#include "host/pump.h"
#include "tests/support/xvfb.h"

struct EDITOR_XVFB {
    XvfbServer server{"1280x800x24"};
    std::string folder, error;
    explicit EDITOR_XVFB(const char* name)
    {
        if (server.display().empty()) {
            error = "Xvfb did not start";
            return;
        }
        setenv("DISPLAY", server.display().c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        setenv("GSETTINGS_BACKEND", "memory", 1);
        setenv("TAVIK_MIDI", "memory", 1);
        std::string pattern = std::string("/tmp/tavik-") + name + "-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            error = "no temporary folder";
            return;
        }
        folder = pattern;
        setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    }
    // Runs the editor program on the project, calling poll at the start of
    // each main-loop step; its exit status.
    static int Run(std::string project, void (*poll)())
    {
        HostPump_SetPoll(poll);
        char program[] = "tavik-editor";
        char* argv[] = {program, project.data(), nullptr};
        int status = App_Run("Tavik Editor", "Editor", false, Editor_Main, 2, argv);
        HostPump_SetPoll(nullptr);
        return status;
    }
    ~EDITOR_XVFB()
    {
        std::error_code ec;
        if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }
};
