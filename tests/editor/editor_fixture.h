// Set-up for the editor core: an engine world in editor mode whose host
// window is the root design window, real object classes, base kinds for
// interfaces, Fader, Knob, Container and Text, a recording project tree, test
// plug-ins, scripted alerts and the project text as Save writes it.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "editor/editor_document.h"
#include "tests/objects/object_fixture.h"

// Steps a test runs one per modal-loop turn with the modal window: install
// EditorTest_RunModalStep as the idle hook. A dialog still open after the
// last step fails the test and is closed.
extern std::vector<std::function<void(WINDOW*)>> EditorTest_ModalSteps;
extern size_t EditorTest_ModalStep;
void EditorTest_RunModalStep(WINDOW* modal, void* context);

// A plug-in that accepts (or vetoes with a text) and records its calls.
class TestPlugin : public EditorPlugin {
public:
    std::vector<std::string>* log = nullptr;
    std::string name = "p";
    bool accept = true;
    std::string veto; // the last error a veto sets
    void (*onNewProject)() = nullptr;

    void Note(const std::string& what)
    {
        if (log) log->push_back(name + "." + what);
    }
    void OnNewProject() override;
    void OnBeforeLoad() override { Note("BeforeLoad"); }
    void OnAfterLoad() override { Note("AfterLoad"); }
    void OnSave() override { Note("Save"); }
    u32 OnAction(const char*) override;
    u32 OnButtonPushed(i64 id) override
    {
        Note("Button " + std::to_string(id));
        return 0;
    }
    u32 OnItemSelected(long id, long) override
    {
        Note("Item " + std::to_string(id));
        return 0;
    }
};

struct TEST_TREE_ITEM {
    void* parent;
    std::string text;
    bool selected = false;
    bool hidden = false;
    void* data = nullptr;
    void (*onDeleted)(void*, void*) = nullptr;
};

struct ALERT_SHOWN {
    std::string title, message;
    u32 buttons;
};

class EditorTest : public ObjectTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The project as Save writes it.
    std::string ProjectText();
    // Pastes text through the checks (Editor_PasteText).
    void Paste(const std::string& text, const char* label = "Paste");
    // A window below the host by its text (depth first), or null.
    WINDOW* Find(const std::string& text, WINDOW* under = nullptr);
    void SelectOnly(std::initializer_list<WINDOW*> windows);
    std::string LastAlert() { return alerts.empty() ? "" : alerts.back().message; }
    u32 UndoCount() { return Editor_Document.history.undoList.count; }

    EditorObject interfaceKind{"VONDINTERFACE"};
    EditorObject faderKind{"Fader"};
    EditorObject knobKind{"Knob"};
    EditorObject containerKind{"Container"};
    EditorObject textKind{"Text"};
    TestPlugin plugin;
    std::vector<std::string> calls;

public:
    static std::deque<int> alertAnswers;
    static std::vector<ALERT_SHOWN> alerts;
    static std::map<void*, TEST_TREE_ITEM> treeItems;
};
