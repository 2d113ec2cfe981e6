// The alert dialog.
#include "controls/alert.h"

#include <cstdlib>

#include "controls/controls.h"
#include "render/bridge/font_metrics.h"
#include "windows/builder.h"
#include "windows/modal.h"

AlertBuilder& AlertBuilder::message(const char* text)
{
    messageText.Assign(text ? text : "");
    return *this;
}

AlertBuilder& AlertBuilder::messageProc(WINDOW_MESSAGEPROC proc)
{
    frameProc = proc;
    return *this;
}

AlertBuilder& AlertBuilder::textField(i32 fieldId, const OnCreate& onCreate)
{
    textFields.push_back({fieldId, onCreate});
    return *this;
}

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
    Window_SetMessageProc(frame, frameProc ? frameProc : Alert_Message, 0);

    WINDOWLAYOUT inset = Window_MakeLayout(8, 8, 8, 8, LAYOUT_STRETCH);
    StackBuilder content = StackBuilder::vertical(frame, 0, inset);
    zvOskelBridge::FontMetrics metrics(12u);
    i32 line = metrics.lineMetrics();
    metrics.setMaxSize(284, metrics.maxSize().height);

    if (messageText.length) {
        content.staticText(0, messageText.text, [](WINDOW* w) { Window_SetTextAlign(w, 0xF0); });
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
                             if (buttons.empty()) row.button(1, "OK").flexible(1);
                         })
        .fixed(line + 12);

    i32 height = content.totalSize() + Frame_GetTitleBarHeight(frame) + 16;
    if (Window_IsWindow(frame)) {
        Window_SetSize(frame, 300, height, 0);
        frame->layout.minWidth = 300;
        frame->layout.maxWidth = 500;
        frame->layout.minHeight = frame->layout.maxHeight = height;
        Window_CenterInParent(frame);
    }
    if (Window_IsWindow(firstField)) Window_SetFocus(firstField, 0);

    int result = Window_DoModal(frame, nullptr, nullptr);
    Window_Destroy(frame);
    return result;
}
