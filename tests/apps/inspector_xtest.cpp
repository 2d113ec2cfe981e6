// The object inspector in the running editor: a dropped Fader shows its
// "Properties" and "Behavior" pages; a typed precision changes the value the
// canvas shows, Ctrl+Z brings it back, and letters are refused with their
// message; the common block's width field resizes the Fader the same way.
#include "controls/text_field.h"
#include "editor/inspector/inspector.h"
#include "objects/fader.h"
#include "tests/apps/editor_x.h"

namespace {

// Returns the text of the global hint window when that window still exists, and an empty string
// otherwise; the refusal steps compare it with the message the inspector shows.
std::string HintText()
{
    WINDOW* hint = Window_Globals.hintWindow;
    return Window_IsWindow(hint) ? static_cast<HINT*>(hint)->text.text : "";
}

// Counts the digits right after the first '.', e.g. "0.500" gives 3 and "12" gives 0; the scan
// stops at the first non-digit, so "1.5e3" gives 1.
int Decimals(const std::string& text)
{
    size_t point = text.find('.');
    if (point == std::string::npos) return 0;
    size_t end = point + 1;
    while (end < text.size() && isdigit(static_cast<unsigned char>(text[end]))) end++;
    return int(end - point - 1);
}

} // namespace

// Each step returns false while what it waits for is not there yet, and true once its checks are
// done and the next input has been sent.
TEST_F(EditorX, TheInspector)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    FADER* fader = nullptr;
    WINDOW* properties = nullptr; // the Fader's frames on both pages
    WINDOW* behavior = nullptr;
    // The undo count taken before an edit, so a later step can expect base + 1 after one commit
    // and base again after Ctrl+Z.
    u32 base = 0;
    FreshFrame freshFrame;
    // Page rows are looked up by Inspector_Id on the Fader's own Properties frame, and give null
    // until the first step has found that frame.
    auto field = [&](const char* id) { return properties ? Window_FindById(properties, Inspector_Id(id)) : nullptr; };
    // The common block lives in the docked panel d->panels[0] and is searched by a raw FOURCC, not
    // through Inspector_Id like the page rows.
    auto widthField = [&] { return Window_FindById(d->panels[0], FOURCC("widt")); };
    // The text the canvas shows for the value; Decimals of it is what the precision steps wait on.
    auto shown = [&] { return fader ? fader->valueView.text() : std::string(); };

    int result = Run({
        Maximise(),
        NewProject(),
        DropFromPalette("Fader", -120, -150),
        {"both pages show the Fader",
         [&] {
             // The drop lands a few frames later, so this polls until the Fader is in the design
             // tree.
             WINDOW* w = Find("Fader", d->rootDesign);
             if (!w) return false;
             fader = static_cast<FADER*>(w);
             EditorWindowHandle* h = Editor_GetHandle(w);
             EXPECT_TRUE(h && h->selected);
             EXPECT_GE(d->panelCount, 2u);
             // Returning true here records the failed expectations above instead of polling
             // forever for panels that are not coming.
             if (!h || d->panelCount < 2) return true;
             EXPECT_STREQ(d->panels[0]->text.text, "Properties");
             EXPECT_STREQ(d->panels[1]->text.text, "Behavior");
             // h->panels are the Fader's own page frames and d->panels the dock's tabs; index 0
             // and 1 line up with the Properties and Behavior titles checked above.
             properties = h->panels[0];
             behavior = h->panels[1];
             EXPECT_TRUE(Window_IsWindow(properties) && Window_IsWindow(behavior));
             // The common block names the kind and the Fader; the page's rows follow.
             EXPECT_NE(Find("Fader", d->panels[0]), nullptr);
             EXPECT_EQ(std::string(TextField_GetText(Window_FindById(d->panels[0], FOURCC("text")))), "Fader");
             for (const char* id : {"jlab", "jsva", "jval", "juni", "jprc", "rgb0"})
                 EXPECT_NE(field(id), nullptr) << id;
             for (const char* id : {"jgro", "jgrv", "jcap", "jcur", "jphy", "jatr", "jfri", "jspe"})
                 EXPECT_NE(Window_FindById(behavior, Inspector_Id(id)), nullptr) << id;
             // The defaults, width 80 and precision 3, are what the Ctrl+Z steps later expect
             // back.
             EXPECT_EQ(std::string(TextField_GetText(widthField())), "80");
             EXPECT_EQ(std::string(TextField_GetText(field("jprc"))), "3");
             // A false return repeats the whole step on the next poll, so every expectation above
             // runs again until a fresh frame is there.
             if (!freshFrame()) return false;
             EXPECT_TRUE(Window_IsVisible(properties));
             Shot("inspector_properties.png");
             // Taken after the drop, so the tab switches that follow can be shown to add no undo
             // entry.
             base = Undos();
             Xdo(ClickAt(TabPoint(d->panels[1])));
             return true;
         }},
        {"the Behavior page",
         [&] {
             if (!behavior || !Window_IsVisible(behavior)) return false;
             if (!freshFrame()) return false;
             EXPECT_TRUE(Window_IsVisible(Window_FindById(behavior, FOURCC("jphy"))));
             Shot("inspector_behavior.png");
             Xdo(ClickAt(TabPoint(d->panels[0])));
             return true;
         }},
        {"back on Properties, show the value",
         [&] {
             if (!properties || !Window_IsVisible(properties)) return false;
             // Switching pages is no edit, so the count is still the one taken before.
             EXPECT_EQ(Undos(), base);
             // This click is expected to add one undo entry and set bit 0 of fader->value, after
             // which the canvas shows the value with the default three decimals.
             Xdo(ClickAt(Middle(field("jsva"))));
             return true;
         }},
        {"the value shows with three decimals",
         [&] {
             if (Undos() != base + 1) return false;
             EXPECT_EQ(fader->value & 1, 1);
             if (Decimals(shown()) != 3) return false;
             // Rebased so the precision edit is counted on its own.
             base = Undos();
             Xdo(TypeInto(field("jprc"), "5"));
             return true;
         }},
        {"precision 5: five decimals on the canvas",
         [&] {
             if (Undos() != base + 1) return false;
             // The typed precision is committed as a single entry with this label.
             EXPECT_EQ(std::string(Undo_TopUndo(&d->history)->label.text), "Edit Property");
             EXPECT_EQ(fader->precision, 5);
             if (Decimals(shown()) != 5) return false;
             if (!freshFrame()) return false;
             Shot("inspector_precision5.png");
             Xdo("key ctrl+z");
             return true;
         }},
        {"Ctrl+Z: three again",
         [&] {
             // Back at base: the undo removed the one entry that the precision edit added.
             if (Undos() != base) return false;
             EXPECT_EQ(fader->precision, 3);
             if (Decimals(shown()) != 3) return false;
             // The field follows the undone value as well as the Fader does.
             EXPECT_EQ(std::string(TextField_GetText(field("jprc"))), "3");
             if (!freshFrame()) return false;
             Shot("inspector_undone.png");
             Xdo(TypeInto(field("jprc"), "abc"));
             return true;
         }},
        {"letters are refused",
         [&] {
             WINDOW* f = field("jprc");
             // Polls until the inspector marks the field as refused.
             if (!Inspector_IsRefused(f)) return false;
             EXPECT_EQ(HintText(), "Not a number");
             // A refused entry adds no undo entry, keeps precision at 3 and puts the field's text
             // back to "3".
             EXPECT_EQ(Undos(), base);
             EXPECT_EQ(fader->precision, 3);
             EXPECT_EQ(std::string(TextField_GetText(f)), "3");
             EXPECT_EQ(TextField_GetBorderColor(f), INSPECTOR_ERROR_COLOR);
             if (!freshFrame()) return false;
             // More than 20 pixels in the error colour inside the field show that the red border
             // was really drawn, not just set.
             EXPECT_GT(CountColour(ScreenRect(f), INSPECTOR_ERROR_COLOR), 20);
             Shot("inspector_refused.png");
             // The width is typed while the precision field is still marked refused.
             Xdo(TypeInto(widthField(), "120"));
             return true;
         }},
        {"the width field resizes the Fader",
         [&] {
             // One entry over base, since the refused letters added none.
             if (Undos() != base + 1) return false;
             EXPECT_EQ(fader->rect.width, 120);
             EXPECT_FALSE(Inspector_IsRefused(field("jprc"))) << "the commit clears the refusal";
             if (!freshFrame()) return false;
             Shot("inspector_width120.png");
             Xdo("key ctrl+z");
             return true;
         }},
        {"Ctrl+Z: the old width",
         [&] {
             // Ctrl+Z on the width brings the count back to base.
             if (Undos() != base) return false;
             EXPECT_EQ(fader->rect.width, 80);
             EXPECT_EQ(std::string(TextField_GetText(widthField())), "80");
             // "12abc" starts with digits, yet the whole text must be a number for the width to be
             // taken.
             Xdo(TypeInto(widthField(), "12abc"));
             return true;
         }},
        {"a width that is no number is refused",
         [&] {
             WINDOW* f = widthField();
             if (!Inspector_IsRefused(f)) return false;
             EXPECT_EQ(HintText(), "Not a number");
             EXPECT_EQ(Undos(), base);
             EXPECT_EQ(fader->rect.width, 80);
             // The refused field shows the Fader's width again.
             EXPECT_EQ(std::string(TextField_GetText(f)), "80");
             if (!freshFrame()) return false;
             Shot("inspector_width_refused.png");
             // The pointer is parked in the middle of the screen before Ctrl+Q quits the editor
             // and ends Run.
             Xdo("mousemove --sync 640 400 key ctrl+q");
             return true;
         }},
    });
    // The steps' own expectations carry the details; Run's result is expected to be 0.
    EXPECT_EQ(result, 0);
}

// Tab and Shift+Tab in the inspector carry the typing: from X, Tab goes to the
// next field (W on the same row) with its text selected, so "140" and Return
// set the width; Shift+Tab from X goes back to the name, so "Knobby" and
// Return rename the Fader.
TEST_F(EditorX, TabCarriesTheTypingToTheNextField)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    FADER* fader = nullptr;
    u32 base = 0;
    // The common block's fields are found by Inspector_Id; the ids are four characters, so "x   "
    // is padded with spaces.
    auto common = [&](const char* id) { return Window_FindById(d->panels[0], Inspector_Id(id)); };
    // One shell line: click X, press the given keys, type the text slowly, then Return from a
    // separate xdotool run under a ten-second timeout; the text sits inside single quotes, so it
    // must not hold a quote.
    auto typeAfter = [&](const char* keys, const char* text) {
        Xdo(ClickAt(Middle(common("x   "))) + " sleep 0.3 key " + keys + " sleep 0.3 type --delay 60 '" + text +
            "'; sleep 0.2; timeout 10 xdotool key Return");
    };

    int result = Run({
        Maximise(),
        NewProject(),
        DropFromPalette("Fader", -120, -150),
        {"the Fader is selected, Tab from X",
         [&] {
             fader = static_cast<FADER*>(Find("Fader", d->rootDesign));
             // The handle is read only once fader is known to be non-null.
             if (!fader || !common("x   ") || !Editor_GetHandle(fader)->selected) return false;
             EXPECT_EQ(fader->rect.width, 80);
             base = Undos();
             typeAfter("Tab", "140");
             return true;
         }},
        {"140 went into W",
         [&] {
             // Set before the wait check, so it always describes the latest poll.
             g_stepSaw = "width " + std::to_string(fader->rect.width) + ", W \"" + TextField_GetText(common("widt")) +
                         "\", X \"" + TextField_GetText(common("x   ")) + "\"";
             if (Undos() != base + 1) return false;
             EXPECT_EQ(fader->rect.width, 140);
             EXPECT_EQ(std::string(TextField_GetText(common("widt"))), "140");
             // Tab moved on from X without changing it: X still matches the Fader's x.
             EXPECT_EQ(std::string(TextField_GetText(common("x   "))), std::to_string(fader->rect.x));
             base = Undos();
             typeAfter("shift+Tab", "Knobby");
             return true;
         }},
        {"Shift+Tab: Knobby went into the name",
         [&] {
             g_stepSaw =
                 "name \"" + std::string(fader->text.text) + "\", field \"" + TextField_GetText(common("text")) + "\"";
             if (Undos() != base + 1) return false;
             EXPECT_STREQ(fader->text.text, "Knobby");
             EXPECT_EQ(std::string(TextField_GetText(common("text"))), "Knobby");
             // The width set in the step before survives the rename.
             EXPECT_EQ(fader->rect.width, 140);
             Xdo("mousemove --sync 640 400 key ctrl+q");
             return true;
         }},
    });
    EXPECT_EQ(result, 0);
}

// The user types the start of a name, gives another window the keyboard, then
// comes back to the editor: the name field has the keyboard again, its text
// selected as when a field is given the keyboard, and what is typed goes
// there.
TEST_F(EditorX, TypingGoesOnInTheFieldAfterAnotherWindowHadTheKeyboard)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    FADER* fader = nullptr;
    auto name = [&] { return Window_FindById(d->panels[0], Inspector_Id("text")); };
    // Records focus, field and name for each poll, so a step that never passes shows what it saw
    // last.
    auto saw = [&] {
        g_stepSaw = "focus " + std::string(Window_GetFocus() ? Window_GetFocus()->text.text : "none") + ", field \"" +
                    TextField_GetText(name()) + "\", name \"" + (fader ? fader->text.text : "") + "\"";
    };
    // A window of the user's, titled so that only this check finds or closes it.
    const std::string other = "the-users-other-window";

    int result = Run({
        Maximise(),
        NewProject(),
        DropFromPalette("Fader", -120, -150),
        {"the Fader is selected, the start of a name typed",
         [&] {
             fader = static_cast<FADER*>(Find("Fader", d->rootDesign));
             if (!fader || !name() || !Editor_GetHandle(fader)->selected) return false;
             // Ctrl+A selects the old name, so "Kno" replaces it instead of being added to it.
             Xdo(ClickAt(Middle(name())) + " sleep 0.3 key ctrl+a type --delay 60 'Kno'");
             return true;
         }},
        {"Kno typed; another window takes the keyboard",
         [&] {
             saw();
             // Waits until the name field holds the keyboard and reads exactly "Kno".
             if (Window_GetFocus() != name() || std::string(TextField_GetText(name())) != "Kno") return false;
             // xmessage starts in a background subshell so the command does not block; the
             // anchored title search with --sync waits until that window exists and then gives it
             // the keyboard.
             Xdo("version; (xmessage -title " + other + " -geometry 200x80+0+0 other &); timeout 10 xdotool search " +
                 "--sync --name '^" + other + "$' windowfocus --sync");
             return true;
         }},
        {"the editor let the keyboard go",
         [&] {
             saw();
             // The editor is expected to show no focused window while the other one holds the
             // keyboard.
             return Window_GetFocus() == nullptr;
         }},
        {"back to the editor, the typing goes to the field",
         [&] {
             // "Knobby" replaces "Kno" only if the field's text was selected again when the editor
             // got the keyboard back; otherwise the name would read "KnoKnobby".
             Xdo("search --name '^Tavik Editor' windowfocus --sync sleep 0.3 type --delay 60 'Knobby'; sleep 0.2; "
                 "timeout 10 xdotool key Return");
             return true;
         }},
        {"the Fader is Knobby",
         [&] {
             saw();
             if (std::string(fader->text.text) != "Knobby") return false;
             // pkill matches the window's title on the xmessage command line and closes only that
             // window.
             Xdo("mousemove --sync 640 400 key ctrl+q; pkill -f '" + other + "'");
             return true;
         }},
    });
    EXPECT_EQ(result, 0);
}
