// Set-up for runtime tests: a window root with a recording driver, an engine
// on a host window with the object, interface and alias classes and small
// test classes registered, and the root object an engine start would make.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/alias.h"
#include "runtime/attribute.h"
#include "runtime/budget.h"
#include "runtime/custom_midi.h"
#include "runtime/engine.h"
#include "runtime/interface.h"
#include "runtime/object.h"
#include "runtime/object_xml.h"
#include "runtime/script.h"
#include "runtime/variable.h"
#include "tests/support/window_test_util.h"
#include "windows/window_xml.h"

// "TestObject" ('vdo '): PARAMs x (0..1) and wide (unlimited), attributes of
// every type, a hook onPressed(indices) and the common accessors.
struct TESTOBJECT : OBJECT {
    VARIABLE x;
    VARIABLE wide;
    cstring<64> label;
    i32 steps[2] = {1, 2};
    float weights[2] = {0.5f, 0.25f};
    i32 changeEnds = 0;
    SCRIPT_HOOK* pressed = nullptr;
    // Touch messages received: "down 5,6", "move ...", "up ..." and the cursors.
    std::vector<std::string> touches;
    std::vector<CURSOR*> cursors;
};

// "TestContainer" ('vdo ', window flag 0x800): holds objects.
struct TESTCONTAINER : OBJECT {};

// Registers the runtime's classes and the test classes (once).
void TestClasses_Register();
extern TESTOBJECT TestObject_Prototype;

class RuntimeTest : public WindowTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates an object of class at (0, 0, 100, 40) under parent (the host when null).
    OBJECT* Create(const char* className, const char* text, WINDOW* parent = nullptr);
    TESTOBJECT* CreateTest(const char* text, WINDOW* parent = nullptr)
    {
        return static_cast<TESTOBJECT*>(Create("TestObject", text, parent));
    }
    // Applies an edit text to the tree below the shown interface (the host
    // when there is none); undo receives its inverse.
    int Read(const std::string& text, std::string* undo = nullptr, u32 flags = 0);
    // The object's elements as MSG_XML_WRITE_TAG writes them.
    static std::string Elements(OBJECT* object);
    // The host's subtree as the window-tree writer writes it.
    std::string Tree();

    ENGINE* engine = nullptr;
    WINDOW* host = nullptr;
    OBJECT* rootObject = nullptr;
};

inline std::string Str(const string* s) { return s && s->text ? s->text : ""; }
