// AlertBuilder: a small modal message dialog (a titled frame with an optional
// wrapped message, one-line text fields and a row of equally wide buttons),
// filled in directly and then run with present().
#pragma once

#include <functional>
#include <vector>

#include "foundation/str.h"
#include "windows/window.h"

struct ALERT_TEXTFIELD {
    i32 id;
    std::function<void(WINDOW*)> onCreate;
};

struct ALERT_BUTTON {
    i32 result; // also the button's control id
    dstring title;
    std::function<void(WINDOW*)> onCreate;
};

class AlertBuilder {
public:
    typedef std::function<void(WINDOW*)> OnCreate;

    WINDOW* parent = nullptr; // null: the root window
    i32 id = 0;
    dstring title;
    dstring messageText;                    // empty: no message line
    WINDOW_MESSAGEPROC frameProc = nullptr; // null: Alert_Message
    std::vector<ALERT_TEXTFIELD> textFields;
    std::vector<ALERT_BUTTON> buttons;

    AlertBuilder& message(const char* text); // null: empty
    AlertBuilder& messageProc(WINDOW_MESSAGEPROC proc);
    AlertBuilder& textField(i32 fieldId, const OnCreate& onCreate = {});
    AlertBuilder& ok();
    AlertBuilder& cancel();
    AlertBuilder& button(i32 result, const char* buttonTitle, const OnCreate& onCreate = {});
    // Builds the dialog, runs it modal, destroys it and returns the modal
    // result: with the default procedure the pushed button's result code; 0
    // when the frame cannot be made, dies or the application quits.
    int present();
};

// The default frame procedure: a pushed button ends the dialog with the
// button's result code; everything else goes to the FRAME class.
long Alert_Message(WINDOW* window, int message, long a, long b, long c);

// Buttons of Alert: the argument is their sum, the result one of them (also
// each button's control id). Shown left to right in this order.
enum : int {
    ALERT_OK = 1,
    ALERT_YES = 4,
    ALERT_NO = 8,
    ALERT_CANCEL = 2,
    ALERT_RETRY = 16,
    ALERT_IGNORE = 32,
};

// A modal 220-pixel box over parent with the title, the message wrapped at 188
// pixels and the chosen buttons; returns the chosen button's flag. Keys: O, Y
// and N (without Ctrl), R and I choose their button when it is shown, Escape
// always answers Cancel (2). 0 when the loop ended without a choice (the
// program quits, the box or its parent died).
int Alert(const char* title, const char* message, int buttons, WINDOW* parent);
// Makes Alert the host's alert (Alert_String).
void Alert_Install();
