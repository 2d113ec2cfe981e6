// TABLEVIEW: cell heights from insets, texts and images; highlight on press;
// the drag notification naming the pressed row, sent after everything is
// cleared.
#include <memory>
#include <string>
#include <vector>

#include "controls/table_view.h"
#include "tests/controls/skin_fixture.h"
#include "tests/support/panel_fixture.h"

namespace {

// Reports a fixed size and draws nothing, so the cell layout depends only on the width and height
// it is given.
class FixedImage : public zvOskelBridge::ImageResource {
public:
    FixedImage(i32 w, i32 h) : m_size{w, h} {}
    zvOskelBridge::Size size() const override { return m_size; }
    void draw(i32, i32, i32, i32, COLOR) const override {}

private:
    zvOskelBridge::Size m_size;
};

// A function-local static, so the handler and the tests share one list.
std::vector<std::string>& Dragged()
{
    static std::vector<std::string> dragged;
    return dragged;
}

// Globals, because RecordDrags is a plain function with no access to the fixture.
WINDOW* g_table;
bool g_destroyOnDrag;

long RecordDrags(WINDOW* w, int message, long a, long b, long c)
{
    if (message == MSG_ITEM_DRAGGED) {
        // The identifier is readable through the send even when the
        // handler destroys the table.
        if (g_destroyOnDrag) Window_Destroy(g_table);
        // b points to the identifier of the pressed row; it is copied into the vector here.
        Dragged().push_back(reinterpret_cast<const char*>(b));
    }
    return message == MSG_CREATE ? 1 : 0;
}

class TableViewTest : public PanelTest {
protected:
    void SetUp() override
    {
        AddSkinImages();
        PanelTest::SetUp();
        UseDefaultFont(11);
        host = Make(nullptr, 0, 0, 600, 400);
        host->Message = RecordDrags;
        // The table is 300x200, so cell widths below are worked from 300.
        table = Window_Create("TABLEVIEW", "", host, 4, nullptr, Window_MakeLayout(0, 0, 300, 200, 0));
        ASSERT_NE(TableView_Cast(table), nullptr);
        g_table = table;
        g_destroyOnDrag = false;
        Dragged().clear();
    }

    // Each row is a pair whose second member points to the laid-out cell.
    TABLEVIEWSECTION& Section(size_t i) { return TableView_Cast(table)->sections[i]; }

    // One section with a "Controls" header, three rows whose identifier matches their title
    // (fader, knob, button), and an empty footer. The drag flag decides whether a move after a
    // press sends MSG_ITEM_DRAGGED.
    TableViewContent Palette(bool drag)
    {
        TableViewContent content;
        content.dragEnabled = drag;
        TableViewSection s;
        s.title = "Objects";
        s.header = TableViewCellConfiguration();
        s.header->title = "Controls";
        for (const char* id : {"fader", "knob", "button"}) {
            TableViewRow row;
            row.identifier = id;
            row.configuration.title = id;
            s.rows.push_back(row);
        }
        s.footer = TableViewCellConfiguration();
        content.sections.push_back(s);
        return content;
    }

    WINDOW* host = nullptr;
    WINDOW* table = nullptr;
};

TEST_F(TableViewTest, CellHeights)
{
    TableViewContent content;
    TableViewSection s;
    TableViewRow empty;
    empty.identifier = "empty";
    TableViewRow bare = empty;
    // All four insets are set to zero, unlike the default-inset row above it.
    bare.configuration.insetLeft = bare.configuration.insetTop = bare.configuration.insetRight =
        bare.configuration.insetBottom = 0;
    TableViewRow pictured;
    pictured.identifier = "pictured";
    pictured.configuration.title = "Fader";
    pictured.configuration.image = std::make_shared<FixedImage>(32, 32);
    pictured.configuration.imageWidth = pictured.configuration.imageHeight = 32;
    s.rows = {empty, bare, pictured};
    content.sections.push_back(s);
    TableView_Configure(table, content);
    // With default insets the empty row is 13 high; with zero insets it is 8, a difference of 5.
    EXPECT_EQ(Section(0).rows[0].second->frame.height, 13);
    EXPECT_EQ(Section(0).rows[1].second->frame.height, 8);
    TABLEVIEWCELL& cell = *Section(0).rows[2].second;
    // The title's width is 300 - 12 - 44, where 44 is the 32-pixel image plus the 12-pixel gap
    // used for titleRect.x.
    int titleHeight = cell.title.sizeThatFits(300 - 12 - 44, INT_MAX).height;
    ASSERT_LT(titleHeight, 32);
    EXPECT_EQ(cell.image.y, 0) << "the image stays at the top";
    // The title is centred against the 32-pixel image: a 14-high title would sit at y = 9.
    EXPECT_EQ(cell.titleRect.y, (32 - titleHeight) / 2) << "the title moves down";
    EXPECT_EQ(cell.titleRect.x, 32 + 12);
    // 6 + 6 + 32 + 1 = 45, so the image height, not the title, sets the cell height.
    EXPECT_EQ(cell.frame.height, 6 + 6 + 32 + 1);
    // The row is stacked below the first two: 13 + 8 = 21.
    EXPECT_EQ(cell.frame.y, 13 + 8);
}

TEST_F(TableViewTest, EmptyTable)
{
    TableView_Configure(table, TableViewContent());
    int width = 0, height = 0;
    EXPECT_TRUE(TableView_Cast(table)->sections.empty());
    height = table->contentHeight;
    width = table->contentWidth;
    EXPECT_LE(height, 1) << "stacked height 0 (the window system keeps a scroll size of at least 1)";
    (void)width;
}

TEST_F(TableViewTest, PressHighlightsRowsOnly)
{
    TableView_Configure(table, Palette(false));
    // +2 puts the point inside each cell rather than on its top edge.
    i32 headerY = Section(0).header->frame.y + 2, knobY = Section(0).rows[1].second->frame.y + 2;
    // A press on the header is not handled and highlights nothing.
    EXPECT_EQ(Window_SendMessage(table, MSG_LBUTTONDOWN, 0, 10, headerY), 0);
    EXPECT_FALSE(Section(0).header->state.highlighted);
    EXPECT_EQ(Window_SendMessage(table, MSG_LBUTTONDOWN, 0, 10, knobY), 1);
    TABLEVIEWCELL& knob = *Section(0).rows[1].second;
    EXPECT_TRUE(knob.state.highlighted);
    EXPECT_EQ(knob.effective.background, 0x3F608080u);
    EXPECT_EQ(knob.effective.titleStyle.color, 0u);
    // Dragging is off: a move only keeps the highlight.
    EXPECT_EQ(Window_SendMessage(table, MSG_MOUSEMOVE, 0, 10, knobY + 40), 0);
    EXPECT_TRUE(Dragged().empty());
    Window_SendMessage(table, MSG_LBUTTONUP, 0, 10, knobY);
    EXPECT_FALSE(knob.state.highlighted);
}

TEST_F(TableViewTest, DragReportsThePressedRow)
{
    TableView_Configure(table, Palette(true));
    long cursor = 0x1234;
    i32 faderY = Section(0).rows[0].second->frame.y + 2;
    i32 buttonY = Section(0).rows[2].second->frame.y + 2;
    Window_SendMessage(table, MSG_LBUTTONDOWN, cursor, 10, faderY);
    // A fast first move already over another row still names the pressed one.
    EXPECT_EQ(Window_SendMessage(table, MSG_MOUSEMOVE, cursor, 10, buttonY), 1);
    EXPECT_EQ(Dragged(), (std::vector<std::string>{"fader"}));
    EXPECT_FALSE(Section(0).rows[0].second->state.highlighted);
    // After the notification the press state is cleared, so a second move sends nothing.
    EXPECT_EQ(Window_SendMessage(table, MSG_MOUSEMOVE, cursor, 10, buttonY), 0) << "the drag is no longer pending";
    // The parent destroys the table in its handler: nothing is touched after.
    Window_SendMessage(table, MSG_LBUTTONDOWN, cursor, 10, buttonY);
    g_destroyOnDrag = true;
    Window_SendMessage(table, MSG_MOUSEMOVE, cursor, 10, faderY);
    // The move is over fader, but the pressed row was button.
    EXPECT_EQ(Dragged().back(), "button");
    EXPECT_FALSE(Window_IsWindow(table));
}

} // namespace
