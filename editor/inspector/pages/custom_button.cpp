// The CustomButton's two pages: outline, the decoration and text of each
// state, font size, alignment, the two colours and brightness; capture and
// the switch or pad mode.
#include "controls/combo.h"
#include "controls/text_field.h"
#include "editor/inspector/inspector.h"
#include "objects/custom_button.h"
#include "render/resources/resource_manager.h"

namespace {

// Builds a CustomButton's Properties and Behavior frames with shared row helpers and
// Inspector_RowPage. The Off and On states each come from a STATE_ROW entry that StateRow turns
// into a custom row. That row holds a decoration combo, filled from Decorations and bound to one
// slot of o->bitmap, beside a text field bound to the state's label. After the rows are built or
// refilled, FillState selects each combo's decoration and shows the text field only for decoration
// 0. A handle that isn't a CustomButton leaves the frame untouched.
constexpr i32 DECORATION_WIDTH = 40;

// The decorations in list order (10 stands before 9): value, icon, and the
// image-drawing flags (1 mirrors left to right, 2 top to bottom).
struct DECORATION {
    // Stored as the combo item's data and written to the button's bitmap slot, so list position
    // and value differ after the swapped pair.
    i32 value;
    const char* icon;
    // Passed to ComboItem_SetColor for the item, so one icon serves two decorations; for example,
    // 5 and 6 share an icon and differ in flags.
    u32 flags;
};
const DECORATION Decorations[] = {
    {0, "tavikplugin/icon_text", 0},
    {1, "tavikplugin/icon_button_square", 0},
    {2, "tavikplugin/icon_button_round", 0},
    {3, "tavikplugin/icon_button_circle", 0},
    {4, "tavikplugin/icon_button_pause", 0},
    {5, "tavikplugin/icon_button_right", 1},
    {6, "tavikplugin/icon_button_right", 0},
    {7, "tavikplugin/icon_button_up", 0},
    {8, "tavikplugin/icon_button_up", 2},
    {10, "tavikplugin/icon_button_forward", 1},
    {9, "tavikplugin/icon_button_forward", 0},
    {11, "tavikplugin/icon_button_end", 0},
    {12, "tavikplugin/icon_button_end", 1},
    {13, "tavikplugin/icon_button_power", 0},
    {14, "tavikplugin/icon_button_cross", 0},
    {15, "tavikplugin/icon_button_expand", 0},
    {16, "tavikplugin/icon_button_expandhorizontal", 0},
    {17, "tavikplugin/icon_button_filtershelf", 0},
    {18, "tavikplugin/icon_button_filterlopass", 0},
    {19, "tavikplugin/icon_button_filterbandpass", 0},
    {20, "tavikplugin/icon_button_filterbandpass", 2},
    {21, "tavikplugin/icon_button_filterpeak", 0},
    {22, "tavikplugin/icon_button_filterlopass", 1},
    {23, "tavikplugin/icon_button_filtershelf", 1},
    {24, "tavikplugin/icon_button_foldright", 1},
    {25, "tavikplugin/icon_button_foldright", 0},
    {26, "tavikplugin/icon_button_foldup", 0},
    {27, "tavikplugin/icon_button_foldup", 2},
    {28, "tavikplugin/icon_button_maximize", 0},
    {29, "tavikplugin/icon_button_minimize", 0},
    {30, "tavikplugin/icon_button_refresh", 0},
    {31, "tavikplugin/icon_button_wavesine", 0},
    {32, "tavikplugin/icon_button_wavetri", 0},
    {33, "tavikplugin/icon_button_wavesaw", 0},
    {34, "tavikplugin/icon_button_wavesaw", 1},
    {35, "tavikplugin/icon_button_wavesquare", 0},
    {36, "tavikplugin/icon_button_waveranda", 0},
    {37, "tavikplugin/icon_button_waverandb", 0},
    {38, "tavikplugin/icon_button_mixer", 0},
    {39, "tavikplugin/icon_button_channel", 0},
    {40, "tavikplugin/icon_button_sends", 0},
    {41, "tavikplugin/icon_button_plugins", 0},
};

void FillDecorations(WINDOW* combo)
{
    // The compare callback is cleared before the items are added.
    Combo_SetCompareCallback(combo, nullptr);
    for (const DECORATION& d : Decorations) {
        RESOURCE_ENTRY* icon = Resource_GetBitmap(&Resource_Manager, d.icon);
        // Each item has no text, only the icon, with the decoration value as its data.
        COMBOITEM* item = Combo_AddImageItem(combo, "", icon, u64(d.value), 0);
        if (item) ComboItem_SetColor(item, d.flags);
        // The reference from Resource_GetBitmap is released after the item is added; a null icon
        // is not released.
        if (icon) Resource_Release(&Resource_Manager, icon);
    }
}

// "Style Off" / "Style On": the state's decoration and, beside it, its text.
struct STATE_ROW {
    const char* label;
    const char* comboId;
    const char* comboHint;
    const char* fieldId;
    const char* fieldHint;
    // The attribute name passed to Inspector_BindText for this state's text.
    const char* textName;
    // The slot of o->bitmap this state binds: 0 for Off, 1 for On.
    i32 index;
};
// StateRow's lambda holds these entries by reference, which works because the array has static
// storage.
const STATE_ROW States[] = {
    {"Style Off", "stof", "Select button decoration in Off state", "laof", "Set button text in Off state", "label_off",
     0},
    {"Style On", "ston", "Select button decoration in On state", "laon", "Set button text in On state", "label_on", 1},
};

INSPECTOR_ROW StateRow(CUSTOMBUTTON* o, const STATE_ROW& s, string* text)
{
    // o and text are captured as pointers into the button, so the row keeps pointing at that
    // object's fields.
    return Row_Custom([o, &s, text](StackBuilder& b, const INSPECTOR_METRICS& m) {
        EDITOR_DOCUMENT* d = &Editor_Document;
        Inspector_LabelRow(b, m, s.label, [&](StackBuilder& r) {
            r.combo(i32(Inspector_Id(s.comboId)),
                    [&](WINDOW* w) {
                        FillDecorations(w);
                        // The combo is bound to slot s.index of o->bitmap over the range
                        // 0..CUSTOMBUTTON_PICTOGRAMS.
                        Inspector_BindInt(d, w, "bitmap", o->bitmap, 0, CUSTOMBUTTON_PICTOGRAMS, o, s.index, 2);
                    })
                .hint(s.comboHint)
                .fixed(DECORATION_WIDTH);
            r.textField(i32(Inspector_Id(s.fieldId)),
                        [&](WINDOW* w) {
                            // The field allows one character fewer than the label string's
                            // capacity.
                            TextField_SetMaxLength(w, i32(text->capacity) - 1);
                            Inspector_BindText(d, w, s.textName, text, o);
                        })
                .hint(s.fieldHint)
                .flexible(1);
        });
    });
}

void FillState(WINDOW* frame, const STATE_ROW& s, i32 decoration, const string* text)
{
    // Values above CUSTOMBUTTON_PICTOGRAMS are shown as CUSTOMBUTTON_PICTOGRAMS.
    Inspector_KeepComboData(Window_FindById(frame, Inspector_Id(s.comboId)),
                            decoration < CUSTOMBUTTON_PICTOGRAMS ? decoration : CUSTOMBUTTON_PICTOGRAMS);
    // The text field shows only for decoration 0, the text decoration; other decorations hide it.
    Inspector_ShowRow(frame, Inspector_Id(s.fieldId), decoration == 0);
    // The text is filled even while the field is hidden, so it is current when decoration 0 is
    // chosen again.
    Inspector_SetTextById(frame, Inspector_Id(s.fieldId), text->text);
}

const char* const ModeTexts[] = {"Switch", "Pad"};
const i64 ModeValues[] = {0, 1};
// The texts and values pair up by index; the count 2 matches the 0..1 range of the Mode row.
const INSPECTOR_ITEMS ModeItems = {ModeTexts, ModeValues, 2};

} // namespace

int CustomButton_UpdatePropertiesInspector(WINDOW* frame, EditorWindowHandle* handle, int create)
{
    CUSTOMBUTTON* o = Inspector_ObjectOf<CUSTOMBUTTON>(handle, "CustomButton");
    if (!o) return 1;
    const char* const texts[] = {"Outline XXX", "Style Off", "Style On", "Font Size",
                                 "Color Off",   "Color On",  "light =",  "Alignment"};
    const INSPECTOR_ROW rows[] = {
        Row_Flag("outl", "Outline", "Display button's outline", "outline", &o->outline),
        StateRow(o, States[0], &o->label_off),
        StateRow(o, States[1], &o->label_on),
        Row_FontSize(),
        Row_Alignment(),
        // One value: the runtime leaves the on colour as it is.
        Row_Color("Color Off", "rgb0", "Color of the object in Off state", o->color, o->activeColor, 0, 1),
        Row_Color("Color On", "rgb1", "Color of the object in On state", o->color, o->activeColor, 1, 2),
        Row_Expression("light =", "ligh", "Brightness of the object \x06(-2..2)", &o->light, 0x808050),
    };
    // Unlike the Breakpoint pages, this call passes no final argument after the object.
    Inspector_RowPage(frame, create, texts, 8, rows, 8, o);
    // Runs on both create and refill, after Inspector_RowPage, so combo values and field
    // visibility follow o->bitmap.
    FillState(frame, States[0], o->bitmap[0], &o->label_off);
    FillState(frame, States[1], o->bitmap[1], &o->label_on);
    return 1;
}

int CustomButton_UpdateBehaviorInspector(WINDOW* frame, EditorWindowHandle* handle, int create)
{
    CUSTOMBUTTON* o = Inspector_ObjectOf<CUSTOMBUTTON>(handle, "CustomButton");
    if (!o) return 1;
    const char* const texts[] = {"Capture XXX", "Mode"};
    // Both rows are marked with .choice(), the same marker used on the Breakpoint Physics combo.
    const INSPECTOR_ROW rows[] = {
        Row_Flag("jcap", "Capture", nullptr, "capture", &o->capture).choice(),
        Row_Combo("Mode", "beha", nullptr, "behavior", &o->behavior, 0, 1, &ModeItems).choice(),
    };
    Inspector_RowPage(frame, create, texts, 2, rows, 2, o);
    return 1;
}
