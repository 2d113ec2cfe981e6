// "Manage Resolutions": the factory and user lists, and the name, width and
// height fields through which a user record is edited. Invalid entries show
// red and are never stored; they are discarded when the edit ends.
#include <cstdio>

#include "controls/button.h"
#include "controls/frame.h"
#include "controls/list.h"
#include "controls/text_field.h"
#include "editor/tavik/resolutions.h"
#include "host/bundle_fonts.h"
#include "render/bridge/font_metrics.h"
#include "windows/builder.h"
#include "windows/hint.h"
#include "windows/modal.h"

namespace {

// The frame's message procedure turns this key into a close.
constexpr long KEY_ESCAPE = 259;
// Background color of every row in both lists.
constexpr COLOR ROW_COLOR = 0x282828;
constexpr COLOR FIELD_BORDER = 0x808080;
// The frame is given this width and height once built.
constexpr i32 MANAGER_SIZE = 400;
constexpr i32 BUTTON_WIDTH = 42;
// addRecord numbers further records "New Resolution 2", "New Resolution 3" and on.
const char* const NEW_NAME = "New Resolution";

// A whole decimal number in 32..16384, nothing before or after the digits.
bool ParseExtent(const char* text, u32* out)
{
    // Null or empty text is refused; so is a sign, a space or any other non-digit.
    if (!text || !*text) return false;
    u32 value = 0;
    for (const char* p = text; *p; p++) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + u32(*p - '0');
        // Checking after each digit keeps a long string from overflowing u32: "2048" passes
        // through 2, 20, 204, 2048. On failure out is left untouched.
        if (value > RESOLUTION_MAX) return false;
    }
    if (value < RESOLUTION_MIN) return false;
    *out = value;
    return true;
}

void SetNumber(WINDOW* field, u32 value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u", value);
    TextField_SetText(field, text);
}

// Rows carry their record's pointer as row data (set in FillList); the search is linear and gives
// null for a record not listed.
LISTROW* RowOf(WINDOW* list, const DeviceResolution* record)
{
    for (LISTROW* r = ListBox_GetFirstRow(list); r; r = ListBox_GetNextRow(r))
        if (ListBox_GetRowData(r) == u64(uintptr_t(record))) return r;
    return nullptr;
}

// Cell 0 is the name, 1 the width, 2 the height; a missing cell is skipped.
void SetCell(LISTROW* row, u32 index, const char* text)
{
    dstring s(128);
    s.Assign(text);
    if (LISTCELL* cell = ListBox_GetCellAt(row, index)) ListBox_SetItemText(cell, &s);
}

// The list is rebuilt in the records' own order; a row that fails to be added gets no cells.
void FillList(WINDOW* list, const DEVICE_RESOLUTION_LIST* records)
{
    ListBox_Clear(list);
    for (DeviceResolution* r = records->first; r; r = r->next) {
        LISTROW* row = ListBox_AddRow(list, r->name.text, nullptr, u64(uintptr_t(r)), 0, nullptr);
        if (!row) continue;
        char number[16];
        std::snprintf(number, sizeof number, "%u", r->width);
        ListBox_AddCell(row, number, nullptr, 0, 0, nullptr);
        std::snprintf(number, sizeof number, "%u", r->height);
        ListBox_AddCell(row, number, nullptr, 0, 0, nullptr);
        ListBox_SetRowColor(row, ROW_COLOR);
    }
}

// Both lists get the same three columns and widths.
void AddColumns(WINDOW* list, i32 deviceWidth, i32 numberWidth)
{
    // The records' order, not the text order.
    ListBox_SetCompareCallback(list, nullptr);
    if (LISTCELL* c = ListBox_AddColumn(list, "Device", nullptr, 0, 0, nullptr)) ListBox_SetColumnWidth(c, deviceWidth);
    if (LISTCELL* c = ListBox_AddColumn(list, "Width", nullptr, 0, 0, nullptr)) ListBox_SetColumnWidth(c, numberWidth);
    if (LISTCELL* c = ListBox_AddColumn(list, "Height", nullptr, 0, 0, nullptr)) ListBox_SetColumnWidth(c, numberWidth);
}

// The alert is parented to the panel's frame, or to the panel itself when it has no parent.
void InvalidCommand(WINDOW* panel, const char* message)
{
    dstring text(128);
    text.Assign(message);
    WINDOW* frame = Window_GetParent(panel);
    Alert_String("Invalid Command", &text, 1, frame ? frame : panel);
}

} // namespace

void DeviceResolutionManagerWindow::OnCreate()
{
    // The row height and column widths come from a 12-point font: a line's height plus 8, and the
    // widths of sample strings.
    zvOskelBridge::FontMetrics metrics(12u);
    i32 row = metrics.lineMetrics() + 8;
    i32 deviceWidth = metrics.measure("Hypothetical iPad Device Made in 2020").width;
    i32 numberWidth = metrics.measure("1920p1920p").width;
    char widthHint[64], heightHint[64];
    std::snprintf(widthHint, sizeof widthHint, "Device width (%upx to %upx)", RESOLUTION_MIN, RESOLUTION_MAX);
    std::snprintf(heightHint, sizeof heightHint, "Device height (%upx to %upx)", RESOLUTION_MIN, RESOLUTION_MAX);
    auto numberField = [](const char* placeholder) {
        return [placeholder](WINDOW* w) {
            TextField_SetPlaceholder(w, placeholder);
            // Five characters, enough for the digits of any accepted value.
            TextField_SetMaxLength(w, 5);
            TextField_SetBorderColor(w, FIELD_BORDER);
        };
    };

    // From top to bottom: the factory list, a gap, a header with New and Delete, the user list and
    // the edit fields; the two lists share the spare height.
    StackBuilder content = StackBuilder::vertical(this, 0, Window_MakeLayout(9, 9, 9, 9, LAYOUT_STRETCH));
    content.staticText(0, "Factory Resolutions").fixed(row);
    content.control("LIST", i32(RESOLUTION_FACTORY_LIST_ID)).capture(&factoryList).flexible(1);
    content.custom(0).fixed(8);
    content
        .horizontalStack(
            0,
            [&](StackBuilder& line) {
                line.staticText(0, "User Resolutions").flexible(1);
                line.custom(0).flexible(1);
                line.button(i32(RESOLUTION_NEW_ID), "New").capture(&newButton).fixed(BUTTON_WIDTH);
                line.button(i32(RESOLUTION_DELETE_ID), "Delete").capture(&deleteButton).fixed(BUTTON_WIDTH);
            })
        .fixed(row);
    content.control("LIST", i32(RESOLUTION_USER_LIST_ID)).capture(&userList).flexible(1);
    content
        .horizontalStack(0,
                         [&](StackBuilder& line) {
                             line.textField(i32(RESOLUTION_NAME_ID),
                                            [](WINDOW* w) {
                                                TextField_SetPlaceholder(w, "Name");
                                                // The records hold 127 bytes.
                                                TextField_SetMaxLength(w, RESOLUTION_NAME_BYTES);
                                                TextField_SetBorderColor(w, FIELD_BORDER);
                                            })
                                 .hint("Device name")
                                 .capture(&nameField)
                                 .flexible(1);
                             line.textField(i32(RESOLUTION_WIDTH_ID), numberField("Width"))
                                 .hint(widthHint)
                                 .capture(&widthField)
                                 .fixed(numberWidth);
                             line.textField(i32(RESOLUTION_HEIGHT_ID), numberField("Height"))
                                 .hint(heightHint)
                                 .capture(&heightField)
                                 .fixed(numberWidth);
                         })
        .fixed(row);
    // The columns are added once both lists are captured; the dialog starts with no selection, so
    // the fields start disabled.
    AddColumns(factoryList, deviceWidth, numberWidth);
    AddColumns(userList, deviceWidth, numberWidth);
    fillLists();
    selectRecord(nullptr);
}

void DeviceResolutionManagerWindow::fillLists()
{
    // With no resolutions attached, both lists stay empty.
    if (!resolutions) return;
    FillList(factoryList, &resolutions->factory);
    FillList(userList, &resolutions->user);
}

// The list the record does not belong to is always cleared, so at most one list shows a selection;
// with null, both end unselected and the fields empty.
void DeviceResolutionManagerWindow::selectRecord(DeviceResolution* record)
{
    selected = record;
    WINDOW* own = Resolution_IsFactory(resolutions, record) ? factoryList : userList;
    WINDOW* other = own == factoryList ? userList : factoryList;
    ListBox_ClearSelection(other);
    if (record) {
        TextField_SetText(nameField, record->name.text);
        SetNumber(widthField, record->width);
        SetNumber(heightField, record->height);
        if (LISTROW* row = RowOf(own, record)) ListBox_SelectRow(row, 0);
    } else {
        ListBox_ClearSelection(own);
        for (WINDOW* f : {nameField, widthField, heightField}) TextField_SetText(f, "");
    }
    // Commit 0 only updates enabling and colors; nothing is stored.
    validateFields(0);
}

void DeviceResolutionManagerWindow::validateFields(int commit)
{
    WINDOW* fields[3] = {nameField, widthField, heightField};
    // With nothing selected or a factory record selected, the fields are disabled and their colors
    // reset, and only New stays enabled.
    if (!selected || Resolution_IsFactory(resolutions, selected)) {
        for (WINDOW* f : fields) {
            Window_Enable(f, 0);
            TextField_SetTextColor(f, 0);
        }
        Window_Enable(newButton, 1);
        Window_Enable(deleteButton, 0);
        return;
    }
    for (WINDOW* f : fields) Window_Enable(f, 1);
    Window_Enable(newButton, 1);
    Window_Enable(deleteButton, 1);
    const char* name = TextField_GetText(nameField);
    // The name only has to be non-empty and is never shown red; only width and height take the
    // invalid color.
    bool nameOk = name && *name;
    u32 width = 0, height = 0;
    bool widthOk = ParseExtent(TextField_GetText(widthField), &width);
    bool heightOk = ParseExtent(TextField_GetText(heightField), &height);
    TextField_SetTextColor(widthField, widthOk ? 0 : RESOLUTION_INVALID_COLOR);
    TextField_SetTextColor(heightField, heightOk ? 0 : RESOLUTION_INVALID_COLOR);
    if (!commit) return;
    DeviceResolution* r = selected;
    // Stores only when all three are valid and something differs, then updates the user list's row
    // in place, so the selection stays.
    if (nameOk && widthOk && heightOk && (r->name.Compare(name) != 0 || r->width != width || r->height != height)) {
        r->name.Assign(name);
        r->width = width;
        r->height = height;
        if (LISTROW* row = RowOf(userList, r)) {
            char number[16];
            SetCell(row, 0, r->name.text);
            std::snprintf(number, sizeof number, "%u", width);
            SetCell(row, 1, number);
            std::snprintf(number, sizeof number, "%u", height);
            SetCell(row, 2, number);
        }
        return;
    }
    // An invalid entry is discarded: the fields show the record again.
    TextField_SetText(nameField, r->name.text);
    // Also reached when valid entries equal the record, which only writes back the same text.
    SetNumber(widthField, r->width);
    SetNumber(heightField, r->height);
    TextField_SetTextColor(widthField, 0);
    TextField_SetTextColor(heightField, 0);
}

void DeviceResolutionManagerWindow::addRecord()
{
    if (!resolutions) return;
    cstring<128> name;
    name.Assign(NEW_NAME);
    // Only user names count: a factory record may share the name.
    for (i32 n = 2;; n++) {
        bool taken = false;
        for (DeviceResolution* r = resolutions->user.first; r && !taken; r = r->next)
            taken = r->name.CompareString(&name) == 0;
        if (!taken) break;
        name.Format("%s %d", NEW_NAME, n);
    }
    // A new record starts at 1024 by 724, is shown in the refilled user list and selected, and its
    // name field takes the focus.
    DeviceResolution* record = Resolution_AddUser(resolutions, name.text, 1024, 724);
    if (!record) return;
    FillList(userList, &resolutions->user);
    selectRecord(record);
    Window_SetFocus(nameField, 0);
}

void DeviceResolutionManagerWindow::deleteSelected()
{
    if (!selected) {
        InvalidCommand(this, "This item cannot be deleted.");
        return;
    }
    if (Resolution_IsFactory(resolutions, selected)) {
        InvalidCommand(this, "Factory resolutions cannot be deleted.");
        return;
    }
    DeviceResolution* record = selected;
    // The focus goes first: a field ending its edit commits into the record.
    Window_SetFocus(nullptr, 0);
    // The selection is cleared before the record is deleted, so later validateFields calls never
    // reach the deleted record.
    selected = nullptr;
    ListBox_ClearSelection(factoryList);
    ListBox_ClearSelection(userList);
    for (WINDOW* f : {nameField, widthField, heightField}) TextField_SetText(f, "");
    Resolution_DeleteUser(resolutions, record);
    // Refilled so that no row keeps the deleted record's pointer.
    FillList(userList, &resolutions->user);
    validateFields(0);
}

long DeviceResolutionManagerWindow::OnMessage(int message, long a, long b, long c)
{
    u32 id = u32(a);
    // For these messages a is the control's id.
    bool field = id == RESOLUTION_NAME_ID || id == RESOLUTION_WIDTH_ID || id == RESOLUTION_HEIGHT_ID;
    bool list = id == RESOLUTION_FACTORY_LIST_ID || id == RESOLUTION_USER_LIST_ID;
    switch (message) {
    case MSG_TEXT_CHANGED:
        if (!field) break;
        // While typing, entries are only checked and colored.
        validateFields(0);
        return 1;
    case MSG_CHANGE_END:
    case MSG_CHANGE_CANCEL:
        if (!field) break;
        // A cancelled edit stores nothing, but Tab and Shift+Tab still move the focus.
        if (message == MSG_CHANGE_END) validateFields(1);
        if (c == TEXTFIELD_END_SHIFT_TAB) TextField_FocusPrevious(this);
        if (c == TEXTFIELD_END_TAB) TextField_FocusNext(this);
        return 1;
    case MSG_ITEM_SELECTED:
    case MSG_ITEM_OPENED: {
        if (!list) break;
        // Pending edits go into the current record before another is selected.
        validateFields(1);
        // b is checked as a row, and its record must still be listed before it is used.
        LISTROW* row = ListRow_Check(reinterpret_cast<void*>(b));
        if (!row) return 1;
        auto* record = reinterpret_cast<DeviceResolution*>(uintptr_t(ListBox_GetRowData(row)));
        if (!Resolution_IsListed(resolutions, record)) return 1;
        selectRecord(record);
        // Opening a user record also puts the focus in its name field.
        if (message == MSG_ITEM_OPENED && !Resolution_IsFactory(resolutions, record)) Window_SetFocus(nameField, 0);
        return 1;
    }
    case MSG_BUTTON_PUSHED:
        if (id == RESOLUTION_NEW_ID) {
            // Pending edits are stored before a record is added or deleted.
            validateFields(1);
            addRecord();
            return 1;
        }
        if (id == RESOLUTION_DELETE_ID) {
            validateFields(1);
            deleteSelected();
            return 1;
        }
        break;
    default: break;
    }
    return CUSTOMWINDOW::OnMessage(message, a, b, c);
}

long ResolutionManager_Message(WINDOW* frame, int message, long a, long b, long c)
{
    // Escape closes the frame the way its close message does; a close ends the modal loop with 1.
    if (message == MSG_KEYDOWN && a == KEY_ESCAPE) return Window_SendMessage(frame, MSG_CLOSE, 0, 0, 0);
    if (message == MSG_CLOSE) {
        Window_EndModal(frame, 1);
        return 1;
    }
    return Window_CallClassMessage(frame, message, a, b, c);
}

// The panel keeps the resolutions pointer for its lifetime; if the panel cannot be created the
// frame is destroyed and null returned.
WINDOW* Resolution_CreateManager(DEVICE_RESOLUTIONS* resolutions, WINDOW* parent)
{
    WINDOW* frame = Window_Create("FRAME", "Manage Resolutions", parent, 0, {}, StackBuilder_DefaultLayout());
    if (!frame) return nullptr;
    Frame_SetStyle(frame, 0xA5);
    Window_SetMessageProc(frame, ResolutionManager_Message, 0);
    auto* panel = new DeviceResolutionManagerWindow();
    if (panel) {
        panel->resolutions = resolutions;
        if (!CustomWindow_Create(panel, "", frame, 0, {}, Window_MakeLayout(0, 0, 0, 0, LAYOUT_STRETCH))) {
            Window_Destroy(frame);
            return nullptr;
        }
    }
    Window_SetSize(frame, MANAGER_SIZE, MANAGER_SIZE, 0);
    Window_CenterInParent(frame);
    return frame;
}

void Resolution_RunManager(DEVICE_RESOLUTIONS* resolutions, WINDOW* parent)
{
    WINDOW* frame = Resolution_CreateManager(resolutions, parent);
    if (!frame) return;
    Window_DoModal(frame, nullptr, nullptr);
    // A frame already destroyed during the modal loop is left alone.
    if (!Window_IsWindow(frame)) return;
    for (WINDOW* c = frame->first; c; c = c->next)
        if (auto* panel = dynamic_cast<DeviceResolutionManagerWindow*>(c)) {
            // What the fields hold goes into the record before the dialog goes.
            panel->validateFields(1);
            // Clearing the focus afterwards ends any field's edit before the frame is destroyed.
            Window_SetFocus(nullptr, 0);
            break;
        }
    Window_Destroy(frame);
}
