// The running editor's benchmarks on a private Xvfb (1280 x 800): the display,
// a scratch folder with its own configuration folder, and MIDI in memory. The
// folder goes with the object.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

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
    ~EDITOR_XVFB()
    {
        std::error_code ec;
        if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }
};
