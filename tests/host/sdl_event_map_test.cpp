// The SDL input mapping over constructed events (no display needed).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/sdl2/event_map.h"
#include "windows/window_msg.h"

namespace {

// Keeps a mapped message's code and both parameters so that expected lists compare with ==.
// PrintTo shows the code in hex when a comparison fails.
struct Msg {
    int code;
    long p1, p2;
    bool operator==(const Msg& o) const { return code == o.code && p1 == o.p1 && p2 == o.p2; }
};

void PrintTo(const Msg& m, std::ostream* os)
{
    *os << "{0x" << std::hex << m.code << std::dec << ", " << m.p1 << ", " << m.p2 << "}";
}

// Only window 7 has a known screen position, (100, 50), so positions in window 7 come out shifted
// by that much. Any other id returns false.
bool Position(u32 id, int* x, int* y)
{
    if (id != 7) return false;
    *x = 100;
    *y = 50;
    return true;
}

class EventMap : public ::testing::Test {
protected:
    // Mapper state carried across Map calls within one test. The key tests depend on it: the text
    // that follows Ctrl+a gives no character.
    SDL2_INPUT input = {};
    std::vector<SDL2_MESSAGE> out;
    // out is cleared before each call, and only code, p1 and p2 are copied. The drop test reads
    // the path fields from out directly.
    std::vector<Msg> Map(const SDL_Event& e)
    {
        out.clear();
        Sdl2_MapEvent(e, &input, Position, &out);
        std::vector<Msg> got;
        for (auto& m : out) got.push_back({m.code, m.p1, m.p2});
        return got;
    }
    static SDL_Event Key(u32 type, SDL_Keycode sym, u16 mod)
    {
        SDL_Event e = {};
        e.type = type;
        e.key.windowID = 7;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        return e;
    }
    static SDL_Event Text(const char* text)
    {
        SDL_Event e = {};
        e.type = SDL_TEXTINPUT;
        // Copying at most size - 1 bytes into the zeroed event keeps a terminating NUL. The event
        // has no window id.
        strncpy(e.text.text, text, sizeof e.text.text - 1);
        return e;
    }
    static SDL_Event Button(u32 type, u8 button, u8 clicks, int x, int y)
    {
        SDL_Event e = {};
        e.type = type;
        e.button.windowID = 7;
        e.button.button = button;
        e.button.clicks = clicks;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
};

} // namespace

TEST_F(EventMap, MouseButtonsAndClicksAtScreenPositions)
{
    struct {
        SDL_Event e;
        std::vector<Msg> want;
    } cases[] = {
        {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 5, 6), {{MSG_LBUTTONDOWN, 105, 56}}},
        {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2, 5, 6), {{MSG_LBUTTONDBLCLK, 105, 56}}},
        {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 3, 5, 6), {{MSG_LBUTTONTRPLCLK, 105, 56}}},
        {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 4, 5, 6), {{MSG_LBUTTONDOWN, 105, 56}}},
        {Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 2, 0, 0), {{MSG_LBUTTONUP, 100, 50}}},
        {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 1, 1), {{MSG_RBUTTONDOWN, 101, 51}}},
        {Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 1, 1, 1), {{MSG_RBUTTONUP, 101, 51}}},
        {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, 1, 1), {}},
    };
    for (auto& c : cases) EXPECT_EQ(Map(c.e), c.want);
    SDL_Event move = {};
    move.type = SDL_MOUSEMOTION;
    move.motion.windowID = 9; // unknown window: its own position
    move.motion.x = 3;
    move.motion.y = 4;
    EXPECT_EQ(Map(move), (std::vector<Msg>{{MSG_MOUSEMOVE, 3, 4}}));
}

TEST_F(EventMap, WheelSendsOneMessagePerAxisHorizontalFirst)
{
    struct {
        float x, y;
        u32 direction;
        std::vector<int> want;
    } cases[] = {
        {1, 1, SDL_MOUSEWHEEL_NORMAL, {MSG_VWHEELRIGHT, MSG_VWHEELUP}},
        {-3, -0.5f, SDL_MOUSEWHEEL_NORMAL, {MSG_VWHEELLEFT, MSG_VWHEELDOWN}},
        {0, 2, SDL_MOUSEWHEEL_NORMAL, {MSG_VWHEELUP}},
        {1, 0, SDL_MOUSEWHEEL_FLIPPED, {MSG_VWHEELLEFT}},
        {0, 0, SDL_MOUSEWHEEL_NORMAL, {}},
    };
    for (auto& c : cases) {
        SDL_Event e = {};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = 7;
        e.wheel.preciseX = c.x;
        e.wheel.preciseY = c.y;
        e.wheel.direction = c.direction;
        e.wheel.mouseX = 10;
        e.wheel.mouseY = 20;
        std::vector<Msg> want;
        // The mouse at (10, 20) in window 7 is reported at (110, 70).
        for (int code : c.want) want.push_back({code, 110, 70});
        EXPECT_EQ(Map(e), want) << c.x << "," << c.y;
    }
}

TEST_F(EventMap, KeysModifiersAndCharacters)
{
    // "a": the key upper-cased, then the character from the text event.
    EXPECT_EQ(Map(Key(SDL_KEYDOWN, SDLK_a, 0)), (std::vector<Msg>{{MSG_KEYDOWN, 65, 0}}));
    EXPECT_EQ(Map(Text("a")), (std::vector<Msg>{{MSG_CHAR, 97, 0}}));
    EXPECT_EQ(Map(Key(SDL_KEYUP, SDLK_a, 0)), (std::vector<Msg>{{MSG_KEYUP, 65, 0}}));
    // Shift then "A": the modifier before its key.
    EXPECT_EQ(Map(Key(SDL_KEYDOWN, SDLK_LSHIFT, KMOD_LSHIFT)), (std::vector<Msg>{{MSG_KEYDOWN, 1, 0}}));
    EXPECT_EQ(Map(Key(SDL_KEYDOWN, SDLK_a, KMOD_LSHIFT)), (std::vector<Msg>{{MSG_KEYDOWN, 65, 0}}));
    EXPECT_EQ(Map(Text("A")), (std::vector<Msg>{{MSG_CHAR, 65, 0}}));
    EXPECT_EQ(Map(Key(SDL_KEYUP, SDLK_LSHIFT, 0)), (std::vector<Msg>{{MSG_KEYUP, 1, 0}}));
    // Ctrl is Command (2): Ctrl+a gives the key only.
    EXPECT_EQ(Map(Key(SDL_KEYDOWN, SDLK_a, KMOD_LCTRL)), (std::vector<Msg>{{MSG_KEYDOWN, 2, 0}, {MSG_KEYDOWN, 65, 0}}));
    EXPECT_EQ(Map(Text("a")), std::vector<Msg>{});
    // Ctrl+Q is the menu's Quit.
    EXPECT_EQ(Map(Key(SDL_KEYDOWN, SDLK_q, KMOD_LCTRL)), (std::vector<Msg>{{MSG_CLOSE, 0, 0}}));
    EXPECT_EQ(Map(Key(SDL_KEYUP, SDLK_q, KMOD_LCTRL)), std::vector<Msg>{});
    EXPECT_EQ(Map(Key(SDL_KEYUP, SDLK_LCTRL, 0)), (std::vector<Msg>{{MSG_KEYUP, 2, 0}}));
    // Alt, Shift and Command in that order when they change together.
    EXPECT_EQ(Map(Key(SDL_KEYDOWN, SDLK_x, KMOD_LALT | KMOD_RSHIFT | KMOD_RCTRL)),
              (std::vector<Msg>{{MSG_KEYDOWN, 4, 0}, {MSG_KEYDOWN, 1, 0}, {MSG_KEYDOWN, 2, 0}, {MSG_KEYDOWN, 88, 0}}));
    // A key-up with no modifiers releases all three held modifiers, in the same order, before the
    // key.
    EXPECT_EQ(Map(Key(SDL_KEYUP, SDLK_x, 0)),
              (std::vector<Msg>{{MSG_KEYUP, 4, 0}, {MSG_KEYUP, 1, 0}, {MSG_KEYUP, 2, 0}, {MSG_KEYUP, 88, 0}}));
}

TEST_F(EventMap, SpecialKeysAndText)
{
    struct {
        SDL_Keycode sym;
        std::vector<Msg> want;
    } cases[] = {
        {SDLK_RETURN, {{MSG_KEYDOWN, 13, 0}, {MSG_CHAR, 13, 0}}},
        {SDLK_KP_ENTER, {{MSG_KEYDOWN, 13, 0}, {MSG_CHAR, 13, 0}}},
        {SDLK_BACKSPACE, {{MSG_KEYDOWN, 257, 0}}},
        {SDLK_TAB, {{MSG_KEYDOWN, 258, 0}}},
        {SDLK_ESCAPE, {{MSG_KEYDOWN, 259, 0}}},
        {SDLK_END, {{MSG_KEYDOWN, 262, 0}}},
        {SDLK_HOME, {{MSG_KEYDOWN, 263, 0}}},
        {SDLK_LEFT, {{MSG_KEYDOWN, 264, 0}}},
        {SDLK_UP, {{MSG_KEYDOWN, 265, 0}}},
        {SDLK_RIGHT, {{MSG_KEYDOWN, 266, 0}}},
        {SDLK_DOWN, {{MSG_KEYDOWN, 267, 0}}},
        {SDLK_SPACE, {{MSG_KEYDOWN, 32, 0}}},
        {SDLK_F1, {}},
        {SDLK_PAGEUP, {{MSG_KEYDOWN, 260, 0}}},
        {SDLK_PAGEDOWN, {{MSG_KEYDOWN, 261, 0}}},
        {SDLK_INSERT, {{MSG_KEYDOWN, 268, 0}}},
        {SDLK_DELETE, {{MSG_KEYDOWN, 269, 0}}},
    };
    for (auto& c : cases) EXPECT_EQ(Map(Key(SDL_KEYDOWN, c.sym, 0)), c.want) << c.sym;
    // One MSG_CHAR per code point from 32 up; control characters and DEL send nothing.
    EXPECT_EQ(
        Map(Text("é~\x7f\x01€\xF0\x9D\x84\x9E")),
        (std::vector<Msg>{{MSG_CHAR, 0xE9, 0}, {MSG_CHAR, 126, 0}, {MSG_CHAR, 0x20AC, 0}, {MSG_CHAR, 0x1D11E, 0}}));
}

TEST_F(EventMap, DropsCarryTheUtf8PathAndQuitCloses)
{
    char path[] = "/tmp/Grüße/song.vdml";
    SDL_Event e = {};
    e.type = SDL_DROPFILE;
    e.drop.file = path;
    Map(e);
    ASSERT_EQ(out.size(), 1u);
    // Checked on out directly, since Msg keeps no path.
    EXPECT_EQ(out[0].code, MSG_DOCUMENT_DROP);
    EXPECT_TRUE(out[0].pointsAtPath);
    EXPECT_EQ(out[0].path, path);
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    // A window-system quit maps to the same close request as Ctrl+Q.
    EXPECT_EQ(Map(quit), (std::vector<Msg>{{MSG_CLOSE, 0, 0}}));
}
