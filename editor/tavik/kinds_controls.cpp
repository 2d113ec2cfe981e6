// The 23 control kinds as one table: descriptor, class name, the name shown,
// icon and palette group, in registration order, and their registration.
#include <cstring>

#include "editor/editor_document.h"
#include "editor/tavik/kinds.h"
#include "render/resources/resource_manager.h"

// Default sizes are set at construction; Gesture is never offered.
static BreakpointObject Kind_Breakpoint("", 120, 80);
// Sizes given here become defaultWidth and defaultHeight for OnCreate's tag. The class name stays
// empty until TavikKinds_Register assigns the table's name.
static CanvasObject Kind_Canvas("", 128, 128);
// The Container descriptor is a ContainerObject, so its context menu offers the tab commands.
static ContainerObject Kind_Container("", 200, 200);
static CustomButtonObject Kind_CustomButton("", 65, 52);
static FaderObject Kind_Fader("", 60, 120);
static ImageObject Kind_Image("", 80, 80);
static KnobObject Kind_Knob("", 64, 64);
static LedsObject Kind_Leds("", 32, 32);
static TavikMenuObject Kind_TavikMenu("", 160, 60);
static MonitorObject Kind_Monitor("", 160, 60);
static MultiballObject Kind_Multiball("", 200, 200);
static MultiSliderObject Kind_MultiSlider("", 40, 80);
static PadsObject Kind_Pads("", 60, 60);
static RangeObject Kind_Range("", 40, 120);
static RingAreaObject Kind_RingArea("", 120, 120);
static SignalScopeObject Kind_SignalScope("", 180, 120);
static StepNoteObject Kind_StepNote("", 360, 60);
static StepSliderObject Kind_StepSlider("", 400, 60);
static StepSwitchObject Kind_StepSwitch("", 360, 60);
static MackieDisplayObject Kind_SurfaceLCD("", 770, 60);
static SwitchesObject Kind_Switches("", 60, 60);
static TextObject Kind_Text("", 160, 48);
// The fourth argument 1 goes into hidden; every other descriptor here leaves it 0.
static GestureObject Kind_Gesture("", 160, 60, 1);

// Registration follows this order, and TavikKinds_Find returns the first match. A null display
// name leaves displayName empty, and PALETTE_NONE keeps Gesture out of every palette group.
const TAVIK_KIND_ENTRY TavikKinds_Table[TAVIK_CONTROL_KINDS] = {
    {&Kind_Breakpoint, "Breakpoint", nullptr, "tavikplugin/palette_breakpoint", PALETTE_CONTINUOUS, 1},
    {&Kind_Canvas, "Canvas", nullptr, "tavikplugin/palette_canvas", PALETTE_GRAPHICS, 1},
    {&Kind_Container, "Container", nullptr, "tavikplugin/palette_container", PALETTE_UTILITY, 0},
    {&Kind_CustomButton, "CustomButton", nullptr, "tavikplugin/palette_custombutton", PALETTE_DISCRETE, 1},
    {&Kind_Fader, "Fader", nullptr, "tavikplugin/palette_fader", PALETTE_CONTINUOUS, 1},
    {&Kind_Image, "Image", nullptr, "tavikplugin/palette_image", PALETTE_GRAPHICS, 0},
    {&Kind_Knob, "Knob", nullptr, "tavikplugin/palette_knob", PALETTE_CONTINUOUS, 1},
    {&Kind_Leds, "Leds", nullptr, "tavikplugin/palette_leds", PALETTE_DISPLAY, 0},
    {&Kind_TavikMenu, "TavikMenu", "Menu", "tavikplugin/palette_tavikmenu", PALETTE_DISCRETE, 0},
    {&Kind_Monitor, "Monitor", nullptr, "tavikplugin/palette_monitor", PALETTE_DISPLAY, 0},
    {&Kind_Multiball, "Multiball", "MultiBall", "tavikplugin/palette_multiball", PALETTE_CONTINUOUS, 1},
    {&Kind_MultiSlider, "MultiSlider", nullptr, "tavikplugin/palette_multislider", PALETTE_CONTINUOUS, 1},
    {&Kind_Pads, "Pads", nullptr, "tavikplugin/palette_pads", PALETTE_DISCRETE, 1},
    {&Kind_Range, "Range", nullptr, "tavikplugin/palette_range", PALETTE_CONTINUOUS, 1},
    {&Kind_RingArea, "RingArea", nullptr, "tavikplugin/palette_ringarea", PALETTE_CONTINUOUS, 1},
    {&Kind_SignalScope, "SignalScope", nullptr, "tavikplugin/palette_signalscope", PALETTE_DISPLAY, 1},
    {&Kind_StepNote, "StepNote", nullptr, "tavikplugin/palette_stepnote", PALETTE_SEQUENCER, 1},
    {&Kind_StepSlider, "StepSlider", nullptr, "tavikplugin/palette_stepslider", PALETTE_SEQUENCER, 1},
    {&Kind_StepSwitch, "StepSwitch", nullptr, "tavikplugin/palette_stepswitch", PALETTE_SEQUENCER, 1},
    {&Kind_SurfaceLCD, "SurfaceLCD", nullptr, "tavikplugin/palette_surfacelcd", PALETTE_DISPLAY, 0},
    {&Kind_Switches, "Switches", nullptr, "tavikplugin/palette_switches", PALETTE_DISCRETE, 1},
    {&Kind_Text, "Text", nullptr, "tavikplugin/palette_text", PALETTE_DISPLAY, 0},
    {&Kind_Gesture, "Gesture", nullptr, nullptr, PALETTE_NONE, 1},
};

// The inspector pages come with the inspectors; until then no kind has one.
int ContainerObject::OnUpdateInspector(WINDOW*, void*, const char*, u32) { return 0; }
// Each control class answers 0 for every page name.
#define TAVIK_NO_PAGES(Class)                                                                                          \
    int Class::OnUpdateInspector(WINDOW*, void*, const char*, u32) { return 0; }
TAVIK_NO_PAGES(BreakpointObject)
TAVIK_NO_PAGES(CanvasObject)
TAVIK_NO_PAGES(CustomButtonObject)
TAVIK_NO_PAGES(FaderObject)
TAVIK_NO_PAGES(ImageObject)
TAVIK_NO_PAGES(KnobObject)
TAVIK_NO_PAGES(LedsObject)
TAVIK_NO_PAGES(TavikMenuObject)
TAVIK_NO_PAGES(MonitorObject)
TAVIK_NO_PAGES(MultiballObject)
TAVIK_NO_PAGES(MultiSliderObject)
TAVIK_NO_PAGES(PadsObject)
TAVIK_NO_PAGES(RangeObject)
TAVIK_NO_PAGES(RingAreaObject)
TAVIK_NO_PAGES(SignalScopeObject)
TAVIK_NO_PAGES(StepNoteObject)
TAVIK_NO_PAGES(StepSliderObject)
TAVIK_NO_PAGES(StepSwitchObject)
TAVIK_NO_PAGES(MackieDisplayObject)
TAVIK_NO_PAGES(SwitchesObject)
TAVIK_NO_PAGES(TextObject)
TAVIK_NO_PAGES(GestureObject)
#undef TAVIK_NO_PAGES

TavikObject* TavikKinds_Find(const char* className)
{
    // The comparison is exact and case-sensitive. A null or unknown name gives null.
    if (!className) return nullptr;
    for (const TAVIK_KIND_ENTRY& e : TavikKinds_Table)
        if (std::strcmp(e.className, className) == 0) return e.kind;
    return nullptr;
}

// A descriptor whose owner is already set is skipped entirely, so its names, icon, list place and
// group entry stay as they are.
void TavikKinds_Register(EditorObject* interfaceKind)
{
    if (interfaceKind) interfaceKind->displayName.Assign("Interface");
    EDITOR_DOCUMENT* d = &Editor_Document;
    for (const TAVIK_KIND_ENTRY& e : TavikKinds_Table) {
        TavikObject* k = e.kind;
        if (k->owner) continue;
        k->className.Assign(e.className);
        k->displayName.Assign(e.displayName ? e.displayName : "");
        if (e.icon) {
            // The reference taken by Resource_GetBitmap is released right after SetIcon.
            RESOURCE_ENTRY* icon = Resource_GetBitmap(&Resource_Manager, e.icon);
            k->SetIcon(icon);
            Resource_Release(&Resource_Manager, icon);
        }
        EditorObject_Register(k);
        // Groups 0 to 5 index kindsByCategory. The negative Gesture group is skipped, so Gesture
        // joins only the kind list.
        if (e.group >= 0) d->kindsByCategory[u32(e.group)].push_back(k);
    }
}

// Safe to call for descriptors never registered: a missing group yields no erase, and unlinking is
// skipped when owner is null.
void TavikKinds_Unregister()
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    for (const TAVIK_KIND_ENTRY& e : TavikKinds_Table) {
        TavikObject* k = e.kind;
        if (e.group >= 0) {
            auto it = d->kindsByCategory.find(u32(e.group));
            // std::erase removes every occurrence of the descriptor from that group's list.
            if (it != d->kindsByCategory.end()) std::erase(it->second, static_cast<EditorObject*>(k));
        }
        if (k->owner) List_UnlinkNode<EditorObjectList, EditorObject>(k);
        // The icon is dropped whether or not the descriptor was registered.
        k->SetIcon(nullptr);
    }
}
