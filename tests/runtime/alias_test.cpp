#include "tests/support/recording_driver.h"
#include "tests/runtime/runtime_fixture.h"
#include "windows/input.h"

class AliasTest : public RuntimeTest {
protected:
    OBJECTALIAS* MakeAlias(const char* path, const char* name = "al")
    {
        std::string text =
            std::string("<WINDOW class=\"ALIAS\" text=\"") + name + "\" x=\"300\" y=\"200\" width=\"10\" height=\"10\"";
        if (path) text += std::string(" path=\"") + path + "\"";
        text += "/>";
        EXPECT_EQ(Read(text), 1);
        cstring<16> label;
        label.Assign(name);
        return static_cast<OBJECTALIAS*>(Window_FindChildByClass(engine->currentInterface, "ALIAS", &label, 0));
    }
};

TEST_F(AliasTest, LinkedByPathAndDrawn)
{
    TESTOBJECT* target = CreateTest("Target");
    ASSERT_NE(target, nullptr);
    OBJECTALIAS* alias = MakeAlias("Target");
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(Alias_GetTarget(alias), target);
    // The reader gives the stored size the last word; linking again after
    // the load gives the alias its target's size.
    Alias_Link(alias);
    EXPECT_EQ(alias->rect.width, 100);
    EXPECT_EQ(target->aliases.count, 1u);
    OBJECTALIAS* loose = MakeAlias("Nowhere", "loose");
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(Alias_GetTarget(loose), nullptr);
    RecordingDriver_Clear();
    Alias_Redraw(loose, 30, 20);
    ASSERT_EQ(RecordingDriver_Log().size(), 1u);
    EXPECT_EQ(RecordingDriver_Log()[0].rfind("DrawBitmapRegion(0,0,", 0), 0u);
    EXPECT_NE(RecordingDriver_Log()[0].find(",30,20,0x000080,0)"), std::string::npos);
    BITMAP* placeholder = Alias_Placeholder();
    const u32* pixels = static_cast<const u32*>(placeholder->pixels);
    EXPECT_EQ(placeholder->format, 0x8888);
    EXPECT_EQ(pixels[0], 0xFFA2A2A2u);
    EXPECT_EQ(pixels[8], 0xFFFFFFFFu);
    EXPECT_EQ(pixels[15 * 16 + 15], 0xFFA2A2A2u);
    // The linked alias draws the target's class drawing at its own size.
    RecordingDriver_Clear();
    Alias_Redraw(alias, 30, 20);
    EXPECT_EQ(RecordingDriver_Log().size(), 1u);
    // A path too long for the field is refused, not cut.
    std::string longPath(300, 'a');
    Read("<WINDOW class=\"ALIAS\" text=\"al\" path=\"" + longPath + "\"/>");
    EXPECT_EQ(Str(&alias->path), "Target");
    EXPECT_EQ(Alias_GetTarget(alias), target);
    dstring out;
    Window_WriteXml(alias, &out, WINDOW_XML_ALL, 0, 0);
    EXPECT_NE(Str(&out).find("path=\"Target\""), std::string::npos) << Str(&out);
}

TEST_F(AliasTest, TouchesReachTheTargetAsProxies)
{
    TESTOBJECT* target = CreateTest("Target");
    OBJECTALIAS* alias = MakeAlias("Target");
    ASSERT_TRUE(target && alias);
    CURSOR* touch = Cursor_Alloc();
    Window_SendMessage(alias, MSG_LBUTTONDOWN, long(touch), 5, 6);
    Window_SendMessage(alias, MSG_MOUSEMOVE, long(touch), 7, 8);
    Window_SendMessage(alias, MSG_LBUTTONUP, long(touch), 9, 10);
    EXPECT_EQ(target->touches, (std::vector<std::string>{"down 5,6", "move 7,8", "up 9,10"}));
    ASSERT_EQ(target->cursors.size(), 3u);
    EXPECT_NE(target->cursors[0], touch);
    EXPECT_EQ(target->cursors[0], target->cursors[2]);
    EXPECT_EQ(alias->proxies.count, 0u);
    EXPECT_EQ(target->cursors.size(), 3u);
    // A touch that stays down is lifted when the alias goes.
    Window_SendMessage(alias, MSG_LBUTTONDOWN, long(touch), 1, 2);
    Window_Destroy(alias);
    EXPECT_EQ(target->touches.back(), "up 1,2");
    Cursor_Detach(touch);
    Cursor_Free(touch);
}

// The target goes while a touch holds its alias; then the touch lifts and the
// alias goes: every cursor is freed once.
TEST_F(AliasTest, TargetDestroyedWhileTouchHoldsAlias)
{
    TESTOBJECT* target = CreateTest("Target");
    OBJECTALIAS* alias = MakeAlias("Target");
    ASSERT_TRUE(target && alias);
    CURSOR* touch = Cursor_Alloc();
    Window_SendMessage(alias, MSG_LBUTTONDOWN, long(touch), 5, 6);
    ASSERT_EQ(alias->proxies.count, 1u);
    Window_Destroy(target);
    EXPECT_EQ(Alias_GetTarget(alias), nullptr);
    EXPECT_EQ(alias->proxies.count, 0u);
    EXPECT_EQ(Window_SendMessage(alias, MSG_LBUTTONUP, long(touch), 5, 6), 0);
    Window_Destroy(alias);
    Cursor_Detach(touch);
    Cursor_Free(touch);
}
