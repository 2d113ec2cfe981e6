// The Breakpoint's two pages: label, live editing, points, coordinates, the
// two colours and brightness; the two-axis grid, free form, physics and the
// editing, physics and hold expressions.
#include "editor/inspector/inspector.h"
#include "objects/breakpoint.h"

namespace {

// Fills a Breakpoint's Properties and Behavior frames. Each function gets the object through
// Inspector_ObjectOf and lists its label texts. It declares rows that bind controls to the
// object's fields and passes texts, rows and the create flag to Inspector_RowPage, so one function
// serves both the first fill and later refills. Both functions return 1 whether or not the handle
// holds a Breakpoint. The Behavior page also refills the two-axis grid on every call after the
// rows are built.
constexpr u32 LIGHT_BORDER = 0x808050;

const char* const PhysicsTexts[] = {"None", "Interpolate", "Mass-Spring", "Super-Spring"};
const i64 PhysicsValues[] = {0, 1, 2, 3};
// The texts and values pair up by index; the count 4 matches both arrays and the 0..3 range of the
// Physics row.
const INSPECTOR_ITEMS PhysicsItems = {PhysicsTexts, PhysicsValues, 4};

} // namespace

int Breakpoint_UpdatePropertiesInspector(WINDOW* frame, EditorWindowHandle* handle, int create)
{
    BREAKPOINT* o = Inspector_ObjectOf<BREAKPOINT>(handle, "Breakpoint");
    // A handle that isn't a Breakpoint leaves the frame untouched but still reports success.
    if (!o) return 1;
    const char* const texts[] = {"Background", "First point", "Coordinates", "Live editing",
                                 "Points",     "Label",       "light ="};
    // Both swatches carry the same "Off state" hint.
    const INSPECTOR_ROW rows[] = {
        Row_Flag("jlab", "Label", "Display object name", "label", &o->label),
        Row_Flag("edit", "Live editing", nullptr, "editable", &o->editable),
        Row_Int("Points", "jnbr", nullptr, "nbr", &o->nbr, 1, BREAKPOINT_MAX),
        Row_Flag("coor", "Coordinates", nullptr, "coordinates", &o->coordinates),
        Row_Color("Background", "rgb0", "Color of the object in Off state", o->color, o->drawColor, 0, 2),
        Row_Color("First point", "rgb1", "Color of the object in Off state", o->color, o->drawColor, 1, 2),
        Row_Expression("light =", "ligh", "Brightness of the object \x06(-2..2)", &o->light, LIGHT_BORDER),
    };
    // The counts are given by hand and must match the texts and rows arrays.
    Inspector_RowPage(frame, create, texts, 7, rows, 7, o, 1);
    return 1;
}

int Breakpoint_UpdateBehaviorInspector(WINDOW* frame, EditorWindowHandle* handle, int create)
{
    BREAKPOINT* o = Inspector_ObjectOf<BREAKPOINT>(handle, "Breakpoint");
    if (!o) return 1;
    const char* const texts[] = {
        "Physics", "grid = XXX", "edit =", "attraction =", "friction =", "speed =", "rest =", "holdX =", "holdY ="};
    // Builds the attraction, friction and speed rows over those three fields; they are placed in
    // the row list below.
    const INSPECTOR_PHYSICS_ROWS physics = Inspector_PhysicsRows(&o->attraction, &o->friction, &o->speed);
    const INSPECTOR_ROW rows[] = {
        Row_Custom([o](StackBuilder& b, const INSPECTOR_METRICS& m) {
            const char* axes[] = {"X:", "Y:"};
            // The grid row's label width is the measured width of the axis labels plus one.
            Inspector_GridXYRow(b, m, "Grid", &o->grid, o->grid_steps, o, Inspector_Metrics(axes, 2).labelWidth + 1);
        }),
        Row_Flag("free", "Free Form", "Allows points to cross over each other along the x axis", "free", &o->free),
        Row_Combo("Physics", "jphy", nullptr, "physic", &o->physic, 0, 3, &PhysicsItems).choice(),
        Row_Expression("edit =", "edit", "Enable live editing (0 = disabled, 1 = enabled)", &o->edit, 0),
        physics.attraction,
        physics.friction,
        physics.speed,
        Row_Expression("rest =", "rest", nullptr, &o->rest, 0),
        Row_Expression("holdX =", "holX", nullptr, &o->holdX, 0),
        Row_Expression("holdY =", "holY", nullptr, &o->holdY, 0),
    };
    // The rows array has ten entries and the texts array nine; both counts are given explicitly.
    Inspector_RowPage(frame, create, texts, 9, rows, 10, o, 1);
    // Runs on both create and refill, so the grid controls follow o->grid and o->grid_steps after
    // every update.
    Inspector_FillGridXY(frame, &o->grid, o->grid_steps);
    return 1;
}
