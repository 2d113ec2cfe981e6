// The editor's own runtime runs the project's scripts: a Fader's script
// triggered by a change of x sends x with oscout when x is moved through the
// editor's OSC port or set as the canvas sets it; liblo listens for it. The
// editor runs headless in a network namespace of its own.
#include <lo/lo.h>

#include <string>
#include <vector>

#include "editor/module_clipboard.h"
#include "editor/tavik/commands_local.h"
#include "editor/tavik/plugin.h"
#include "objects/knob_images.h"
#include "runtime/engine.h"
#include "runtime/object.h"
#include "runtime/variable.h"
#include "script/vm.h"
#include "tests/apps/shell_fixture.h"
#include "tests/support/netns.h"

namespace {

struct SENT {
    std::string path;
    float value;
};
std::vector<SENT> Sent;

int OnMessage(const char* path, const char* types, lo_arg** argv, int argc, lo_message, void*)
{
    if (argc == 1 && types[0] == 'f') Sent.push_back({path, argv[0]->f});
    return 0;
}

const char* const LiveProject = R"X(<VDML>
<PROJECT version="5800" width="667" height="331"/>
<OSC target="0" ip="127.0.0.1" port="9000"/>
<WINDOW class="VONDINTERFACE" text="Default" x="0" y="0" width="667" height="331">
<WINDOW class="Fader" text="F" x="100" y="40" width="60" height="200" zoom="1">
<SCRIPT name="send()" trigger_type="0" trigger_script="x" script="oscout(0, '/fader/x', x);"/>
</WINDOW>
</WINDOW>
</VDML>
)X";

} // namespace

class PluginScriptTest : public ShellTest {
protected:
    // The fader's x, found by name.
    static VARIABLE* FaderX()
    {
        WINDOW* fader = FindText("F", Editor_Document.rootDesign);
        OBJECT* object = fader ? Object_Cast(fader) : nullptr;
        for (VARIABLE* v = object ? object->variables.first : nullptr; v; v = v->next)
            if (v->name.Compare("x") == 0) return v;
        return nullptr;
    }
    // What reached port 9000 within about a second, once something came.
    static std::vector<SENT> Receive(lo_server server)
    {
        for (int i = 0; i < 20 && Sent.empty(); i++) lo_server_recv_noblock(server, 50);
        while (lo_server_recv_noblock(server, 0) > 0) {}
        std::vector<SENT> got = Sent;
        Sent.clear();
        return got;
    }
};

TEST_F(PluginScriptTest, AChangeOfXRunsTheScriptThatSendsIt)
{
    std::string path = folder + "/live.vdml";
    Shell_WriteFile(path, LiveProject);
    lo_server server = nullptr;
    Sent.clear();
    int result = -1;
    Namespace ns("script");
    if (!ns.made || !ns.Do("link set lo up")) GTEST_SKIP() << "no network namespace here";
    std::vector<std::function<void()>> steps = {
        [&] {
            for (auto& a : alerts) ADD_FAILURE() << a.title << ": " << a.message;
            server = lo_server_new_with_proto("9000", LO_UDP, nullptr);
            ASSERT_NE(server, nullptr);
            lo_server_add_method(server, nullptr, nullptr, OnMessage, nullptr);
            VARIABLE* x = FaderX();
            ASSERT_NE(x, nullptr);
            // Through the editor's OSC port, at the variable's own address.
            lo_address editor = lo_address_new("127.0.0.1", "8003");
            EXPECT_GT(lo_send(editor, x->oscAddress.text, "f", 0.8f), 0);
            lo_address_free(editor);
        },
        [] {},
        [&] {
            ASSERT_NE(server, nullptr);
            std::vector<SENT> got = Receive(server);
            ASSERT_FALSE(got.empty());
            EXPECT_EQ(got.back().path, "/fader/x");
            EXPECT_FLOAT_EQ(got.back().value, 0.8f);
            // As a touch on the canvas sets it.
            SCRIPT_VALUE v;
            Parser_InitValue(&v);
            Parser_SetFloat(&v, 0.25f);
            Variable_SetValues(FaderX(), -1, &v, 1, 0);
        },
        [] {},
        [&] {
            ASSERT_NE(server, nullptr);
            std::vector<SENT> got = Receive(server);
            ASSERT_FALSE(got.empty());
            EXPECT_EQ(got.back().path, "/fader/x");
            EXPECT_FLOAT_EQ(got.back().value, 0.25f);
        },
    };
    ASSERT_TRUE(ns.Inside([&] { result = Run(steps, {path}); }));
    if (server) lo_server_free(server);
    EXPECT_EQ(result, 0);
}

// A created interface is the one shown, whether it sorts before or after the
// shown one.
TEST_F(PluginScriptTest, ANewInterfaceIsTheShownOne)
{
    int result = Run({[&] {
        ASSERT_NE(PasteFader("f", 10, 10), nullptr);
        ENGINE* engine = TavikPlugin_Engine();
        WINDOW* first = Window_GetParent(FindText("f", Editor_Document.rootDesign));
        ASSERT_EQ(engine->currentInterface, first);
        for (const char* name : {"Live", "Aaa"}) {
            SCOPED_TRACE(name);
            EditRedoText.Assign("<COPY>\n<WINDOW class=\"VONDINTERFACE\" text=\"");
            EditRedoText.Append(name);
            EditRedoText.Append("\"/>\n</COPY>\n");
            Editor_ClearSelection();
            TavikCommand_Commit("Create Interface", false);
            WINDOW* made = FindText(name, Editor_Document.rootDesign);
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(engine->currentInterface, made);
            EXPECT_TRUE(Window_IsVisible(made));
            EXPECT_FALSE(Window_IsVisible(first));
            EXPECT_EQ(Parser_ToInt(&engine->currentInterfaceValue), Window_GetIndex(made));
        }
    }});
    EXPECT_EQ(result, 0);
}

// After exit no Knob image is left: the images of a Knob on the canvas go
// with the runtime.
TEST_F(PluginScriptTest, ExitLeavesNoKnobImages)
{
    int result =
        Run({[&] {
                 PasteFader("f", 10, 10);
                 Editor_PasteText("Paste",
                                  "<WINDOW class=\"Knob\" text=\"k\" x=\"200\" y=\"10\" width=\"80\" height=\"100\"/>");
                 ASSERT_NE(FindText("k", Editor_Document.rootDesign), nullptr);
                 Window_Invalidate(Editor_Document.mainWindow);
             },
             [] { EXPECT_NE(KnobImages_List.first, nullptr) << "the Knob took its images"; }});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(KnobImages_List.first, nullptr);
}
