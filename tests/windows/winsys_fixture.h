// Set-up for tests of the running window system: Window_Init with a recording
// drawing driver, a test clock that the event pump advances, a recording
// message procedure and helpers to make windows and send platform events.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "foundation/start.h"
#include "foundation/clock.h"
#include "foundation/keys.h"
#include "host/oswindow.h"
#include "host/pump.h"
#include "tests/support/test_fonts.h"
#include "tests/support/fake_clock.h"
#include "tests/support/recording_driver.h"
#include "windows/hint.h"
#include "windows/input.h"
#include "windows/modal.h"
#include "windows/render_pass.h"
#include "windows/timer.h"
#include "windows/window.h"
#include "windows/winsys.h"

namespace live {

// Microseconds of the test clock.
inline i64& Now() { return FakeClock_Now(); }
inline void AdvanceMs(u32 ms) { FakeClock_AdvanceMs(ms); }

// What recorded windows answer, and what they do, per message.
struct BEHAVIOUR {
    std::map<int, long> answers;                               // default 0 (MSG_CREATE 1)
    std::map<int, std::function<void(WINDOW*, long)>> actions; // run before answering
};

inline std::map<WINDOW*, BEHAVIOUR>& Behaviours()
{
    static std::map<WINDOW*, BEHAVIOUR> b;
    return b;
}

inline std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

inline std::string MessageText(int message)
{
    const char* name = Window_MessageName(message);
    std::string s = name ? name : std::to_string(message);
    return s.rfind("MSG_", 0) == 0 ? s.substr(4) : s;
}

// Pointer and key messages show b, c (the position, or the key and repeat
// flag); others show a. MSG_MOUSE_HIT is asked during every hit test and is
// left out.
inline long Recorder(WINDOW* w, int message, long a, long b, long c)
{
    std::string name = w->text.text ? w->text.text : "";
    if (message != MSG_MOUSE_HIT) {
        std::string line = MessageText(message) + " " + name;
        bool pointer = message >= MSG_MOUSEMOVE && message <= MSG_MOUSE_HIT;
        if (pointer && message != MSG_MOUSELEAVE)
            line += " " + std::to_string(b) + "," + std::to_string(c);
        else if (message >= MSG_KEYDOWN && message <= MSG_CHAR)
            line += " " + std::to_string(a) + "," + std::to_string(b);
        else if (message == MSG_HIGHLIGHT || message == MSG_COMMAND || message == MSG_SETFOCUS)
            line += " " + std::to_string(a);
        Log().push_back(line);
    }
    auto it = Behaviours().find(w);
    long answer = message == MSG_CREATE ? 1 : 0;
    if (it != Behaviours().end()) {
        auto act = it->second.actions.find(message);
        if (act != it->second.actions.end()) act->second(w, a);
        auto ans = it->second.answers.find(message);
        if (ans != it->second.answers.end()) answer = ans->second;
    }
    return answer;
}

// Log lines that start with one of the prefixes.
inline std::vector<std::string> Only(const std::vector<std::string>& prefixes)
{
    std::vector<std::string> out;
    for (const std::string& line : Log())
        for (const std::string& p : prefixes)
            if (line.rfind(p, 0) == 0) {
                out.push_back(line);
                break;
            }
    return out;
}

class LiveTest : public ::testing::Test {
protected:
    SYS_LAYERS savedLayers;
    void SetUp() override
    {
        TestFonts_UseBundleFonts();
        Window_Globals = WINDOWGLOBALS();
        Mac_Headless = MAC_HEADLESS{{0, 0, 1920, 1080}, {0, 25, 1920, 1055}, 0, 0, 0, 0, nullptr, nullptr};
        RecordingDriver_Install(&Gfx_Driver);
        Gfx_Driver.context = GFXCONTEXT();
        Gfx_Driver.context.viewScale = 1.0f;
        FakeClock_Install(i64(1000) * 1000000);
        // The main-loop step reaches the pump and the frame through the
        // start-up record, as the programs install it.
        savedLayers = *Sys_GetLayers();
        Sys_GetLayers()->pumpEvents = Mac_PumpEvents;
        Sys_GetLayers()->renderFrame = Window_RenderFrame;
        HostPump_Reset();
        for (u32& word : Sys_KeyState) word = 0;
        ASSERT_EQ(Window_Init(), 1);
        root = Window_Globals.root;
        Log().clear();
        Behaviours().clear();
        RecordingDriver_Clear();
    }

    void TearDown() override
    {
        Window_SetIdleHook(nullptr, nullptr);
        Window_Shutdown();
        Behaviours().clear();
        FakeClock_Remove();
        HostPump_Reset();
        *Sys_GetLayers() = savedLayers;
        Window_Globals = WINDOWGLOBALS();
    }

    // A recorded plain window named text at (x, y, w, h) in parent (a
    // top-level window when parent is null).
    WINDOW* Make(WINDOW* parent, const char* text, int x, int y, int w, int h)
    {
        WINDOW* win = Window_Create(nullptr, text, parent, 0, WINDOW_INIT(), Window_MakeLayout(x, y, w, h, 0));
        if (win) win->Message = Recorder;
        return win;
    }

    void Event(int code, long p1 = 0, long p2 = 0) { Window_DispatchOSEvent(code, p1, p2); }
    void Move(int x, int y) { Event(MSG_MOUSEMOVE, x, y); }

    WINDOW* root = nullptr;
};

} // namespace live
