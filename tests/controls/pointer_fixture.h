// Controls on the running window system: the headless host, the recording
// driver, the control classes registered with the build's skin images, and a
// top-level parent window that records the notifications it hears as
// "MESSAGE a b c".
#pragma once

#include <string>
#include <vector>

#include "controls/controls.h"
#include "render/resources/resource_manager.h"
#include "tests/support/test_font_source.h"
#include "tests/support/control_skins.h"
#include "tests/windows/winsys_fixture.h"

namespace controls_test {

inline std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

// A parent may act on what it hears (close a dialog, destroy the control).
inline std::function<void(WINDOW*, int, long)>& OnHeard()
{
    static std::function<void(WINDOW*, int, long)> action;
    return action;
}

inline long Listener(WINDOW* window, int message, long a, long b, long c)
{
    if (message == MSG_CREATE) return 1;
    bool notification = message == MSG_BUTTON_PUSHED || message == MSG_ITEM_CHECKED || message == MSG_COMMAND;
    if (!notification) return 0;
    Heard().push_back(live::MessageText(message) + " " + std::to_string(a) + " " + std::to_string(b) + " " +
                      std::to_string(c));
    if (OnHeard()) OnHeard()(window, message, a);
    return 1;
}

class PointerTest : public live::LiveTest {
protected:
    void SetUp() override
    {
        live::LiveTest::SetUp();
        Resource_AddSource(&Resource_Manager, &fonts);
        TestControls_Register();
        Heard().clear();
        OnHeard() = nullptr;
        parent = Window_Create(nullptr, "P", nullptr, 0, {}, Window_MakeLayout(100, 100, 400, 300, 0));
        parent->Message = Listener;
    }

    void TearDown() override
    {
        OnHeard() = nullptr;
        Window_DestroyChildren(root);
        Resource_RemoveSource(&Resource_Manager, &fonts);
        live::LiveTest::TearDown();
    }

    // A control at (x, y, w, h) of the parent (screen origin 100, 100).
    WINDOW* Create(const char* className, const char* text, int id, int x, int y, int w, int h)
    {
        return Window_Create(className, text, parent, id, {}, Window_MakeLayout(x, y, w, h, 0));
    }

    void Press(int x, int y) { Event(MSG_LBUTTONDOWN, x, y); }
    void Release(int x, int y) { Event(MSG_LBUTTONUP, x, y); }
    void Click(int x, int y)
    {
        Press(x, y);
        Release(x, y);
    }
    void KeyDown(long key) { Event(MSG_KEYDOWN, key); }
    void KeyUp(long key) { Event(MSG_KEYUP, key); }
    void Key(long key)
    {
        KeyDown(key);
        KeyUp(key);
    }

    std::vector<std::string> TakeHeard()
    {
        std::vector<std::string> out;
        out.swap(Heard());
        return out;
    }

    TestFontSource fonts;
    WINDOW* parent = nullptr;
};

} // namespace controls_test
