// The Canvas object: creation and attributes, redraw modes, touches with the
// hit region under them, and its resizing rules.
#include <algorithm>
#include <string>
#include <vector>

#include "objects/canvas/canvas_builtins.h"
#include "objects/canvas/canvas_gl.h"
#include "objects/canvas/canvas_object.h"
#include "objects/canvas/canvas_script_types.h"
#include "host/oswindow.h"
#include "objects/object_class.h"
#include "render/resources/resource_manager.h"
#include "script/vm.h"
#include "tests/objects/canvas_test_util.h"
#include "tests/objects/object_fixture.h"
#include "tests/support/recording_driver.h"
#include "windows/window.h"

namespace {

// One line per fillPolygon call: point count, first point and colour.
std::vector<std::string> g_fills;

void RecordFill(GFX_DRIVER*, i32 count, const float* points, COLOR color)
{
    char line[96];
    // %08X keeps the alpha byte visible, so colours compare as full 32-bit values.
    snprintf(line, sizeof line, "%d,%g,%g,0x%08X", count, points[0], points[1], color);
    g_fills.push_back(line);
}

class CanvasObjectTest : public ObjectTest {
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        Canvas_Register(engine);
        Canvas_RegisterBuiltins(engine);
        // Fills recorded by an earlier test must not leak into this one.
        g_fills.clear();
        // Redraws need a platform window up the tree to make current.
        host->osWindow = Mac_CreateOSWindow(&Gfx_Driver, "t", 0, 0, 1000, 800, host);
    }
    void TearDown() override
    {
        // Canvases are removed before the platform window they draw through is destroyed.
        Clear();
        Mac_DestroyOSWindow(&Gfx_Driver, host->osWindow);
        host->osWindow = nullptr;
        ObjectTest::TearDown();
    }
    // A canvas whose redraw runs body (C is the canvas), its fills recorded.
    CANVAS* Drawing(const std::string& body, const std::string& attributes = "")
    {
        // The script body sits inside a double-quoted XML attribute, so scripts quote strings with
        // single quotes, as in 'object/fader_bar_bottom'.
        std::string text = "<WINDOW class=\"Canvas\" text=\"C\" x=\"0\" y=\"0\" width=\"100\" height=\"50\" " +
                           attributes + "><VARIABLE name=\"out=\" value=\"0\"/>" +
                           "<SCRIPT name=\"r\" trigger_name=\"onRedraw\" script=\"" + body + "\"/></WINDOW>";
        WINDOW* parent = Parent();
        WINDOW* last = parent ? parent->last : nullptr;
        // Success is judged by a new last child of the parent. A read that fails, or one that adds
        // nothing, gives null.
        if (!Read(text)) return nullptr;
        parent = Parent();
        if (!parent || parent->last == last) return nullptr;
        CANVAS* c = static_cast<CANVAS*>(Object_Cast(parent->last));
        // Fills are redirected to RecordFill, so g_fills sees each polygon this canvas fills.
        c->drawing.painter.fillPolygon = RecordFill;
        return c;
    }
    // A canvas at (100, 100), 100 x 50, whose hooks count redraws and record
    // the last cursor event as hook * 1000000 + hit * 10000 + x * 100 + y.
    CANVAS* Make(const std::string& attributes = "")
    {
        // Each canvas gets its own name (C1, C2, ...) from made, so a second Make adds a canvas
        // instead of updating the first. For example, ev = 2071515 reads as a move (hook 2) over
        // region 7 at (15, 15).
        std::string text = "<WINDOW class=\"Canvas\" text=\"C" + std::to_string(++made) +
                           "\" x=\"100\" y=\"100\" width=\"100\" height=\"50\" " + attributes +
                           "><VARIABLE name=\"draws=\" value=\"0\"/><VARIABLE name=\"ev=\" value=\"0\"/>"
                           "<VARIABLE name=\"ids=\" value=\"0\"/>"
                           "<SCRIPT name=\"r\" trigger_name=\"onRedraw\" script=\"draws = draws + 1;\"/>"
                           "<SCRIPT name=\"d\" trigger_name=\"onCursorDown\" "
                           "script=\"ev = 1000000 + hit * 10000 + x * 100 + y; ids = cursor;\"/>"
                           "<SCRIPT name=\"m\" trigger_name=\"onCursorMove\" "
                           "script=\"ev = 2000000 + hit * 10000 + x * 100 + y;\"/>"
                           "<SCRIPT name=\"u\" trigger_name=\"onCursorUp\" "
                           "script=\"ev = 3000000 + hit * 10000 + x * 100 + y;\"/>"
                           "</WINDOW>";
        WINDOW* parent = Parent();
        WINDOW* last = parent ? parent->last : nullptr;
        if (!Read(text)) return nullptr;
        parent = Parent();
        if (!parent || parent->last == last) return nullptr;
        // Screen transforms are updated at once so that touches sent before the first frame land
        // on the canvas.
        Window_UpdateScreenTransform(parent->last);
        return static_cast<CANVAS*>(Object_Cast(parent->last));
    }
    int made = 0;
    static float Var(CANVAS* c, const char* name)
    {
        for (VARIABLE* v = c->variables.first; v; v = v->next)
            if (Str(&v->name) == name) return Parser_ToFloat(&static_cast<SCRIPT_VALUE*>(v->values)[0]);
        return -1;
    }
};

TEST_F(CanvasObjectTest, CreatedWithItsDefaultsAndTargets)
{
    CANVAS* c = Make();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(Canvas_IsCanvas(c));
    EXPECT_EQ(c->capture, 1);
    EXPECT_EQ(c->touchSupport, 1);
    EXPECT_EQ(c->redrawMode, 0);
    EXPECT_EQ(c->storedWidth, 100);
    EXPECT_EQ(c->storedHeight, 50);
    ASSERT_NE(c->mainTarget, nullptr);
    // The main target is sized in pixels, the logical width shifted by the scale, while blurA
    // keeps the logical width.
    EXPECT_EQ(c->mainTarget->width, 100 << c->mainTarget->scaleShift);
    ASSERT_NE(c->blurA, nullptr);
    EXPECT_EQ(c->blurA->width, 100);
    // Sixteen hit-region records are ready before any region is added.
    EXPECT_EQ(c->drawing.freeHitRegions.count, 16u);
    std::string attributes = Attributes(c);
    EXPECT_NE(attributes.find("capture=\"1\" redrawMode=\"0\" touchSupport=\"1\""), std::string::npos) << attributes;
}

TEST_F(CanvasObjectTest, RedrawModeZeroRedrawsEveryFrameAndOneOnRequest)
{
    CANVAS* every = Make();
    ASSERT_NE(every, nullptr);
    Frame(3);
    EXPECT_EQ(Var(every, "draws"), 3);
    // After each redraw the drawing is closed again.
    EXPECT_EQ(every->drawing.drawingOpen, 0);
    CANVAS* once = Make("redrawMode=\"1\"");
    ASSERT_NE(once, nullptr);
    Frame(3);
    // Redraw mode 1 draws once after creation and then only on request: a set refreshRequested
    // adds one draw, and a size change adds another.
    EXPECT_EQ(Var(once, "draws"), 1);
    once->refreshRequested = 1;
    Frame(2);
    EXPECT_EQ(Var(once, "draws"), 2);
    WINDOWRECT r = once->rect;
    r.width = 120;
    // The rectangle travels as a pointer in the message's long argument.
    Window_SendMessage(once, MSG_SIZE, long(&r), 0, 0);
    Frame(2);
    EXPECT_EQ(Var(once, "draws"), 3);
    EXPECT_EQ(once->storedWidth, 120);
}

TEST_F(CanvasObjectTest, ResizeDuringARedrawIsRefused)
{
    CANVAS* c = Make();
    ASSERT_NE(c, nullptr);
    // While a drawing is open, the size message rewrites the requested rect back to the current
    // 100 x 50 and stored sizes are kept.
    c->drawing.drawingOpen = 1;
    WINDOWRECT r = {0, 0, 300, 10};
    Window_SendMessage(c, MSG_SIZE, long(&r), 0, 0);
    c->drawing.drawingOpen = 0;
    EXPECT_EQ(r.width, 100);
    EXPECT_EQ(r.height, 50);
    EXPECT_EQ(c->storedWidth, 100);
}

TEST_F(CanvasObjectTest, DownFiresDownThenMoveWithTheHitRegionAndUpEnds)
{
    CANVAS* c = Make();
    ASSERT_NE(c, nullptr);
    CanvasPath a, b;
    canvas_test::Rect(&a, 0, 0, 20, 20);
    canvas_test::Rect(&b, 10, 10, 20, 20);
    CanvasMatrix identity;
    CanvasMatrix_Identity(&identity);
    // Both regions are in canvas coordinates with the identity transform: region 7 covers 0..20
    // and region 9 covers 10..30 on each axis.
    CanvasHitRegions_Add(&c->drawing.hitRegions, &c->drawing.freeHitRegions, &c->drawing.pool, 7, &a, &identity);
    CanvasHitRegions_Add(&c->drawing.hitRegions, &c->drawing.freeHitRegions, &c->drawing.pool, 9, &b, &identity);
    CURSOR* t = Down(115, 115); // inside both: the first added wins
    ASSERT_NE(t, nullptr);
    // Down at screen (115, 115) is canvas (15, 15), inside both regions. The move hook fires after
    // the down hook, so ev shows 2 * 1000000 + 7 * 10000 + 15 * 100 + 15.
    EXPECT_EQ(Var(c, "ev"), 2071515); // the move that follows the down
    EXPECT_GT(Var(c, "ids"), 0);
    Move(t, 125, 125);
    // At (25, 25) only region 9 remains.
    EXPECT_EQ(Var(c, "ev"), 2092525);
    Up(t);
    EXPECT_EQ(Var(c, "ev"), 3092525);
    CURSOR* u = Down(150, 140); // over no region
    // Canvas (50, 40) lies outside both regions, so hit is 0.
    EXPECT_EQ(Var(c, "ev"), 2005040);
    Up(u);
}

TEST_F(CanvasObjectTest, TouchSupportOneTakesOneTouchTwoTakesEveryTouch)
{
    CANVAS* c = Make();
    ASSERT_NE(c, nullptr);
    CURSOR* first = Down(110, 110);
    EXPECT_EQ(c->touchInControl, first);
    CURSOR* second = Down(150, 120);
    // ev still holds the first touch's move at (10, 10): with touchSupport 1 the second touch
    // reaches no hook.
    EXPECT_EQ(Var(c, "ev"), 2001010); // the second touch fired nothing
    Up(second);
    Up(first);
    EXPECT_EQ(c->touchInControl, nullptr);
    CURSOR* third = Down(150, 120);
    EXPECT_EQ(Var(c, "ev"), 2005020);
    Up(third);

    // Reading a window with the same name C1 changes the existing canvas c, not a new one.
    ASSERT_EQ(Read("<WINDOW class=\"Canvas\" text=\"C1\" touchSupport=\"2\"/>"), 1);
    EXPECT_EQ(c->activeTouchMode, 2);
    CURSOR* p = Down(110, 110);
    float id = Var(c, "ids");
    CURSOR* q = Down(150, 120);
    EXPECT_EQ(Var(c, "ev"), 2005020);
    // cursor identifies the touch, so two touches held at once must give different ids.
    EXPECT_NE(Var(c, "ids"), id); // touches alive together are told apart
    Up(q);
    Up(p);
}

TEST_F(CanvasObjectTest, TouchSupportZeroLetsTouchesThrough)
{
    CANVAS* c = Make("touchSupport=\"0\"");
    ASSERT_NE(c, nullptr);
    // With touchSupport 0 the hit test answers -1, and the touch reaches none of the canvas's
    // hooks.
    EXPECT_EQ(Window_SendMessage(c, MSG_MOUSE_HIT, 0, 0, 0), -1);
    CURSOR* t = Down(110, 110);
    EXPECT_EQ(Var(c, "ev"), 0);
    Up(t);
}

TEST_F(CanvasObjectTest, CaptureKeepsASlidingTouchAndNoCaptureLetsGoOnLeave)
{
    CANVAS* c = Make();
    ASSERT_NE(c, nullptr);
    CURSOR* t = Down(110, 110);
    Move(t, 300, 300);
    // Dividing by 1000000 leaves only the hook number: 2 for a move, 3 for an up.
    EXPECT_EQ(i32(Var(c, "ev")) / 1000000, 2); // still moving on the canvas
    Up(t);
    EXPECT_EQ(i32(Var(c, "ev")) / 1000000, 3);

    CANVAS* loose = Make("capture=\"0\"");
    ASSERT_NE(loose, nullptr);
    CURSOR* u = Down(110, 110);
    EXPECT_EQ(i32(Var(loose, "ev")) / 1000000, 2);
    Move(u, 300, 300);
    EXPECT_EQ(i32(Var(loose, "ev")) / 1000000, 3); // leaving ends the touch
    Up(u);
}

TEST_F(CanvasObjectTest, DestroyWithRegionsInBothListsFreesEachOnce)
{
    CANVAS* c = Make();
    ASSERT_NE(c, nullptr);
    CanvasPath a;
    canvas_test::Rect(&a, 0, 0, 20, 20);
    CanvasMatrix identity;
    CanvasMatrix_Identity(&identity);
    // Twenty regions are more than the sixteen records made at creation. Clearing them and adding
    // three leaves records both in use and in the free list when the canvas is destroyed.
    for (i32 id = 1; id <= 20; id++)
        CanvasHitRegions_Add(&c->drawing.hitRegions, &c->drawing.freeHitRegions, &c->drawing.pool, id, &a, &identity);
    CanvasHitRegions_Clear(&c->drawing.hitRegions, &c->drawing.freeHitRegions);
    for (i32 id = 1; id <= 3; id++)
        CanvasHitRegions_Add(&c->drawing.hitRegions, &c->drawing.freeHitRegions, &c->drawing.pool, id, &a, &identity);
    EXPECT_GT(c->drawing.freeHitRegions.count, 0u);
    Clear(); // ASan reports any record freed twice
}

TEST_F(CanvasObjectTest, BuiltinsDrawOnlyDuringTheRedraw)
{
    // {0.5, 1, 0, 0} gives 0x507F0000 while {1, 0, 0} gives 0x607F0000, so the leading number of a
    // four-number colour changes only the top byte.
    CANVAS* c = Drawing("canvas_setFillStyle(C, {0.5, 1, 0, 0}); out = canvas_fillRect(C, 1, 2, 10, 10);");
    ASSERT_NE(c, nullptr);
    Frame();
    EXPECT_EQ(g_fills, (std::vector<std::string>{"4,1,2,0x507F0000"}));
    EXPECT_EQ(Var(c, "out"), 1);
    g_fills.clear();
    // Outside a redraw a drawing built-in answers 1 and draws nothing; a path
    // built-in still changes the current path.
    SCRIPT* s = Object_AddScript(c, "t()");
    ASSERT_NE(s, nullptr);
    // A drawing built-in answers 1 and a path built-in answers 1 here, so out = 1 * 10 + 1 = 11.
    s->source.Assign("out = canvas_fillRect(C, 0, 0, 5, 5) * 10 + canvas_moveTo(C, 3, 4);");
    ASSERT_TRUE(Script_Compile(s));
    u32 n = 0;
    // The added function is compiled and run straight through the VM, outside any redraw.
    Parser_Run(&engine->vm, &s->functionSymbol.code, &n, nullptr, nullptr, 0);
    EXPECT_EQ(Var(c, "out"), 11);
    EXPECT_TRUE(g_fills.empty());
    EXPECT_EQ(c->drawing.currentPath->pointCount, 1);
}

TEST_F(CanvasObjectTest, ColoursPathsAndGradientsFromScripts)
{
    struct Case {
        const char* body;
        std::vector<std::string> fills;
    } cases[] = {
        {"canvas_setFillStyle(C, 0.5); canvas_fillRect(C, 0, 0, 1, 1);", {"4,0,0,0x603F3F3F"}},
        {"canvas_setFillStyle(C, {1, 0, 0}); canvas_fillRect(C, 0, 0, 1, 1);", {"4,0,0,0x607F0000"}},
        {"canvas_setFillStyle(C, {2, 1, 1, 1}); canvas_fillRect(C, 0, 0, 1, 1);", {"4,0,0,0x607F7F7F"}},
        {"canvas_beginPath(C); canvas_arc(C, 20, 20, 10, 0, 3.14, 0.5); canvas_fill(C);", {"64,30,20,0x607F7F7F"}},
        {"decl p = canvas_createPath(); canvas_moveTo(p, 1, 1); canvas_lineTo(p, 9, 1); canvas_lineTo(p, 9, 9); "
         "out = canvas_fillPath(C, p) * 10 + canvas_beginPath(p);",
         {"3,1,1,0x607F7F7F"}},
        {"out = canvas_fillPath(C, 3) + canvas_fillText(C, 5, 0, 0, 0) + canvas_drawImage(C, 1, 0, 0) + "
         "canvas_save(5) + canvas_moveTo(7, 1, 1);",
         {}},
    };
    for (const Case& k : cases) {
        g_fills.clear();
        CANVAS* c = Drawing(k.body);
        ASSERT_NE(c, nullptr) << k.body;
        Frame();
        EXPECT_EQ(g_fills, k.fills) << k.body;
        Clear();
    }
}

TEST_F(CanvasObjectTest, GradientAndPathValuesAreScriptTypesFiveAndSix)
{
    // Gradient first, then Path (5 and 6 after the object type in an engine).
    EXPECT_EQ(CanvasPath_ScriptType()->id, CanvasGradient_ScriptType()->id + 1);
    CANVAS* c = Drawing("decl g = canvas_createLinearGradient(0, 0, 10, 0); "
                        "out = canvas_gradient_addColorStop(g, 0, 1) * 10 + canvas_gradient_addColorStop(3, 0, 1); "
                        "canvas_setFillStyle(C, g);");
    ASSERT_NE(c, nullptr);
    Frame();
    // Adding a stop answers 1 on a gradient and 0 on a plain number, giving 1 * 10 + 0.
    EXPECT_EQ(Var(c, "out"), 10);
    // Setting a gradient as the fill style changes the fill kind of the current state to 1.
    EXPECT_EQ(c->drawing.states[0].fillKind, 1);
}

int g_updates = 0;
// Counts UpdateBitmap calls, each one a rebuild of the gradient bitmap.
void CountUpdate(BITMAP*, const void*, int, int) { g_updates++; }

TEST_F(CanvasObjectTest, TheSameGradientUnderTheSameTransformIsNotRebuilt)
{
    GFX_DRIVER saved = Gfx_Driver;
    Gfx_Driver.UpdateBitmap = CountUpdate;
    g_updates = 0;
    CANVAS* c =
        Drawing("decl g = canvas_createLinearGradient(0, 0, 100, 0); canvas_gradient_addColorStop(g, 0, {1, 1, 0, 0}); "
                "canvas_gradient_addColorStop(g, 1, {1, 0, 0, 1}); canvas_setFillStyle(C, g); "
                "canvas_fillRect(C, 0, 0, 10, 10); canvas_fillRect(C, 20, 0, 10, 10); "
                "canvas_translate(C, 5, 0); canvas_fillRect(C, 0, 20, 10, 10);");
    ASSERT_NE(c, nullptr);
    Frame();
    EXPECT_EQ(g_updates, 2); // once for the gradient, once more for the new transform
    ASSERT_NE(c->gradientBitmap, nullptr);
    const u8* px = static_cast<const u8*>(c->gradientBitmap->pixels);
    i32 w = c->gradientBitmap->width;
    // Under the translation by 5 the red end sits at x = 5.
    i32 s = c->gradientBitmap->scaleShift;
    // Bytes are red, green, blue, alpha. At logical x = 5, shifted to pixels by the scale, the red
    // byte is full.
    EXPECT_EQ(px[4 * ((5 << s))], 255);
    EXPECT_GT(px[4 * (w - 1) + 2], 230); // nearly blue at the right edge (blue ends at x = 105)
    EXPECT_LT(px[4 * (w - 1)], 25);
    Frame(); // the next redraw starts at identity: a rebuild again
    // Each frame adds two rebuilds, since the redraw starts at identity again.
    EXPECT_EQ(g_updates, 4);
    Gfx_Driver = saved;
}

// A driver without programs: shapes are drawn without their shadows.
TEST_F(CanvasObjectTest, NoBlurProgramDrawsTheShapeWithoutItsShadow)
{
    // Without programs there is no blur, so a shadow cannot be drawn; only the plain fill must
    // come out.
    EXPECT_EQ(Canvas_Programs()->blur, nullptr);
    CANVAS* c = Drawing("canvas_setShadowColor(C, {1, 0, 0}); canvas_setShadowBlur(C, 4); "
                        "canvas_fillRect(C, 10, 10, 20, 10);");
    ASSERT_NE(c, nullptr);
    RecordingDriver_Clear();
    Frame();
    for (const std::string& l : RecordingDriver_Log()) EXPECT_EQ(l.find("DrawVertexArrays"), std::string::npos) << l;
    EXPECT_EQ(g_fills.size(), 1u);
}

TEST_F(CanvasObjectTest, ImageDimensionsAreLogicalAndMissingImagesGiveZero)
{
    // The canvas's own redraw is not what this test checks. The dimensions come from separately
    // compiled functions run through the VM.
    CANVAS* c = Drawing("out = image_getDimensions('object/fader_bar_bottom'); ");
    ASSERT_NE(c, nullptr);
    SCRIPT* s = Object_AddScript(c, "t()");
    ASSERT_NE(s, nullptr);
    s->source.Assign("return image_getDimensions('object/fader_bar_bottom');");
    ASSERT_TRUE(Script_Compile(s));
    u32 n = 0;
    SCRIPT_VALUE* v = Parser_Run(&engine->vm, &s->functionSymbol.code, &n, nullptr, nullptr, 0);
    ASSERT_EQ(n, 2u);
    EXPECT_EQ(Parser_ToInt(&v[0]), 40); // at either scale: the @2x bitmap is 80 x 40 at shift 1
    EXPECT_EQ(Parser_ToInt(&v[1]), 20);
    // An unknown name has an entry without bitmap data: (0, 0). No text: 0.
    const char* bodies[] = {"return image_getDimensions('no/such/image');", "return image_getDimensions(3);"};
    const char* headers[] = {"u()", "w()"};
    for (u32 k = 0; k < 2; k++) {
        SCRIPT* u = Object_AddScript(c, headers[k]);
        ASSERT_NE(u, nullptr);
        u->source.Assign(bodies[k]);
        ASSERT_TRUE(Script_Compile(u));
        v = Parser_Run(&engine->vm, &u->functionSymbol.code, &n, nullptr, nullptr, 0);
        // An unknown name still answers two values, both 0, while a number argument answers a
        // single 0.
        ASSERT_EQ(n, k == 0 ? 2u : 1u) << bodies[k];
        EXPECT_EQ(Parser_ToInt(&v[0]), 0) << bodies[k];
    }
}

std::vector<std::string> g_bitmaps;
void RecordBitmap(int x, int y, BITMAP* b, COLOR tint, u32 flags)
{
    // The width is logged in logical units, pixel width >> scale shift, so the same line holds at
    // every scale.
    g_bitmaps.push_back(std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(b->width >> b->scaleShift) +
                        "," + std::to_string(tint) + "," + std::to_string(flags));
}

TEST_F(CanvasObjectTest, ImagesAreKeptOnceAndUnknownNamesDrawNothing)
{
    GFX_DRIVER saved = Gfx_Driver;
    Gfx_Driver.DrawBitmap = RecordBitmap;
    g_bitmaps.clear();
    CANVAS* c = Drawing("canvas_setImageStyle(C, {1, 0, 0}); canvas_drawImage(C, 'object/fader_bar_bottom', 3.7, 4); "
                        "canvas_drawImage(C, 'object/fader_bar_bottom', 5, 6); canvas_drawImage(C, 'nothing', 0, 0);");
    ASSERT_NE(c, nullptr);
    Frame();
    // The driver is restored right after the frame, before any assertion can return early.
    Gfx_Driver = saved;
    // The x of 3.7 is drawn at 3. The unknown name adds no line, and one image entry serves both
    // draws.
    EXPECT_EQ(g_bitmaps, (std::vector<std::string>{"3,4,40,1618935808,16", "5,6,40,1618935808,16"})); // tint 0x607F0000
    EXPECT_EQ(c->images.size(), 1u);
}

// A driver that makes the canvas's programs (tokens standing for them) and
// records the uniform values it is given.
int g_programTokens[3];
std::vector<std::string> g_uniforms;

void* FakeProgram(const char*, const char* fragment)
{
    for (int i = 0; i < 3; i++)
        if (fragment == Canvas_ProgramSource(i, true)) return &g_programTokens[i];
    return nullptr;
}

void RecordUniformFloat(void*, const char* name, const float* v, int count)
{
    std::string line = std::string(name) + "=";
    for (int i = 0; i < count; i++) {
        char n[32];
        snprintf(n, sizeof n, i ? ",%g" : "%g", double(v[i]));
        line += n;
    }
    g_uniforms.push_back(line);
    // The uniform is also logged with the driver's calls, so its place among the draw calls can be
    // checked.
    RecordingDriver_Log().push_back("SetUniformFloat(" + std::string(name) + ")");
}

void RecordUniformInt(void*, const char* name, const int* v, int count)
{
    g_uniforms.push_back(std::string(name) + "=" + std::to_string(count ? v[0] : 0));
    RecordingDriver_Log().push_back("SetUniformInt(" + std::string(name) + ")");
}

class CanvasProgramTest : public CanvasObjectTest {
protected:
    void SetUp() override
    {
        CanvasObjectTest::SetUp();
        saved = Gfx_Driver;
        Gfx_Driver.CreateProgram = FakeProgram;
        Gfx_Driver.SetUniformFloat = RecordUniformFloat;
        Gfx_Driver.SetUniformInt = RecordUniformInt;
        // Registering again after the driver swap lets the canvas make its programs through
        // FakeProgram.
        Canvas_Register(engine);
        g_uniforms.clear();
    }
    void TearDown() override
    {
        Clear();
        // Programs are freed before the real driver comes back.
        Canvas_FreePrograms();
        Gfx_Driver = saved;
        CanvasObjectTest::TearDown();
    }
    // The recorded calls from the first one starting with from, up to count lines.
    std::vector<std::string> Calls()
    {
        std::vector<std::string> out;
        // Every recorded line is kept in order except glyph drawing.
        for (const std::string& line : RecordingDriver_Log())
            if (line.rfind("Glyph", 0) != 0) out.push_back(line);
        return out;
    }

public:
    std::string P(const void* p)
    {
        char s[32];
        // Expected lines are built with the same %p formatting as the driver's log; a null program
        // shows as UseProgram((nil)).
        snprintf(s, sizeof s, "%p", p);
        return s;
    }
    GFX_DRIVER saved;
};

size_t CountPrefix(const std::vector<std::string>& lines, const std::string& prefix)
{
    size_t n = 0;
    for (const std::string& l : lines) n += l.rfind(prefix, 0) == 0;
    return n;
}

// Circle 1 of the radial program is the smaller one: r1 50, r2 10 puts
// offset 0 on the circle of radius 10. The ramp is built once for the stops:
// neither a transform nor other geometry with the same stops rebuilds it.
TEST_F(CanvasProgramTest, GradientFillsDrawWithTheProgramsAndBuildTheRampOncePerStops)
{
    CANVAS* c =
        Drawing("decl g = canvas_createRadialGradient(10, 10, 50, 20, 10, 10); "
                "canvas_gradient_addColorStop(g, 0, {1, 1, 0, 0}); canvas_gradient_addColorStop(g, 1, {1, 0, 0, "
                "1}); canvas_setFillStyle(C, g); canvas_fillRect(C, 0, 0, 10, 10); canvas_translate(C, 5, 0); "
                "canvas_fillRect(C, 20, 0, 10, 10); decl h = canvas_createLinearGradient(0, 0, 50, 50); "
                "canvas_gradient_addColorStop(h, 0, {1, 1, 0, 0}); canvas_gradient_addColorStop(h, 1, {1, 0, 0, "
                "1}); canvas_setFillStyle(C, h); canvas_fillRect(C, 0, 0, 10, 10); "
                "canvas_gradient_addColorStop(h, 0.5, {0, 1, 0}); canvas_setFillStyle(C, h); "
                "canvas_fillRect(C, 0, 0, 10, 10);");
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->ramp, nullptr);
    // Programs draw the gradients, so no gradient bitmap is built.
    EXPECT_EQ(c->gradientBitmap, nullptr);
    RecordingDriver_Clear();
    Frame();
    std::vector<std::string> calls = Calls();
    // One ramp update serves both the radial gradient and the linear one with the same two stops.
    // The second update comes only when the third stop changes the stops.
    EXPECT_EQ(CountPrefix(calls, "UpdateBitmap(" + P(c->ramp) + ",1024,1)"), 2u); // the third stop only
    EXPECT_EQ(CountPrefix(calls, "UpdateBitmap("), 2u);
    std::string radial = "UseProgram(" + P(&g_programTokens[CANVAS_PROGRAM_RADIAL]) + ")";
    std::string linear = "UseProgram(" + P(&g_programTokens[CANVAS_PROGRAM_LINEAR]) + ")";
    auto at = std::find(calls.begin(), calls.end(), radial);
    ASSERT_NE(at, calls.end());
    std::vector<std::string> fill(at, at + 10 < calls.end() ? at + 10 : calls.end());
    EXPECT_EQ(fill,
              (std::vector<std::string>{radial, "SetUniformFloat(p1)", "SetUniformFloat(p2)", "SetUniformFloat(r1)",
                                        "SetUniformFloat(r2)", "SetUniformFloat(A)", "SetUniformTexture(tex,0)",
                                        "GetAttribLocation(position)", "DrawVertexArrays(1,4)", "UseProgram((nil))"}));
    // Each gradient fills twice. The translation between the radial fills does not switch programs
    // or rebuild the ramp.
    EXPECT_EQ(CountPrefix(calls, radial), 2u);
    EXPECT_EQ(CountPrefix(calls, linear), 2u);
    std::vector<std::string> first(g_uniforms.begin(), g_uniforms.begin() + 5);
    EXPECT_EQ(first, (std::vector<std::string>{"p1=20,10", "p2=10,10", "r1=10", "r2=50", "A=-1500"}));
    // Two radial fills of five float uniforms each fill entries 0 to 9, so entry 10 starts the
    // first linear fill. Texture uniforms are not recorded here.
    EXPECT_EQ(g_uniforms[10], "p1=0,0");
    EXPECT_EQ(g_uniforms[11], "p2=50,50");
    // The ramp: offset 0 red, offset 0.5 green, offset 1 blue (red, green, blue, alpha bytes).
    const u8* ramp = static_cast<const u8*>(c->ramp->pixels);
    EXPECT_EQ((std::vector<int>{ramp[0], ramp[1], ramp[2], ramp[3]}), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ((std::vector<int>{ramp[4 * 1023], ramp[4 * 1023 + 1], ramp[4 * 1023 + 2], ramp[4 * 1023 + 3]}),
              (std::vector<int>{0, 0, 255, 255}));
    // Offset 0.5 sits at ramp pixel 512 and must be nearly pure green.
    EXPECT_GT(ramp[4 * 512 + 1], 250);
}

// The shadow pass around a fill: the shape into the cleared shadow target, a
// white horizontal blur into A, a vertical one moved and tinted into B, then
// B and the shape on the main target. A 100 x 50 canvas at scale shift 1 has
// 200 x 100 main and shadow targets, 100 x 50 blur targets, W, H = 128, 64.
TEST_F(CanvasProgramTest, ShadowPassAroundAFillTable)
{
    // With anti-aliasing the main and shadow targets are multisampled and resolved.
    auto expected = [this](CANVAS* c, int antiAliasing) {
        auto begin = [&](BITMAP* b) {
            return antiAliasing ? "BeginRenderTargetMultisample(" + P(b) + ",2)" : "BeginRenderTarget(" + P(b) + ")";
        };
        auto end = [&](BITMAP* b, int resolve) {
            return antiAliasing ? "ResolveRenderTarget(" + P(b) + "," + std::to_string(resolve) + ")"
                                : "EndRenderTarget(" + P(b) + ")";
        };
        const std::string clear = "ClearRect(0,0,100,50,0x40000000)";
        return std::vector<std::string>{end(c->mainTarget, 0),
                                        begin(c->shadowTarget),
                                        clear,
                                        end(c->shadowTarget, 1),
                                        "SetTransform(1,0,0,0,1,0)",
                                        "BeginRenderTarget(" + P(c->blurA) + ")",
                                        clear,
                                        "DrawVertexArrays(2,4)",
                                        "EndRenderTarget(" + P(c->blurA) + ")",
                                        "BeginRenderTarget(" + P(c->blurB) + ")",
                                        clear,
                                        "DrawVertexArrays(2,4)",
                                        "EndRenderTarget(" + P(c->blurB) + ")",
                                        begin(c->mainTarget),
                                        "DrawBitmap(0,0," + P(c->blurB) + ",0x000000,0)",
                                        "DrawBitmap(0,0," + P(c->shadowTarget) + ",0x000000,0)",
                                        "SetTransform(2,0,0,0,2,0)"};
    };
    struct Case {
        int antiAliasing;
    } cases[] = {{0}, {1}};
    // Scale option 1 gives the canvas a scale shift of 1, so its main and shadow targets are twice
    // the logical size.
    Resource_SetOption(&Resource_Manager, RESOURCE_OPTION_SCALE, 1);
    for (const Case& k : cases) {
        Canvas_SetAntiAliasing(k.antiAliasing);
        CANVAS* c = Drawing("canvas_scale(C, 2, 2); canvas_setShadowColor(C, {0.5, 1, 0, 0}); "
                            "canvas_setShadowBlur(C, 4); canvas_setShadowOffset(C, 6, -3); "
                            "canvas_fillRect(C, 10, 10, 20, 10);");
        ASSERT_NE(c, nullptr);
        ASSERT_NE(c->blurB, nullptr);
        EXPECT_EQ(c->mainTarget->width, 200);
        EXPECT_EQ(c->shadowTarget->height, 100);
        EXPECT_EQ(c->blurA->width, 100);
        EXPECT_EQ(c->blurB->height, 50);
        EXPECT_EQ(c->blurA->scaleShift, 0);
        RecordingDriver_Clear();
        g_fills.clear();
        g_uniforms.clear();
        Frame();
        std::vector<std::string> pass;
        bool in = false;
        for (const std::string& l : Calls()) {
            // The pass starts at the end or resolve of the main target and stops at the
            // transform's restore to scale 2. Use, Get and Set lines other than SetTransform are
            // left out.
            if (l.rfind(k.antiAliasing ? "ResolveRenderTarget" : "EndRenderTarget", 0) == 0) in = true;
            if (!in || l.rfind("Use", 0) == 0 || l.rfind("Set", 0) == 0 && l.rfind("SetTransform", 0) != 0 ||
                l.rfind("Get", 0) == 0)
                continue;
            pass.push_back(l);
            if (l.rfind("SetTransform(2", 0) == 0) break;
        }
        EXPECT_EQ(pass, expected(c, k.antiAliasing)) << "anti-aliasing " << k.antiAliasing;
        EXPECT_EQ(g_fills.size(), 1u); // the shape, drawn once into the shadow target
        // Blur 4 gives sigma 2 and side 4. gaussianX is 1 / (2 * sqrt(2 pi)) = 0.199471 and
        // gaussianY is exp(-1 / (2 * 2^2)) = 0.882497. The steps are 1 / W = 1 / 128 across, then
        // 1 / H = 1 / 64 down. The offset (6, -3) becomes 6 / 128 and -3 / 64. The first blur is
        // white and the second carries the shadow colour.
        EXPECT_EQ(g_uniforms,
                  (std::vector<std::string>{"side=4", "sigma=2", "gaussianX=0.199471", "gaussianY=0.882497",
                                            "offset=0,0", "blur_step=0.0078125,0", "col=1,1,1,1", "side=4", "sigma=2",
                                            "gaussianX=0.199471", "gaussianY=0.882497", "offset=0.046875,-0.046875",
                                            "blur_step=0,0.015625", "col=1,0,0,0.5"}))
            << "anti-aliasing " << k.antiAliasing;
        Clear();
    }
    // Anti-aliasing and scale are set back so that later tests start from the defaults.
    Canvas_SetAntiAliasing(0);
    Resource_SetOption(&Resource_Manager, RESOURCE_OPTION_SCALE, 0);
}

// Each sub-path of a stroke has its own shadow pass; alpha 0, or no blur and
// no offset, draws none.
TEST_F(CanvasProgramTest, ShadowPassesPerStrokedSubPathAndNoneWithoutAShadow)
{
    struct Case {
        const char* shadow;
        size_t passes;
    } cases[] = {
        {"canvas_setShadowColor(C, {1, 0, 0}); canvas_setShadowBlur(C, 4);", 2},
        {"canvas_setShadowColor(C, {1, 0, 0}); canvas_setShadowOffset(C, 0, 2);", 2},
        {"canvas_setShadowColor(C, {0, 1, 0, 0}); canvas_setShadowBlur(C, 4);", 0},
        {"canvas_setShadowColor(C, {1, 0, 0});", 0},
    };
    for (const Case& k : cases) {
        CANVAS* c =
            Drawing(std::string(k.shadow) + " canvas_beginPath(C); canvas_moveTo(C, 10, 10); canvas_lineTo(C, 40, 10); "
                                            "canvas_moveTo(C, 10, 30); canvas_lineTo(C, 40, 30); canvas_stroke(C);");
        ASSERT_NE(c, nullptr);
        RecordingDriver_Clear();
        g_fills.clear();
        Frame();
        std::vector<std::string> calls = Calls();
        EXPECT_EQ(CountPrefix(calls, "BeginRenderTarget(" + P(c->shadowTarget) + ")"), k.passes) << k.shadow;
        // Each pass ends with blurB drawn onto the main target, so the count of these draws
        // matches the count of passes.
        EXPECT_EQ(CountPrefix(calls, "DrawBitmap(0,0," + P(c->blurB) + ","), k.passes) << k.shadow;
        // Each of the two sub-paths is stroked once, whether or not a shadow pass surrounds it.
        EXPECT_EQ(g_fills.size(), 2u) << k.shadow;
        Clear();
    }
}

} // namespace
