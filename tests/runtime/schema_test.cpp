/*
 * Tests how schema versions are read from a text and acted on. Project_ReadModuleVersion and
 * Project_ReadProjectVersion pull a version out of a text without reading it in. Schema_CheckText,
 * Module_CheckSchema and Project_CheckSchema refuse anything newer than the supported 5800 and set
 * the last error. Engine_ReadText applies those checks before it changes the tree. Reading a
 * project header older than 5800 also enables the children of locked containers. The ProjectTest
 * fixture supplies the engine, the host window and the Read, ReadHost and Tree helpers.
 */
#include "tests/runtime/project_fixture.h"

// The module reader gives -1 when no MODULE start tag is actually opened or the tag fails to
// parse, 0 when the attribute is absent or negative, and -1 for a null text.
TEST(SchemaVersion, ModuleVersionOfAText)
{
    // One row per input text, with the version the reader must return for it.
    struct CASE {
        const char* text;
        i32 version;
    } cases[] = {
        {"<MODULE version=\"5700\"/><WINDOW class=\"X\"/>", 5700},
        {"<MODULE/>", 0}, // no attribute: an old module
        {"<VDML><MODULE version=\"99999\"></MODULE></VDML>", 99999},
        {"<PROJECT version=\"5800\"/>", -1},           // no "<MODULE": not parsed
        {"<module version=\"1\"/>", -1},               // case as written
        {"<MODULE version=\"1\" version=\"2\"/>", -1}, // parse error
        {"<MODULES version=\"1\"/>", -1},              // contains the text, opens no MODULE
        {"<MODULE version=\"-5\"/>", 0},
    };
    // Each failing row prints its text, so the table needs no index.
    for (const CASE& c : cases) EXPECT_EQ(Project_ReadModuleVersion(c.text), c.version) << c.text;
    EXPECT_EQ(Project_ReadModuleVersion(nullptr), -1);
}

// Only the first PROJECT start tag is tokenised; what follows it is never parsed.
TEST(SchemaVersion, ProjectVersionReadsOnlyTheStartTag)
{
    // The quoted "a>b" does not end the tag, the RESET tag before it is passed over, and the
    // broken WINDOW tag after it is never reached, so 5801 is read.
    EXPECT_EQ(Project_ReadProjectVersion("<RESET/>\n<PROJECT title=\"a>b\" version=\"5801\"/><WINDOW <<<"), 5801);
    // PROJECTS does not match PROJECT, so the later bare PROJECT tag decides and gives 0.
    EXPECT_EQ(Project_ReadProjectVersion("<PROJECTS version=\"9000\"/><PROJECT/>"), 0);
    EXPECT_EQ(Project_ReadProjectVersion("<WINDOW/>"), -1);
    // A start tag with no closing bracket counts as no header at all.
    EXPECT_EQ(Project_ReadProjectVersion("<PROJECT version=\"6000\""), -1); // unterminated
}

// The version the check reads is the one the reader keeps: every header
// outside the windows in turn, tokenised as the reader tokenises it (an old
// header turns the backslash escapes off for the rest of the text).
TEST_F(ProjectTest, ProjectVersionIsTheOneTheReaderKeeps)
{
    // The rows cover several headers, where the last one with a version wins, and escaping. After
    // the 5000 header the backslash escapes are off, so "x\" closes the attribute and version 5801
    // is read. After 5800 they stay on, so that version text sits inside the attribute and 5800 is
    // kept.
    struct CASE {
        const char* text;
        i32 version;
    } cases[] = {
        {"<PROJECT version=\"5801\" a=\"x\"b\"/>", 5801},
        {"<PROJECT version=\"5800\"/><PROJECT version=\"5801\"/>", 5801},
        {"<PROJECT version=\"5801\"/><PROJECT version=\"5700\"/>", 5700},
        {"<PROJECT version=\"5801\"/><PROJECT title=\"t\"/>", 5801},
        {"<\"PROJECT\" version=\"5801\"/>", 5801},
        {"<OSC><PROJECT version=\"5801\"/></OSC>", 5801},
        {"<PROJECT version=\"5000\"/><PROJECT a=\"x\\\" version=\"5801\"/>", 5801},
        {"<PROJECT version=\"5800\"/><PROJECT a=\"x\\\" version=\"5801\"/>", 5800},
        {"<PROJECT version=\"5800\"/><PROJECT version=\"5801\"", 5800},
    };
    // Each row is run through both the quick check and the full reader, so that the two cannot
    // disagree.
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.text);
        // The engine version is cleared before each row, so that a row cannot pass on the value
        // left by the one before it.
        engine->schemaVersion = 0;
        EXPECT_EQ(Project_ReadProjectVersion(c.text), c.version);
        // Reads the same text into the host with the full reader, so engine->schemaVersion shows
        // the version that reader keeps.
        ReadHost(c.text);
        EXPECT_EQ(i32(engine->schemaVersion), c.version);
    }
    // A header inside a window is its object's, not the project's.
    EXPECT_EQ(Project_ReadProjectVersion("<WINDOW class=\"X\"><PROJECT version=\"5801\"/></WINDOW>"), -1);
    // A peer's text is read on from the version the engine has.
    EXPECT_EQ(Project_ReadProjectVersion("<PROJECT/>", 5801), 5801);
    // A header without a version is read from the given 5801, which is newer than 5800, so the
    // check fails with that message. An explicit 5800 header passes and returns 1.
    i32 module = 0;
    EXPECT_EQ(Schema_CheckText("<PROJECT title=\"t\"/>", &module, 5801), 0);
    EXPECT_STREQ(Sys_GetLastError(), "Project schema version 5801 is newer than supported version 5800");
    EXPECT_EQ(Schema_CheckText("<PROJECT version=\"5800\"/>", &module, 5801), 1);
}

// A fixture that builds an interface holding one locked container with two disabled faders, for
// the migration tests.
class SchemaTest : public ProjectTest {
protected:
    // A locked container with two disabled faders in an interface.
    void Build()
    {
        // state="3" is what leaves F1 and F2 disabled, as the assertion at the end of Build
        // confirms.
        ASSERT_EQ(
            Read("<WINDOW class=\"VONDINTERFACE\" text=\"P\" x=\"0\" y=\"0\" width=\"1000\" height=\"800\">"
                 "<WINDOW class=\"TestContainer\" text=\"Box\" x=\"0\" y=\"0\" width=\"300\" height=\"300\">"
                 "<WINDOW class=\"TestObject\" text=\"F1\" x=\"1\" y=\"1\" width=\"9\" height=\"9\" state=\"3\"/>"
                 "<WINDOW class=\"TestObject\" text=\"F2\" x=\"20\" y=\"1\" width=\"9\" height=\"9\" state=\"3\"/>"
                 "</WINDOW></WINDOW>"),
            1);
        // page is the interface and box is its first child, the TestContainer.
        page = host->first;
        box = static_cast<OBJECT*>(page->first);
        // The migration acts only on containers that carry this flag.
        box->objectFlags |= OBJECT_LOCKED;
        ASSERT_FALSE(Window_IsEnabled(box->first));
    }
    WINDOW* page = nullptr;
    OBJECT* box = nullptr;
};

// A 5700 header is older than 5800, so reading it enables both children of the locked container.
TEST_F(SchemaTest, OldProjectEnablesLockedContainerChildren)
{
    Build();
    ASSERT_EQ(Engine_ReadText(engine, "<PROJECT version=\"5700\"/>"), 1);
    EXPECT_TRUE(Window_IsEnabled(box->first));
    EXPECT_TRUE(Window_IsEnabled(box->first->next));
    // After the migration the engine records the supported 5800, not the 5700 it read.
    EXPECT_EQ(engine->schemaVersion, 5800u);
    // Searching up from a child finds the locked box, while the page above it has no marked
    // ancestor.
    EXPECT_EQ(Object_FindTopmostMarked(box->first), box);
    EXPECT_EQ(Object_FindTopmostMarked(page), nullptr);
}

// At the supported version no migration runs, so the faders stay disabled.
TEST_F(SchemaTest, CurrentProjectKeepsThemDisabled)
{
    Build();
    ASSERT_EQ(Engine_ReadText(engine, "<PROJECT version=\"5800\"/>"), 1);
    EXPECT_FALSE(Window_IsEnabled(box->first));
    EXPECT_FALSE(Window_IsEnabled(box->first->next));
}

// A MODULE tag with no version reads as 0, so the windows it brings in are migrated even though
// the engine is at 5800.
TEST_F(SchemaTest, ModuleWithoutVersionIsMigrated)
{
    Build();
    engine->schemaVersion = 5800;
    ASSERT_EQ(Engine_ReadText(engine, "<MODULE/><WINDOW class=\"VONDINTERFACE\" text=\"P\">"
                                      "<WINDOW class=\"TestContainer\" text=\"Box\">"
                                      "<WINDOW class=\"TestObject\" text=\"F3\" x=\"1\" y=\"30\" width=\"9\" "
                                      "height=\"9\" state=\"3\"/></WINDOW></WINDOW>"),
              1);
    // The module's Box merges into the existing container, so F3 is appended as its last child.
    WINDOW* f3 = box->last;
    ASSERT_NE(f3, nullptr);
    EXPECT_EQ(Str(&f3->text), "F3");
    EXPECT_TRUE(Window_IsEnabled(f3));
    EXPECT_FALSE(Window_IsEnabled(box->first)); // only the module's windows
}

// A text newer than 5800, whether a project or a module, makes Engine_ReadText return 0 with the
// error. It leaves the tree and the engine version exactly as they were.
TEST_F(SchemaTest, NewerTextsAreRefusedAndTheProjectStays)
{
    Build();
    // A serialised snapshot of the tree, compared after each refused read.
    std::string before = Tree();
    struct CASE {
        const char* text;
        const char* error;
    } cases[] = {
        {"<PROJECT version=\"5801\"/><WINDOW class=\"VONDINTERFACE\" text=\"New\" x=\"0\" y=\"0\" width=\"9\" "
         "height=\"9\"/>",
         "Project schema version 5801 is newer than supported version 5800"},
        {"<MODULE version=\"6000\"/><WINDOW class=\"VONDINTERFACE\" text=\"New\" x=\"0\" y=\"0\" width=\"9\" "
         "height=\"9\"/>",
         "Module schema version 6000 is newer than supported version 5800"},
    };
    for (const CASE& c : cases) {
        // Set again on each pass so that a refusal cannot hide behind a version changed by the row
        // before.
        engine->schemaVersion = 5800;
        EXPECT_EQ(Engine_ReadText(engine, c.text), 0);
        EXPECT_STREQ(Sys_GetLastError(), c.error);
        EXPECT_EQ(Tree(), before);
        EXPECT_EQ(engine->schemaVersion, 5800u);
    }
    // The checks themselves report the refusal.
    EXPECT_EQ(Module_CheckSchema(box->first, 5801), 0);
    EXPECT_STREQ(Sys_GetLastError(), "Module schema version 5801 is newer than supported version 5800");
    // The project check reads the version from the engine rather than from a text.
    engine->schemaVersion = 5801;
    EXPECT_EQ(Project_CheckSchema(engine), 0);
    EXPECT_STREQ(Sys_GetLastError(), "Project schema version 5801 is newer than supported version 5800");
    // A refusal runs no migration, so the locked children stay disabled.
    EXPECT_FALSE(Window_IsEnabled(box->first));
}
