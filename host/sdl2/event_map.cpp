// Mouse, wheel, keyboard, text and drops. Screen positions are the window's
// position plus the event's position in it.
#include "host/sdl2/event_map.h"
#include "host/pump.h"

#include <string_view>

#include "render/text/string_decoder.h"

namespace {
// The window system's message numbers for the messages made here; drops use
// HOSTEVENT_DOCUMENT_DROP from the pump instead.
enum : int {
    MSG_CLOSE = 0xD,
    MSG_MOUSEMOVE = 0x20,
    MSG_LBUTTONDOWN = 0x21,
    MSG_LBUTTONDBLCLK = 0x22,
    MSG_LBUTTONTRPLCLK = 0x23,
    MSG_LBUTTONUP = 0x24,
    MSG_RBUTTONDOWN = 0x27,
    MSG_RBUTTONUP = 0x28,
    MSG_VWHEELDOWN = 0x29,
    MSG_VWHEELUP = 0x2A,
    MSG_VWHEELLEFT = 0x2B,
    MSG_VWHEELRIGHT = 0x2C,
    MSG_KEYDOWN = 0x30,
    MSG_KEYUP = 0x31,
    MSG_CHAR = 0x32,
};

// The record is zeroed first, so messages made here carry no path or rectangle and both pointer
// flags stay false.
void Add(std::vector<SDL2_MESSAGE>* out, int code, long p1, long p2)
{
    SDL2_MESSAGE m = {};
    m.code = code;
    m.p1 = p1;
    m.p2 = p2;
    out->push_back(std::move(m));
}

// A given screen point wins; otherwise the window's position is added to the event's place: a
// window at (100, 50) and an event at (10, 20) give (110, 70). An unknown window adds (0, 0).
void Screen(SDL2_WINDOWPOSITION position, u32 windowId, int x, int y, long* sx, long* sy,
            const SDL2_POINT* screen = nullptr)
{
    if (screen) {
        *sx = screen->x;
        *sy = screen->y;
        return;
    }
    int wx = 0, wy = 0;
    if (position) position(windowId, &wx, &wy);
    *sx = long(wx) + x;
    *sy = long(wy) + y;
}

// Option, Shift and Command in this order, each when it changed, before the
// event that carried the change.
void Modifiers(u16 mod, SDL2_INPUT* input, std::vector<SDL2_MESSAGE>* out)
{
    // Each entry pairs the modifier's state now with its stored state and the key code sent for
    // it: 4 for Alt, 1 for Shift and 2 for Ctrl.
    struct {
        bool now;
        bool* stored;
        int code;
    } keys[] = {
        {(mod & KMOD_ALT) != 0, &input->alt, 4},
        {(mod & KMOD_SHIFT) != 0, &input->shift, 1},
        {(mod & KMOD_CTRL) != 0, &input->command, 2},
    };
    for (auto& k : keys) {
        // An unchanged modifier sends nothing, so key events repeated with Shift held produce a
        // single key-down for Shift.
        if (k.now == *k.stored) continue;
        *k.stored = k.now;
        Add(out, k.now ? MSG_KEYDOWN : MSG_KEYUP, k.code, 0);
    }
}
} // namespace

int Sdl2_KeyCode(SDL_Keycode key)
{
    // Special keys map to fixed codes: 13 for both Return keys, 257-269 for editing and movement
    // keys, and 277 for F5.
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 13;
    case SDLK_BACKSPACE: return 257;
    case SDLK_TAB: return 258;
    case SDLK_ESCAPE: return 259;
    case SDLK_END: return 262;
    case SDLK_HOME: return 263;
    case SDLK_LEFT: return 264;
    case SDLK_UP: return 265;
    case SDLK_RIGHT: return 266;
    case SDLK_DOWN: return 267;
    case SDLK_PAGEUP: return 260;
    case SDLK_PAGEDOWN: return 261;
    case SDLK_INSERT: return 268;
    case SDLK_DELETE: return 269;
    // The product's synchro key.
    case SDLK_F5: return 277;
    default: break;
    }
    // Printable ASCII passes through with lower-case letters raised by 32, so 'a' (97) gives 'A'
    // (65); every other key gives 0.
    if (key >= 32 && key <= 126) return key >= 'a' && key <= 'z' ? int(key) - 32 : int(key);
    return 0;
}

void Sdl2_MapEvent(const SDL_Event& e, SDL2_INPUT* input, SDL2_WINDOWPOSITION position, std::vector<SDL2_MESSAGE>* out,
                   const SDL2_POINT* screen)
{
    long x, y;
    switch (e.type) {
    // Motion is always placed from the window's position; the screen point is used only for
    // buttons and the wheel.
    case SDL_MOUSEMOTION:
        Screen(position, e.motion.windowID, e.motion.x, e.motion.y, &x, &y);
        Add(out, MSG_MOUSEMOVE, x, y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        Screen(position, e.button.windowID, e.button.x, e.button.y, &x, &y, screen);
        if (e.button.button == SDL_BUTTON_LEFT) {
            // Ctrl stands for Command here, so a Ctrl-click stays a left click.
            int code = MSG_LBUTTONUP;
            // SDL's click count chooses the message: 2 gives a double-click, 3 a triple-click, and
            // any other count a plain press.
            if (down)
                code = e.button.clicks == 2   ? MSG_LBUTTONDBLCLK
                       : e.button.clicks == 3 ? MSG_LBUTTONTRPLCLK
                                              : MSG_LBUTTONDOWN;
            Add(out, code, x, y);
        } else if (e.button.button == SDL_BUTTON_RIGHT) {
            // Buttons other than left and right produce no message.
            Add(out, down ? MSG_RBUTTONDOWN : MSG_RBUTTONUP, x, y);
        }
        break;
    }
    case SDL_MOUSEWHEEL: {
        Screen(position, e.wheel.windowID, e.wheel.mouseX, e.wheel.mouseY, &x, &y, screen);
        // A flipped wheel's deltas are multiplied by -1 before their signs choose the messages, so
        // a positive vertical delta after this always gives MSG_VWHEELUP.
        int sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
        float dx = e.wheel.preciseX * float(sign), dy = e.wheel.preciseY * float(sign);
        // One message per axis, the horizontal one first.
        if (dx > 0) Add(out, MSG_VWHEELRIGHT, x, y);
        if (dx < 0) Add(out, MSG_VWHEELLEFT, x, y);
        if (dy < 0) Add(out, MSG_VWHEELDOWN, x, y);
        if (dy > 0) Add(out, MSG_VWHEELUP, x, y);
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        bool down = e.type == SDL_KEYDOWN;
        // Modifier changes are sent ahead of the key's own message, so the window system already
        // knows Ctrl is held when the key arrives.
        Modifiers(e.key.keysym.mod, input, out);
        SDL_Keycode key = e.key.keysym.sym;
        if (input->command && key == SDLK_q) {
            // The menu's "Quit" (key "q") takes the key: a close request.
            if (down) Add(out, MSG_CLOSE, 0, 0);
            break;
        }
        int code = Sdl2_KeyCode(key);
        // Keys with no host code, such as function keys other than F5, send nothing at all.
        if (!code) break;
        Add(out, down ? MSG_KEYDOWN : MSG_KEYUP, code, 0);
        // Return and Enter have no text event of their own.
        if (down && code == 13) Add(out, MSG_CHAR, 13, 0);
        break;
    }
    case SDL_TEXTINPUT: {
        // One event per code point from 32 up (not 127); not while Command is held.
        if (input->command) break;
        std::string_view text(e.text.text);
        zv::StringDecoder decoder(text, zv::TEXT_ENCODING_UTF8);
        for (auto it = decoder.iterator(); it.hasNext();) {
            u32 c = it.next().codepoint;
            if (c >= 32 && c != 127) Add(out, MSG_CHAR, long(c), 0);
        }
        break;
    }
    case SDL_DROPFILE: {
        // The path is copied into the message's own string, so SDL's buffer may be freed
        // afterwards; the pump hands out a pointer to this copy and its length.
        if (!e.drop.file) break;
        SDL2_MESSAGE m = {};
        m.code = HOSTEVENT_DOCUMENT_DROP;
        m.path = e.drop.file; // UTF-8, whatever characters it holds
        m.pointsAtPath = true;
        out->push_back(std::move(m));
        break;
    }
    // SDL's quit becomes the same close request that Ctrl-Q and a window's close button make.
    case SDL_QUIT: Add(out, MSG_CLOSE, 0, 0); break;
    // Window events and other types add nothing here.
    default: break;
    }
}
