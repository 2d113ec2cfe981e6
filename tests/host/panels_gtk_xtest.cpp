// The GTK file panel opened and cancelled on the private X server of this
// executable (DISPLAY is set by its environment).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "host/panels.h"

TEST(GtkPanels, OpensAndIsCancelled)
{
    ASSERT_NE(getenv("DISPLAY"), nullptr);
    setenv("GSETTINGS_BACKEND", "memory", 1); // no session bus here for dconf
    HostPanels_SetBackend(HostPanels_Gtk());
    // Escape into the dialog once it is mapped.
    std::thread cancel([] {
        std::string display = getenv("DISPLAY");
        system(("DISPLAY=" + display +
                " timeout 10 xdotool search --sync --onlyvisible --name 'Tavik open test' windowfocus --sync key Escape"
                " >/dev/null 2>&1")
                   .c_str());
    });
    dstring result;
    result.Assign("untouched");
    int chosen = Mac_OpenFileDialog("Tavik open test", &result, "", ".vdml");
    cancel.join();
    HostPanels_SetBackend(nullptr);
    EXPECT_EQ(chosen, 0);
    EXPECT_STREQ(result.text, "untouched");
    EXPECT_EQ(HostPanels_LastRequest().pattern, "*.vdml");
}

namespace {

// xdotool into the panel titled so, once it is mapped, then Return (a
// separate call: "type" takes every argument after it as text). Runs beside
// the panel's loop.
std::thread Type(const std::string& title, const std::string& keys)
{
    return std::thread([title, keys] {
        std::string x = "DISPLAY=" + std::string(getenv("DISPLAY")) + " timeout 20 xdotool ";
        system((x + "search --sync --onlyvisible --name '" + title + "' windowfocus --sync sleep 0.5 " + keys + "; " +
                x + "sleep 0.3 key Return >/dev/null 2>&1")
                   .c_str());
    });
}

} // namespace

// The panel starts where the caller's path says: a save panel proposes its
// name in its folder, an open panel has its file selected; Return takes them.
TEST(GtkPanels, StartWhereThePathSays)
{
    ASSERT_NE(getenv("DISPLAY"), nullptr);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    char tmpl[] = "/tmp/tavik-panel-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string folder = tmpl;
    HostPanels_SetBackend(HostPanels_Gtk());

    std::thread keys = Type("Tavik save test", "");
    dstring result;
    result.Assign((folder + "/Untitled.vdml").c_str());
    EXPECT_EQ(Mac_SaveFileDialog("Tavik save test", &result, "", ".vdml"), 1);
    keys.join();
    EXPECT_EQ(std::string(result.text), folder + "/Untitled.vdml");
    EXPECT_EQ(HostPanels_LastRequest().start, folder + "/Untitled.vdml");

    // A typed path replaces the proposed name.
    keys = Type("Tavik save test", "key ctrl+a type --delay 20 '" + folder + "/faders.vdml'");
    result.Assign("Untitled.vdml");
    EXPECT_EQ(Mac_SaveFileDialog("Tavik save test", &result, "", ".vdml"), 1);
    keys.join();
    EXPECT_EQ(std::string(result.text), folder + "/faders.vdml");

    std::string file = folder + "/faders.vdml";
    fclose(fopen(file.c_str(), "w"));
    keys = Type("Tavik open test", "");
    result.Assign(file.c_str());
    EXPECT_EQ(Mac_OpenFileDialog("Tavik open test", &result, "", ".vdml"), 1);
    keys.join();
    EXPECT_EQ(std::string(result.text), file);

    HostPanels_SetBackend(nullptr);
    std::filesystem::remove_all(folder);
}
