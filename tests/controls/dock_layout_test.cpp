// Dock layout: the area tree, weighted placement in 64 bits, the layout text
// round trip, malformed layout texts and the docking functions.
#include <string>
#include <vector>

#include "controls/dock.h"
#include "controls/dock_area.h"
#include "controls/dock_layout.h"
#include "tests/controls/dock_fixture.h"

namespace {

TEST_F(DockTest, DefaultLayoutLoadsAndRoundTrips)
{
    // The editor's default arrangement: a tree on the left, the canvas, and
    // a stacked inspector and mapping panel on the right.
    std::string text = "<HORIZONTAL x=\"0\" y=\"0\" width=\"1000\" height=\"700\">\n"
                       "<GROUP x=\"0\" y=\"0\" width=\"200\" height=\"700\">\n"
                       "<WINDOW class=\"\" text=\"Project\" flags=\"0\" visible=\"1\" group=\"0\"/>\n"
                       "<WINDOW class=\"\" text=\"Objects\" flags=\"0\" visible=\"0\" group=\"0\"/>\n"
                       "</GROUP>\n"
                       "<GROUP x=\"204\" y=\"0\" width=\"532\" height=\"700\">\n"
                       "<WINDOW class=\"\" text=\"Canvas\" id=\"7\" flags=\"2\" visible=\"1\" group=\"1\"/>\n"
                       "</GROUP>\n"
                       "<VERTICAL x=\"740\" y=\"0\" width=\"260\" height=\"700\">\n"
                       "<GROUP x=\"740\" y=\"0\" width=\"260\" height=\"400\">\n"
                       "<WINDOW class=\"\" text=\"Inspector\" flags=\"0\" visible=\"1\" group=\"0\"/>\n"
                       "</GROUP>\n"
                       "<GROUP x=\"740\" y=\"404\" width=\"260\" height=\"296\">\n"
                       "<WINDOW class=\"\" text=\"Mapping\" flags=\"0\" visible=\"1\" group=\"2\"/>\n"
                       "</GROUP>\n"
                       "</VERTICAL>\n"
                       "</HORIZONTAL>\n";
    // Each WINDOW entry names a panel by its text. Canvas also carries id 7; the others have id 0,
    // which the text leaves out.
    for (const char* name : {"Project", "Objects", "Canvas", "Inspector", "Mapping"})
        Panel(name, std::string(name) == "Canvas" ? 7 : 0);
    Dock_LoadLayout(dock, text.c_str());
    // The text is already in the writer's exact form (attribute order, newlines, no id for 0), so
    // saving right after the load gives it back byte for byte. The widths add up with 4-pixel
    // gaps: 200 + 4 + 532 + 4 + 260 = 1000 across, and 400 + 4 + 296 = 700 down the right column.
    EXPECT_EQ(Save(), text);
    CheckInvariants();
    // Rectangles: the groups' windows sit below their tab bars.
    EXPECT_EQ(Rect(Find("Project")), (WINDOWRECT{0, T, 200, 700 - T}));
    EXPECT_EQ(Rect(Find("Canvas")), (WINDOWRECT{204, T, 532, 700 - T}));
    EXPECT_EQ(Rect(Find("Mapping")), (WINDOWRECT{740, 404 + T, 260, 296 - T}));
    // Objects has visible="0" and shares the first group with Project, which is the one shown.
    EXPECT_FALSE(Window_IsVisible(Find("Objects")));
    // The flags and group attributes of a WINDOW entry land on its leaf.
    EXPECT_EQ(Dock_FindLeaf(Find("Canvas"))->flags, 2u);
    EXPECT_EQ(Dock_FindLeaf(Find("Mapping"))->group, 2);

    // save -> load -> save is the same text, rectangles and visibility.
    std::string saved = Save();
    Dock_LoadLayout(dock, saved.c_str());
    EXPECT_EQ(Save(), saved);
    EXPECT_EQ(Rect(Find("Mapping")), (WINDOWRECT{740, 404 + T, 260, 296 - T}));
    EXPECT_FALSE(Window_IsVisible(Find("Objects")));
    CheckInvariants();
}

TEST_F(DockTest, TitlesRoundTripWithEscapes)
{
    const char* titles[] = {"say \"hi\"", "back\\slash", "a < b & c > d", "two\nlines", "Grüße ✓"};
    std::string text = "<GROUP x=\"0\" y=\"0\" width=\"1000\" height=\"700\">\n";
    for (const char* t : titles) Panel(t, 0);
    Window_SetId(Find(titles[0]), 0);
    for (WINDOW* w = dock->first; w; w = w->next) Dock_DockWindowBeside(dock, w, DOCK_SIDE_INTO, -1, 0);
    std::string saved = Save();
    // The writer escapes a double quote and a backslash with a backslash.
    EXPECT_NE(saved.find("text=\"say \\\"hi\\\"\" flags"), std::string::npos) << saved;
    EXPECT_NE(saved.find("text=\"back\\\\slash\""), std::string::npos) << saved;
    // Every panel here has id 0, and an id of 0 writes no id attribute.
    EXPECT_EQ(saved.find(" id="), std::string::npos) << "id 0 writes no id";
    // Loading the escaped text finds each panel again by its title, including the newline and
    // non-ASCII ones, and saves the same text.
    Dock_LoadLayout(dock, saved.c_str());
    EXPECT_EQ(Save(), saved);
    for (const char* t : titles) EXPECT_NE(Dock_FindLeaf(Find(t)), nullptr) << t;
}

TEST_F(DockTest, WeightsUse64BitArithmetic)
{
    // A 3,844-pixel row of 3,000 and 840: the weights are 781250 and 218750,
    // and laying out again keeps both widths.
    Resize(3844, 700);
    Panel("A", 0);
    Panel("B", 0);
    Dock_LoadLayout(dock, "<HORIZONTAL x=\"0\" y=\"0\" width=\"3844\" height=\"700\">"
                          "<GROUP x=\"0\" y=\"0\" width=\"3000\" height=\"700\"><WINDOW text=\"A\"/></GROUP>"
                          "<GROUP x=\"3004\" y=\"0\" width=\"840\" height=\"700\"><WINDOW text=\"B\"/></GROUP>"
                          "</HORIZONTAL>");
    DOCKAREA* row = Dock_FirstRoot(Dock_Cast(dock));
    ASSERT_EQ(row->kind, DOCK_HORIZONTAL);
    EXPECT_EQ(row->first->weight, 781250);
    EXPECT_EQ(row->last->weight, 218750);
    // Laying out again from those weights gives back 3840 * 781250 / 1000000 = 3000 and 840, with
    // B after the gap at 3004.
    Dock_LayOut(Dock_Cast(dock));
    EXPECT_EQ(row->first->rect.width, 3000);
    EXPECT_EQ(row->last->rect.width, 840);
    EXPECT_EQ(row->last->rect.x, 3004);
}

struct SplitCase {
    const char* name;
    int weights[3];
    int minimum[3];
    // Bit i marks the i-th group collapsed, so 0x2 is the middle one.
    u32 collapsed; // bit per child
    int heights[3];
};

TEST_F(DockTest, StackedSplitTable)
{
    const SplitCase cases[] = {
        {"by weight", {500000, 300000, 200000}, {10, 10, 10}, 0, {500, 300, 200}},
        {"minimum pinned", {500000, 300000, 200000}, {10, 10, 400}, 0, {375, 225, 400}},
        {"two pinned", {500000, 300000, 200000}, {10, 400, 400}, 0, {200, 400, 400}},
        {"collapsed keeps its bar", {500000, 300000, 200000}, {10, 10, 10}, 0x2, {0, 0, 0}},
        {"all weights zero share equally", {0, 0, 0}, {10, 10, 10}, 0, {0, 0, 0}},
    };
    // A 1008-pixel column of three groups with two 4-pixel gaps leaves 1000 pixels to share. With
    // a 400 minimum on the third group, the other two split 600 by 5 : 3 into 375 and 225. With
    // two 400 minimums, the first gets the 200 left.
    Resize(400, 1008);
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearPanels();
        std::string text = "<VERTICAL x=\"0\" y=\"0\" width=\"400\" height=\"1008\">";
        for (int i = 0; i < 3; i++) {
            WINDOW* w = Panel(("P" + std::to_string(i)).c_str(), 0);
            // minHeight belongs to the window, so subtracting T makes the group's minimum, window
            // plus tab bar, equal to the table's value.
            w->layout.minHeight = std::max(0, c.minimum[i] - T); // the group adds its tab bar
            // The loaded heights, 332 each at y 0, 336 and 672, are overridden by the table's
            // weights before the layout below.
            text += "<GROUP x=\"0\" y=\"" + std::to_string(i * 336) +
                    "\" width=\"400\" height=\"332\"><WINDOW text=\"P" + std::to_string(i) + "\"/></GROUP>";
        }
        text += "</VERTICAL>";
        Dock_LoadLayout(dock, text.c_str());
        DOCKAREA* column = Dock_FirstRoot(Dock_Cast(dock));
        ASSERT_EQ(column->count, 3u);
        int i = 0;
        for (DOCKAREA* g = column->first; g; g = g->next, i++) {
            // The weights and the collapsed flag are set on the areas directly, so only
            // Dock_LayOut below decides the heights.
            g->weight = c.weights[i];
            if (c.collapsed & (1u << i)) g->flags |= DOCKAREA_COLLAPSED;
        }
        Dock_LayOut(Dock_Cast(dock));
        std::vector<int> got;
        for (DOCKAREA* g = column->first; g; g = g->next) got.push_back(g->rect.height);
        if (c.collapsed) {
            // The collapsed middle group is its tab bar; the others share the
            // rest by their weights 5 : 2.
            EXPECT_EQ(got[1], T);
            // The gaps take 8 pixels and the collapsed bar takes T. Group 0 gets free * 5 / 7
            // rounded down, and group 2 gets the rest.
            int free = 1008 - 8 - T;
            EXPECT_EQ(got[0], free * 500000 / 700000);
            EXPECT_EQ(got[2], free - got[0]);
        } else if (c.weights[0] == 0) {
            // No weights: recomputed from the current heights (equal here).
            EXPECT_EQ(got, (std::vector<int>{333, 333, 334}));
        } else {
            EXPECT_EQ(got, (std::vector<int>(c.heights, c.heights + 3)));
        }
        // The groups follow each other from the top with a 4-pixel gap after each.
        int y = 0;
        for (DOCKAREA* g = column->first; g; g = g->next) {
            EXPECT_EQ(g->rect.y, y);
            y += g->rect.height + 4;
        }
    }
}

struct MalformedCase {
    const char* name;
    const char* text;
    // These are listed in A, B, C order, the same order the check below collects them in.
    std::vector<const char*> docked; // windows that end up docked
};

TEST_F(DockTest, MalformedLayoutsLoadWhatTheyCan)
{
    const MalformedCase cases[] = {
        {"empty text", "", {}},
        {"unclosed tags",
         "<HORIZONTAL x=\"0\" y=\"0\" width=\"500\" height=\"500\"><GROUP><WINDOW text=\"A\"/>",
         {"A"}},
        {"closes past the root", "<GROUP><WINDOW text=\"A\"/></GROUP></GROUP></HORIZONTAL><GROUP/>", {"A"}},
        {"window at the root", "<WINDOW text=\"A\"/><WINDOW text=\"B\"/>", {"A"}},
        {"window in a container",
         "<VERTICAL><WINDOW text=\"A\"/><GROUP><WINDOW text=\"B\"/></GROUP></VERTICAL>",
         {"A", "B"}},
        {"group in a group", "<GROUP><GROUP><WINDOW text=\"B\"/></GROUP><WINDOW text=\"A\"/></GROUP>", {"A", "B"}},
        {"window twice",
         "<HORIZONTAL><GROUP><WINDOW text=\"A\"/></GROUP><GROUP><WINDOW text=\"A\"/></GROUP></HORIZONTAL>",
         {"A"}},
        {"unknown tags", "<GROUP><FOO a=\"1\"><BAR/></FOO><WINDOW text=\"A\"/></GROUP><BAZ></BAZ>", {"A"}},
        {"missing windows", "<GROUP><WINDOW text=\"Nope\"/><WINDOW text=\"B\"/></GROUP>", {"B"}},
        {"only missing windows", "<HORIZONTAL><GROUP><WINDOW text=\"Nope\"/></GROUP></HORIZONTAL>", {}},
        {"huge and negative numbers",
         "<GROUP x=\"-99999999999\" y=\"-5\" width=\"99999999999\" height=\"-7\"><WINDOW text=\"A\" "
         "flags=\"-1\" group=\"4294967296\" id=\"-3\"/><WINDOW text=\"B\" id=\"0\" visible=\"77\"/></GROUP>",
         {"B"}},
        {"cut-off text", "<HORIZONTAL><GROUP x=\"0\"><WINDOW text=\"A\"/></GROUP><GROUP><WINDOW te", {"A"}},
        {"two root elements", "<GROUP><WINDOW text=\"A\"/></GROUP><GROUP><WINDOW text=\"B\"/></GROUP>", {"A"}},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearPanels();
        Panel("A", 0);
        Panel("B", 0);
        Panel("C", 0);
        // C is docked before the load and absent from the text.
        Dock_DockWindowBeside(dock, Find("C"), DOCK_SIDE_INTO, -1, 0);
        Dock_LoadLayout(dock, c.text);
        CheckInvariants();
        // For the empty text, only the invariants and the round trip below are checked.
        if (*c.text) {
            std::vector<std::string> got;
            for (const char* name : {"A", "B", "C"})
                if (Dock_FindLeaf(Find(name))) got.push_back(name);
            EXPECT_EQ(got, std::vector<std::string>(c.docked.begin(), c.docked.end()));
            EXPECT_FALSE(Window_IsVisible(Find("C")));
        }
        CheckStableRoundTrip();
    }
}

TEST_F(DockTest, DeepNestingStopsAt64Levels)
{
    Panel("A", 0);
    std::string text;
    // This builds 10,000 nested containers, far past the 64-level limit, opened and closed in
    // alternating kinds.
    for (int i = 0; i < 10000; i++) text += i % 2 ? "<HORIZONTAL>" : "<VERTICAL>";
    text += "<GROUP><WINDOW text=\"A\"/></GROUP>";
    for (int i = 0; i < 10000; i++) text += i % 2 ? "</VERTICAL>" : "</HORIZONTAL>";
    Dock_LoadLayout(dock, text.c_str());
    CheckInvariants();
    // The group below the 64th level went, and with it every container.
    EXPECT_EQ(Dock_FirstRoot(Dock_Cast(dock)), nullptr);
    text = "";
    // 62 containers with the group inside stay within 64 levels, so A gets docked.
    for (int i = 0; i < 62; i++) text += "<VERTICAL>";
    text += "<GROUP><WINDOW text=\"A\"/></GROUP>";
    Dock_LoadLayout(dock, text.c_str());
    CheckInvariants();
    EXPECT_NE(Dock_FindLeaf(Find("A")), nullptr);
    CheckStableRoundTrip();
}

TEST_F(DockTest, DestroyedWindowLeavesTheTree)
{
    Panel("A", 0);
    Panel("B", 0);
    Dock_DockWindowBeside(dock, Find("A"), DOCK_SIDE_INTO, -1, 0);
    Dock_DockWindowBeside(dock, Find("B"), DOCK_SIDE_RIGHT, 300, 0);
    DOCKAREA* row = Dock_FirstRoot(Dock_Cast(dock));
    ASSERT_EQ(row->kind, DOCK_HORIZONTAL);
    // Destroying B removes its leaf without any dock call. Its now-empty group goes too, so the
    // save no longer names B.
    Window_Destroy(Find("B"));
    std::string saved = Save();
    EXPECT_EQ(saved.find("\"B\""), std::string::npos);
    DOCKAREA* root = Dock_FirstRoot(Dock_Cast(dock));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->kind, DOCK_GROUP) << "the row with one child is replaced by it";
    CheckInvariants();
}

TEST_F(DockTest, DockingRefusesTheDockItselfAndItsAncestors)
{
    Panel("A", 0);
    Dock_DockWindowBeside(dock, Find("A"), DOCK_SIDE_INTO, -1, 0);
    // Neither the dock itself nor its host, an ancestor, can be docked, whether beside the dock or
    // beside a docked panel. Each call leaves the tree as it was.
    Dock_DockWindowBeside(dock, dock, DOCK_SIDE_RIGHT, -1, 0);
    Dock_DockWindowBeside(dock, host, DOCK_SIDE_RIGHT, -1, 0);
    Dock_DockWindowBeside(Find("A"), host, DOCK_SIDE_LEFT, -1, 0);
    EXPECT_EQ(Dock_FindLeaf(dock), nullptr);
    EXPECT_EQ(Dock_FindLeaf(host), nullptr);
    DOCKAREA* root = Dock_FirstRoot(Dock_Cast(dock));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->kind, DOCK_GROUP);
    EXPECT_EQ(root->count, 1u);
    CheckInvariants();
}

TEST_F(DockTest, DockingSidesBuildRowsAndColumns)
{
    for (const char* name : {"A", "B", "C", "D"}) Panel(name, 0);
    Dock_DockWindowBeside(dock, Find("A"), DOCK_SIDE_INTO, -1, 0);
    // The size argument is the new area's width for RIGHT and its height for BELOW: B's group is
    // 300 wide and C's is 200 high.
    Dock_DockWindowBeside(Find("A"), Find("B"), DOCK_SIDE_RIGHT, 300, 0);
    Dock_DockWindowBeside(Find("B"), Find("C"), DOCK_SIDE_BELOW, 200, 0);
    // D joins C's group as a second tab and becomes the visible one, hiding C.
    Dock_DockWindowBeside(Find("C"), Find("D"), DOCK_SIDE_INTO, -1, 0);
    CheckInvariants();
    DOCKAREA* row = Dock_FirstRoot(Dock_Cast(dock));
    ASSERT_EQ(row->kind, DOCK_HORIZONTAL);
    ASSERT_EQ(row->count, 2u);
    EXPECT_EQ(row->last->rect.width, 300);
    DOCKAREA* column = row->last;
    ASSERT_EQ(column->kind, DOCK_VERTICAL);
    EXPECT_EQ(column->last->rect.height, 200);
    EXPECT_EQ(column->last->count, 2u) << "C and D share a group";
    EXPECT_TRUE(Window_IsVisible(Find("D")));
    EXPECT_FALSE(Window_IsVisible(Find("C")));
    // Docking into the group it already sits in changes nothing.
    std::string before = Save();
    Dock_DockWindowBeside(Find("C"), Find("D"), DOCK_SIDE_INTO, -1, 0);
    EXPECT_EQ(Save(), before);
    // Moving A (the only window of its group) below D closes its place.
    Dock_DockWindowBeside(Find("D"), Find("A"), DOCK_SIDE_BELOW, 100, 0);
    CheckInvariants();
    EXPECT_EQ(Dock_FirstRoot(Dock_Cast(dock))->kind, DOCK_VERTICAL);
    CheckStableRoundTrip();
}

TEST_F(DockTest, ShowGroupActivatesTheLatestTab)
{
    for (const char* name : {"A", "B", "C"}) Panel(name, 0);
    for (const char* name : {"A", "B", "C"}) Dock_DockWindowBeside(dock, Find(name), DOCK_SIDE_INTO, -1, 0);
    Dock_SetWindowGroup(Find("A"), 5);
    Dock_SetWindowGroup(Find("B"), 5);
    // A gets a newer activation stamp than B, so A is the latest tab of group 5.
    Dock_FindLeaf(Find("A"))->stamp = Dock_NextActivationStamp();
    // All three panels share one area, and C, docked last, was visible. Showing group 5 activates
    // A and hides C.
    Dock_ShowGroup(dock, 5);
    EXPECT_TRUE(Window_IsVisible(Find("A")));
    EXPECT_FALSE(Window_IsVisible(Find("C")));
    Dock_ShowGroup(dock, 5); // already visible: nothing
    EXPECT_TRUE(Window_IsVisible(Find("A")));
}

} // namespace
