/*
 * Checks that the engine reports each record to the editor's change callbacks when it is set up
 * (removed flag 0) and when it is deleted or destroyed (flag 1). SetUp installs lambdas without
 * captures on five of the engine's change hooks, and each appends a line of kind, name and flag to
 * one shared static list. The test creates and reads objects to raise events, and Saw searches the
 * list. The list is cleared between stages, so each stage's checks see only the events that stage
 * raised.
 */
#include "tests/runtime/runtime_fixture.h"

namespace {
std::vector<std::string>& Events()
{
    // A function-local static, so the lambdas without captures can reach it.
    static std::vector<std::string> events;
    return events;
}
} // namespace

class CallbacksTest : public RuntimeTest {
protected:
    void SetUp() override
    {
        RuntimeTest::SetUp();
        // Cleared in every SetUp so no test sees another test's events.
        Events().clear();
        engine->onObjectChanged = [](OBJECT* o, void*, long removed, long, long) {
            Events().push_back("object " + Str(&o->scope) + " " + std::to_string(removed));
        };
        engine->onVariableChanged = [](VARIABLE* v, void*, long removed) {
            Events().push_back("variable " + Str(&v->symbol) + " " + std::to_string(removed));
        };
        engine->onMidiOutputChanged = [](CUSTOMMIDI* m, void*, long removed) {
            Events().push_back("midiout " + Str(m) + " " + std::to_string(removed));
        };
        engine->onScriptChanged = [](SCRIPT* s, void*, long removed) {
            Events().push_back(std::string("script ") + Script_Header(s) + " " + std::to_string(removed));
        };
        engine->onInterfaceNameChanged = [](WINDOW* w, void*, long removed, ENGINE*) {
            Events().push_back("interface " + Str(&w->text) + " " + std::to_string(removed));
        };
    }
    bool Saw(const std::string& event)
    {
        // Exact whole-line match, in any position in the list.
        for (const std::string& e : Events())
            if (e == event) return true;
        return false;
    }
};

// The editor hears of every record as it is set up (0) and removed (1).
TEST_F(CallbacksTest, ChangesAndRemovals)
{
    OBJECT* o = Create("TestObject", "P");
    ASSERT_NE(o, nullptr);
    // Creating P also reports the Default interface and the test object's own variable x.
    EXPECT_TRUE(Saw("interface Default 0"));
    EXPECT_TRUE(Saw("object P 0"));
    EXPECT_TRUE(Saw("variable x 0"));
    Events().clear();
    // Reading XML for a window of the same class and text adds v, m and s. The expected events
    // show that v is reported without its "=1" and that the script is reported by its header
    // "s()".
    ASSERT_EQ(Read("<WINDOW class=\"TestObject\" text=\"P\"><VARIABLE name=\"v=1\"/><MIDIOUT name=\"m\"/>"
                   "<SCRIPT name=\"s\"/></WINDOW>"),
              1);
    EXPECT_TRUE(Saw("variable v 0"));
    EXPECT_TRUE(Saw("midiout m 0"));
    EXPECT_TRUE(Saw("script s() 0"));
    Events().clear();
    ASSERT_EQ(Read("<WINDOW class=\"TestObject\" text=\"P\"><DELETE><VARIABLE name=\"v\"/><MIDIOUT name=\"m\"/>"
                   "<SCRIPT name=\"s\"/></DELETE></WINDOW>"),
              1);
    EXPECT_TRUE(Saw("variable v 1"));
    EXPECT_TRUE(Saw("midiout m 1"));
    EXPECT_TRUE(Saw("script s() 1"));
    Events().clear();
    // Destroying the object reports the object itself with flag 1.
    Window_Destroy(o);
    EXPECT_TRUE(Saw("object P 1"));
}
