// The MIDI panel showing a Note On expression, painted through the GL driver
// on Mesa llvmpipe with the build's fonts and toolkit skin, held against
// tests/editor/golden/midi_panel_note_on.png (TAVIK_UPDATE_GOLDENS=1 rewrites
// it; look at it before committing it).
#include <cstdlib>

#include "render/gl/gl_context.h"
#include "render/gl/gles.h"
#include "render/resources/resource_manager.h"
#include "runtime/variable.h"
#include "tests/editor/mapping_fixture.h"
#include "tests/editor/script_panel_fixture.h"
#include "tests/render/gl_test_env.h"
#include "tests/support/golden_image.h"
#include "tests/support/test_fonts.h"
#include "windows/winsys.h"

namespace {

class MappingGolden : public MappingTest {
protected:
    void SetUp() override
    {
        TestFonts_UseBundleFonts();
        static bool fonts = false;
        if (!fonts) {
            fonts = true;
            Resource_SetDefaultFontName(&Resource_Manager, "tahoma");
            Resource_AddSourcePath(&Resource_Manager, TAVIK_BUILD_RESOURCES "/Fonts");
        }
        memoryFonts = false;
        MappingTest::SetUp();
    }
    // The windows, icons and glyphs free their textures while the driver is still there.
    void TearDown() override
    {
        MappingTest::TearDown();
        if (!glUp) return;
        Gl = savedGl;
        if (context) Gles_DestroyContext(context);
        if (surface) GlContext_DestroySurface(surface);
        Gfx_Driver = savedDriver;
    }

    GFX_DRIVER savedDriver{};
    GL_API savedGl{};
    bool glUp = false;
    GLES_CONTEXT* context = nullptr;
    GLSURFACE* surface = nullptr;

    // Paints the window through the GL driver into a frame of its size, read back with every alpha set.
    bool Render(WINDOW* window, int w, int h, std::vector<u8>* frame)
    {
        savedDriver = Gfx_Driver;
        if (!GlContext_CreateMaster(1)) {
            ADD_FAILURE() << "no EGL desktop context";
            return false;
        }
        savedGl = Gl;
        Gles_InstallDriver(1.0f);
        glUp = true;
        context = Gles_CreateContext(1);
        surface = GlContext_CreateSurface(w, h);
        if (!context || !surface || !GlContext_MakeCurrent(surface)) return false;
        GFXCONTEXT& g = Gfx_Driver.context;
        g = GFXCONTEXT{};
        g.viewScale = 1.0f;
        g.surfaceWidth = g.osWindowWidth = w;
        g.surfaceHeight = g.osWindowHeight = h;
        g.clip = {0, 0, w, h};
        Gles_SetCurrentContext(context);
        Gles_BeginFrame(context, w, h);
        Gfx_Driver.ClearRect(0, 0, w, h, 0x303030);
        Paint(window);
        Gfx_SetOrigin(&Gfx_Driver, 0, 0);
        Mac_SetViewport(&Gfx_Driver, {0, 0, w, h});
        Gles_EndFrame();
        frame->assign(size_t(w) * h * 4, 0);
        bool read = GlContext_ReadPixels(surface, frame->data(), w, h);
        Golden_MakeOpaque(frame);
        return read;
    }

    // A window, then its children, each at its screen place and cut to it.
    static void Paint(WINDOW* window)
    {
        if (!(window->flags & WINDOW_VISIBLE)) return;
        WINDOWRECT r;
        Window_GetScreenRect(window, &r);
        Gfx_SetOrigin(&Gfx_Driver, r.x, r.y);
        Mac_SetViewport(&Gfx_Driver, {0, 0, r.width, r.height});
        if (window->Redraw)
            window->Redraw(window, r.width, r.height);
        else if (window->klass && window->klass->Redraw)
            window->klass->Redraw(window, r.width, r.height);
        for (WINDOW* c = window->first; c; c = c->next) Paint(c);
    }
};

TEST_F(MappingGolden, MidiPanelNoteOn)
{
    VARIABLE* x = Var("x");
    x->midi.target = 0;
    x->midi.firstStatus = 0x90;
    x->midi.lastStatus = 0x91;
    x->midi.firstNumber = 36;
    x->midi.lastNumber = 43;
    x->midi.trigger = 2;
    x->midi.scaleMax = 127 << 7 | 127;
    Mapping_SelectVariable(x);
    const int w = 300, h = 330;
    Window_SetSize(midiFrame, w, h, 0);
    std::vector<u8> frame;
    ASSERT_TRUE(Render(midiFrame, w, h, &frame));
    Golden_Expect(std::string(TAVIK_SOURCE_DIR) + "/tests/editor/golden/midi_panel_note_on.png", frame, w, h, 3,
                  "midi_panel_note_on");
}

// The script panel with a coloured script on its "On MIDI" page.
class ScriptPanelGolden : public ScriptPanelFixture<MappingGolden> {};

TEST_F(ScriptPanelGolden, ColouredMidiScript)
{
    SCRIPT* s = Script("midi2");
    ASSERT_NE(s, nullptr);
    SelectScript(s);
    TypeInEditor("// the second channel's notes\ndecl n;\nn = 12 + 0.5;\nif (n > 3) {\n  n = 'high';\n}\n");
    const int w = 840, h = 220;
    Window_SetSize(dock, w, h, 0);
    std::vector<u8> frame;
    ASSERT_TRUE(Render(dock, w, h, &frame));
    Golden_Expect(std::string(TAVIK_SOURCE_DIR) + "/tests/editor/golden/script_panel_on_midi.png", frame, w, h, 3,
                  "script_panel_on_midi");
}

} // namespace
