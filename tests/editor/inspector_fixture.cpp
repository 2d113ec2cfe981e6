/*
 * Implements InspectorTest on top of EditorTest. SetUp registers every engine object class and
 * replaces the plain base kinds with InspectorKind entries built from each listed class's pages.
 * It then creates two FRAME windows, Properties and Behavior, as the document's panels and
 * installs the inspector. The helpers change a control's state and then pass the matching message
 * to ObjectInspector_Message through the control's frame, so tests go through the same dispatch
 * path as user input. TearDown releases the panels, kinds, classes and fonts before
 * EditorTest::TearDown runs.
 */
#include "tests/editor/inspector_fixture.h"

#include <cstring>

#include "controls/checkbox.h"
#include "controls/combo.h"
#include "controls/frame.h"
#include "controls/text_area.h"
#include "controls/text_field.h"
#include "editor/edit_builders.h"
#include "objects/breakpoint.h"
#include "objects/gesture.h"
#include "objects/multiball.h"
#include "objects/multislider.h"
#include "objects/ringarea.h"
#include "objects/engine_classes.h"
#include "runtime/attribute.h"
#include "tests/support/control_skins.h"
#include "tests/support/test_fonts.h"
#include "windows/hint.h"

int InspectorKind::OnUpdateInspector(WINDOW* frame, void* item, const char* pageName, u32 flag)
{
    auto* handle = static_cast<EditorWindowHandle*>(item);
    // Only the exact page name "Behavior" selects the behavior builder; any other name gets
    // properties. A missing builder returns 0, and flag is passed as the builder's create
    // argument.
    INSPECTOR_BUILDER builder = std::strcmp(pageName, "Behavior") == 0 ? behavior : properties;
    return builder ? builder(frame, handle, int(flag)) : 0;
}

// Classes with no inspector pages are skipped in SetUp, so listing one only costs a lookup.
const char* const InspectorTest_Classes[] = {
    "Fader",      "Knob",        "Range",    "Text",       "Container", "TavikMenu",    "Image",      "Canvas",
    "Multiball",  "MultiSlider", "RingArea", "Pads",       "Switches",  "CustomButton", "Breakpoint", "StepSlider",
    "StepSwitch", "StepNote",    "Monitor",  "SurfaceLCD", "Leds",      "SignalScope",  "Gesture",
};

static std::string FontsPath() { return std::string(TestFonts_ResourcesPath()) + "/Fonts"; }

void InspectorTest::SetUp()
{
    EditorTest::SetUp();
    TestFonts_UseBundleFonts();
    TestControls_Register();
    Hint_RegisterClasses();
    // The programs name their font family at start and serve the bundle's bitmap fonts.
    Resource_SetDefaultFontName(&Resource_Manager, "tahoma");
    Resource_AddSourcePath(&Resource_Manager, FontsPath().c_str());
    const ENGINE_CLASSES* table = Objects_EngineClasses();
    // Registers each class the engine table provides, then the canvas builtins if the table has
    // them.
    for (u32 i = 0; i < table->classCount; i++)
        if (table->classes[i].registerClass) table->classes[i].registerClass(engine);
    if (table->registerCanvasBuiltins) table->registerCanvasBuiltins(engine);
    // This inspector's kinds take the place of the fixture's plain ones.
    for (EditorObject* k : {&faderKind, &knobKind, &containerKind, &textKind})
        if (k->owner) List_UnlinkNode<EditorObjectList, EditorObject>(k);
    for (const char* cls : InspectorTest_Classes) {
        const INSPECTOR_PAGES* p = Inspector_PagesOf(cls);
        if (!p) continue;
        kinds.push_back(new InspectorKind(cls, p->properties, p->behavior));
    }
    for (InspectorKind* k : kinds) EditorObject_Register(k);
    // The holder is a 300 by 600 window; each page below fills it.
    holder = Make(root, 0, 0, 300, 600);
    EDITOR_DOCUMENT* d = &Editor_Document;
    const char* names[] = {"Properties", "Behavior"};
    for (int p = 0; p < 2; p++) {
        pages[p] = Window_Create("FRAME", names[p], holder, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 300, 600, 0));
        ASSERT_NE(pages[p], nullptr);
        // The document's panels point at these pages. TearDown nulls them before the base teardown
        // runs.
        d->panels[p] = pages[p];
    }
    d->panelCount = 2;
    // Forgets any earlier selection so the inspector is installed with nothing shown.
    Inspector_ForgetSelection();
    Inspector_Install();
}

void InspectorTest::TearDown()
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    Editor_ClearSelection();
    // The inspectors are detached before the holder and its frames are destroyed.
    Editor_SetInspectors(nullptr);
    Window_Destroy(holder);
    d->panelCount = 0;
    d->panels[0] = d->panels[1] = nullptr;
    Inspector_ForgetSelection();
    Window_DestroyChildren(host);
    // Deletes the kinds made in SetUp together with any that tests pushed with new, unlinking each
    // first if it is still listed.
    for (InspectorKind* k : kinds) {
        if (k->owner) List_UnlinkNode<EditorObjectList, EditorObject>(k);
        delete k;
    }
    kinds.clear();
    Clear();
    Gesture_Unregister();
    Breakpoint_Unregister();
    RingArea_Unregister();
    MultiSlider_Unregister();
    Multiball_Unregister();
    // The builders leave their font as the window system's default.
    if (Window_Globals.defaultFont) Resource_Release(&Resource_Manager, Window_Globals.defaultFont);
    Window_Globals.defaultFont = nullptr;
    Resource_SetDefaultFontName(&Resource_Manager, nullptr);
    // Later tests of the process read fonts as before.
    Resource_RemoveSourceNamed(&Resource_Manager, FontsPath().c_str());
    EditorTest::TearDown();
}

WINDOW* InspectorTest::Add(const std::string& element)
{
    // Compares the last child of iface before and after the paste. This returns null when the
    // paste added nothing, and only the last window when it added several. Clearing the history
    // keeps the paste out of the tests' undo counts.
    WINDOW* last = iface->last;
    Paste(element);
    Undo_Clear(&Editor_Document.history, 0);
    WINDOW* made = iface->last;
    return made != last ? made : nullptr;
}

void InspectorTest::Select(std::initializer_list<WINDOW*> windows)
{
    SelectOnly(windows);
    Editor_Document.anchor = 0;
    // Rebuilds the inspector for the new selection at once, with the anchor reset to the first
    // object.
    BuildObjectPropertiesInspector_BaseFields(&Editor_Document);
}

WINDOW* InspectorTest::FrameOf(WINDOW* object, int page)
{
    EditorWindowHandle* h = Editor_GetHandle(object);
    // The page is cast to u32, so a negative page becomes huge and also returns null.
    return h && u32(page) < h->panelCount ? h->panels[page] : nullptr;
}

WINDOW* InspectorTest::Control(WINDOW* object, int page, u32 id)
{
    WINDOW* frame = FrameOf(object, page);
    return frame ? Window_FindById(frame, id) : nullptr;
}

void InspectorTest::Notify(WINDOW* control, int message, long b, long c)
{
    ASSERT_NE(control, nullptr);
    // The message goes to the frame that owns the control, with the control's id first.
    WINDOW* frame = Inspector_FrameOf(control);
    ASSERT_NE(frame, nullptr);
    ObjectInspector_Message(frame, message, long(control->id), b, c);
}

void InspectorTest::Commit(WINDOW* field, const char* text)
{
    ASSERT_NE(field, nullptr);
    if (Inspector_IsClass(field, "TEXTAREA"))
        TextArea_SetText(field, text);
    else
        TextField_SetText(field, text);
    // MSG_CHANGE_END is the end-of-edit message, which commits the field's text.
    Notify(field, MSG_CHANGE_END, long(text));
}

void InspectorTest::Choose(WINDOW* combo, const char* text)
{
    ASSERT_NE(combo, nullptr);
    COMBOITEM* item = Combo_FindItemByText(combo, text);
    ASSERT_NE(item, nullptr) << text;
    ComboItem_Select(item);
    // Sends both the item and its data, as a real selection would.
    Notify(combo, MSG_ITEM_SELECTED, long(item), long(item->data));
}

void InspectorTest::Check(WINDOW* box, int on)
{
    ASSERT_NE(box, nullptr);
    Checkbox_SetCheck(box, on);
    Notify(box, MSG_ITEM_CHECKED, 0, on);
}

std::string InspectorTest::Attribute(WINDOW* object, const char* name)
{
    SCRIPT_VALUE values[64];
    for (SCRIPT_VALUE& v : values) Parser_InitValue(&v);
    i32 count = 64;
    // Reads up to 64 values; count goes in as the capacity and comes back as the number read. A
    // failed read returns "?".
    if (!Object_GetAttributeValue(Object_Cast(object), name, values, &count)) return "?";
    dstring text(256);
    Parser_FormatValues(values, u32(count), &text, 0);
    // Only the values read are released, after they have been formatted into the text.
    for (i32 i = 0; i < count; i++) Parser_ReleaseValue(&values[i]);
    return Str(&text);
}

std::string InspectorTest::FieldText(WINDOW* field)
{
    if (Inspector_IsClass(field, "TEXTFIELD")) return TextField_GetText(field);
    if (Inspector_IsClass(field, "TEXTAREA")) return TextArea_GetText(field);
    return field ? field->text.text : "";
}

std::string InspectorTest::Hint() const
{
    WINDOW* h = Window_Globals.hintWindow;
    // The global hint window may already have been destroyed, so it is checked before its text is
    // read.
    return h && Window_IsWindow(h) ? h->text.text : "";
}
