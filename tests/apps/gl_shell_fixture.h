// The headless editor drawn through the GL driver on Mesa (EGL) instead of
// the recording driver; the driver table comes back after each test.
#pragma once

#include "tests/apps/shell_fixture.h"
#include "tests/render/gl_test_env.h"

class GlShellTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(GlContext_CreateMaster(kDesktop)) << "no EGL " << TAVIK_GL_KIND << " context";
        savedGl = Gl;
        Gles_InstallDriver(1.0f);
    }
    void TearDown() override
    {
        Gl = savedGl;
        ShellTest::TearDown();
    }
    GL_API savedGl = {};
};
