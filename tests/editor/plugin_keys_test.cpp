// The product plug-in's shortcuts, stored-value checks, layout check and
// expression colour, without the editor around them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/tavik/plugin.h"
#include "foundation/keys.h"
#include "runtime/engine.h"
#include "script/compile.h"
#include "script/symbol.h"
#include "script/vm.h"

namespace {

// The plug-in with its commands recorded instead of run.
class KeyProbe : public TavikPlugin {
public:
    // The commands the shortcuts would run, in order. OnButtonPushed answers 7, so a result of 7
    // shows that it came through this path.
    std::vector<u32> pushed;
    u32 OnButtonPushed(i64 id) override
    {
        pushed.push_back(u32(id));
        return 7;
    }
};

// Modifier bits for the table below. Hold presses the key codes 1, 2 and 4 for the bits of the
// same value.
enum : u8 { S = 1, C = 2, A = 4 };

// Clears the whole key state first, so no key from an earlier row stays down, then presses the
// code for each bit that is set.
void Hold(u8 modifiers)
{
    for (u32& w : Sys_KeyState) w = 0;
    for (u32 code : {1u, 2u, 4u})
        if (modifiers & code) Sys_SetKeyDown(code, true);
}

} // namespace

TEST(PluginKeysTest, EachShortcutRunsItsCommandAndTheWrongModifiersDoNot)
{
    // Each letter runs its command only with its exact modifiers held. An extra modifier or a
    // missing one makes OnKeyDown return 0 and push nothing.
    const struct {
        long key;
        u8 held;
        u32 command; // 0: no command
    } rows[] = {
        {'I', C | S, FOURCC("nint")},
        {'I', C | S | A, 0},
        {'I', C, 0},
        {'E', C | S, FOURCC("nexp")},
        {'E', C | S | A, 0},
        {'M', C | S, FOURCC("nmid")},
        {'X', C | S, FOURCC("nscr")},
        {'X', C | S | A, 0},
        {'C', A, FOURCC("conn")},
        {'C', A | S, 0},
        {'C', A | C, 0},
        {'R', C, FOURCC("sync")},
        {'R', C | A, 0},
        {'A', C | S, FOURCC("alis")},
        {'A', C | S | A, 0},
        {'R', C | S, FOURCC("nres")},
        {'R', C | S | A, 0},
        {'M', A, FOURCC("mmap")},
        {'M', A | S, 0},
        {'M', A | C, 0},
        {'Q', C | S, 0},
    };
    for (const auto& row : rows) {
        // A fresh probe for each row, so pushed holds only this row's command.
        KeyProbe probe;
        Hold(row.held);
        u32 result = probe.OnKeyDown(row.key, 0);
        SCOPED_TRACE(std::string(1, char(row.key)) + " held " + std::to_string(row.held));
        if (row.command) {
            // The shortcut returns whatever OnButtonPushed returned, which is 7 here.
            EXPECT_EQ(result, 7u);
            EXPECT_EQ(probe.pushed, std::vector<u32>{row.command});
        } else {
            EXPECT_EQ(result, 0u);
            EXPECT_TRUE(probe.pushed.empty());
        }
    }
    // Keys are released again so later tests start with none held.
    Hold(0);
}

TEST(PluginKeysTest, F5AloneIsTakenAndSendsNothingWhileSynchroIsOn)
{
    ENGINE* engine = TavikPlugin_Engine();
    KeyProbe probe;
    Hold(0);
    engine->synchroTarget.mode = 1;
    // Key 277 with nothing held is taken, returning 1, and the synchro mode set just above stays
    // at 1.
    EXPECT_EQ(probe.OnKeyDown(277, 0), 1u);
    EXPECT_EQ(engine->synchroTarget.mode, 1u);
    engine->synchroTarget.mode = 0;
    // Without a device nothing can be sent and nothing changes.
    EXPECT_EQ(probe.OnKeyDown(277, 0), 1u);
    EXPECT_EQ(engine->synchroTarget.mode, 0u);
    // With bit S held, the same key is not taken, and in no case is a command pushed.
    Hold(S);
    EXPECT_EQ(probe.OnKeyDown(277, 0), 0u);
    Hold(0);
    EXPECT_TRUE(probe.pushed.empty());
}

TEST(PluginKeysTest, StoredValueChecks)
{
    // Sizes pass from 32 to 16384 inclusive; 31 and 16385 mark the edges.
    for (i32 size : {32, 667, 16384}) EXPECT_EQ(TavikPlugin_SizeIsValid(size), 1) << size;
    for (i32 size : {-1, 0, 31, 16385}) EXPECT_EQ(TavikPlugin_SizeIsValid(size), 0) << size;
    // The automap rows probe each edge. The second value passes at -3 and 7 but not at -4 or 8.
    // The third passes at 0x90, 176 and 0xBF but not at 0x80 or 0xC0. 0x190 fails, so the whole
    // word is checked, not only its low byte.
    const struct {
        u32 automap[3];
        int valid;
    } rows[] = {
        {{1, u32(-3), 0x90}, 1}, {{1, 7, 0xBF}, 1}, {{0, 0, 176}, 1},  {{1, u32(-4), 0x90}, 0},
        {{1, 8, 0x90}, 0},       {{1, 0, 0xC0}, 0}, {{1, 0, 0x80}, 0}, {{1, 0, 0x190}, 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(TavikPlugin_AutomapIsValid(row.automap), row.valid)
            << row.automap[1] << " " << std::hex << row.automap[2];
}

TEST(PluginKeysTest, ALayoutMustPlaceEveryPanel)
{
    EXPECT_EQ(TavikPlugin_LayoutIsComplete(TavikPlugin_DefaultLayout), 1);
    EXPECT_EQ(TavikPlugin_LayoutIsComplete(""), 0);
    EXPECT_EQ(TavikPlugin_LayoutIsComplete(nullptr), 0);
    EXPECT_EQ(TavikPlugin_LayoutIsComplete("garbage"), 0);
    // Each required text or id is overwritten in turn with text="X", and losing any one of them
    // makes the layout incomplete.
    for (const char* lost : {"text=\"TAVIK\"", "text=\"PROJECT\"", "text=\"SCRIPT\"", "id=\"1683972978\"",
                             "id=\"1683976034\"", "id=\"1683975521\""}) {
        std::string text = TavikPlugin_DefaultLayout;
        size_t at = text.find(lost);
        // The default layout must hold each marker, or the replacement would test nothing.
        ASSERT_NE(at, std::string::npos) << lost;
        text.replace(at, strlen(lost), "text=\"X\"");
        EXPECT_EQ(TavikPlugin_LayoutIsComplete(text.c_str()), 0) << lost;
    }
}

TEST(PluginKeysTest, ExpressionTextColour)
{
    TavikPlugin plugin;
    plugin.expressionErrorColor = 0x7F2C2C;
    // A parser with one registered variable x, so x+1 depends on a variable while 1+2 is constant.
    PARSER* ctx = new PARSER;
    Parser_Construct(ctx);
    SCRIPT_VALUE x[1] = {};
    Parser_RegisterVariable(ctx, "x", x, 1, 0, SYMBOL_VALUES, nullptr, nullptr);
    CODE_BLOCK empty, constant, code, bad;
    ASSERT_EQ(Parser_CompileExpression(ctx, &ctx->global, &constant, "1+2", nullptr), 1);
    ASSERT_EQ(Parser_CompileExpression(ctx, &ctx->global, &code, "x+1", nullptr), 1);
    EXPECT_EQ(Parser_CompileExpression(ctx, &ctx->global, &bad, "1+", nullptr), 0);
    // No block, an empty block and a constant block all give 0. Code using x gives 0x18187E. A
    // failed compile gives the plug-in's expressionErrorColor, set above.
    EXPECT_EQ(TavikPlugin::ExpressionTextColor(&plugin, nullptr), 0u);
    EXPECT_EQ(TavikPlugin::ExpressionTextColor(&plugin, &empty), 0u);
    EXPECT_EQ(TavikPlugin::ExpressionTextColor(&plugin, &constant), 0u);
    EXPECT_EQ(TavikPlugin::ExpressionTextColor(&plugin, &code), 0x18187Eu);
    EXPECT_EQ(TavikPlugin::ExpressionTextColor(&plugin, &bad), 0x7F2C2Cu);
    // The inspectors' form answers for the one plug-in.
    EXPECT_EQ(TavikPlugin_ExpressionTextColor(&code), 0x18187Eu);
    EXPECT_EQ(TavikPlugin_ExpressionTextColor(&bad), 0x7F2C2Cu);
    // Compiled blocks are cleared before the parser is destroyed. empty was never compiled and is
    // not cleared.
    for (CODE_BLOCK* b : {&constant, &code, &bad}) Parser_ClearCode(b);
    Parser_Destroy(ctx);
    delete ctx;
}
