// The requestor's side of the X selection protocol: convert, read the
// property, and for a text too large for one property follow the owner's
// pieces (each a new property value that the reader deletes) until the
// empty one that ends them.
#include "host/sdl2/x11_selection.h"

#include <poll.h>

#include "foundation/clock.h"

// Last: Xlib's macros stay out of the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// The reader's own window: unmapped, only its property changes are asked for.
struct REQUESTOR {
    Display* display;
    Window window;
    Atom property;
    ~REQUESTOR()
    {
        XDestroyWindow(display, window);
        XFlush(display);
    }
};

bool Matches(const XEvent& e, const REQUESTOR& r)
{
    if (e.type == SelectionNotify) return true;
    return e.xproperty.atom == r.property && e.xproperty.state == PropertyNewValue;
}

// Waits until the deadline (host microseconds) for a SelectionNotify or a new
// value of the property on the requestor; other events of that window are
// dropped, every other window's stay queued.
bool WaitFor(const REQUESTOR& r, int type, XEvent* out, i64 deadline)
{
    Display* d = r.display;
    for (;;) {
        bool found = false;
        while (XCheckTypedWindowEvent(d, r.window, type, out))
            if (Matches(*out, r)) {
                found = true;
                break;
            }
        if (found) return true;
        i64 left = deadline - Mac_GetMicroseconds();
        if (left <= 0) return false;
        XFlush(d);
        int queued = XQLength(d);
        if (XEventsQueued(d, QueuedAfterReading) != queued) continue;
        pollfd p = {ConnectionNumber(d), POLLIN, 0};
        poll(&p, 1, int((left + 999) / 1000));
        XEventsQueued(d, QueuedAfterReading);
    }
}

enum READ { READ_OK, READ_FAILED, READ_TOO_LARGE };

// Reads the property and deletes it (which asks an incremental owner for its
// next piece). Appends at most what keeps the text within the limit.
READ TakeProperty(const REQUESTOR& r, std::string* text, Atom* type)
{
    size_t room = X11SELECTION_MAX_BYTES - text->size();
    Atom actual = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(r.display, r.window, r.property, 0, long(room / 4 + 1), True, AnyPropertyType, &actual,
                           &format, &items, &after, &data) != Success)
        return READ_FAILED;
    // Xlib hands 32-bit items out as longs.
    size_t unit = format == 32 ? sizeof(long) : size_t(format / 8);
    size_t bytes = size_t(items) * unit;
    READ result = READ_OK;
    if (after > 0 || bytes > room) {
        result = READ_TOO_LARGE;
    } else if (data && actual != None) {
        text->append(reinterpret_cast<const char*>(data), bytes);
    }
    if (data) XFree(data);
    *type = actual;
    return result;
}

X11SELECTION_RESULT Fail(std::string* why, const char* reason)
{
    if (why) *why = reason;
    return X11SELECTION_FAILED;
}

} // namespace

unsigned long X11Selection_Owner(_XDisplay* display)
{
    if (!display) return 0;
    return XGetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False));
}

X11SELECTION_RESULT X11Selection_ReadClipboard(_XDisplay* display, std::string* text, std::string* why)
{
    text->clear();
    if (!display) return X11SELECTION_NONE;
    Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom incr = XInternAtom(display, "INCR", False);
    if (XGetSelectionOwner(display, clipboard) == None) return X11SELECTION_NONE;

    Window root = DefaultRootWindow(display);
    REQUESTOR r = {display, XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0),
                   XInternAtom(display, "TAVIK_SELECTION", False)};
    XSelectInput(display, r.window, PropertyChangeMask);
    XConvertSelection(display, clipboard, utf8, r.property, r.window, CurrentTime);

    XEvent e;
    if (!WaitFor(r, SelectionNotify, &e, Mac_GetMicroseconds() + i64(X11SELECTION_STEP_MS) * 1000))
        return Fail(why, "the program that holds it did not answer within a second");
    if (e.xselection.property == None) return X11SELECTION_NONE;
    // The owner's writing of the property came before its notice: that new
    // value is not a piece.
    while (XCheckTypedWindowEvent(display, r.window, PropertyNotify, &e)) {}

    Atom type = None;
    READ read = TakeProperty(r, text, &type);
    if (read == READ_TOO_LARGE) return Fail(why, "it is larger than 64 MB");
    if (read == READ_FAILED) return Fail(why, "its text could not be read");
    if (type != incr) return type == None ? X11SELECTION_NONE : X11SELECTION_TEXT;

    // Incremental: the first value (a size hint) is gone, so the owner sends
    // its pieces now; an empty one ends them.
    text->clear();
    for (;;) {
        if (!WaitFor(r, PropertyNotify, &e, Mac_GetMicroseconds() + i64(X11SELECTION_STEP_MS) * 1000))
            return Fail(why, "the program that holds it stopped answering");
        size_t before = text->size();
        read = TakeProperty(r, text, &type);
        if (read == READ_TOO_LARGE) return Fail(why, "it is larger than 64 MB");
        if (read == READ_FAILED) return Fail(why, "its text could not be read");
        if (text->size() == before) break;
    }
    return X11SELECTION_TEXT;
}
