// Set-up for the mapping panels: the editor fixture with the control classes,
// fonts from memory, the plug-in's mapping icons as small bitmaps, the "MIDI"
// and "OSC" panel frames, and a Fader, a nested Fader and their records.
#pragma once

#include <string>
#include <vector>

#include "controls/checkbox.h"
#include "controls/combo.h"
#include "controls/text_field.h"
#include "editor/edit_commit.h"
#include "editor/mapping/mapping.h"
#include "foundation/start.h"
#include "render/resources/sources.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/control_skins.h"
#include "tests/support/test_font_source.h"

class MappingTest : public EditorTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A variable of the fader "F" by name.
    VARIABLE* Var(const char* name, const char* object = "F");
    CUSTOMMIDI* Midi(const char* object = "F");
    // The record's tag as the project writes it.
    static std::string Tag(VARIABLE* v);
    static std::string Tag(CUSTOMMIDI* m);
    static std::string Attr(const std::string& tag, const std::string& name);

    // Drives a control as a user does: the notification reaches the control's parent.
    static void Choose(WINDOW* combo, u64 value);
    static void EndEdit(WINDOW* field, const char* text);
    static void Check(WINDOW* box, int on);
    static std::string FieldText(WINDOW* field) { return TextField_GetText(field); }
    static bool Shown(WINDOW* w) { return w && (w->flags & WINDOW_VISIBLE); }
    static bool Enabled(WINDOW* w) { return w && !(w->flags & WINDOW_DISABLED); }
    static int ItemCount(WINDOW* combo);
    static std::string SelectedText(WINDOW* combo);

    MIDIMappingInspector* Inspector() { return Mapping_MidiInspector(); }
    WINDOW* ExprField(u32 id) { return Window_FindById(Inspector()->expressionPage, id); }
    WINDOW* CustomField(u32 id) { return Window_FindById(Inspector()->customMidiPage, id); }
    WINDOW* OscField(u32 id) { return Window_FindById(Mapping_OscInspector(), id); }
    std::string LastLabel();

    WINDOW* midiFrame = nullptr;
    WINDOW* oscFrame = nullptr;
    TestFontSource fonts;
    ResourceSourceMem* icons = nullptr;
    std::vector<BITMAP*> iconBitmaps;
    SYS_LAYERS savedLayers{};
    bool memoryFonts = true; // false: the fonts come from elsewhere (the bundle)
};
