// The MAPPING dock in the running editor: a dropped Fader's expression shows on
// the MIDI and OSC panels; `x` picked in "Property", "176 - Control Change"
// chosen and 7 typed in "Controller" write one undoable message; a typed OSC
// address is undone the same way; letters in "Controller" and an address with
// a blank are refused with their messages and change nothing.
#include "controls/checkbox.h"
#include "controls/combo.h"
#include "controls/text_field.h"
#include "editor/inspector/inspector.h"
#include "runtime/object_xml.h"
#include "runtime/variable.h"
#include "tests/apps/editor_x.h"
#include "windows/modal.h"

namespace {

// The ids of the expression page's and the OSC panel's controls.
enum : u32 {
    // The OSC panel's property combo is looked up by the literal 9 below, the same id as this one.
    EXPRESSION_PROPERTY = 9,
    EXPRESSION_MESSAGE = 12,
    // The "Controller" field; after an undo or a refusal it shows midi.firstNumber.
    EXPRESSION_VALUE_FIRST = 15,
    OSC_ADDRESS_FIELD = 11,
    // The "Custom Address" box; the address field stays disabled until it is on.
    OSC_CUSTOM = 13,
};

// The number of rows from the drop-down's highlighted row to the item with
// this data (negative: up).
int RowsTo(WINDOW* combo, u64 data)
{
    // c->dropDown is the open list, and its selection is the highlighted row. The loop finds that
    // row's index and the index of the row with this data. Highlight at 2 and target at 5 give 3,
    // which means three Down presses. If either row is missing the result is 0, and only Return is
    // pressed.
    COMBOWINDOW* c = Combo_Cast(combo);
    COMBOWINDOW* drop = c ? Combo_Cast(c->dropDown) : nullptr;
    int at = -1, to = -1, i = 0;
    for (COMBOITEM* it = Combo_GetFirstItem(combo); it; it = ComboItem_GetNext(it), i++) {
        if (drop && it == drop->selection) at = i;
        if (ComboItem_GetData(it) == data) to = i;
    }
    return at < 0 || to < 0 ? 0 : to - at;
}

std::string HintText()
{
    WINDOW* hint = Window_Globals.hintWindow;
    return Window_IsWindow(hint) ? static_cast<HINT*>(hint)->text.text : "";
}

// ~0u sets every bit of the mask passed to Variable_WriteXml; a null variable gives an empty
// string.
std::string Xml(VARIABLE* v)
{
    dstring out(1024);
    if (v) Variable_WriteXml(v, &out, ~0u);
    return out.text ? out.text : "";
}

// The leading space keeps the key from matching the end of a longer attribute name. For example,
// midi_message="0xB0,0xB0,7,7" gives "0xB0,0xB0,7,7". If there is no closing quote, find gives
// npos and substr takes the rest.
std::string Attribute(VARIABLE* v, const char* name)
{
    std::string xml = Xml(v), key = std::string(" ") + name + "=\"";
    size_t at = xml.find(key);
    if (at == std::string::npos) return "";
    at += key.size();
    return xml.substr(at, xml.find('"', at) - at);
}

// A linear search by exact name through the object's variable list; a null object gives null.
VARIABLE* FindVariable(OBJECT* object, const char* name)
{
    for (VARIABLE* v = object ? object->variables.first : nullptr; v; v = v->next)
        if (std::string(v->name.text) == name) return v;
    return nullptr;
}

// Empty when nothing is selected; otherwise the selected item's text.
std::string ComboText(WINDOW* combo)
{
    COMBOITEM* item = Combo_GetSelectedItem(combo);
    dstring text(128);
    if (item) ComboItem_GetText(item, &text);
    return item ? text.text : "";
}

} // namespace

TEST_F(EditorX, TheMappingPanels)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    OBJECT* fader = nullptr;
    VARIABLE* x = nullptr;
    ExpressionMIDIMappingInspector* page = nullptr;
    OSCMappingInspector* osc = nullptr;
    u32 base = 0;
    // The attribute or address read before an edit, which an undo or a refusal must leave as it
    // was.
    std::string before;
    FreshFrame freshFrame;
    auto pageControl = [&](u32 id) { return page ? Window_FindById(page, id) : nullptr; };
    auto oscControl = [&](u32 id) { return osc ? Window_FindById(osc, id) : nullptr; };
    // Drags the palette row to a point set off from the canvas centre. For a canvas at x 300 with
    // width 600, the drop lands at x = 300 + 300 − 160 + dx = 440 + dx.
    auto drop = [&](const char* kind, int dx) {
        std::string section;
        POINT row = Shell_PaletteRow(kind, &section);
        WINDOWRECT canvas = ScreenRect(d->rootDesign);
        Xdo(Drag(row, {canvas.x + canvas.width / 2 - 160 + dx, canvas.y + canvas.height / 2 - 150}));
    };

    int result = Run({
        Maximise(),
        NewProject(),
        {"drop a Fader", [&] { return drop("Fader", 0), true; }},
        {"open the MAPPING dock",
         [&] {
             fader = Object_Cast(Find("Fader", d->rootDesign));
             if (!fader) return false;
             WINDOW* mapping = Find("MAPPING");
             EXPECT_NE(mapping, nullptr);
             if (mapping) Xdo(ClickAt(TabPoint(mapping)));
             return true;
         }},
        {"the Fader's expression on both panels",
         [&] {
             // Polls until the dock's MIDI inspector is shown.
             MIDIMappingInspector* shownMidi = Mapping_MidiInspector();
             if (!shownMidi || !Window_IsVisible(shownMidi)) return false;
             MIDIMappingInspector* midi = Mapping_MidiInspector();
             osc = Mapping_OscInspector();
             EXPECT_TRUE(midi && osc);
             if (!midi || !osc) return true;
             page = midi->expressionPage;
             // Mapping_Selection.variable is the record both panels show; it must belong to the
             // dropped Fader.
             VARIABLE* shown = Mapping_Selection.variable;
             EXPECT_TRUE(shown && shown->owner == fader);
             if (!shown) return true;
             EXPECT_TRUE(Window_IsVisible(page));
             EXPECT_EQ(ComboText(pageControl(EXPRESSION_PROPERTY)), shown->name.text);
             EXPECT_EQ(ComboText(Window_FindById(osc, 9)), shown->name.text);
             if (!freshFrame()) return false;
             Shot("mapping_midi_fader.png");
             x = FindVariable(fader, "x");
             EXPECT_NE(x, nullptr);
             if (!x) return true;
             // Taken before picking a record, which must not count as an edit.
             base = Undos();
             Xdo(ClickAt(Middle(pageControl(EXPRESSION_PROPERTY))));
             return true;
         }},
        {"the Property drop-down shows the records",
         [&] {
             // A row point with x 0 means the row with x's pointer as its data is not there yet;
             // together with the modal check, this waits for the open drop-down.
             POINT row = ComboRowPoint(pageControl(EXPRESSION_PROPERTY), u64(uintptr_t(x)));
             if (!row.x || !Window_GetModal()) return false;
             ShotScreen("mapping_property_dropdown.png");
             Xdo("sleep 0.3 " + ClickAt(row));
             return true;
         }},
        {"x picked in Property",
         [&] {
             if (!x || Mapping_Selection.variable != x) return false;
             EXPECT_EQ(Undos(), base) << "picking a record is no edit";
             EXPECT_EQ(ComboText(pageControl(EXPRESSION_PROPERTY)), "x");
             EXPECT_EQ(Window_GetModal(), nullptr);
             Xdo(ClickAt(Middle(pageControl(EXPRESSION_MESSAGE))));
             return true;
         }},
        {"the Message drop-down takes arrow keys",
         [&] {
             WINDOW* combo = pageControl(EXPRESSION_MESSAGE);
             // 0xB0 is the MIDI Control Change status byte, 176 in decimal, as the row's text
             // shows.
             if (!ComboRowPoint(combo, 0xB0).x || !Window_GetModal()) return false;
             ShotScreen("mapping_message_dropdown.png");
             int rows = RowsTo(combo, 0xB0);
             std::string keys;
             for (int i = 0; i < std::abs(rows); i++) keys += rows > 0 ? " Down" : " Up";
             // With rows 3 this sends "sleep 0.3 key Down Down Down sleep 0.2 key Return"; with
             // rows 0 it sends only Return.
             Xdo("sleep 0.3 " + (keys.empty() ? "" : "key" + keys + " sleep 0.2 ") + "key Return");
             return true;
         }},
        {"Control Change chosen",
         [&] {
             // Choosing the message is one undoable edit.
             if (Undos() != base + 1) return false;
             // Only the high nibble is compared, so the channel in the low nibble does not matter.
             EXPECT_EQ(x->midi.firstStatus & 0xF0, 0xB0u);
             EXPECT_EQ(ComboText(pageControl(EXPRESSION_MESSAGE)), "176 - Control Change");
             // The "Controller" label appears only once a Control Change message is chosen.
             EXPECT_NE(Find("Controller", page), nullptr);
             before = Attribute(x, "midi_message");
             Xdo(TypeInto(pageControl(EXPRESSION_VALUE_FIRST), "7"));
             return true;
         }},
        {"controller 7 is written",
         [&] {
             // The controller number is a second entry on top of the message.
             if (Undos() != base + 2) return false;
             EXPECT_EQ(Attribute(x, "midi_message"), "0xB0,0xB0,7,7");
             EXPECT_EQ(std::string(TextField_GetText(pageControl(EXPRESSION_VALUE_FIRST))), "7");
             if (!freshFrame()) return false;
             Shot("mapping_midi_cc7.png");
             Xdo("key ctrl+z");
             return true;
         }},
        {"Ctrl+Z restores the message",
         [&] {
             // Undoing the controller leaves the Control Change entry, so the count is base + 1.
             if (Undos() != base + 1) return false;
             EXPECT_EQ(Attribute(x, "midi_message"), before);
             EXPECT_EQ(std::string(TextField_GetText(pageControl(EXPRESSION_VALUE_FIRST))),
                       std::to_string(x->midi.firstNumber));
             Xdo(TypeInto(pageControl(EXPRESSION_VALUE_FIRST), "abc"));
             return true;
         }},
        {"letters in Controller are refused",
         [&] {
             WINDOW* f = pageControl(EXPRESSION_VALUE_FIRST);
             if (!Inspector_IsRefused(f)) return false;
             EXPECT_EQ(HintText(), "Not a number");
             // Refused letters add nothing, so the count stays where the undo left it.
             EXPECT_EQ(Undos(), base + 1);
             EXPECT_EQ(Attribute(x, "midi_message"), before);
             if (!freshFrame()) return false;
             Shot("mapping_midi_refused.png");
             // The OSC panel's parent is the one whose tab is clicked to show the panel.
             Xdo(ClickAt(TabPoint(Window_GetParent(osc))));
             return true;
         }},
        {"the OSC panel shows x",
         [&] {
             if (!Window_IsVisible(osc)) return false;
             EXPECT_EQ(ComboText(Window_FindById(osc, 9)), "x");
             // The address field starts disabled because Custom Address is off.
             EXPECT_FALSE(Window_IsEnabled(oscControl(OSC_ADDRESS_FIELD)));
             before = x->oscAddress.text;
             Xdo(ClickAt(Middle(oscControl(OSC_CUSTOM))));
             return true;
         }},
        {"Custom Address on",
         [&] {
             // Turning Custom Address on is an edit of its own, which brings the count to base +
             // 2.
             if (Undos() != base + 2) return false;
             EXPECT_TRUE(x->flags & VARIABLE_CUSTOM_OSC);
             EXPECT_TRUE(Window_IsEnabled(oscControl(OSC_ADDRESS_FIELD)));
             Xdo(TypeInto(oscControl(OSC_ADDRESS_FIELD), "/my fader"));
             return true;
         }},
        {"an address with a blank is refused",
         [&] {
             WINDOW* f = oscControl(OSC_ADDRESS_FIELD);
             if (!Inspector_IsRefused(f)) return false;
             // Only "blank" is looked for in the message, not its exact wording.
             EXPECT_NE(HintText().find("blank"), std::string::npos) << HintText();
             EXPECT_EQ(Undos(), base + 2);
             EXPECT_EQ(std::string(x->oscAddress.text), before);
             // The refused field shows the stored address again.
             EXPECT_EQ(std::string(TextField_GetText(f)), before);
             if (!freshFrame()) return false;
             Shot("mapping_osc_refused.png");
             Xdo(TypeInto(f, "/my/fader"));
             return true;
         }},
        {"the address is written",
         [&] {
             // The valid address is the third edit since base.
             if (Undos() != base + 3) return false;
             EXPECT_EQ(std::string(x->oscAddress.text), "/my/fader");
             EXPECT_EQ(std::string(Undo_TopUndo(&d->history)->label.text), "OSC Address");
             if (!freshFrame()) return false;
             Shot("mapping_osc_address.png");
             Xdo("key ctrl+z");
             return true;
         }},
        {"Ctrl+Z restores the address",
         [&] {
             // Undoing the address leaves the Custom Address edit in place.
             if (Undos() != base + 2) return false;
             EXPECT_EQ(std::string(x->oscAddress.text), before);
             EXPECT_EQ(std::string(TextField_GetText(oscControl(OSC_ADDRESS_FIELD))), before);
             if (!freshFrame()) return false;
             Shot("mapping_osc_undone.png");
             Xdo("mousemove --sync 640 400 key ctrl+q");
             return true;
         }},
    });
    EXPECT_EQ(result, 0);
}

// A MultiSlider given 64 sliders in the inspector sends 64 values: controller
// 100 on one channel would run to 163, so the page refuses it with the range
// and the record keeps its message.
TEST_F(EditorX, AMappingPast127IsRefused)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    OBJECT* sliders = nullptr;
    VARIABLE* x = nullptr;
    ExpressionMIDIMappingInspector* page = nullptr;
    WINDOW* properties = nullptr;
    u32 base = 0;
    std::string before;
    FreshFrame freshFrame;
    auto pageControl = [&](u32 id) { return page ? Window_FindById(page, id) : nullptr; };

    int result = Run({
        Maximise(),
        NewProject(),
        DropFromPalette("MultiSlider", -160, -150),
        {"64 sliders typed in the inspector",
         [&] {
             WINDOW* w = Find("MultiSlider", d->rootDesign);
             EditorWindowHandle* h = w ? Editor_GetHandle(w) : nullptr;
             if (!h || !h->panels[0] || !Window_IsVisible(h->panels[0])) return false;
             sliders = Object_Cast(w);
             properties = h->panels[0];
             // The inspector row that sets how many sliders there are.
             WINDOW* number = Window_FindById(properties, Inspector_Id("jnbr"));
             EXPECT_NE(number, nullptr);
             if (!number) return true;
             Xdo(TypeInto(number, "64"));
             return true;
         }},
        {"open the MAPPING dock",
         [&] {
             x = FindVariable(sliders, "x");
             // Polls until x holds 64 values, which shows the typed count was applied.
             if (!x || x->symbol.capacity != 64) return false;
             WINDOW* mapping = Find("MAPPING");
             EXPECT_NE(mapping, nullptr);
             if (mapping) Xdo(ClickAt(TabPoint(mapping)));
             return true;
         }},
        {"x shown, 100 typed in the first value",
         [&] {
             MIDIMappingInspector* midi = Mapping_MidiInspector();
             if (!midi || !Window_IsVisible(midi)) return false;
             page = midi->expressionPage;
             EXPECT_EQ(Mapping_Selection.variable, x);
             // Returning true without typing lets the failed expectation stand instead of polling
             // for a selection that is not coming.
             if (Mapping_Selection.variable != x || !pageControl(EXPRESSION_VALUE_FIRST)) return true;
             base = Undos();
             before = Attribute(x, "midi_message");
             // All 64 values then go out on one channel, so they need 64 controller numbers in a
             // row.
             EXPECT_EQ(x->midi.firstStatus & 15, x->midi.lastStatus & 15) << "one channel";
             Xdo(TypeInto(pageControl(EXPRESSION_VALUE_FIRST), "100"));
             return true;
         }},
        {"the range is refused and nothing changes",
         [&] {
             WINDOW* f = pageControl(EXPRESSION_VALUE_FIRST);
             if (!Inspector_IsRefused(f)) return false;
             // Controller 100 with 64 values runs to 100 + 64 − 1 = 163, past 127, and the message
             // states that range.
             EXPECT_EQ(HintText(), "values 100 to 163: at most 127");
             EXPECT_EQ(Undos(), base);
             EXPECT_EQ(Attribute(x, "midi_message"), before);
             // The refused field goes back to the stored midi.firstNumber.
             EXPECT_EQ(std::string(TextField_GetText(f)), std::to_string(x->midi.firstNumber));
             if (!freshFrame()) return false;
             Shot("mapping_range_refused.png");
             Xdo("mousemove --sync 640 400 key ctrl+q");
             return true;
         }},
    });
    EXPECT_EQ(result, 0);
}
