// The object inspector: one object frame per inspector page and selected
// object, the common rows above them on the "Properties" page, the binders
// that tie a frame's controls to object properties, the rows several kinds
// share, the refusal of bad input, and the page builders of each kind.
#pragma once

#include <functional>

#include "editor/editor_document.h"
#include "editor/param_binding.h"
#include "foundation/base.h"
#include "foundation/str.h"
#include "windows/builder.h"

struct WINDOW;
struct VARIABLE;
struct CODE_BLOCK;
struct COMBOITEM;
class TavikResourceSource;

// A four-character control id from a text of four characters.
inline u32 Inspector_Id(const char* s)
{
    return u32(u8(s[0])) << 24 | u32(u8(s[1])) << 16 | u32(u8(s[2])) << 8 | u32(u8(s[3]));
}

// A flag field of an object as the flag word a binding edits.
inline u32* Inspector_Word(i32* field) { return reinterpret_cast<u32*>(field); }

// A page builder: fills (create 1) or refreshes (create 0) an object frame.
typedef int (*INSPECTOR_BUILDER)(WINDOW* frame, EditorWindowHandle* handle, int create);

// --- The object inspector (object_inspector.cpp)
// 32-bit FNV-1a over the text's bytes.
u32 Inspector_Hash(const char* text);
// The id of the frame of page p and selected object i.
u32 Inspector_FrameId(int page, int object);
// Rebuilds the frames for a changed selection, else refreshes them.
void BuildObjectPropertiesInspector_BaseFields(EDITOR_DOCUMENT* document = &Editor_Document);
void Inspector_Refresh();
void Inspector_UpdateCaption();
int Inspector_NoPanel(WINDOW* frame, EditorWindowHandle* handle, int create);
// Calls the page's builder through the kind descriptor, as the frames do.
int Inspector_UpdateFrame(WINDOW* frame, EditorWindowHandle* handle, const char* pageName, int create);
// Makes the editor core call this inspector after edits and selection changes.
void Inspector_Install();
// The next call rebuilds whatever the selection (a new document, tests).
void Inspector_ForgetSelection();
// The per-frame check (after each engine tick): a visible frame whose bound
// values or expression texts changed since they were shown is refilled.
// Returns how many frames were refilled.
int Inspector_CheckFrames();
// The frame a control lies in (its ancestor just below an inspector page), or null.
WINDOW* Inspector_FrameOf(WINDOW* control);

// --- Bindings (bindings.cpp). Each does nothing for a null control.
void Inspector_BindText(EDITOR_DOCUMENT* document, WINDOW* control, const char* name, string* text, WINDOW* owner);
void Inspector_BindInt(EDITOR_DOCUMENT* document, WINDOW* control, const char* name, i32* values, i32 minimum,
                       i32 maximum, WINDOW* owner, i32 index, i32 count);
void Inspector_BindFloat(EDITOR_DOCUMENT* document, WINDOW* control, const char* name, float* values, WINDOW* owner,
                         i32 index, i32 count, float minimum, float maximum);
void Inspector_BindFlag(EDITOR_DOCUMENT* document, WINDOW* control, const char* name, u32* word, u32 mask,
                        WINDOW* owner);
void Inspector_BindIntPair(EDITOR_DOCUMENT* document, WINDOW* control, const char* name, i32* values, i32* live,
                           i32 index, i32 count, WINDOW* owner);
void Inspector_BindExpression(EDITOR_DOCUMENT* document, WINDOW* control, const char* name, void* userData, u32 tag,
                              PARAM_HANDLER handler, WINDOW* owner);
// Whether a control of this class may act on the message for the binding kind.
bool Inspector_ClassSuits(WINDOW* control, int message, u32 kind);
// The registered class name of a window ("" for a plain window).
const char* Inspector_ClassName(WINDOW* window);
bool Inspector_IsClass(WINDOW* window, const char* className);
// Whether the control and its ancestors below its frame are shown and enabled.
bool Inspector_ControlLive(WINDOW* control, WINDOW* frame);

// --- Refusals (refusal.cpp)
// Parses a whole number: optional blanks, sign, digits with one optional
// point, blanks; no exponent, no "nan".
bool Inspector_ParseNumber(const char* text, double* out);
// Refuses the control's input: shows the value again (the caller does),
// gives the field the error border and opens the reason as its hint.
void Inspector_Refuse(WINDOW* control, const char* reason);
// Opens a note as the control's hint (a clamped value), no border.
void Inspector_Note(WINDOW* control, const char* text);
// A note opened on the control once the current message is committed.
void Inspector_SetPendingNote(WINDOW* control, const char* text);
void Inspector_ShowPendingNote();
// Clears every refusal (border and hint back); the next commit or refresh does it.
void Inspector_ClearRefusals();
// Whether the control currently shows a refusal.
bool Inspector_IsRefused(WINDOW* control);
constexpr u32 INSPECTOR_ERROR_COLOR = 0x7F2C2C;

// --- Common rows (common_fields.cpp): the block on page 0; its total size plus spacing.
i32 Inspector_BuildCommonBlock(WINDOW* page, EDITOR_DOCUMENT* document);

// --- Row helpers (row_helpers.cpp)
constexpr u32 INSPECTOR_ALIGNMENT_ID = 32768;
constexpr u32 INSPECTOR_FONT_SIZE_ID = 16384;
void Inspector_FillAlignmentCombo(WINDOW* combo);
void Inspector_BindAlignment(EDITOR_DOCUMENT* document, WINDOW* control, WINDOW* owner);
long Inspector_AlignmentFilter(PARAM_BINDING* binding, WINDOW* frame, int message, long id, long a, long b,
                               string* redo, string* undo);
void Inspector_SelectAlignment(WINDOW* combo, WINDOW* owner);
const char* Inspector_FontSizeHint();
void Inspector_BindFontSize(EDITOR_DOCUMENT* document, WINDOW* control, WINDOW* owner);
long Inspector_FontSizeFilter(PARAM_BINDING* binding, WINDOW* frame, int message, long id, long a, long b, string* redo,
                              string* undo);
void Inspector_ShowFontSize(WINDOW* field, WINDOW* owner);
void Inspector_BindTransparent(EDITOR_DOCUMENT* document, WINDOW* control, WINDOW* owner);
long Inspector_StateFlagFilter(PARAM_BINDING* binding, WINDOW* frame, int message, long id, long a, long b,
                               string* redo, string* undo);
void Inspector_BindEditableExpression(WINDOW* field, VARIABLE* record);
void Inspector_ShowExpressionField(WINDOW* field, VARIABLE* record);
// Fill step of an expression field: its text and colour.
void Inspector_FillExpressionField(WINDOW* field, VARIABLE* record);
long UpdateEditableExpression(PARAM_BINDING* binding, WINDOW* frame, int message, long id, long a, long b, string* redo,
                              string* undo);
// The colour of a compiled expression (0x7F2C2C invalid, 0x18187E code, else 0).
u32 Inspector_ExpressionColor(const CODE_BLOCK* code);
// Compiles the text in the record's owner's scope for its colour only.
u32 Inspector_CompileColor(VARIABLE* record, const char* text);
void Inspector_UpdateChoiceHint(WINDOW* control);
// Fills the combo from the project's images with the special item for the current name.
void Inspector_FillResourceCombo(TavikResourceSource* resources, const char* current, WINDOW* combo);
// The fill step of a resource combo: refills when the project's names or the
// current name changed, then selects the current name (or the special item).
void Inspector_ShowResourceCombo(WINDOW* combo, WINDOW* owner, const char* current);
void Inspector_BindResourceCombo(EDITOR_DOCUMENT* document, WINDOW* control, const char* name, string* current,
                                 WINDOW* owner);
long Inspector_ResourceComboFilter(PARAM_BINDING* binding, WINDOW* frame, int message, long id, long a, long b,
                                   string* redo, string* undo);
// An attribute edit of the owner (value escaped) into redo and undo.
int Inspector_WriteAttributeEdit(WINDOW* owner, const char* name, const char* redoValue, const char* undoValue,
                                 string* redo, string* undo);
// A state edit of the owner (the low 8 bits of the flags) into redo and undo.
int Inspector_WriteStateEdit(WINDOW* owner, u32 flags, string* redo, string* undo);
// Selects the combo's item with that data without notification (none: no change).
void Inspector_SelectComboData(WINDOW* combo, i64 data);
void Inspector_AddComboItems(WINDOW* combo, const char* const* texts, const i64* data, int count);
// Sets a checkbox by id under the frame.
void Inspector_CheckById(WINDOW* frame, u32 id, int on);
void Inspector_SetIntById(WINDOW* frame, u32 id, i32 value);
void Inspector_SetTextById(WINDOW* frame, u32 id, const char* text);
void Inspector_SetColorById(WINDOW* frame, u32 id, i32 color);
// Row layout shared by the pages: line height + 8 and the widest of the texts.
struct INSPECTOR_METRICS {
    i32 rowHeight;
    i32 labelWidth;
};
INSPECTOR_METRICS Inspector_Metrics(const char* const* texts, int count);
// The frame's stack with the builder protocol's layout.
WINDOWLAYOUT Inspector_StackLayout();
// A labelled row: a horizontal stack with the label fixed at width.
void Inspector_LabelRow(StackBuilder& b, const INSPECTOR_METRICS& m, const char* label,
                        const std::function<void(StackBuilder&)>& control, u32 labelId = 0, u32 rowId = 0);
// A checkbox row alone, fixed at the row height.
void Inspector_CheckboxRow(StackBuilder& b, const INSPECTOR_METRICS& m, const char* id, const char* text,
                           const char* hint, const std::function<void(WINDOW*)>& bind);
// An expression row: label and a bound, shown expression field with a border colour.
void Inspector_ExpressionRow(StackBuilder& b, const INSPECTOR_METRICS& m, const char* label, const char* id,
                             VARIABLE* record, const char* hint, u32 border);
// A colour swatch row: label and a square swatch (style 3) bound as a live list.
void Inspector_ColorRow(StackBuilder& b, const INSPECTOR_METRICS& m, const char* label, const char* id,
                        const char* hint, i32* values, i32* live, i32 index, i32 count, WINDOW* owner);

// Rows that several pages share, with their ids, bindings and hints.
void Inspector_UnitRow(StackBuilder& b, const INSPECTOR_METRICS& m, string* unit, WINDOW* owner);
void Inspector_PrecisionRow(StackBuilder& b, const INSPECTOR_METRICS& m, i32* precision, WINDOW* owner);
// "jgro" and "jgrv"; a field width of 0 makes the field flexible.
void Inspector_GridRow(StackBuilder& b, const INSPECTOR_METRICS& m, const char* text, i32* grid, i32* steps,
                       WINDOW* owner, i32 fieldWidth = 0);
// "jsva" and "jval"; the hint goes to the checkbox or (null) the field.
void Inspector_ValueRow(StackBuilder& b, const INSPECTOR_METRICS& m, const char* text, const char* checkboxHint,
                        const char* fieldHint, i32* value, VARIABLE* record, u32 border, WINDOW* owner);
void Inspector_FontSizeRow(StackBuilder& b, const INSPECTOR_METRICS& m, WINDOW* owner);
void Inspector_AlignmentRow(StackBuilder& b, const INSPECTOR_METRICS& m, WINDOW* owner);

// --- Row tables (row_table.cpp): a page as a table of rows that is built
// and filled by the same entries, so each kind names only its rows.
enum INSPECTOR_ROW_KIND : u8 {
    ROW_FLAG,        // a checkbox alone: the mask bits of a flag word
    ROW_INT,         // label and number field: one element of an integer list
    ROW_COMBO,       // label and combo: one element of an integer list, the chosen item's data
    ROW_RESOURCE,    // label and the combo of the project's images: a name
    ROW_COLOR,       // label and a square swatch: one element of a colour list and the shown list
    ROW_EXPRESSION,  // label and an expression field with a border colour
    ROW_TEXT,        // label and a text field of a string
    ROW_FONT_SIZE,   // the shared font size row
    ROW_ALIGNMENT,   // the shared alignment row
    ROW_TRANSPARENT, // the shared "Transparent" checkbox
    ROW_CUSTOM,      // a row the page builds and fills itself
};
struct INSPECTOR_ITEMS {
    const char* const* texts;
    const i64* values;
    int count;
};
struct INSPECTOR_ROW {
    INSPECTOR_ROW_KIND kind = ROW_FLAG;
    const char* id = nullptr; // four characters, or null for the shared rows' own ids
    const char* label = nullptr;
    const char* hint = nullptr;
    const char* name = nullptr;
    void* value = nullptr; // i32 list or flag word, string, VARIABLE; null: the control stays unbound
    i32 minimum = 0, maximum = 0;
    i32 index = 0, count = 1;
    void* live = nullptr; // ROW_COLOR: the colours the object shows
    u32 border = 0;       // ROW_EXPRESSION
    u32 rowId = 0;        // id of the row's horizontal stack, to show or hide it
    u32 labelId = 0;
    const INSPECTOR_ITEMS* items = nullptr;
    bool choiceHint = false; // the fill sets the hint from the value
    i32 maxLength = 3;
    std::function<void(StackBuilder&, const INSPECTOR_METRICS&)> build; // ROW_CUSTOM
    PARAM_HANDLER handler = nullptr; // ROW_COMBO: writes the edit itself, the value as its user data

    INSPECTOR_ROW& row(u32 id)
    {
        rowId = id;
        return *this;
    }
    INSPECTOR_ROW& labelled(const char* id)
    {
        labelId = Inspector_Id(id);
        return *this;
    }
    INSPECTOR_ROW& choice()
    {
        choiceHint = true;
        return *this;
    }
};
INSPECTOR_ROW Row_Flag(const char* id, const char* text, const char* hint, const char* name, i32* word, u32 mask = 1);
INSPECTOR_ROW Row_Int(const char* label, const char* id, const char* hint, const char* name, i32* values, i32 minimum,
                      i32 maximum, i32 index = 0, i32 count = 1);
INSPECTOR_ROW Row_Combo(const char* label, const char* id, const char* hint, const char* name, i32* values, i32 minimum,
                        i32 maximum, const INSPECTOR_ITEMS* items);
INSPECTOR_ROW Row_Resource(const char* label, const char* id, const char* name, string* current);
INSPECTOR_ROW Row_Color(const char* label, const char* id, const char* hint, i32* values, void* live, i32 index,
                        i32 count);
INSPECTOR_ROW Row_Expression(const char* label, const char* id, const char* hint, VARIABLE* record, u32 border);
INSPECTOR_ROW Row_Text(const char* label, const char* id, const char* hint, const char* name, string* text);
INSPECTOR_ROW Row_FontSize();
INSPECTOR_ROW Row_Alignment();
INSPECTOR_ROW Row_Transparent();
INSPECTOR_ROW Row_Custom(const std::function<void(StackBuilder&, const INSPECTOR_METRICS&)>& build);
// The control id of a row ("jlab", or the shared rows' own ids).
u32 Inspector_RowControlId(const INSPECTOR_ROW& row);
void Inspector_AddRow(StackBuilder& b, const INSPECTOR_METRICS& m, const INSPECTOR_ROW& row, WINDOW* owner);
// Shows the object's value in the row's control without notification; a
// combo whose items carry no such value keeps its selection.
void Inspector_FillRow(WINDOW* frame, const INSPECTOR_ROW& row, WINDOW* owner);
// A page of rows: built (with the measured label texts) when create is set,
// then filled; the frame's scroll height counts every row.
// Some pages add a pixel to the label column (labelPad).
void Inspector_RowPage(WINDOW* frame, int create, const char* const* texts, int textCount, const INSPECTOR_ROW* rows,
                       int rowCount, WINDOW* owner, i32 labelPad = 0);
// Shows or hides a row (or control) found by its id under the frame.
void Inspector_ShowRow(WINDOW* frame, u32 id, bool show);
// Selects the item with that data without notification; none keeps the selection.
void Inspector_KeepComboData(WINDOW* combo, i64 data);
// The grid row of two-axis kinds: "jgro" and the steps "jgrv" (X) and "jgrw"
// (Y); an axis width above 0 puts the labels "X:" and "Y:" before the fields.
void Inspector_GridXYRow(StackBuilder& b, const INSPECTOR_METRICS& m, const char* text, i32* grid, i32* steps,
                         WINDOW* owner, i32 axisWidth);
void Inspector_FillGridXY(WINDOW* frame, const i32* grid, const i32* steps);
// The rows that show the images or the colours of a grid of cells (Pads,
// Switches, Leds): Style, Bitmap Off and On, Color Off and On, with their row ids.
struct INSPECTOR_CELL_ROWS {
    INSPECTOR_ROW style, bitmapOff, bitmapOn, colorOff, colorOn;
};
INSPECTOR_CELL_ROWS Inspector_CellRows(i32* style, string* bitmapOff, string* bitmapOn, i32* colors, void* live);
constexpr u32 CELL_BITMAP_OFF_ROW = 0xF0A13C09, CELL_BITMAP_ON_ROW = 0xC04257ED;
constexpr u32 CELL_COLOR_OFF_ROW = 0x34F79EB3, CELL_COLOR_ON_ROW = 0xD3EF89FF;
// Shows the cell rows for the style and the multicolour switch; the Color On
// row follows the multicolour switch too when the kind says so (Leds).
void Inspector_ShowCellRows(WINDOW* frame, i32 style, i32 multicolor, bool colorOnFollowsMulticolor);
// The physics expressions (attraction, friction, speed) with their hints, and
// the envelope expressions (attack, decay, sustain, release, hold).
struct INSPECTOR_PHYSICS_ROWS {
    INSPECTOR_ROW attraction, friction, speed;
};
INSPECTOR_PHYSICS_ROWS Inspector_PhysicsRows(VARIABLE* attraction, VARIABLE* friction, VARIABLE* speed);
struct INSPECTOR_ENVELOPE_ROWS {
    INSPECTOR_ROW attack, decay, sustain, release, hold;
};
INSPECTOR_ENVELOPE_ROWS Inspector_EnvelopeRows(VARIABLE* attack, VARIABLE* decay, VARIABLE* sustain, VARIABLE* release,
                                               VARIABLE* hold);
// The Properties page of a grid of pads or switches: labels, [radio,] grid
// size, per-cell texts and colours, the cell rows, font size and brightness.
struct INSPECTOR_CELL_KIND {
    i32 *label, *radio, *column, *row, *multilabel, *multicolor, *style;
    string *bitmapOff, *bitmapOn;
    i32* colors;
    void* live;
    VARIABLE* light;
    const char* numbersHint;
};
void Inspector_CellKindPage(WINDOW* frame, int create, const char* const* texts, int textCount,
                            const INSPECTOR_CELL_KIND& k, WINDOW* owner);
// Style items: "Standard" 0, "Bitmap" 1, "Colored Bitmap" 2; the first n of them.
const INSPECTOR_ITEMS* Inspector_StyleItems(int n);
// The window of the handle when it is of the class, else null.
template <typename T>
T* Inspector_ObjectOf(EditorWindowHandle* handle, const char* className)
{
    return handle && Inspector_IsClass(handle->window, className) ? static_cast<T*>(handle->window) : nullptr;
}

// --- Pages (pages/)
int Fader_UpdatePropertiesInspector(WINDOW* frame, EditorWindowHandle* handle, int create);
int Fader_UpdateBehaviorInspector(WINDOW* frame, EditorWindowHandle* handle, int create);
int Knob_UpdatePropertiesInspector(WINDOW* frame, EditorWindowHandle* handle, int create);
int Knob_UpdateBehaviorInspector(WINDOW* frame, EditorWindowHandle* handle, int create);
int Range_UpdatePropertiesInspector(WINDOW* frame, EditorWindowHandle* handle, int create);
int Range_UpdateBehaviorInspector(WINDOW* frame, EditorWindowHandle* handle, int create);
int Text_UpdatePropertiesInspector(WINDOW* frame, EditorWindowHandle* handle, int create);
int Container_UpdatePropertiesInspector(WINDOW* frame, EditorWindowHandle* handle, int create);
int TavikMenu_UpdatePropertiesInspector(WINDOW* frame, EditorWindowHandle* handle, int create);
int Image_UpdatePropertiesInspector(WINDOW* frame, EditorWindowHandle* handle, int create);
int Canvas_UpdatePropertiesInspector(WINDOW* frame, EditorWindowHandle* handle, int create);
int Canvas_UpdateBehaviorInspector(WINDOW* frame, EditorWindowHandle* handle, int create);
int Multiball_UpdatePropertiesInspector(WINDOW* frame, EditorWindowHandle* handle, int create);
int Multiball_UpdateBehaviorInspector(WINDOW* frame, EditorWindowHandle* handle, int create);
int MultiSlider_UpdatePropertiesInspector(WINDOW* frame, EditorWindowHandle* handle, int create);
int MultiSlider_UpdateBehaviorInspector(WINDOW* frame, EditorWindowHandle* handle, int create);
int RingArea_UpdatePropertiesInspector(WINDOW* frame, EditorWindowHandle* handle, int create);
int RingArea_UpdateBehaviorInspector(WINDOW* frame, EditorWindowHandle* handle, int create);
int Pads_UpdatePropertiesInspector(WINDOW* frame, EditorWindowHandle* handle, int create);
int Pads_UpdateBehaviorInspector(WINDOW* frame, EditorWindowHandle* handle, int create);
int Switches_UpdatePropertiesInspector(WINDOW* frame, EditorWindowHandle* handle, int create);
int Switches_UpdateBehaviorInspector(WINDOW* frame, EditorWindowHandle* handle, int create);
int CustomButton_UpdatePropertiesInspector(WINDOW* frame, EditorWindowHandle* handle, int create);
int CustomButton_UpdateBehaviorInspector(WINDOW* frame, EditorWindowHandle* handle, int create);
int Breakpoint_UpdatePropertiesInspector(WINDOW* frame, EditorWindowHandle* handle, int create);
int Breakpoint_UpdateBehaviorInspector(WINDOW* frame, EditorWindowHandle* handle, int create);
int StepSlider_UpdatePropertiesInspector(WINDOW* frame, EditorWindowHandle* handle, int create);
int StepSlider_UpdateBehaviorInspector(WINDOW* frame, EditorWindowHandle* handle, int create);
int StepSwitchNote_UpdatePropertiesInspector(WINDOW* frame, EditorWindowHandle* handle, int create);
int StepSwitchNote_UpdateBehaviorInspector(WINDOW* frame, EditorWindowHandle* handle, int create);
int Monitor_UpdatePropertiesInspector(WINDOW* frame, EditorWindowHandle* handle, int create);
int MackieDisplay_UpdatePropertiesInspector(WINDOW* frame, EditorWindowHandle* handle, int create);
int Leds_UpdatePropertiesInspector(WINDOW* frame, EditorWindowHandle* handle, int create);
int SignalScope_UpdatePropertiesInspector(WINDOW* frame, EditorWindowHandle* handle, int create);
int SignalScope_UpdateBehaviorInspector(WINDOW* frame, EditorWindowHandle* handle, int create);
int Gesture_UpdatePropertiesInspector(WINDOW* frame, EditorWindowHandle* handle, int create);
int Gesture_UpdateBehaviorInspector(WINDOW* frame, EditorWindowHandle* handle, int create);
// The rows the three step sequencers share: Clock, Steps, Division (pages/step_slider.cpp).
INSPECTOR_ROW StepSequencer_ClockRow(i32* clock);
INSPECTOR_ROW StepSequencer_StepsRow(i32* steps);
INSPECTOR_ROW StepSequencer_DivisionRow(i32* div);

// Menu item editor (pages/menu.cpp).
long Menu_ItemListHandler(PARAM_BINDING* binding, WINDOW* frame, int message, long id, long a, long b, string* redo,
                          string* undo);
long Menu_ItemNameHandler(PARAM_BINDING* binding, WINDOW* frame, int message, long id, long a, long b, string* redo,
                          string* undo);
long Menu_DeleteItemHandler(PARAM_BINDING* binding, WINDOW* frame, int message, long id, long a, long b, string* redo,
                            string* undo);
long Menu_AddItemHandler(PARAM_BINDING* binding, WINDOW* frame, int message, long id, long a, long b, string* redo,
                         string* undo);
long Menu_MoveItemUpHandler(PARAM_BINDING* binding, WINDOW* frame, int message, long id, long a, long b, string* redo,
                            string* undo);
long Menu_MoveItemDownHandler(PARAM_BINDING* binding, WINDOW* frame, int message, long id, long a, long b, string* redo,
                              string* undo);
// The items of the LIST with rows a and b exchanged, joined with commas.
void Menu_WriteSwappedContent(WINDOW* list, void* rowA, void* rowB, string* out);
constexpr i32 MENU_CONTENT_LIMIT = 511;
constexpr i32 MENU_ITEM_LIMIT = 32;
constexpr i32 MENU_NAME_LIMIT = 31;

// The page builders of a window class ("Fader" ...), null when this issue has none.
struct INSPECTOR_PAGES {
    const char* className;
    INSPECTOR_BUILDER properties;
    INSPECTOR_BUILDER behavior;
};
const INSPECTOR_PAGES* Inspector_PagesOf(const char* className);

// The product plug-in's expression colour, in the form the rows call it
// (editor/tavik/project_hooks.cpp).
u32 TavikPlugin_ExpressionTextColor(const CODE_BLOCK* code);
// Provided by the "Properties" panel.
void Editor_UpdateGeometryFields();
