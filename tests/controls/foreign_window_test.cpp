// Class checks and notifications that end their control: every function of
// BUTTON, CHECKBOX and PROGRESS given a window of another class (a twin that
// shares CHECKBOX's tag among them) does nothing; a parent that destroys the
// control while it hears a notification leaves nothing touched after it.
#include <cmath>
#include <functional>

#include "controls/button.h"
#include "controls/checkbox.h"
#include "controls/menu.h"
#include "controls/progress.h"
#include "controls/registration.h"
#include "tests/support/control_stand_in.h"
#include "tests/controls/pointer_fixture.h"

namespace {

using namespace controls_test;

// A class that shares CHECKBOX's tag, as COMBO does; its windows are plain
// records, smaller than a CHECKBOX, so a write through the wrong cast shows.
WINDOW Twin_Prototype;

// Registers TWIN for each test under CHECKBOX's tag and unlinks it afterwards, so the class never
// outlives its test.
class ForeignWindowTest : public PointerTest {
protected:
    void SetUp() override
    {
        PointerTest::SetUp();
        Control_RegisterStandIn(&Twin_Prototype, "TWIN", CHECKBOX_TAG);
    }
    void TearDown() override
    {
        Window_Unlink(&Twin_Prototype);
        PointerTest::TearDown();
    }
};

TEST_F(ForeignWindowTest, EveryFunctionRefusesAWindowOfAnotherClass)
{
    struct Call {
        const char* name;
        const char* own;
        std::function<long(WINDOW*)> call;
    };
    BITMAP bitmap = {};
    RESOURCE_ENTRY* image = Resource_GetBitmap(&Resource_Manager, "api/edit_corner");
    // The count must not change, so no refused image setter may add a reference.
    int before = image->refCount;
    const Call calls[] = {
        {"Button_SetStyle", "BUTTON",
         [](WINDOW* w) {
             Button_SetStyle(w, 0xFFFF);
             return 0L;
         }},
        {"Button_SetImages", "BUTTON",
         [&](WINDOW* w) {
             Button_SetImages(w, image, image, image, image);
             return 0L;
         }},
        {"Button_SetBitmaps", "BUTTON",
         [&](WINDOW* w) {
             Button_SetBitmaps(w, &bitmap, &bitmap, &bitmap, &bitmap);
             return 0L;
         }},
        {"Button_SetTextColors", "BUTTON",
         [](WINDOW* w) {
             Button_SetTextColors(w, 1, 2, 3, 4);
             return 0L;
         }},
        {"Checkbox_SetCheck", "CHECKBOX",
         [](WINDOW* w) {
             Checkbox_SetCheck(w, 1);
             return 0L;
         }},
        {"Checkbox_GetCheck", "CHECKBOX", [](WINDOW* w) { return long(Checkbox_GetCheck(w)); }},
        {"Checkbox_SetImages", "CHECKBOX",
         [&](WINDOW* w) {
             Checkbox_SetImages(w, image, image);
             return 0L;
         }},
        {"Checkbox_SetBitmaps", "CHECKBOX",
         [&](WINDOW* w) {
             Checkbox_SetBitmaps(w, &bitmap, &bitmap);
             return 0L;
         }},
        {"Checkbox_SetStyle", "CHECKBOX",
         [](WINDOW* w) {
             Checkbox_SetStyle(w, 0xFFFFFF);
             return 0L;
         }},
        {"Progress_SetValue", "PROGRESS",
         [](WINDOW* w) {
             Progress_SetValue(w, 0.5f);
             return 0L;
         }},
        {"Progress_GetValue", "PROGRESS", [](WINDOW* w) { return long(Progress_GetValue(w) != 0.0f); }},
        {"Progress_SetStyle", "PROGRESS",
         [](WINDOW* w) {
             Progress_SetStyle(w, 0x3);
             return 0L;
         }},
        {"Progress_SetColors", "PROGRESS",
         [](WINDOW* w) {
             Progress_SetColors(w, 1, 2);
             return 0L;
         }},
        {"Progress_SetFormat", "PROGRESS",
         [](WINDOW* w) {
             Progress_SetFormat(w, "%x", 7);
             return 0L;
         }},
    };
    std::vector<WINDOW*> windows;
    // TWIN and COMBO carry CHECKBOX's tag but not its name, so these calls must refuse them even
    // though the tag matches.
    for (const char* name : {"FRAME", "STATIC", "BUTTON", "CHECKBOX", "TWIN", "COMBO", "PROGRESS", "MENU", "STACK"}) {
        WINDOW* w = Create(name, "x", 1, 0, 0, 40, 20);
        ASSERT_NE(w, nullptr) << name;
        windows.push_back(w);
    }
    windows.push_back(Make(parent, "plain", 0, 0, 40, 20));
    // A null window is passed to every call as well.
    windows.push_back(nullptr);
    for (const Call& call : calls)
        for (WINDOW* w : windows) {
            // The call's own class is skipped. A window without a class compares as "" and is
            // always tested.
            if (w && strcmp(w->klass ? w->klass->text.text : "", call.own) == 0) continue;
            // The dirty flag is cleared first, so a refused call that asked for a redraw shows up
            // below.
            if (w) w->flags &= ~WINDOW_DIRTY;
            // Each refused getter must also answer 0.
            EXPECT_EQ(call.call(w), 0) << call.name;
            if (w) EXPECT_FALSE(w->flags & WINDOW_DIRTY) << call.name << " on " << w->text.text;
        }
    // Equal counts show that the image setters added no reference.
    EXPECT_EQ(image->refCount, before);
    // Drops the reference Resource_GetBitmap took.
    Resource_Release(&Resource_Manager, image);
}

// The parent destroys the control that notifies it.
TEST_F(ForeignWindowTest, ANotificationIsTheLastThingItsControlDoes)
{
    // Each case creates the control, lets the parent destroy it on its first notification, and
    // then checks that exactly one notification arrived.
    struct Case {
        const char* what;
        const char* className;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"button, mouse release", "BUTTON", [this] { Click(120, 120); }},
        {"button, touch press", "BUTTON",
         [] {
             // A touch cursor at 120,120 is pressed and released over the control.
             CURSOR* touch = Cursor_Acquire(120, 120, CURSOR_LEFT, 2);
             Cursor_Release(touch);
         }},
        {"button, Space release", "BUTTON",
         [this] {
             KeyDown(32);
             KeyUp(32);
         }},
        {"checkbox, click", "CHECKBOX", [this] { Click(120, 120); }},
        {"checkbox, Space", "CHECKBOX", [this] { KeyDown(32); }},
    };
    for (const Case& c : cases) {
        WINDOW* control = Create(c.className, "x", 9, 10, 10, 60, 20);
        ASSERT_NE(control, nullptr);
        // Focus lets the Space cases reach the control.
        Window_SetFocus(control, 0);
        // The control is destroyed inside its own notification, so anything it does afterwards
        // works on a freed window.
        OnHeard() = [control](WINDOW*, int, long) { Window_Destroy(control); };
        c.act();
        EXPECT_EQ(Heard().size(), 1u) << c.what;
        EXPECT_FALSE(Window_IsWindow(control)) << c.what;
        Heard().clear();
        // Takes the pointer off 120,120 before the next case.
        Move(0, 0);
    }
}

} // namespace
