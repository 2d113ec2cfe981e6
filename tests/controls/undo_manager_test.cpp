// The undo manager's groups, and text steps whose editor is gone or whose
// text was replaced under them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controls/text/undo_manager.h"
#include "tests/controls/text_model_support.h"

using namespace text_model;
using zv::UndoManager;

namespace {

// An entry that logs "+name" when redone and "-name" when undone.
UndoManager::Entry Logged(std::string* log, const std::string& name)
{
    return {[log, name] {
                *log += "+" + name;
                return true;
            },
            [log, name] {
                *log += "-" + name;
                return true;
            },
            {}};
}

struct Delegate : TextEditor::Delegate {
    int texts = 0, selections = 0;
    void textChanged(TextEditor&, const std::vector<TextEditor::TextChange>&) override { texts++; }
    void selectionChanged(TextEditor&) override { selections++; }
};

} // namespace

TEST(UndoManager, Groups)
{
    std::string log;
    UndoManager m;
    m.beginGroup();
    m.endGroup();
    EXPECT_TRUE(m.history().empty());
    EXPECT_TRUE(m.redoList().empty());

    m.beginGroup();
    m.add(Logged(&log, "A"));
    m.beginGroup();
    m.add(Logged(&log, "B"));
    m.add(Logged(&log, "C"));
    m.endGroup();
    m.add(Logged(&log, "D"));
    m.endGroup();
    ASSERT_EQ(m.history().size(), 1u);
    ASSERT_EQ(m.history()[0].children.size(), 3u);
    EXPECT_EQ(m.history()[0].children[1].children.size(), 2u);
    m.undo();
    EXPECT_EQ(log, "-D-C-B-A");
    log.clear();
    m.redo();
    EXPECT_EQ(log, "+A+B+C+D");

    // A new entry ends redo; undo, undo, redo leaves one to redo.
    m.add(Logged(&log, "E"));
    m.undo();
    EXPECT_EQ(m.redoList().size(), 1u);
    m.add(Logged(&log, "F"));
    EXPECT_TRUE(m.redoList().empty());
    m.undo();
    m.undo();
    m.redo();
    EXPECT_EQ(m.redoList().size(), 1u);

    // Clear with a group open: the group is gone, a later endGroup does nothing.
    m.beginGroup();
    m.add(Logged(&log, "G"));
    m.clear();
    EXPECT_EQ(m.openGroups(), 0u);
    m.endGroup();
    EXPECT_TRUE(m.history().empty());
    // Empty lists: nothing happens.
    m.undo();
    m.redo();
}

TEST(UndoManager, RecordingOffKeepsNothing)
{
    TextEditor e;
    Prepare(e, "ab", {{2, 2}});
    e.undoManager()->recording = false;
    e.insertText("c");
    EXPECT_EQ(e.text(), "abc");
    EXPECT_TRUE(e.undoManager()->history().empty());
}

// Two editors on one manager: each step goes back to the editor that made
// it, which hears of the change; a destroyed editor's steps are skipped.
TEST(UndoManager, SharedBetweenEditors)
{
    auto shared = std::make_shared<UndoManager>();
    auto one = std::make_unique<TextEditor>();
    TextEditor two;
    Prepare(*one, "a", {{1, 1}});
    Prepare(two, "x", {{1, 1}});
    one->setUndoManager(shared);
    two.setUndoManager(shared);
    auto listener = std::make_shared<Delegate>();
    one->setDelegate(listener);
    one->insertText("b");
    two.insertText("y");
    one->insertText("c");
    // Undo pressed in the second editor changes the first.
    two.keyDown(Char('z', zv::keyboard::MOD_COMMAND));
    EXPECT_EQ(one->text(), "ab");
    EXPECT_EQ(listener->texts, 1);
    EXPECT_TRUE(one->needsDisplay());
    // The first editor goes; its step in between is dropped and the next one undone.
    one.reset();
    two.keyDown(Char('z', zv::keyboard::MOD_COMMAND));
    EXPECT_EQ(two.text(), "x");
    two.keyDown(Char('z', zv::keyboard::MOD_COMMAND));
    EXPECT_EQ(two.text(), "x");
    EXPECT_TRUE(shared->history().empty());
}

// After setText the history no longer fits: steps are dropped unchanged,
// never read or written outside the text.
TEST(UndoManager, StepsThatNoLongerFitAreDropped)
{
    TextEditor e;
    Prepare(e, "hello", {{5, 5}});
    e.insertText(" world");
    e.insertText("!");
    e.setText("hi");
    e.keyDown(Char('z', zv::keyboard::MOD_COMMAND));
    EXPECT_EQ(e.text(), "hi");
    EXPECT_TRUE(e.undoManager()->history().empty());
    // A history recorded on a text that comes back still works.
    e.setText("hello");
    e.setSelections(ToSelections({{5, 5}}));
    e.insertText("!");
    e.setText("hello!");
    e.keyDown(Char('z', zv::keyboard::MOD_COMMAND));
    EXPECT_EQ(e.text(), "hello");
}
