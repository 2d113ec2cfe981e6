/*
 * Builds the mapping panel fixture on top of the editor fixture: it registers the test controls,
 * adds fonts from memory unless memoryFonts is false, gives each icon name a coloured bitmap,
 * stubs out the system layers, pastes the Fader F with its records and the nested Fader D, and
 * creates the MIDI and OSC frames with their message procs. SetUp clears the undo history last, so
 * tests count undo entries from zero. TearDown destroys the frames, then runs the base teardown,
 * restores the layers and removes the sources it added. The helpers read a record by writing its
 * XML tag, and drive a control by setting its state and sending its parent the notification a
 * user's action would raise.
 */
#include "tests/editor/mapping_fixture.h"

#include <cstdlib>

#include "render/resources/resource_manager.h"
#include "runtime/variable.h"
#include "windows/modal.h"
#include "windows/winsys.h"

// Names registered in the memory source, so that lookups of these icons find the bitmaps built in
// SetUp.
static const char* const Icons[] = {
    "tavikplugin/vond_param",  "tavikplugin/vond_variable", "tavikplugin/vond_internal_variable",
    "tavikplugin/vond_midi",   "tavikplugin/trigger_none",  "tavikplugin/trigger_any",
    "tavikplugin/trigger_up",  "tavikplugin/trigger_down",  "tavikplugin/trigger_both",
    "tavikplugin/trigger_inc", "tavikplugin/trigger_dec",
};

void MappingTest::SetUp()
{
    EditorTest::SetUp();
    TestControls_Register();
    // Skipped when a derived fixture sets memoryFonts to false before calling SetUp and loads
    // fonts from files.
    if (memoryFonts) Resource_AddSource(&Resource_Manager, &fonts);
    // Each icon a 12 x 12 square of its own colour with a dark frame.
    icons = new ResourceSourceMem;
    u32 hue = 0;
    for (const char* name : Icons) {
        // A single allocation holds the header and the 12 x 12 four-byte pixels that follow it (b
        // + 1); calloc zeroes the other header fields.
        BITMAP* b = static_cast<BITMAP*>(std::calloc(1, sizeof(BITMAP) + 12 * 12 * 4));
        b->format = 0x8888;
        b->width = b->height = 12;
        u32* p = reinterpret_cast<u32*>(b + 1);
        // The hue moves by a fixed step for each icon, and only its low 24 bits are used under a
        // full alpha, so neighbouring icons get different colours.
        hue += 0x2F5A17;
        for (int y = 0; y < 12; y++)
            for (int x = 0; x < 12; x++)
                p[y * 12 + x] =
                    (x == 0 || y == 0 || x == 11 || y == 11) ? 0xFF202020u : (0xFF000000u | (hue & 0xFFFFFF));
        // Kept so that TearDown can release each texture and free the memory.
        iconBitmaps.push_back(b);
        icons->addBitmap(name, b);
    }
    Resource_AddSource(&Resource_Manager, icons);
    // The saved layers are restored in TearDown; the stubs report that events were pumped, and
    // they skip rendering and file polling.
    savedLayers = *Sys_GetLayers();
    Sys_GetLayers()->pumpEvents = [] { return 1; };
    Sys_GetLayers()->renderFrame = [](int) {};
    Sys_GetLayers()->fileSystemPoll = [] {};
    Paste(R"(<WINDOW class="Fader" text="F" x="10" y="20" width="80" height="200" zoom="1">
<VARIABLE name="v=1" send="9" osc_message="/vv"/>
<FUNCTION name="f(a)=a+1"/>
<MIDIOUT name="m" message="0x90" data1="x*127" data2="100" channel="1" trigger_script="" trigger="1,2,3,4"/>
</WINDOW>
<WINDOW class="Container" text="b1" x="300" y="300" width="300" height="300"><WINDOW class="Container" text="b2" x="10" y="10" width="200" height="200"><WINDOW class="Fader" text="D" x="10" y="10" width="40" height="100" zoom="1" osc_target="4" kbmouse_target="5"></WINDOW></WINDOW></WINDOW>
)");
    // The paste must raise no alert, or no test has its objects.
    ASSERT_EQ(LastAlert(), "");
    WINDOWLAYOUT layout = Window_MakeLayout(0, 0, 320, 700, 0);
    midiFrame = Window_Create("FRAME", "MIDI", root, 0, {}, layout);
    oscFrame = Window_Create("FRAME", "OSC", root, 0, {}, layout);
    ASSERT_TRUE(midiFrame && oscFrame);
    Window_SetMessageProc(midiFrame, MidiMapping_Message, 1);
    Window_SetMessageProc(oscFrame, OscMapping_Message, 1);
    // The inspectors are checked once the frames have their message procs.
    ASSERT_NE(Mapping_MidiInspector(), nullptr);
    ASSERT_NE(Mapping_OscInspector(), nullptr);
    // Clears the undo entries and labels left by the paste, so a test's first edit is entry one.
    Undo_Clear(&Editor_Document.history, 0);
    EditRedoText.Clear();
    EditUndoText.Clear();
}

void MappingTest::TearDown()
{
    // Clears the selection so that no test sees the previous test's variable.
    Mapping_Selection = MAPPING_SELECTION{};
    Window_SetIdleHook(nullptr, nullptr);
    if (Window_IsWindow(midiFrame)) Window_Destroy(midiFrame);
    if (Window_IsWindow(oscFrame)) Window_Destroy(oscFrame);
    if (Window_Globals.defaultFont) Resource_Release(&Resource_Manager, Window_Globals.defaultFont);
    Window_Globals.defaultFont = nullptr;
    // The base teardown runs before the layers are restored and the icon source is removed.
    EditorTest::TearDown();
    *Sys_GetLayers() = savedLayers;
    Resource_RemoveSource(&Resource_Manager, icons);
    delete icons;
    // Each texture is released before the bitmap's memory is freed.
    for (BITMAP* b : iconBitmaps) {
        Bitmap_ReleaseTexture(b);
        std::free(b);
    }
    iconBitmaps.clear();
    if (memoryFonts) Resource_RemoveSource(&Resource_Manager, &fonts);
}

VARIABLE* MappingTest::Var(const char* name, const char* object)
{
    OBJECT* o = Object_Cast(Find(object));
    // Returns the first variable with a matching name, or nullptr when the object or the name is
    // not found.
    for (VARIABLE* v = o ? o->variables.first : nullptr; v; v = v->next)
        if (v->name.Compare(name) == 0) return v;
    return nullptr;
}

CUSTOMMIDI* MappingTest::Midi(const char* object)
{
    OBJECT* o = Object_Cast(Find(object));
    // Returns only the first MIDI output record of the object.
    return o ? o->midiOutputs.first : nullptr;
}

std::string MappingTest::Tag(VARIABLE* v)
{
    dstring out;
    Variable_WriteXml(v, &out, XMLMASK_ALL);
    return Str(&out);
}

std::string MappingTest::Tag(CUSTOMMIDI* m)
{
    dstring out;
    CustomMidi_WriteXml(m, &out, XMLMASK_ALL);
    return Str(&out);
}

std::string MappingTest::Attr(const std::string& tag, const std::string& name)
{
    // The leading space and the trailing =" stop a match on part of a longer name, such as "scale"
    // inside "midi_scale".
    size_t at = tag.find(" " + name + "=\"");
    if (at == std::string::npos) return "<none>";
    // Skips the name plus the space, the = and the quote (3 characters), so ` midi_scale="0,127"`
    // yields "0,127".
    at += name.size() + 3;
    return tag.substr(at, tag.find('"', at) - at);
}

void MappingTest::Choose(WINDOW* combo, u64 value)
{
    COMBOITEM* item = Combo_FindItemByData(combo, value);
    // When no item carries that data, the fatal assertion returns from this helper and nothing is
    // chosen.
    ASSERT_NE(item, nullptr) << "no item " << value;
    Combo_Choose(Combo_Cast(combo), item);
}

void MappingTest::EndEdit(WINDOW* field, const char* text)
{
    ASSERT_NE(field, nullptr);
    // The text is set first, because the parent handles MSG_CHANGE_END with the field's id and
    // this text.
    TextField_SetText(field, text);
    Window_SendMessage(Window_GetParent(field), MSG_CHANGE_END, long(field->id), long(text), 0);
}

void MappingTest::Check(WINDOW* box, int on)
{
    ASSERT_NE(box, nullptr);
    // The box is set before the notification is sent, which passes the new state as its last
    // argument.
    Checkbox_SetCheck(box, on);
    Window_SendMessage(Window_GetParent(box), MSG_ITEM_CHECKED, long(box->id), 0, on);
}

int MappingTest::ItemCount(WINDOW* combo)
{
    int n = 0;
    for (COMBOITEM* i = Combo_GetFirstItem(combo); i; i = ComboItem_GetNext(i)) n++;
    return n;
}

std::string MappingTest::SelectedText(WINDOW* combo)
{
    COMBOITEM* item = Combo_GetSelectedItem(combo);
    return item ? item->text.text : "<none>";
}

std::string MappingTest::LastLabel()
{
    // The label of the newest undo entry, or an empty string when there is none.
    UNDO_ENTRY* e = Undo_TopUndo(&Editor_Document.history);
    return e ? e->label.text : "";
}
