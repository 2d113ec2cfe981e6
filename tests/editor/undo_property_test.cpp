// Seeded random sequences of every builder, with plug-in vetoes and targets
// that cannot be named: after each step the project text is recorded, and
// undoing and redoing give every earlier text back byte for byte. Refused or
// failed edits change neither the text nor the history.
#include <cstdlib>
#include <random>

#include "editor/edit_builders.h"
#include "editor/edit_commit.h"
#include "editor/module_clipboard.h"
#include "host/clipboard.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/test_size.h"

namespace {

class UndoPropertyTest : public EditorTest {
protected:
    std::vector<WINDOW*> Windows(WINDOW* parent)
    {
        std::vector<WINDOW*> out;
        for (WINDOW* w = parent->first; w; w = w->next)
            if (Editor_GetHandle(w)) out.push_back(w);
        return out;
    }
    // pastes: whether the random mix creates windows by pasting.
    void Run(u32 seed, int steps, bool pastes);
    void RunSeeds(bool pastes);
};

void UndoPropertyTest::Run(u32 seed, int steps, bool pastes)
{
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return int(rng() % u32(n)); };
    EDITOR_DOCUMENT* d = &Editor_Document;
    Undo_SetLimit(&d->history, 100000);
    if (!pastes) {
        // A fixed layout the edits work on.
        for (int i = 0; i < 8; i++)
            Paste("<WINDOW class=\"" +
                  std::string(i % 3 == 0   ? "Container"
                              : i % 3 == 1 ? "Fader\" zoom=\"1"
                                           : "Knob") +
                  "\" text=\"s" + std::to_string(i) + "\" x=\"" + std::to_string(pick(400)) + "\" y=\"" +
                  std::to_string(pick(300)) + "\" width=\"90\" height=\"220\"></WINDOW>\n");
        Undo_Clear(&d->history, 0);
    }
    std::vector<std::string> texts = {ProjectText()};
    size_t at = 0;
    for (int step = 0; step < steps; step++) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step));
        // A selection of siblings: objects of the interface or of a container.
        WINDOW* parent = iface;
        std::vector<WINDOW*> containers;
        for (WINDOW* w : Windows(iface))
            if (Window_HasAutoId(w) && w->first) containers.push_back(w);
        if (!containers.empty() && pick(4) == 0) parent = containers[size_t(pick(int(containers.size())))];
        std::vector<WINDOW*> all = Windows(parent);
        Editor_ClearSelection();
        if (!all.empty()) {
            int n = 1 + pick(std::min<int>(4, int(all.size())));
            for (int i = 0; i < n; i++) Editor_SetSelected(all[size_t(pick(int(all.size())))], 1);
        }
        plugin.accept = pick(10) != 0;
        plugin.veto = pick(2) ? "vetoed" : "";
        // Sometimes the target has no name: the edit must build nothing.
        WINDOW* nameless = nullptr;
        cstring<256> savedText;
        u32 savedId = 0;
        if (d->selectionCount && pick(20) == 0) {
            nameless = d->selection[0]->window;
            savedText.AssignString(&nameless->text);
            savedId = nameless->id;
            nameless->text.Clear();
            nameless->id = 0;
        }
        u32 position = d->history.position;
        u32 count = d->history.undoList.count;
        int op = pick(16);
        if (!pastes && (op == 6 || op == 7)) op = 15;
        bool replay = false;
        // A paste names only the container it goes into. A nameless sibling
        // would be numbered 0 while the pasted window takes its id, and
        // giving the old id back afterwards would make two windows share it.
        if (nameless && (op == 6 || op == 7)) {
            EditorWindowHandle* anchor = Editor_AnchorEntry();
            if (!anchor || Editor_FindDropContainer(anchor->window) != nameless) {
                nameless->text.AssignString(&savedText);
                nameless->id = savedId;
                nameless = nullptr;
            }
        }
        switch (op) {
        case 0: {
            const u32 commands[] = {FOURCC("alil"), FOURCC("alir"), FOURCC("alit"),
                                    FOURCC("alib"), FOURCC("aliw"), FOURCC("alih")};
            Editor_AlignSelection(commands[pick(6)], pick(2) ? ALIGN_OWN_VALUE : pick(300));
            break;
        }
        case 1: Editor_DistributeSelection(pick(2)); break;
        case 2: {
            const u32 commands[] = {FOURCC("fron"), FOURCC("back"), FOURCC("up  "), FOURCC("down")};
            Editor_StackSelection(commands[pick(4)]);
            break;
        }
        case 3: Editor_GroupSelection(); break;
        case 4: {
            const char* names[] = {"n\"1", "a\\b", "plain", "x y"};
            Editor_RenameSelection(names[pick(4)]);
            break;
        }
        case 5: Editor_DeleteSelection(); break;
        case 6:
        case 7: {
            std::string kind = pick(3) == 0 ? "Container" : pick(2) ? "Fader" : "Knob";
            std::string text = "<WINDOW class=\"" + kind + "\" text=\"w" + std::to_string(step) + "\" x=\"" +
                               std::to_string(pick(400)) + "\" y=\"" + std::to_string(pick(300)) +
                               "\" width=\"50\" height=\"60\" group=\"" + std::to_string(pick(3)) +
                               (kind == "Fader" ? "\" zoom=\"1" : "") + "\"></WINDOW>\n";
            Paste(text);
            break;
        }

        case 9: Editor_CutCommand(); break;
        case 11:
        case 12:
        case 13: replay = true; break;
        default: Editor_AlignSelection(FOURCC("alil"), pick(500)); break;
        }
        if (nameless) {
            nameless->text.AssignString(&savedText);
            nameless->id = savedId;
        }
        if (replay) {
            if (pick(2)) {
                if (Editor_Undo(d)) {
                    ASSERT_GT(at, 0u);
                    at--;
                }
            } else if (Editor_Redo(d)) {
                at++;
                ASSERT_LT(at, texts.size());
            }
            ASSERT_EQ(ProjectText(), texts[at]);
            continue;
        }
        std::string now = ProjectText();
        if (d->history.position == position + 1) {
            texts.resize(at + 1);
            texts.push_back(now);
            at++;
        } else {
            ASSERT_EQ(d->history.position, position);
            ASSERT_EQ(d->history.undoList.count, count);
            ASSERT_EQ(now, texts[at]) << "op " << op;
        }
    }
    // Everything back, then forwards again.
    while (at > 0) {
        ASSERT_EQ(Editor_Undo(d), 1);
        at--;
        ASSERT_EQ(ProjectText(), texts[at]) << "undo to " << at;
    }
    EXPECT_EQ(Editor_Undo(d), 0);
    plugin.accept = true;
    while (Editor_Redo(d)) {
        at++;
        ASSERT_EQ(ProjectText(), texts[at]) << "seed " << seed << " redo to " << at << " of " << texts.size()
                                            << " label " << Undo_TopUndo(&d->history)->label.text;
    }
    EXPECT_EQ(at + 1, texts.size());
}

TEST_F(UndoPropertyTest, RandomEditsUndoAndRedoByteForByte) { RunSeeds(false); }

TEST_F(UndoPropertyTest, RandomEditsWithPastesUndoAndRedoByteForByte) { RunSeeds(true); }

void UndoPropertyTest::RunSeeds(bool pastes)
{
    // 200 seeds at full size (TAVIK_FULL_TESTS=1); TAVIK_UNDO_SEEDS and
    // TAVIK_UNDO_STEPS make longer runs.
    int seeds = Test_Size(25, 200), steps = 300;
    if (const char* s = std::getenv("TAVIK_UNDO_SEEDS")) seeds = std::atoi(s);
    if (const char* s = std::getenv("TAVIK_UNDO_STEPS")) steps = std::atoi(s);
    for (int seed = 1; seed <= seeds; seed++) {
        Run(u32(seed), steps, pastes);
        if (HasFatalFailure()) return;
        // A fresh project for the next seed.
        Editor_ClearSelection();
        Window_DestroyChildren(iface);
        Undo_Clear(&Editor_Document.history, 0);
        alerts.clear();
    }
}

} // namespace
