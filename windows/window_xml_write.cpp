// Writing window trees: start tags, whole subtrees, paths and close tags.
#include "foundation/error.h"
#include "foundation/xml_output.h"
#include "render/resources/resource_manager.h"
#include "windows/window_xml.h"
#include "windows/window_xml_local.h"

namespace {
// value in decimal, as "%lld" writes it.
void AppendNumber(string* out, long long value)
{
    char b[32];
    char* e = b + sizeof b;
    unsigned long long v = value < 0 ? 0ull - (unsigned long long)value : (unsigned long long)value;
    do {
        *--e = char('0' + v % 10);
        v /= 10;
    } while (v);
    if (value < 0) *--e = '-';
    XmlOut_Append(out, e, u32(b + sizeof b - e));
}

// ' name="value"' with the value in decimal.
void AppendAttribute(string* out, const char* name, long long value)
{
    XmlOut_Char(out, ' ');
    XmlOut_Text(out, name);
    XmlOut_Literal(out, "=\"");
    AppendNumber(out, value);
    XmlOut_Char(out, '"');
}

// The extras a class writes for one window. Buffers are kept for the next
// window instead of made for each, one per nesting level of the writer (a
// class may write other windows from inside its hook).
struct EXTRAS_POOL {
    dstring* levels[16] = {};
    int depth = 0;
    ~EXTRAS_POOL()
    {
        for (dstring* d : levels) delete d;
    }
};

EXTRAS_POOL& Pool()
{
    static EXTRAS_POOL pool;
    return pool;
}

struct EXTRAS {
    dstring* text;
    dstring* own = nullptr;
    EXTRAS()
    {
        EXTRAS_POOL& pool = Pool();
        if (pool.depth < int(sizeof pool.levels / sizeof pool.levels[0])) {
            dstring*& d = pool.levels[pool.depth++];
            if (!d) d = new dstring(256);
            d->Clear();
            text = d;
        } else {
            text = own = new dstring(256);
        }
    }
    ~EXTRAS()
    {
        if (own)
            delete own;
        else
            Pool().depth--;
    }
    EXTRAS(const EXTRAS&) = delete;
    EXTRAS& operator=(const EXTRAS&) = delete;
};

void AppendText(string* out, const string* text)
{
    static_assert(sizeof WINDOW_XML_ESCAPES == 3 && WINDOW_XML_ESCAPES[0] == '"' && WINDOW_XML_ESCAPES[1] == '\\',
                  "XmlOut_Escaped escapes these two");
    XmlOut_Literal(out, " text=\"");
    if (text) XmlOut_Escaped(out, text->text);
    XmlOut_Char(out, '"');
}

void AppendClass(string* out, const char* className)
{
    XmlOut_Literal(out, "<WINDOW class=\"");
    XmlOut_Text(out, className);
    XmlOut_Char(out, '"');
}
} // namespace

const char* WindowXml_ClassName(WINDOW* window)
{
    WINDOW* klass = window ? window->klass : nullptr;
    return klass && klass->text.text ? klass->text.text : "";
}

void Window_XmlWriteTag(string* out, const char* className, const string* text, const WINDOWRECT* rect, u32 id,
                        u32 flags, u32 group, const string* extras, const RESOURCE_ENTRY* font, u32 mask)
{
    if (!out) return;
    WINDOWRECT r = rect ? *rect : WINDOWRECT{};
    AppendClass(out, className);
    // A null text leaves the attribute out: the reader takes a missing text
    // as an empty one.
    if ((mask & WINDOW_XML_TEXT) && text) AppendText(out, text);
    if (mask & WINDOW_XML_X) AppendAttribute(out, "x", r.x);
    if (mask & WINDOW_XML_Y) AppendAttribute(out, "y", r.y);
    if (mask & WINDOW_XML_WIDTH) AppendAttribute(out, "width", r.width);
    if (mask & WINDOW_XML_HEIGHT) AppendAttribute(out, "height", r.height);
    if ((mask & WINDOW_XML_ID) && id) AppendAttribute(out, "id", id);
    if (mask & WINDOW_XML_STATE) AppendAttribute(out, "state", flags & 0xFF);
    if (mask & WINDOW_XML_GROUP) AppendAttribute(out, "group", group);
    if ((mask & WINDOW_XML_FONT) && font) {
        // ' font="name,size,style"': the size signed, the style unsigned.
        XmlOut_Literal(out, " font=\"");
        XmlOut_String(out, &font->name);
        XmlOut_Char(out, ',');
        AppendNumber(out, font->request.size);
        XmlOut_Char(out, ',');
        AppendNumber(out, u32(font->request.style));
        XmlOut_Char(out, '"');
    }
    // The separating blank goes with any extras given, empty ones too.
    if ((mask & WINDOW_XML_CLASS_HOOKS) && extras) {
        XmlOut_Char(out, ' ');
        XmlOut_String(out, extras);
    }
    if (mask & WINDOW_XML_SELF_CLOSE)
        XmlOut_Literal(out, "/>\n");
    else
        XmlOut_Literal(out, ">\n");
}

void Window_XmlWriteIdentity(string* out, const char* className, const string* text, u32 id)
{
    Window_XmlWriteTag(out, className, text, nullptr, id, 0, 0, nullptr, nullptr,
                       WINDOW_XML_IDENTITY | WINDOW_XML_SELF_CLOSE);
}

void Window_XmlWriteCloseTags(string* out, int n)
{
    if (!out) return;
    for (int i = 0; i < n; i++) out->Append("</WINDOW>\n");
}

int Window_WriteXml(WINDOW* window, string* out, u32 mask, int dx, int dy)
{
    if (!Window_IsWindow(window)) return 0;
    // Any window destroyed meanwhile (one already written, or one not yet
    // reached) leaves a text that no longer matches the tree.
    u32 destroyed = Window_Globals.destroyCount;
    mask &= ~WINDOW_XML_SELF_CLOSE;
    cstring<256> scratch;
    const string* text = Window_GetText(window, &scratch);
    if (!text) return 0;
    {
        // The extras are local to this window: a class may write other
        // windows from inside its MSG_XML_WRITE.
        EXTRAS extras;
        if (mask & WINDOW_XML_CLASS_HOOKS) {
            // The class may hand back its own text string; keep a copy in case
            // the hook changes it.
            if (text != &scratch) scratch.AssignString(text);
            text = &scratch;
            Window_SendMessage(window, MSG_XML_WRITE, long(extras.text), 0, 0);
            if (!Window_IsWindow(window)) return 0;
        }
        // Offsets are computed wide and wrapped, as the int arithmetic of a
        // caller would, without overflow.
        WINDOWRECT rect = window->rect;
        rect.x = i32(u32(rect.x) + u32(dx));
        rect.y = i32(u32(rect.y) + u32(dy));
        Window_XmlWriteTag(out, WindowXml_ClassName(window), text, &rect, window->id, window->flags, window->group,
                           extras.text, window->font, mask);
    }
    if (mask & WINDOW_XML_CHILDREN) {
        for (WINDOW* child = window->first; child; child = child->next) {
            if (!Window_WriteXml(child, out, mask, 0, 0)) return 0;
            if (!Window_IsWindow(window) || !Window_IsWindow(child) || child->owner != window) return 0;
        }
    }
    if (mask & WINDOW_XML_CLASS_HOOKS) {
        Window_SendMessage(window, MSG_XML_WRITE_TAG, long(out), 0, 0);
        if (!Window_IsWindow(window)) return 0;
    }
    if (out) XmlOut_Literal(out, "</WINDOW>\n");
    return Window_Globals.destroyCount == destroyed ? 1 : 0;
}

int Window_XmlPathDepth(WINDOW* window, WINDOW* top)
{
    if (!Window_IsWindow(window) || (top && !Window_IsWindow(top))) return 0;
    WINDOW* root = Window_Globals.root;
    if (!top) top = root;
    if (window == top) return 0;
    int depth = 0;
    for (WINDOW* w = window; w != top; w = w->owner) {
        // Past the root (or an unlinked window) without meeting top: the
        // window does not lie below it.
        if (!w || w == root || ++depth > WINDOW_XML_MAX_DEPTH) {
            Sys_SetLastError(w && w != root ? "Window path too deep" : "Window not below the read parent");
            return -1;
        }
    }
    return depth;
}

int Window_XmlWritePath(WINDOW* window, string* out, WINDOW* top)
{
    if (!out) return 0;
    int depth = Window_XmlPathDepth(window, top);
    if (depth <= 0) return depth;
    WINDOW* chain[WINDOW_XML_MAX_DEPTH];
    u32 start = out->length;
    int n = 0;
    for (WINDOW* w = window; n < depth; w = w->owner) chain[n++] = w;
    for (int i = depth - 1; i >= 0; i--) {
        WINDOW* w = chain[i];
        // Asking for the text runs class code; a path through a window that
        // vanished cannot be finished.
        cstring<256> scratch;
        const string* text = w->id ? nullptr : Window_GetText(w, &scratch);
        // A level without text or id would be read as a new window, not as
        // this one.
        const char* fault = !Window_IsWindow(w)                  ? "Window destroyed while writing its path"
                            : !w->id && (!text || !text->length) ? "Window without a name in the path"
                                                                 : nullptr;
        if (fault) {
            out->SetLength(i32(start));
            Sys_SetLastError("%s", fault);
            return -1;
        }
        AppendClass(out, WindowXml_ClassName(w));
        if (w->id)
            AppendAttribute(out, "id", w->id);
        else
            AppendText(out, text);
        out->Append(">\n");
    }
    return depth;
}
