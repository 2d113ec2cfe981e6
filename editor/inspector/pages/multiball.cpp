// The Multiball's two pages: labels, balls, style, image, colour and font
// size; grid, envelope switch, capture, cursor or polyphony mode, physics and
// the physics and envelope expressions.
#include "editor/inspector/inspector.h"
#include "objects/multiball.h"

namespace {

// Tags given to rows through .row() so that Inspector_ShowRow can find those rows again after the
// page is built. A tag only has to match between its .row() call and its Inspector_ShowRow call.
constexpr u32 BITMAP_ROW = 0x09AB9F74, CURSOR_ROW = 0x3D15B4BA, POLYPHONY_ROW = 0xE6684788;
// Border colour passed to the holdX and holdY expression rows.
constexpr u32 HOLD_BORDER = 0x808050;

const char* const CursorTexts[] = {"Limited", "Barycentric", "Get Oldest Ball", "Get Closest Ball"};
const char* const PolyphonyTexts[] = {"Limited", "Older", "Closer"};
const char* const PhysicsTexts[] = {"None", "Interpolate", "Mass-Spring", "Super-Spring"};
// All three item lists share these values. Each list's count says how many of the leading entries
// it uses; for example, CursorItems takes all four, which fits the combo range 0..3.
const i64 Values[] = {0, 1, 2, 3};
const INSPECTOR_ITEMS CursorItems = {CursorTexts, Values, 4};
const INSPECTOR_ITEMS PolyphonyItems = {PolyphonyTexts, Values, 3};
const INSPECTOR_ITEMS PhysicsItems = {PhysicsTexts, Values, 3};

} // namespace

// Both pages return 1 on every path, including when the handle is not a Multiball.
int Multiball_UpdatePropertiesInspector(WINDOW* frame, EditorWindowHandle* handle, int create)
{
    MULTIBALL* o = Inspector_ObjectOf<MULTIBALL>(handle, "Multiball");
    if (!o) return 1;
    // These strings are measured to size the label column. They are not the rows' own labels.
    const char* const texts[] = {"Balls", "Style", "Color", "Font Size"};
    const INSPECTOR_ROW rows[] = {
        Row_Flag("jlab", "Label", "Display object name", "label", &o->label, 1),
        Row_Flag("jlnb", "Numbers", "Display ball indices", "label", &o->label, 2),
        Row_Flag("mull", "Multilabel", nullptr, "multilabel", &o->multilabel),
        Row_Flag("mulc", "Multicolor", nullptr, "multicolor", &o->multicolor),
        Row_Int("Balls", "jnbr", "Balls in the object \x06(1..10)", "nbr", &o->nbr, 1, MULTIBALL_MAX),
        Row_Combo("Style", "styl", nullptr, "style", &o->style, 0, 2, Inspector_StyleItems(3)),
        Row_Resource("Bitmap", "bitm", "bitmap", &o->bitmap).row(BITMAP_ROW),
        Row_Color("Color", "rgb0", "Color of the object", &o->color, &o->drawColor, 0, 1),
        Row_FontSize(),
    };
    Inspector_RowPage(frame, create, texts, 4, rows, 9, o);
    // This runs on every update, not only on create, so a change of style shows or hides the
    // Bitmap row at once. Style 0 hides it; styles 1 and 2 show it.
    Inspector_ShowRow(frame, BITMAP_ROW, o->style > 0);
    return 1;
}

int Multiball_UpdateBehaviorInspector(WINDOW* frame, EditorWindowHandle* handle, int create)
{
    MULTIBALL* o = Inspector_ObjectOf<MULTIBALL>(handle, "Multiball");
    if (!o) return 1;
    const char* const texts[] = {"GridEphemeral", "Capture",    "Cursor Mode", "Polyphony", "Physics",
                                 "attraction =",  "friction =", "speed =",     "attack =",  "decay =",
                                 "sustain =",     "release =",  "hold =",      "holdX =",   "holdY ="};
    // The helpers build the standard physics and envelope rows, which are placed into the row
    // table below in their own order.
    const INSPECTOR_PHYSICS_ROWS physics = Inspector_PhysicsRows(&o->attraction, &o->friction, &o->speed);
    const INSPECTOR_ENVELOPE_ROWS envelope =
        Inspector_EnvelopeRows(&o->attack, &o->decay, &o->sustain, &o->release, &o->hold);
    const INSPECTOR_ROW rows[] = {
        Row_Custom([&](StackBuilder& b, const INSPECTOR_METRICS& m) {
            Inspector_GridXYRow(b, m, "grid = ", &o->grid, o->grid_steps, o, 0);
        }),
        Row_Flag("jeph", "Ephemeral",
                 "\x06On : \x02"
                 "Balls follow the envelope settings\n\x06Off : \x02"
                 "Balls live forever",
                 "ephemere", &o->ephemere),
        Row_Flag("jcap", "Capture", nullptr, "capture", &o->capture).choice(),
        Row_Combo("Cursor Mode", "jcum", nullptr, "cursor", &o->cursor, 0, 3, &CursorItems)
            .row(CURSOR_ROW)
            .labelled("jcun")
            .choice(),
        Row_Combo("Polyphony", "jphn", nullptr, "polyphony", &o->polyphony, 0, 2, &PolyphonyItems)
            .row(POLYPHONY_ROW)
            .labelled("jpho")
            .choice(),
        Row_Combo("Physics", "jphy", nullptr, "physic", &o->physic, 0, 2, &PhysicsItems).labelled("jphz").choice(),
        physics.attraction,
        physics.friction,
        physics.speed,
        envelope.attack,
        envelope.decay,
        envelope.sustain,
        envelope.release,
        envelope.hold,
        Row_Expression("holdX =", "jhx_", "Hold X axis position if not null", &o->holdX, HOLD_BORDER),
        Row_Expression("holdY =", "jhy_", "Hold Y axis position if not null", &o->holdY, HOLD_BORDER),
    };
    Inspector_RowPage(frame, create, texts, 15, rows, 16, o);
    // The grid fields are refilled from grid and grid_steps on every call, outside the row table.
    Inspector_FillGridXY(frame, &o->grid, o->grid_steps);
    // Cursor Mode shows only while ephemere is 0, and Polyphony only while it is nonzero. Exactly
    // one of the two is visible at a time.
    Inspector_ShowRow(frame, CURSOR_ROW, o->ephemere == 0);
    Inspector_ShowRow(frame, POLYPHONY_ROW, o->ephemere != 0);
    return 1;
}
