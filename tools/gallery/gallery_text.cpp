// The gallery's Text frame: a text field (with a placeholder) and a disabled
// one, a text area, a code editor with coloured tokens, and EDIT in one line
// and in several. Every notification prints the control's text after its
// extra: "CLASS id MESSAGE extra text", line breaks written "\n".
#include <cstdio>
#include <string>

#include "controls/code_editor.h"
#include "controls/edit.h"
#include "controls/frame.h"
#include "controls/text_area.h"
#include "controls/text_field.h"
#include "foundation/str.h"
#include "tools/gallery/gallery.h"
#include "windows/window.h"

namespace {

enum : u32 {
    ID_FRAME = 4,
    ID_FIELD = 1001,
    ID_DISABLED_FIELD = 1002,
    ID_AREA = 1003,
    ID_CODE = 1004,
    ID_EDIT = 1005,
    ID_EDIT_LINES = 1006,
};

const char kScript[] = "// Fader to note\n"
                       "var level = 0\n"
                       "on change {\n"
                       "\tlevel = value * 127\n"
                       "}\n";

// One line whatever the text holds: backslashes and line breaks escaped.
std::string Escaped(const char* text)
{
    std::string out;
    for (const char* p = text ? text : ""; *p; p++) {
        if (*p == '\\')
            out += "\\\\";
        else if (*p == '\n')
            out += "\\n";
        else
            out += *p;
    }
    return out;
}

long Frame_TextMessage(WINDOW* frame, int message, long a, long b, long c)
{
    switch (message) {
    case MSG_TEXT_CHANGED:
    case MSG_CHANGE_BEGIN:
    case MSG_CHANGE_END:
    case MSG_CHANGE_CANCEL: {
        const char* kind = Gallery_ClassOf(frame, a);
        // EDIT hands its string with MSG_TEXT_CHANGED only; the others their text.
        const char* text = nullptr;
        if (std::string(kind) == "EDIT")
            text = message == MSG_TEXT_CHANGED && b ? reinterpret_cast<const string*>(b)->text : "";
        else
            text = reinterpret_cast<const char*>(b);
        printf("%s %ld %s %ld %s\n", kind, a, Window_MessageName(message), c, Escaped(text).c_str());
        fflush(stdout);
        return 1;
    }
    default: return Window_CallClassMessage(frame, message, a, b, c);
    }
}

WINDOW* Make(const char* className, const char* text, WINDOW* parent, u32 id, int x, int y, int w, int h)
{
    return Window_Create(className, text, parent, int(id), {}, Window_MakeLayout(x, y, w, h, 0));
}

} // namespace

WINDOW* Gallery_BuildText()
{
    WINDOW* frame = Make("FRAME", "Text", nullptr, ID_FRAME, 40, 800, 480, 300);
    if (!frame) return nullptr;
    Frame_SetStyle(frame, 0x1C5);
    Window_SetMessageProc(frame, Frame_TextMessage, 0);

    WINDOW* field = Make("TEXTFIELD", "", frame, ID_FIELD, 12, 8, 220, 22);
    WINDOW* disabled = Make("TEXTFIELD", "", frame, ID_DISABLED_FIELD, 244, 8, 220, 22);
    WINDOW* area = Make("TEXTAREA", "", frame, ID_AREA, 12, 40, 220, 120);
    WINDOW* code = Make("CODEEDITOR", "", frame, ID_CODE, 244, 40, 220, 120);
    WINDOW* edit = Make("EDIT", "One line of EDIT", frame, ID_EDIT, 12, 170, 220, 22);
    WINDOW* lines = Make("EDIT", "", frame, ID_EDIT_LINES, 244, 170, 220, 90);
    if (!field || !disabled || !area || !code || !edit || !lines) return nullptr;
    TextField_SetPlaceholder(field, "Name");
    TextField_SetPlaceholder(disabled, "Disabled");
    Window_Enable(disabled, 0);
    TextArea_SetText(area, "A text area wraps its words at the right edge and scrolls.");
    CodeEditor_SetText(code, kScript);
    CodeEditor_SetTextColorRange(code, 0, 16, 0x6A9955);
    CodeEditor_SetTextColorRange(code, 17, 20, 0x569CD6);
    CodeEditor_SetTextColorRange(code, 31, 33, 0x569CD6);
    Edit_SetStyle(edit, EDIT_NOTIFY);
    Edit_SetStyle(lines, EDIT_NOTIFY | EDIT_MULTILINE);
    Window_SetText(lines, "EDIT in lines\n\twith a tab stop\nand a third line");

    Gallery_Place("field", field);
    Gallery_Place("area", area);
    Gallery_Place("code", code);
    Gallery_Place("edit", edit);
    Gallery_Place("editLines", lines);
    Gallery_Place("text", frame);
    fflush(stdout);
    return frame;
}
