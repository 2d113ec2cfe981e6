// Set-up for the inspector tests: the editor fixture with every object class
// registered, the real controls and the bundle fonts, the two inspector pages
// ("Properties" and "Behavior") as the editor core registers them, and kind
// descriptors that route each page to this inspector's builders.
#pragma once

#include <string>
#include <vector>

#include "editor/inspector/inspector.h"
#include "tests/editor/editor_fixture.h"

// A kind descriptor that routes its pages to the builders of its class.
class InspectorKind : public EditorObject {
public:
    explicit InspectorKind(const char* windowClass, INSPECTOR_BUILDER properties = nullptr,
                           INSPECTOR_BUILDER behavior = nullptr)
        : EditorObject(windowClass), properties(properties), behavior(behavior)
    {}
    int OnUpdateInspector(WINDOW* frame, void* item, const char* pageName, u32 flag) override;

    INSPECTOR_BUILDER properties, behavior;
};

// The window classes whose pages the fixture routes (those with builders).
extern const char* const InspectorTest_Classes[23];

class InspectorTest : public EditorTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Pastes one element and returns the new window (history cleared).
    WINDOW* Add(const std::string& element);
    // Selects exactly these windows (the inspector rebuilds).
    void Select(std::initializer_list<WINDOW*> windows);
    // The frame of page p of the selected window, or null.
    WINDOW* FrameOf(WINDOW* object, int page);
    // The control with the id in the object's frame of page p.
    WINDOW* Control(WINDOW* object, int page, u32 id);
    // The notification a control sends, delivered to its frame.
    void Notify(WINDOW* control, int message, long b = 0, long c = 0);
    // Types text into a field and ends the edit.
    void Commit(WINDOW* field, const char* text);
    // Chooses the combo's item with that text.
    void Choose(WINDOW* combo, const char* text);
    void Check(WINDOW* box, int on);
    std::string Attribute(WINDOW* object, const char* name);
    std::string FieldText(WINDOW* field);
    std::string Hint() const; // the open hint's text, "" when none

    WINDOW* holder = nullptr;
    WINDOW* pages[2] = {};
    std::vector<InspectorKind*> kinds;
};
