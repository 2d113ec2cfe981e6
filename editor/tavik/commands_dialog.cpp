// The small name dialogs of the commands: an alert box with one text field.
// (The alert box's button flags clash with the editor core's, so this file
// keeps to the box.)
#include "controls/alert.h"
#include "controls/text_field.h"
#include "editor/editor_document.h"
#include "editor/tavik/commands_local.h"

int TavikCommand_RunNameDialog(const char* title, const char* initial, i32 maxLength, WINDOW_MESSAGEPROC proc,
                               bool loadButton)
{
    AlertBuilder alert;
    alert.parent = Editor_Document.mainWindow;
    alert.title.Assign(title);
    alert.messageProc(proc);
    alert.textField(10, [initial, maxLength](WINDOW* field) {
        if (maxLength) TextField_SetMaxLength(field, maxLength);
        TextField_SetText(field, initial);
    });
    alert.ok();
    if (loadButton) alert.button(i32(FOURCC("load")), "Load...");
    alert.cancel();
    WINDOW* before = Window_GetFocus();
    int result = alert.present();
    // The focus goes back where it was: a field of the panels that took it
    // now would take the next keys typed as an edit. A window that closed
    // meanwhile leaves it to the design window.
    if (Window_IsWindow(before))
        Window_SetFocus(before, 0);
    else if (before)
        TavikCommand_FocusDesign();
    return result;
}
