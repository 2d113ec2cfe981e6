// Set-up for tests of the object classes: the runtime fixture's engine and
// host window, the build's skin folder as a resource source, the physics
// tables and the classes of this folder registered, a cursor pool for
// touches, and frames run by calling each object's tick and then evaluating
// its variables' expressions, as the engine's frame does.
#pragma once

#include <string>
#include <vector>

#include "tests/runtime/runtime_fixture.h"
#include "windows/input.h"

class ObjectTest : public RuntimeTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates one object from window-tree XML under the host; null when refused.
    OBJECT* FromXml(const std::string& className, const std::string& attributes, int x, int y, int w, int h);
    // Touches by screen position: down with the left button, move, up.
    CURSOR* Down(int x, int y);
    void Move(CURSOR* cursor, int x, int y);
    void Up(CURSOR* cursor);
    // Ticks every object of the interface, then evaluates expressions; clears
    // the set-from-outside flags as the engine does after a tick.
    void Frame(int count = 1);
    // What an incoming OSC value does to a variable: dropped while the owner
    // is touched, else stored (clamped to 0..1 unless unlimited) and the owner
    // marked as set from outside. Answers 1 when taken.
    static int Incoming(OBJECT* object, VARIABLE* variable, float value);
    // The object's XML attributes as the window-tree writer writes them.
    static std::string Attributes(OBJECT* object);
    // The object's whole element as the window-tree writer writes it.
    static std::string WindowXml(OBJECT* object);
    static float Value(VARIABLE* variable, int i = 0);
    // The interface the objects are read into (null before the first).
    WINDOW* Parent();
    // Destroys every object read so far.
    void Clear();

    std::vector<CURSOR*> down;
    WINDOW* iface = nullptr;
};
