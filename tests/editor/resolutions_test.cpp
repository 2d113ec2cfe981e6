// Device resolutions: the factory records, the preference text (escaped names,
// 127 bytes), the size combo, the project size edits with and without the
// stretch (checked against a device engine), and the Manage Resolutions
// dialog with its fields, buttons and refusals.
#include <unistd.h>

#include <filesystem>

#include "controls/combo.h"
#include "controls/list.h"
#include "controls/text_field.h"
#include "editor/edit_commit.h"
#include "editor/tavik/resolutions.h"
#include "host/prefs.h"
#include "objects/leds.h"
#include "tests/editor/device_engine.h"
#include "tests/editor/editor_fixture.h"
#include "tests/editor/tavik_dialog_util.h"
#include "tests/support/control_skins.h"
#include "windows/modal.h"

namespace {

class ResolutionTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        TestControls_Register();
        // What the plug-in's start-up allows.
        engine->allowResize = 1;
        Resolution_LinkFactory(&res);
        combo = Window_Create("COMBO", "", root, i32(RESOLUTION_COMBO_ID), {}, Window_MakeLayout(0, 0, 200, 20, 0));
        ASSERT_NE(combo, nullptr);
    }
    void TearDown() override
    {
        Window_SetIdleHook(nullptr, nullptr);
        Resolution_FreeUser(&res);
        List_DetachAll<DEVICE_RESOLUTION_LIST, DeviceResolution>(&res.factory);
        // The builders' default font.
        if (Window_Globals.defaultFont) Resource_Release(&Resource_Manager, Window_Globals.defaultFont);
        Window_Globals.defaultFont = nullptr;
        EditorTest::TearDown();
    }
    void Project(u32 w, u32 h)
    {
        engine->width = w;
        engine->height = h;
        if (iface) Window_SetSize(iface, i32(w), i32(h), 0);
    }
    std::string Selected()
    {
        COMBOITEM* item = Combo_GetSelectedItem(combo);
        return item ? item->text.text : "";
    }
    COMBOITEM* Item(const char* text) { return Combo_FindItemByText(combo, text); }

    DEVICE_RESOLUTIONS res;
    WINDOW* combo = nullptr;
    MODAL_PUMP pump;
};

TEST_F(ResolutionTest, FactoryRecordsInTheirOrder)
{
    ASSERT_EQ(res.factory.count, 11u);
    EXPECT_STREQ(res.factory.first->name.text, "Legacy");
    EXPECT_STREQ(res.factory.first->next->name.text, "iPad 9.7\"");
    EXPECT_EQ(res.factory.first->next->width, 1024u);
    EXPECT_EQ(res.factory.first->next->height, 724u);
    EXPECT_STREQ(res.factory.last->name.text, "Nexus 7");
    // Linking twice adds nothing.
    Resolution_LinkFactory(&res);
    EXPECT_EQ(res.factory.count, 11u);
    EXPECT_EQ(Resolution_IsFactory(&res, res.factory.first), 1);
}

TEST_F(ResolutionTest, PreferenceTextReadsItsOwnWriting)
{
    // A name with both escaped characters, one of 130 bytes ending in a
    // two-byte character that does not fit, and tags the reader skips.
    std::string longName = std::string(126, 'n') + "\xC3\xA9\xC3\xA9";
    Resolution_AddUser(&res, "a\"b\\c", 1100, 700);
    Resolution_AddUser(&res, longName.c_str(), 32, 16384);
    dstring text(1024);
    Resolution_WriteUserResolutions(&res, &text);
    EXPECT_EQ(res.user.count, 0u);
    EXPECT_EQ(
        Str(&text).rfind("<UserResolution name=\"a\\\"b\\\\c\" width=\"1100\" height=\"700\"/><UserResolution ", 0), 0u)
        << Str(&text);
    text.Append("<UserResolution name=\"small\" width=\"5\" height=\"99999\"/>"
                "<UserResolution name=\"\" width=\"100\" height=\"100\"/>"
                "<UserResolution name=\"nowidth\" height=\"100\"/><Other name=\"x\" width=\"100\" height=\"100\"/>");
    Resolution_ReadUserResolutions(&res, text.text);
    ASSERT_EQ(res.user.count, 3u);
    DeviceResolution* r = res.user.first;
    EXPECT_STREQ(r->name.text, "a\"b\\c");
    EXPECT_EQ(r->width, 1100u);
    r = r->next;
    EXPECT_EQ(std::string(r->name.text), longName.substr(0, 128 - 2)) << "127 bytes, cut before the split character";
    EXPECT_EQ(r->name.length, 126u + 0u) << r->name.text;
    r = r->next;
    EXPECT_STREQ(r->name.text, "small");
    EXPECT_EQ(r->width, 32u);
    EXPECT_EQ(r->height, 16384u);
}

TEST_F(ResolutionTest, UserRecordsSurviveExitAndStart)
{
    char name[] = "/tmp/tavik-resolutions-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    Prefs_UseFolder(name, "tavik-editor");
    Resolution_AddUser(&res, "a\"b\\c", 900, 600);
    Resolution_AddUser(&res, std::string(127, 'x').c_str(), 640, 480);
    Resolution_Save(&res);
    EXPECT_EQ(res.user.count, 0u);
    List_DetachAll<DEVICE_RESOLUTION_LIST, DeviceResolution>(&res.factory);
    DEVICE_RESOLUTIONS next;
    Resolution_Load(&next);
    ASSERT_EQ(next.user.count, 2u);
    EXPECT_STREQ(next.user.first->name.text, "a\"b\\c");
    EXPECT_EQ(next.user.last->name.length, 127u) << "no longer cut to 63 at each start";
    EXPECT_EQ(next.factory.count, 11u);
    Resolution_FreeUser(&next);
    List_DetachAll<DEVICE_RESOLUTION_LIST, DeviceResolution>(&next.factory);
    // The test's own lists take the records back.
    Resolution_LinkFactory(&res);
    std::filesystem::remove_all(name);
}

TEST_F(ResolutionTest, ComboSelectsTheFirstRecordOfTheProjectSize)
{
    Resolution_AddUser(&res, "Mine", 1024, 724);
    Resolution_AddUser(&res, "Odd", 1111, 777);
    struct CASE {
        u32 w, h;
        const char* selected;
        const char* shown; // the field's text
    };
    const CASE cases[] = {
        {1024, 724, "iPad 9.7\"", "iPad 9.7\""}, // the factory one before the user one of the same size
        {1000, 700, "", "1000 x 700"},           // no match: no item, the size itself
        {1111, 777, "Odd", "Odd"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.shown);
        Project(c.w, c.h);
        Resolution_FillCombo(&res, combo);
        EXPECT_EQ(Selected(), c.selected);
        EXPECT_STREQ(combo->text.text, c.shown);
    }
    // Factory records, user records, then "Manage..." without data.
    int n = 0;
    COMBOITEM* last = nullptr;
    for (COMBOITEM* i = Combo_GetFirstItem(combo); i; i = ComboItem_GetNext(i)) n++, last = i;
    EXPECT_EQ(n, 14);
    EXPECT_STREQ(last->text.text, "Manage...");
    EXPECT_EQ(ComboItem_GetData(last), 0u);
    // The hooks' step never leaves a record shown that the project does not
    // have: with no match the field reads the size, and that record can be
    // chosen again (choosing the selected item would send nothing).
    Project(1000, 700);
    ComboItem_Select(Item("Odd"));
    Resolution_SelectProjectSize(&res, combo);
    EXPECT_EQ(Selected(), "");
    EXPECT_STREQ(combo->text.text, "1000 x 700");
}

TEST_F(ResolutionTest, ChoosingASizeCommitsItsEdit)
{
    Project(1024, 724);
    Resolution_FillCombo(&res, combo);
    struct CASE {
        const char* item;
        std::deque<int> answers;
        bool emptyProject;
        const char* label;  // "" when nothing is committed
        const char* redo;   // the start of the redo text
        size_t alertsShown; // "Change Resolution" questions
        const char* selectedAfter;
    };
    const CASE cases[] = {
        {"iPad 9.7\"", {}, false, "", "", 0, "iPad 9.7\""}, // the current size: nothing
        {"Legacy", {ALERT_CANCEL}, false, "", "", 1, "iPad 9.7\""},
        {"Legacy", {ALERT_NO}, false, "Change Resolution", "<PROJECT width=\"800\" height=\"600\"/>", 1, "Legacy"},
        {"iPhone 6", {}, true, "Change Resolution", "<PROJECT width=\"667\" height=\"331\"/>", 0, "iPhone 6"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.item);
        if (c.emptyProject && iface) {
            Window_Destroy(iface);
            iface = nullptr;
        }
        alerts.clear();
        alertAnswers = c.answers;
        u32 before = UndoCount();
        ComboItem_Select(Item(c.item));
        Resolution_OnSizeSelected(&res, Item(c.item));
        EXPECT_EQ(alerts.size(), c.alertsShown);
        if (c.alertsShown) {
            EXPECT_EQ(alerts[0].title, "Change Resolution");
            EXPECT_EQ(alerts[0].message, "Would you like to automatically stretch all objects in current template ?");
        }
        EXPECT_EQ(UndoCount(), before + (*c.label ? 1 : 0));
        if (*c.label) {
            EXPECT_EQ(UndoTop_Label(), c.label);
            EXPECT_EQ(UndoTop_Redo(), c.redo);
        }
        EXPECT_EQ(Selected(), c.selectedAfter);
        EXPECT_EQ(res.remembered,
                  Item(c.item) ? reinterpret_cast<DeviceResolution*>(ComboItem_GetData(Item(c.item))) : nullptr);
    }
}

TEST_F(ResolutionTest, StretchKeepsEveryObjectVisibleOnBothSides)
{
    // Leds keep a minimum size of their own (24 x 24 for one LED): the
    // one-pixel objects are of a class without one.
    Leds_Register(engine);
    Project(1024, 724);
    OBJECT* thin = FromXml("TestObject", "text=\"thin\"", 1000, 10, 1, 40);
    ASSERT_NE(thin, nullptr);
    ASSERT_EQ(thin->rect.width, 1);
    OBJECT* flat = FromXml("TestObject", "text=\"flat\"", 100, 100, 300, 1);
    ASSERT_NE(flat, nullptr);
    OBJECT* leds = FromXml("Leds", "text=\"leds\"", 500, 500, 1, 1);
    ASSERT_NE(leds, nullptr);
    DEVICE_ENGINE device(Make(root, 0, 0, 1024, 724), 1024, 724);
    std::string before = LayoutOf(host);
    ASSERT_EQ(device.Receive(before.c_str()), 1);
    ASSERT_EQ(device.Layout(), before);

    Resolution_FillCombo(&res, combo);
    alertAnswers = {ALERT_YES};
    Resolution_OnSizeSelected(&res, Item("iPhone 3/4"));
    EXPECT_EQ(UndoTop_Label(), "Stretch Template");
    std::string redo = UndoTop_Redo();
    EXPECT_EQ(redo.rfind("<PROJECT width=\"480\" height=\"276\" stretch=\"1\"/>", 0), 0u) << redo;
    // The device reads what the editor sent and holds the same layout.
    ASSERT_EQ(device.Receive(redo.c_str()), 1);
    std::string after = LayoutOf(host);
    EXPECT_EQ(device.Layout(), after);
    EXPECT_EQ(engine->width, 480u);
    EXPECT_EQ(device.engine->width, 480u);
    // 1 x 0.46875 and 1 x 0.381 truncate to 0: both keep 1 there.
    EXPECT_EQ(thin->rect.width, 1);
    EXPECT_EQ(thin->rect.x, 468);
    EXPECT_EQ(thin->rect.height, 15);
    EXPECT_EQ(flat->rect.height, 1);
    EXPECT_EQ(flat->rect.width, 140);
    EXPECT_EQ(leds->rect.width, 24);
    EXPECT_EQ(after.find("width=\"0\""), std::string::npos);
    EXPECT_EQ(after.find("height=\"0\""), std::string::npos);

    // Undo and Redo, on both sides.
    std::string undo = Undo_TopUndo(&Editor_Document.history)->undo.text;
    ASSERT_EQ(Editor_Undo(&Editor_Document), 1);
    EXPECT_EQ(LayoutOf(host), before);
    EXPECT_EQ(engine->width, 1024u);
    ASSERT_EQ(device.Receive(undo.c_str()), 1);
    EXPECT_EQ(device.Layout(), before);
    ASSERT_EQ(Editor_Redo(&Editor_Document), 1);
    EXPECT_EQ(LayoutOf(host), after);
    ASSERT_EQ(device.Receive(redo.c_str()), 1);
    EXPECT_EQ(device.Layout(), after);
    Clear();
    Leds_Unregister();
}

// The Manage Resolutions panel of a frame made for the test.
DeviceResolutionManagerWindow* PanelOf(WINDOW* frame)
{
    for (WINDOW* c = frame ? frame->first : nullptr; c; c = c->next)
        if (auto* p = dynamic_cast<DeviceResolutionManagerWindow*>(c)) return p;
    return nullptr;
}

int RowCount(WINDOW* list)
{
    int n = 0;
    for (LISTROW* r = ListBox_GetFirstRow(list); r; r = ListBox_GetNextRow(r)) n++;
    return n;
}

bool Red(WINDOW* field) { return (Window_GetStyle(field) & 0xFFFFFF) != 0; }

TEST_F(ResolutionTest, ManagerAddsEditsAndRefuses)
{
    WINDOW* frame = Resolution_CreateManager(&res, root);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->rect.width, 400);
    EXPECT_EQ(frame->rect.height, 400);
    DeviceResolutionManagerWindow* panel = PanelOf(frame);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(RowCount(panel->factoryList), 11);
    EXPECT_FALSE(Window_IsEnabled(panel->nameField)) << "nothing selected";
    EXPECT_FALSE(Window_IsEnabled(panel->deleteButton));

    // Deleting nothing, then a factory record: refused with an alert.
    Window_SendMessage(panel, MSG_BUTTON_PUSHED, long(RESOLUTION_DELETE_ID), 0, 0);
    ListBox_SelectRow(ListBox_GetFirstRow(panel->factoryList), 1);
    EXPECT_EQ(panel->selected, res.factory.first);
    EXPECT_STREQ(TextField_GetText(panel->nameField), "Legacy");
    EXPECT_FALSE(Window_IsEnabled(panel->widthField));
    Window_SendMessage(panel, MSG_BUTTON_PUSHED, long(RESOLUTION_DELETE_ID), 0, 0);
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0].title, "Invalid Command");
    EXPECT_EQ(alerts[0].message, "This item cannot be deleted.");
    EXPECT_EQ(alerts[1].title, "Invalid Command");
    EXPECT_EQ(alerts[1].message, "Factory resolutions cannot be deleted.");
    EXPECT_EQ(res.factory.count, 11u);

    // Three new records in a row; factory names are not looked at.
    for (int i = 0; i < 3; i++) Window_SendMessage(panel, MSG_BUTTON_PUSHED, long(RESOLUTION_NEW_ID), 0, 0);
    ASSERT_EQ(res.user.count, 3u);
    EXPECT_STREQ(res.user.first->name.text, "New Resolution");
    EXPECT_STREQ(res.user.first->next->name.text, "New Resolution 2");
    EXPECT_STREQ(res.user.last->name.text, "New Resolution 3");
    EXPECT_EQ(res.user.last->width, 1024u);
    EXPECT_EQ(res.user.last->height, 724u);
    EXPECT_EQ(panel->selected, res.user.last);
    EXPECT_EQ(Window_GetFocus(), panel->nameField);
    EXPECT_EQ(ListBox_GetSelectedRow(panel->factoryList), nullptr);
    EXPECT_EQ(RowCount(panel->userList), 3);

    // Invalid widths turn red and are discarded when the edit ends.
    Window_SetFocus(panel->widthField, 0);
    for (const char* width : {"15", "20000", "12ab", ""}) {
        SCOPED_TRACE(width);
        TextField_SetText(panel->widthField, width);
        Window_SendMessage(panel, MSG_TEXT_CHANGED, long(RESOLUTION_WIDTH_ID), 0, 0);
        EXPECT_TRUE(Red(panel->widthField));
        Window_SendMessage(panel, MSG_CHANGE_END, long(RESOLUTION_WIDTH_ID), 0, TEXTFIELD_END_RETURN);
        EXPECT_STREQ(TextField_GetText(panel->widthField), "1024");
        EXPECT_FALSE(Red(panel->widthField));
        EXPECT_EQ(res.user.last->width, 1024u);
    }
    // A valid edit goes into the record and its row.
    TextField_SetText(panel->widthField, "1366");
    TextField_SetText(panel->nameField, std::string(127, 'w').c_str());
    Window_SendMessage(panel, MSG_CHANGE_END, long(RESOLUTION_WIDTH_ID), 0, TEXTFIELD_END_TAB);
    EXPECT_EQ(res.user.last->width, 1366u);
    EXPECT_EQ(res.user.last->name.length, 127u) << "the name field takes 127 bytes";
    EXPECT_EQ(Window_GetFocus(), panel->heightField) << "Tab goes to the next field";
    dstring cell(64);
    ListBox_GetItemText(ListBox_GetCellAt(ListBox_GetSelectedRow(panel->userList), 1), &cell);
    EXPECT_EQ(Str(&cell), "1366");

    // Deleting the selected user record.
    res.remembered = res.user.last;
    Window_SendMessage(panel, MSG_BUTTON_PUSHED, long(RESOLUTION_DELETE_ID), 0, 0);
    EXPECT_EQ(res.user.count, 2u);
    EXPECT_EQ(RowCount(panel->userList), 2);
    EXPECT_EQ(panel->selected, nullptr);
    EXPECT_EQ(res.remembered, nullptr) << "a deleted record is forgotten";
    EXPECT_STREQ(TextField_GetText(panel->nameField), "");

    // Escape closes like the close icon.
    int result = Window_DoModal(
        frame,
        [](WINDOW* w, void*) {
            Window_SendMessage(w, MSG_KEYDOWN, 259, 0, 0);
            return 1;
        },
        nullptr);
    EXPECT_EQ(result, 1);
    Window_Destroy(frame);
}

// "Manage...": the dialog runs modally; the idle hook plays the user.
struct MANAGE_SCRIPT {
    void (*act)(DeviceResolutionManagerWindow* panel);
    int step = 0;
};

void ManageStep(WINDOW*, void* context)
{
    auto* script = static_cast<MANAGE_SCRIPT*>(context);
    WINDOW* frame = Window_GetModal();
    DeviceResolutionManagerWindow* panel = PanelOf(frame);
    if (!panel || script->step++) return;
    script->act(panel);
    Window_SendMessage(frame, MSG_CLOSE, 0, 0, 0);
}

TEST_F(ResolutionTest, ManageAppliesTheRememberedRecordOnlyWhileItExists)
{
    DeviceResolution* mine = Resolution_AddUser(&res, "Mine", 1100, 700);
    Project(1024, 724);
    Resolution_FillCombo(&res, combo);
    alertAnswers = {ALERT_NO};
    Resolution_OnSizeSelected(&res, Item("Mine"));
    EXPECT_EQ(res.remembered, mine);
    EXPECT_EQ(engine->width, 1100u);

    // Its height edited in the dialog (the field still being typed in when
    // the dialog closes): applied at once.
    MANAGE_SCRIPT edit{[](DeviceResolutionManagerWindow* p) {
        ListBox_SelectRow(ListBox_GetFirstRow(p->userList), 1);
        TextField_SetText(p->heightField, "720");
    }};
    Window_SetIdleHook(ManageStep, &edit);
    alertAnswers = {ALERT_NO};
    Resolution_OnSizeSelected(&res, Item("Manage..."));
    EXPECT_EQ(mine->height, 720u);
    EXPECT_EQ(engine->height, 720u);
    EXPECT_EQ(Selected(), "Mine");

    // Deleted, and a new record made (it may reuse the address): the
    // remembered one is gone, so the first entry is applied.
    MANAGE_SCRIPT replace{[](DeviceResolutionManagerWindow* p) {
        ListBox_SelectRow(ListBox_GetFirstRow(p->userList), 1);
        Window_SendMessage(p, MSG_BUTTON_PUSHED, long(RESOLUTION_DELETE_ID), 0, 0);
        Window_SendMessage(p, MSG_BUTTON_PUSHED, long(RESOLUTION_NEW_ID), 0, 0);
    }};
    Window_SetIdleHook(ManageStep, &replace);
    alertAnswers = {ALERT_NO};
    Resolution_OnSizeSelected(&res, Item("Manage..."));
    Window_SetIdleHook(nullptr, nullptr);
    EXPECT_EQ(res.remembered, nullptr);
    EXPECT_EQ(engine->width, 800u);
    EXPECT_EQ(engine->height, 600u);
    EXPECT_EQ(Selected(), "Legacy");
}

} // namespace
