// The alert dialog.
#include "controls/alert.h"

#include <cstdlib>

#include "controls/controls.h"
#include "foundation/keys.h"
#include "host/bundle_fonts.h"
#include "render/bridge/font_metrics.h"
#include "windows/builder.h"
#include "windows/modal.h"

// A null text becomes empty, and present skips the message line when the text is empty.
AlertBuilder& AlertBuilder::message(const char* text)
{
    messageText.Assign(text ? text : "");
    return *this;
}

// present uses Alert_Message whenever this is null, so passing null restores the default
// procedure.
AlertBuilder& AlertBuilder::messageProc(WINDOW_MESSAGEPROC proc)
{
    frameProc = proc;
    return *this;
}

// Fields are stacked below the message in call order, each one line plus 8 pixels tall. The first
// one added gets the focus when the dialog opens.
AlertBuilder& AlertBuilder::textField(i32 fieldId, const OnCreate& onCreate)
{
    textFields.push_back({fieldId, onCreate});
    return *this;
}

// The result is also the button's control id, which is what Alert_Message ends the modal loop
// with. A null title shows as "Button".
AlertBuilder& AlertBuilder::button(i32 result, const char* buttonTitle, const OnCreate& onCreate)
{
    ALERT_BUTTON b;
    b.result = result;
    b.title.Assign(buttonTitle ? buttonTitle : "Button");
    b.onCreate = onCreate;
    buttons.push_back(std::move(b));
    return *this;
}

AlertBuilder& AlertBuilder::ok() { return button(1, "OK"); }

AlertBuilder& AlertBuilder::cancel() { return button(2, "Cancel"); }

// The a of MSG_BUTTON_PUSHED is the pushed button's id, which AlertBuilder sets to its result
// code.
long Alert_Message(WINDOW* window, int message, long a, long b, long c)
{
    if (message == MSG_BUTTON_PUSHED) {
        // The button's result code decides the outcome, so OK and Cancel can
        // be told apart.
        Window_EndModal(window, int(a));
        return 1;
    }
    return Window_CallClassMessage(window, message, a, b, c);
}

int AlertBuilder::present()
{
    WINDOW* frame = Window_Create("FRAME", title.text ? title.text : "", parent, id, {}, StackBuilder_DefaultLayout());
    if (!frame) return 0;
    Frame_SetStyle(frame, 0xCD);
    // A custom procedure replaces Alert_Message entirely, so it has to end the modal loop itself
    // for present to return.
    Window_SetMessageProc(frame, frameProc ? frameProc : Alert_Message, 0);

    WINDOWLAYOUT inset = Window_MakeLayout(8, 8, 8, 8, LAYOUT_STRETCH);
    StackBuilder content = StackBuilder::vertical(frame, 0, inset);
    zvOskelBridge::FontMetrics metrics(12u);
    i32 line = metrics.lineMetrics();
    // The text wraps at 284 pixels: the 300-pixel frame minus the 8-pixel inset on each side.
    metrics.setMaxSize(284, metrics.maxSize().height);

    if (messageText.length) {
        content.staticText(0, messageText.text, [](WINDOW* w) { Window_SetTextAlign(w, 0xF0); });
        // The message row is its measured wrapped height plus 12 pixels of spacing.
        content.fixed(metrics.measure(messageText.text).height + 12);
    }
    // The first field is kept by pointer: a search by id could find the
    // stack or the message first when the field's id is 0.
    WINDOW* firstField = nullptr;
    for (const ALERT_TEXTFIELD& field : textFields) {
        content.textField(field.id, field.onCreate).fixed(line + 8);
        if (!firstField) firstField = content.window();
    }
    content
        .horizontalStack(0,
                         [this](StackBuilder& row) {
                             for (const ALERT_BUTTON& b : buttons)
                                 row.button(b.result, b.title.text ? b.title.text : "", b.onCreate).flexible(1);
                             // With no buttons, an OK returning 1 is added so the dialog can
                             // always be closed.
                             if (buttons.empty()) row.button(1, "OK").flexible(1);
                         })
        .fixed(line + 12);

    // The height is the stacked rows plus the title bar plus 16 for the top and bottom insets. For
    // example, rows of 60 with a 20-pixel title bar give 96.
    i32 height = content.totalSize() + Frame_GetTitleBarHeight(frame) + 16;
    // The frame is sized only while it is still a live window. Its width may then grow from 300 to
    // 500, but its height is locked.
    if (Window_IsWindow(frame)) {
        Window_SetSize(frame, 300, height, 0);
        frame->layout.minWidth = 300;
        frame->layout.maxWidth = 500;
        frame->layout.minHeight = frame->layout.maxHeight = height;
        Window_CenterInParent(frame);
    }
    if (Window_IsWindow(firstField)) Window_SetFocus(firstField, 0);

    int result = Window_DoModal(frame, nullptr, nullptr);
    // The frame is destroyed after the loop whatever the result was.
    Window_Destroy(frame);
    return result;
}

namespace {

struct ALERT_KEY {
    int flag;
    const char* title;
    char key; // upper case; 0 for Cancel, which answers Escape
};

// The table order is both the left-to-right button order in Alert and the search order for keys.
const ALERT_KEY s_alertButtons[] = {
    {ALERT_OK, "OK", 'O'},       {ALERT_YES, "Yes", 'Y'},     {ALERT_NO, "No", 'N'},
    {ALERT_CANCEL, "Cancel", 0}, {ALERT_RETRY, "Retry", 'R'}, {ALERT_IGNORE, "Ignore", 'I'},
};

// The choice goes into user data slot 0, and the loop ends with 0; Alert reads the slot
// afterwards, so DoModal's own return value is not what decides the result.
void Alert_Choose(WINDOW* frame, int result)
{
    Window_SetUserData(frame, 0, u64(result));
    Window_EndModal(frame, 0);
}

// The button a key answers: only a shown one, and Y and N only without Ctrl.
int Alert_KeyResult(WINDOW* frame, long key)
{
    // Lower-case letters fold to upper case: 'y' (121) minus 32 gives 'Y' (89).
    if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
    for (const ALERT_KEY& k : s_alertButtons) {
        // Cancel's key of 0 never matches here, so only Escape can choose Cancel by key.
        if (!k.key || k.key != key) continue;
        if ((key == 'Y' || key == 'N') && Sys_IsKeyDown(2)) return 0;
        // Buttons use their flag as their control id, so a key for a button that is not shown
        // answers 0.
        return Window_FindById(frame, u32(k.flag)) ? k.flag : 0;
    }
    return 0;
}

long Alert_Procedure(WINDOW* frame, int message, long a, long b, long c)
{
    // Escape answers Cancel whether or not it is shown: callers stop on 2.
    if (message == MSG_KEYDOWN && a == 259) {
        // A keydown with a nonzero b is swallowed without making a choice.
        if (!b) Alert_Choose(frame, ALERT_CANCEL);
        return 1;
    }
    long answer = Window_CallClassMessage(frame, message, a, b, c);
    // The class gets the message first; when it handles it or destroys the frame, nothing more is
    // done.
    if (answer || !Window_IsWindow(frame)) return answer;
    if (message == MSG_KEYDOWN && !b) {
        int result = Alert_KeyResult(frame, a);
        if (result) Alert_Choose(frame, result);
        return result ? 1 : 0;
    }
    // Only a positive id that names a control inside this frame counts as a choice.
    if (message == MSG_BUTTON_PUSHED && a > 0 && Window_FindById(frame, u32(a))) {
        Alert_Choose(frame, int(a));
        return 1;
    }
    return 0;
}

// Adapts the host's hook signature: the flags are cast to the button sum, and parent is taken to
// be a WINDOW.
int Alert_FromHost(const char* title, const char* message, u32 flags, void* parent)
{
    return Alert(title, message, int(flags), static_cast<WINDOW*>(parent));
}

} // namespace

int Alert(const char* title, const char* message, int buttons, WINDOW* parent)
{
    WINDOWLAYOUT layout = Window_MakeLayout(0, 0, 220, 0, 0);
    layout.minWidth = layout.minHeight = 0;
    WINDOW* frame = Window_Create(
        "FRAME", title ? title : "", parent, 0,
        [](WINDOW* w) {
            Frame_SetStyle(w, 0x85);
            Window_SetMessageProc(w, Alert_Procedure, 0);
        },
        layout);
    if (!frame) return 0;
    StackBuilder content = StackBuilder::vertical(frame, 0, Window_MakeLayout(8, 8, 8, 8, LAYOUT_STRETCH));
    content.spacing(12);
    zvOskelBridge::FontMetrics metrics(12u);
    i32 line = metrics.lineMetrics();
    // The message wraps at 188 pixels inside the 220-pixel box.
    metrics.setMaxSize(188, metrics.maxSize().height);
    const char* text = message ? message : "";
    content.staticText(0, text, [](WINDOW* w) { Window_SetTextAlign(w, 0xF0); }).fixed(metrics.measure(text).height);
    content
        .horizontalStack(0,
                         [buttons](StackBuilder& row) {
                             // The buttons argument is tested bit by bit. For example, 3 (ALERT_OK
                             // | ALERT_CANCEL) shows OK, then Cancel.
                             for (const ALERT_KEY& k : s_alertButtons)
                                 if (buttons & k.flag) row.button(k.flag, k.title).flexible(1);
                         })
        .fixed(line + 8);
    // Building the rows may leave the frame dead; then there is no choice to report.
    if (!Window_IsWindow(frame)) return 0;
    Window_SetSize(frame, 220, content.totalSize() + Frame_GetTitleBarHeight(frame) + 16, 0);
    if (!Window_IsWindow(frame)) return 0;
    Window_SetFocus(frame, 0);
    Window_CenterInParent(frame);
    Window_DoModal(frame, nullptr, nullptr);
    // Timers and the idle work run under the loop: the box may be gone.
    if (!Window_IsWindow(frame)) return 0;
    // The choice that Alert_Choose stored is read before the frame is destroyed.
    int result = int(Window_GetUserData(frame, 0));
    Window_Destroy(frame);
    return result;
}

// After this, host alerts go through Alert_FromHost.
void Alert_Install() { Mac_SetAlertHook(Alert_FromHost); }
