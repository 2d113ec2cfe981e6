// An interface pasted from the clipboard or imported from a module becomes the
// shown one; the saved project reopens showing it, and saving it again gives
// the same bytes.
#include <filesystem>
#include <string>

#include "editor/module_clipboard.h"
#include "editor/project_file.h"
#include "editor/tavik/plugin.h"
#include "host/clipboard.h"
#include "runtime/engine.h"
#include "tests/apps/shell_fixture.h"

namespace {

constexpr long CTRL = 2;

std::string ReadAll(const std::string& path)
{
    std::unique_ptr<dstring> text(Editor_ReadTextFile(path.c_str()));
    return text ? std::string(text->text, text->length) : std::string("(unreadable)");
}

std::string ShownInterface()
{
    WINDOW* current = TavikPlugin_Engine()->currentInterface;
    return Window_IsWindow(current) ? current->text.text : "";
}

// Saves under path, opens what was saved and saves again: both files must be
// the same bytes, and the reopened project shows the same interface.
void ExpectSaveOpenSaveIdentical(const std::string& path)
{
    std::string shown = ShownInterface();
    Editor_Document.projectPath.Assign(path.c_str());
    ASSERT_EQ(Editor_SaveProject(0), 1);
    std::string first = ReadAll(path);
    ASSERT_EQ(Editor_OpenProject(path.c_str()), 1);
    EXPECT_EQ(ShownInterface(), shown);
    ASSERT_EQ(Editor_SaveProject(0), 1);
    EXPECT_EQ(ReadAll(path), first);
}

} // namespace

// The second interface is pasted while the first is selected; a new
// project's header (no OSC or keyboard/mouse target) reads back as written.
TEST_F(ShellTest, APastedInterfaceStaysShownAfterSaveAndOpen)
{
    std::string path = folder + "/pasted.vdml";
    Run({[&] {
        Editor_PasteText("Paste", "<WINDOW class=\"VONDINTERFACE\" text=\"I1\"></WINDOW>");
        ASSERT_EQ(ShownInterface(), "I1");
        std::string pasted = "<WINDOW class=\"VONDINTERFACE\" text=\"I8\"></WINDOW>";
        Mac_SetClipboardText(pasted.c_str(), int(pasted.size()));
        Chord({CTRL}, 'V');
        EXPECT_EQ(ShownInterface(), "I8");
        ExpectSaveOpenSaveIdentical(path);
    }});
    for (auto& a : alerts) ADD_FAILURE() << a.title << ": " << a.message;
}

TEST_F(ShellTest, AnImportedInterfaceStaysShownAfterSaveAndOpen)
{
    std::string path = folder + "/imported.vdml";
    std::string module = folder + "/page.vdlib";
    Shell_WriteFile(module, "<VDML>\n<MODULE version=\"5800\"/>\n<WINDOW class=\"VONDINTERFACE\" text=\"Page\" "
                            "state=\"1\"></WINDOW>\n</VDML>\n");
    Run({[&] {
        Editor_PasteText("Paste", "<WINDOW class=\"VONDINTERFACE\" text=\"Main\"></WINDOW>");
        ASSERT_EQ(Window_SendMessage(Editor_Document.mainWindow, MSG_DOCUMENT_DROP, long(module.c_str()), 0, 0), 1);
        EXPECT_EQ(ShownInterface(), "Page");
        ExpectSaveOpenSaveIdentical(path);
        // The other way round: the first interface shown, chosen as a click
        // on its row of the project tree chooses it.
        WINDOW* main = FindText("Main", Editor_Document.rootDesign);
        ASSERT_NE(main, nullptr);
        EditorWindowHandle* h = Editor_GetHandle(main);
        ASSERT_TRUE(h && h->kind);
        h->kind->OnSelect(h, 1);
        EXPECT_EQ(ShownInterface(), "Main");
        ExpectSaveOpenSaveIdentical(path);
    }});
    for (auto& a : alerts) ADD_FAILURE() << a.title << ": " << a.message;
}
