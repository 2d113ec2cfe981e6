// The canvas class's programs, made through the drawing driver.
#include <initializer_list>

#include "objects/canvas/canvas_gl.h"
#include "render/gfx.h"

namespace {
// All four members null: no programs and no release function until Canvas_CreatePrograms.
CANVAS_PROGRAMS s_programs = {nullptr, nullptr, nullptr, nullptr};

void* Make(int which)
{
    // Without a CreateProgram entry, every program stays null.
    if (!Gfx_Driver.CreateProgram) return nullptr;
    return Gfx_Driver.CreateProgram(Canvas_ProgramSource(which, false), Canvas_ProgramSource(which, true));
}
} // namespace

void Canvas_FreePrograms()
{
    CANVAS_PROGRAMS& p = s_programs;
    // Programs are released with the DeleteProgram entry captured when they were made.
    if (p.release) {
        for (void* program : {p.linear, p.radial, p.blur})
            if (program) p.release(program);
    }
    // Cleared so that a second call does nothing.
    p = {nullptr, nullptr, nullptr, nullptr};
}

void Canvas_CreatePrograms()
{
    // Programs made earlier are released first, so repeated calls replace them.
    Canvas_FreePrograms();
    CANVAS_PROGRAMS& p = s_programs;
    p.linear = Make(CANVAS_PROGRAM_LINEAR);
    p.radial = Make(CANVAS_PROGRAM_RADIAL);
    p.blur = Make(CANVAS_PROGRAM_BLUR);
    p.release = Gfx_Driver.DeleteProgram;
}

const CANVAS_PROGRAMS* Canvas_Programs() { return &s_programs; }

// Gradients need both programs; blur is checked on its own.
bool Canvas_HasGradientPrograms() { return s_programs.linear && s_programs.radial; }
