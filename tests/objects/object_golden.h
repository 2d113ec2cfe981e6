// Golden images of object classes: the GL window of the driver tests driven
// from an object test, painting an interface's windows and comparing the frame
// with tests/objects/golden/<name>.png (TAVIK_UPDATE_GOLDENS=1 rewrites it).
#pragma once

#include <string>

#include "tests/render/gl_test_env.h"

struct WINDOW;

struct ObjectGlEnv : GlTest {
    void TestBody() override {}
    using GlTest::context;
    using GlTest::OpenWindow;
    using GlTest::ReadFrame;
    using GlTest::SetUp;
    using GlTest::TearDown;
};

// Opens the window at the size and paints every child of parent at its place
// on a dark background; with ownViewports each child gets its own viewport,
// as a host gives it (some classes leave theirs set after they draw).
void ObjectGolden_Paint(ObjectGlEnv* gl, WINDOW* parent, int width, int height, bool ownViewports = false);
// Compares the frame drawn so far with the golden of that name (in the
// folder below the source tree).
void ObjectGolden_Expect(ObjectGlEnv* gl, const std::string& name, int width, int height,
                         const std::string& folder = "tests/objects/golden");
