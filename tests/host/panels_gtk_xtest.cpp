// The GTK file panel opened and cancelled on the private X server of this
// executable (DISPLAY is set by its environment).
#include <gtest/gtest.h>

#include <cstdlib>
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
