/*
 * Builds SurfaceLCD objects from XML and feeds them MIDI through the engine, either directly or
 * through a queue filled from another thread. Each test then checks the shown text or the glyph
 * runs logged by the recording driver. The texts live in shared engine state (SurfaceLcdText,
 * cleared with Engine_ClearSurfaceTexts), so setup and teardown both clear it. Display 0 is the
 * two-line LCD fed by SysEx at offsets, display 1 is time-code digits from controllers, and
 * display 2 is two characters from controllers. Text written from another thread shows only after
 * Engine_DrainMidiInput and a frame, never at the write itself.
 */
#include <cstring>
#include <memory>
#include <thread>

#include "link/midi_ring.h"
#include "objects/object_class.h"
#include "objects/surface_lcd.h"
#include "runtime/engine.h"
#include "tests/objects/object_fixture.h"
#include "tests/support/recording_driver.h"

namespace {

class SurfaceLcdTest : public ObjectTest {
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        // The surface texts are engine-wide rather than per object, so leftovers from an earlier
        // test would show up in a new display's shownText.
        Engine_ClearSurfaceTexts();
        MackieDisplay_Register(engine);
    }
    void TearDown() override
    {
        Clear();
        MackieDisplay_Unregister();
        Engine_ClearSurfaceTexts();
        // FixedTextsInTheEditor turns editor mode on, and it has to be off again for the next
        // test's objects.
        engine->editorMode = 0;
        ObjectTest::TearDown();
    }
    MACKIEDISPLAY* Make(const std::string& attributes, int w = 400, int h = 60)
    {
        return static_cast<MACKIEDISPLAY*>(FromXml("SurfaceLCD", attributes, 10, 10, w, h));
    }
    // Delivers the bytes as if received on that port at time 0, handled at once on the calling
    // thread with no queue.
    void Midi(u32 port, std::vector<u8> bytes) { Engine_HandleMidi(engine, port, bytes.data(), u32(bytes.size()), 0); }
};

TEST_F(SurfaceLcdTest, FixedTextsInTheEditor)
{
    engine->editorMode = 1;
    // In editor mode each display kind shows a fixed sample: two 56-character lines for display 0,
    // a time-code pattern for display 1, and two characters for display 2.
    const char* expected[] = {"Track1 Track2 Track3 Track4 Track5 Track6 Track7 Track8 "
                              "0      0      0      0      0      0      0      0      ",
                              "00.00.000.000", "Tr."};
    for (int display = 0; display < 3; display++) {
        SCOPED_TRACE(display);
        MACKIEDISPLAY* m = Make("display=\"" + std::to_string(display) + "\"");
        ASSERT_NE(m, nullptr);
        Frame();
        EXPECT_EQ(Str(&m->shownText), expected[display]);
        Clear();
    }
}

TEST_F(SurfaceLcdTest, DisplayCodes)
{
    struct CASE {
        u8 code;
        const char* shown;
    };
    // In these cases the bit 0x40 adds a dot after the character of the remaining bits: 0x71 is
    // 0x31 ("1") plus 0x40, and 0x41 is 0x01 ("A") plus 0x40.
    const CASE cases[] = {{0x30, "0"}, {0x71, "1."}, {0x32, "2"}, {0x05, "E"}, {0x20, " "}, {0x41, "A."}};
    for (const CASE& c : cases) {
        cstring<8> out;
        MackieDisplay_AppendCode(&out, c.code);
        EXPECT_EQ(Str(&out), c.shown) << int(c.code);
    }
    MACKIEDISPLAY* m = Make("display=\"1\" target=\"3\"");
    ASSERT_NE(m, nullptr);
    // Time-code digits arrive right to left on controllers 64..73.
    Midi(3, {0xB0, 73, 0x30, 0xB0, 72, 0x71, 0xB0, 71, 0x32});
    Frame();
    EXPECT_EQ(Str(&m->shownText).substr(0, 4), "01.2");
}

TEST_F(SurfaceLcdTest, LcdOffsetsAndPadding)
{
    MACKIEDISPLAY* m = Make("");
    ASSERT_NE(m, nullptr);
    auto lcd = [&](u8 offset, const char* text) {
        // SysEx with the LCD write header, then the character offset into the 112-character text,
        // then the characters, then 0xF7.
        std::vector<u8> bytes = {0xF0, 0x00, 0x00, 0x66, 0x14, 0x12, offset};
        for (const char* p = text; *p; p++) bytes.push_back(u8(*p));
        bytes.push_back(0xF7);
        Midi(0, bytes);
    };
    // Offset 56 is the first character of the second 56-character line; offset 100 puts "Tail" 12
    // characters before the end.
    lcd(56, "Lower");
    lcd(100, "Tail");
    Frame();
    std::string shown = Str(&m->shownText);
    // Writes past the start leave the text padded out to both full lines (2 × 56 = 112), with each
    // write kept at its offset.
    ASSERT_EQ(shown.size(), 112u);
    EXPECT_EQ(shown.substr(56, 5), "Lower");
    EXPECT_EQ(shown.substr(100, 4), "Tail");
    RecordingDriver_Clear();
    MackieDisplay_Redraw(m, 400, 60);
    std::vector<std::string> runs;
    for (const std::string& line : RecordingDriver_Log())
        if (line.rfind("DrawGlyphRun(\"", 0) == 0) runs.push_back(line.substr(14, line.find('"', 14) - 14));
    // One glyph run per line, so the second run is the lower line and starts with the text written
    // at offset 56.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].rfind("Lower", 0), 0u) << runs[1];
}

TEST_F(SurfaceLcdTest, ShortTextIsPaddedToTwoLines)
{
    MACKIEDISPLAY* m = Make("");
    ASSERT_NE(m, nullptr);
    // A text shorter than one line is shown as it is, yet redraw still draws two runs, one per
    // line.
    std::strcpy(SurfaceLcdText[0], "Short"); // as if the state held a short text
    Frame();
    EXPECT_EQ(Str(&m->shownText), "Short");
    RecordingDriver_Clear();
    MackieDisplay_Redraw(m, 400, 60);
    int runs = 0;
    for (const std::string& line : RecordingDriver_Log())
        if (line.rfind("DrawGlyphRun(", 0) == 0) runs++;
    EXPECT_EQ(runs, 2);
}

TEST_F(SurfaceLcdTest, MinimumAndPassThrough)
{
    MACKIEDISPLAY* m = Make("", 10, 10);
    ASSERT_NE(m, nullptr);
    // 10 × 10 is raised to the 50 × 28 minimum, and a later resize below it is raised again.
    EXPECT_EQ(m->rect.width, 50);
    EXPECT_EQ(m->rect.height, 28);
    Window_SetSize(m, 20, 5, 0);
    EXPECT_EQ(m->rect.width, 50);
    EXPECT_EQ(m->rect.height, 28);
    // A mouse hit test answers -1, so the display does not take the press.
    EXPECT_EQ(Window_SendMessage(m, MSG_MOUSE_HIT, 1, 1, 0), -1);
}

TEST_F(SurfaceLcdTest, MidiFromAnotherThreadShowsAtTheTick)
{
    MACKIEDISPLAY* m = Make("display=\"2\" target=\"1\"");
    ASSERT_NE(m, nullptr);
    auto ring = std::make_unique<MIDIRING>();
    MidiRing_Init(ring.get());
    // The port's own queue is saved and restored at the end so later tests get the engine's setup
    // back.
    MIDIRING* saved = engine->midiPorts[1].inputQueue;
    engine->midiPorts[1].inputQueue = ring.get();
    Frame();
    std::string before = Str(&m->shownText);
    std::thread writer([&] {
        const u8 bytes[] = {0xB0, 75, 0x01, 0xB0, 74, 0x02};
        // Called from another thread, Engine_MidiInput only puts the bytes in the port's queue;
        // controllers 75 and 74 carry the two characters of display 2.
        Engine_MidiInput(nullptr, &engine->midiPorts[1], bytes, sizeof bytes, 0, nullptr);
    });
    writer.join();
    Frame();
    // A frame alone does not read the queue; only Engine_DrainMidiInput hands the queued bytes to
    // the handlers, here on the main thread.
    EXPECT_EQ(Str(&m->shownText), before); // queued, not yet handled
    Engine_DrainMidiInput(engine);
    Frame();
    EXPECT_EQ(Str(&m->shownText), "AB");
    engine->midiPorts[1].inputQueue = saved;
    MidiRing_Destroy(ring.get());
}

} // namespace
