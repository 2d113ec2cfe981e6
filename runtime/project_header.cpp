// The host window's message procedure: the PROJECT header, the OSC targets,
// the root object's records and the device commands; the layout's size.
#include "runtime/project_header.h"

#include <atomic>
#include <cstdint>
#include <cstring>

#include "controls/controls.h"
#include "foundation/text.h"
#include "foundation/xml.h"
#include "foundation/xml_output.h"
#include "runtime/device_link.h"
#include "runtime/engine.h"
#include "runtime/interface.h"
#include "runtime/object.h"
#include "runtime/object_xml.h"
#include "runtime/project_resource.h"
#include "runtime/afterload.h"
#include "runtime/engine.h"
#include "runtime/schema.h"
#include "windows/window_xml.h"

namespace {

// The engine pointer is stored as a property of the window; without it the host message procedure
// handles nothing.
ENGINE* Host_Engine(WINDOW* window)
{
    cstring<16> name;
    name.Assign("TAVIK");
    return reinterpret_cast<ENGINE*>(uintptr_t(PropertyList_Get(window, &name)));
}

// Wraps one tag's attribute list so that each read names only the attribute.
struct ATTRS {
    XML_TAG* tag;
    const string* Get(const char* name)
    {
        cstring<64> n;
        n.Assign(name);
        return Xml_TakeAttrString(&tag->attributes, &n, nullptr);
    }
    // Absent: def and false.
    bool Int(const char* name, i32* out, i32 min, i32 max, i32 def)
    {
        cstring<64> n;
        n.Assign(name);
        // Values are limited to min and max.
        return Xml_TakeAttrInts(&tag->attributes, &n, out, min, max, def, 1);
    }
    bool String(const char* name, string* out)
    {
        cstring<64> n;
        n.Assign(name);
        return Xml_TakeAttrString(&tag->attributes, &n, out) != nullptr;
    }
};

void Update_Midi(OBJECT* o, void*) { Object_UpdateMidiTarget(o); }
void Update_Osc(OBJECT* o, void*) { Object_UpdateOscTarget(o); }
void Update_KbMouse(OBJECT* o, void*) { Object_UpdateKbMouseTarget(o); }

void Host_SetRootTarget(ENGINE* engine, i32 value, i32* raw, i32* resolved, OBJECT_TREE_FN update)
{
    // Any negative value becomes TARGET_NONE. An unchanged value returns before the tree is
    // walked.
    if (value < 0) value = TARGET_NONE;
    if (value == *raw) return;
    *raw = *resolved = value;
    // The raw and resolved values were both set first, so each object's update in the root's tree
    // starts from the new root value.
    Object_ForEachInTree(engine->rootObject, update, nullptr);
}

void Host_AppendTargets(ENGINE* engine, string* out)
{
    OBJECT* root = engine->rootObject;
    // This completes a PROJECT element that the caller opened, and closes it. Without a root
    // object, every target is written as TARGET_NONE.
    out->AppendFormat(" width=\"%u\" height=\"%u\" osc_target=\"%d\" midi_target=\"%d\" kbmouse_target=\"%d\"",
                      engine->width, engine->height, root ? root->oscTarget : TARGET_NONE,
                      root ? root->midiTarget : TARGET_NONE, root ? root->kbMouseTarget : TARGET_NONE);
    out->AppendFormat(" midi_mapping_trigger_rule=\"%u\"", engine->midiMappingTriggerRule);
    cstring<64> skin;
    Skin_GetCurrent(&engine->linkState.skins, &skin);
    // A skin attribute is written only when a skin is current, escaped like every text attribute.
    if (skin.length) {
        out->Append(" skin=\"");
        ObjectXml_AppendEscaped(out, skin.text);
        out->Append("\"");
    }
    out->Append("/>\n");
}

void Host_ReadOsc(ENGINE* engine, ATTRS& attrs)
{
    i32 request = 0;
    attrs.Int("request", &request, 0, 1, 0);
    // A request answers by uploading the text of all eight targets; any other attribute of the
    // element is ignored.
    if (request == 1) {
        dstring text(1024);
        Engine_WriteOscTargets(engine, &text);
        if (text.text) Engine_UploadText(engine, text.text);
        return;
    }
    i32 target = -1, port = -1;
    cstring<64> hostName;
    u32 ip = 0;
    // A missing or out-of-range target stays -1 and is refused below.
    attrs.Int("target", &target, -1, 0x7FFFFFFF, -1);
    attrs.String("hostname", &hostName);
    cstring<16> ipName;
    ipName.Assign("ip");
    Xml_TakeAttrIp(&attrs.tag->attributes, &ipName, &ip, 0);
    // 0 is what a target without a port holds and writes: it reads back as 0.
    bool hasPort = attrs.Int("port", &port, 0, 65535, -1);
    if (target < 0 || target > 7) return;
    OSC_TARGET* t = &engine->oscTargets[target];
    if (!hostName.length) {
        // An address replaces a host name the target had (the undo of a
        // host name set over an address says so).
        if (t->hostName.length) OscTarget_SetHostName(t, nullptr);
        t->ip = ip;
    } else if (strcmp(hostName.text, t->hostName.text ? t->hostName.text : "") != 0) {
        OscTarget_SetHostName(t, hostName.text);
        OscTarget_Lookup(t, 1);
    }
    // An element without a port keeps the one the target has.
    if (hasPort) t->port = u32(port);
}

void Host_ReadProject(ENGINE* engine, ATTRS& attrs)
{
    cstring<256> title;
    if (attrs.String("title", &title)) engine->title.AssignString(&title);
    u32 previous = engine->schemaVersion;
    // The way a text's check reads it, so that both see one version.
    engine->schemaVersion = Project_TakeVersion(attrs.tag, previous);
    i32 rule = 0;
    u32 previousRule = engine->midiMappingTriggerRule;
    // A rule in the element is taken as is. Without one, a project read while the version was 0
    // (after RESET, for example) gets rule 1, and otherwise the rule stays.
    if (attrs.Int("midi_mapping_trigger_rule", &rule, 0, 1, 0))
        engine->midiMappingTriggerRule = u32(rule);
    else if (previous == 0)
        engine->midiMappingTriggerRule = 1;
    // Listeners hear only of a real change of rule.
    if (engine->midiMappingTriggerRule != previousRule && engine->onTriggerRuleChanged)
        engine->onTriggerRuleChanged(engine->context);
    if (OBJECT* root = engine->rootObject) {
        // Each target defaults to its current value, so an absent attribute leaves it unchanged.
        i32 midi = root->midiTarget, osc = root->oscTarget, kbMouse = root->kbMouseTarget;
        attrs.Int("midi_target", &midi, -3, 7, midi);
        attrs.Int("osc_target", &osc, -3, 7, osc);
        attrs.Int("kbmouse_target", &kbMouse, -3, 7, kbMouse);
        Host_SetRootTarget(engine, midi, &root->midiTarget, &root->midiTargetResolved, Update_Midi);
        Host_SetRootTarget(engine, osc, &root->oscTarget, &root->oscTargetResolved, Update_Osc);
        Host_SetRootTarget(engine, kbMouse, &root->kbMouseTarget, &root->kbMouseTargetResolved, Update_KbMouse);
    }
    // Absent sizes default to 800 × 600, so an element without them resizes a layout of another
    // size. Example: an engine at 1024 × 768 reading a PROJECT with no width or height is resized
    // to 800 × 600.
    i32 width = 800, height = 600, stretch = 0;
    attrs.Int("width", &width, 32, 16384, 800);
    attrs.Int("height", &height, 32, 16384, 600);
    attrs.Int("stretch", &stretch, 0, 1, 0);
    if (u32(width) != engine->width || u32(height) != engine->height) Engine_ResizeHost(engine, width, height, stretch);
    cstring<64> skin;
    // The project's skin is applied only when applyProjectSkin is 1 and the attribute is
    // non-empty.
    if (engine->applyProjectSkin == 1 && attrs.String("skin", &skin) && skin.length)
        Skin_Select(&engine->linkState.skins, skin.text);
}

long Host_ReadTag(WINDOW* window, ENGINE* engine, XML_TAG* tag, long b, long c)
{
    if (!tag || !tag->text) return 0;
    ATTRS attrs = {tag};
    const char* name = tag->text;
    if (!strcmp(name, "OSC")) {
        Host_ReadOsc(engine, attrs);
    } else if (!strcmp(name, "RESET")) {
        // Version 0 makes a following PROJECT without a mapping rule set rule 1.
        Engine_RegisterBuiltins(engine);
        engine->schemaVersion = 0;
    } else if (!strcmp(name, "DOWNLOAD")) {
        dstring text(65536);
        Engine_WriteDownload(engine, &text);
        if (text.text) Engine_UploadTextN(engine, text.text, text.length);
        // The download text is uploaded first, then the current interface.
        Engine_SendCurrentInterface(engine);
    } else if (!strcmp(name, "PROJECT")) {
        Host_ReadProject(engine, attrs);
    } else if (!strcmp(name, "SYNCHRO")) {
        i32 mode = -1;
        attrs.Int("mode", &mode, 0, 3, -1);
        // Synchro output goes back to the connected peer's address and port.
        engine->synchroTarget.ip = engine->peerIp;
        engine->synchroTarget.port = engine->peerPort;
        engine->synchroTarget.mode = u32(mode);
    } else {
        // Every other tag goes to the root object; without a root, the tag is refused with 0.
        if (!engine->rootObject) return 0;
        return Object_Message(engine->rootObject, MSG_XML_READ_TAG, long(tag), b, c);
    }
    (void)window;
    return 1;
}

void Host_StretchBelow(WINDOW* window, double sx, double sy)
{
    // Depth first: a child's own children are scaled before the child itself.
    for (WINDOW* c = window->first; c; c = c->next) {
        Host_StretchBelow(c, sx, sy);
        // The layout record, so that a later layout pass keeps the new place.
        WINDOWRECT r = c->rect;
        // Each rectangle is scaled from its current place and truncated. Example: sx = 1.5 moves x
        // = 100 to 150 and a width of 75 to 112.
        Window_SetLayout(c, i32(r.x * sx), i32(r.y * sy), i32(r.width * sx), i32(r.height * sy), c->layout.flags);
    }
}

} // namespace

void Engine_WriteProjectHeader(ENGINE* engine, string* out)
{
    if (!engine || !out) return;
    // The header carries the engine's schema version; the download header carries the current one
    // instead.
    out->AppendFormat("<PROJECT version=\"%u\"", engine->schemaVersion);
    Host_AppendTargets(engine, out);
}

void Engine_WriteDownloadHeader(ENGINE* engine, string* out)
{
    if (!engine || !out) return;
    out->Append("<PROJECT title=\"");
    ObjectXml_AppendEscaped(out, engine->title.length ? engine->title.text : "Untitled");
    out->AppendFormat("\" version=\"%d\"", SCHEMA_VERSION_CURRENT);
    Host_AppendTargets(engine, out);
}

void Engine_WriteOscTargets(ENGINE* engine, string* out)
{
    if (!engine || !out) return;
    // All eight slots are written, each with a host name or an address but never both, and always
    // with a port.
    for (i32 i = 0; i < 8; i++) {
        OSC_TARGET* t = &engine->oscTargets[i];
        out->AppendFormat("<OSC target=\"%d\" ", i);
        if (t->hostName.length) {
            out->Append("hostname=\"");
            ObjectXml_AppendEscaped(out, t->hostName.text);
            out->Append("\" ");
        } else {
            out->Append("ip=\"");
            out->AppendIp(t->ip);
            out->Append("\" ");
        }
        out->AppendFormat("port=\"%u\"/>", t->port);
    }
}

void Engine_WriteProjectBody(ENGINE* engine, string* out)
{
    if (!engine || !out) return;
    if (OBJECT* root = engine->rootObject) {
        // The root's variables, MIDI records and scripts go first, then all resources.
        for (VARIABLE* v = root->variables.first; v; v = v->next) Variable_WriteXml(v, out, XMLMASK_ALL);
        for (CUSTOMMIDI* m = root->midiOutputs.first; m; m = m->next) CustomMidi_WriteXml(m, out, XMLMASK_ALL);
        for (SCRIPT* s = root->scripts.first; s; s = s->next) Script_WriteXml(s, out, XMLMASK_ALL);
    }
    ProjectResource_WriteAll(&engine->resourceSource, out);
}

// The length of the last DOWNLOAD text, the next one's first estimate.
static std::atomic<u64> Download_LastLength{0};

static void Engine_WriteDownloadTo(ENGINE* engine, string* out)
{
    // RESET comes first, so the receiving host registers its builtins and sets the version to 0
    // before it reads the PROJECT element.
    XmlOut_Literal(out, "<RESET/>\n");
    Engine_WriteDownloadHeader(engine, out);
    if (Window_IsWindow(engine->hostWindow))
        for (WINDOW* c = engine->hostWindow->first; c; c = c->next)
            if (!Window_WriteXml(c, out, WINDOW_XML_ALL, 0, 0)) break;
    Engine_WriteProjectBody(engine, out);
}

void Engine_WriteDownload(ENGINE* engine, string* out)
{
    if (!engine || !out) return;
    // A growing text is written into directly: every writer appends into it
    // and its buffer at least doubles when full. A fixed one takes the whole
    // text in one step from a growing buffer, cut where its room ends.
    if (out->CanGrow()) {
        // Room up front for the pictures' Base64 text (most of a typical
        // project) or the length of the last text written, whichever is
        // more: a project is saved again and again at about the same size,
        // and a buffer that need not grow is never copied.
        u64 estimate = Download_LastLength.load(std::memory_order_relaxed);
        u64 pictures = 0;
        for (ProjectResource* r = engine->resourceSource.resources.first; r; r = r->next)
            if (r->bytes && r->size > 0) pictures += (u64(r->size) + 2) / 3 * 4 * 66 / 64 + 64;
        if (pictures > estimate) estimate = pictures;
        // Room is reserved up front only for an estimate under 0x40000000 bytes.
        if (estimate < 0x40000000u) XmlOut_Grow(out, estimate);
        u32 before = out->length;
        Engine_WriteDownloadTo(engine, out);
        // The estimate for the next text is the length written here plus 64.
        Download_LastLength.store(out->length - before + 64, std::memory_order_relaxed);
        return;
    }
    XML_OUTPUT text(1 << 16);
    Engine_WriteDownloadTo(engine, &text);
    out->AppendString(&text);
}

long Engine_HostMessage(WINDOW* window, int message, long a, long b, long c)
{
    // The scroll bar handler and then the window class get the message first; any nonzero result
    // from them ends it.
    if (long r = ScrollBar_HandleMessage(window, message, a, b, c)) return r;
    if (long r = Window_CallClassMessage(window, message, a, b, c)) return r;
    ENGINE* engine = Host_Engine(window);
    if (!engine) return 0;
    switch (message) {
    case MSG_SIZE:
        Window_SetScrollSize(window, i32(engine->width), i32(engine->height));
        Engine_CenterContent(window, i32(engine->width), i32(engine->height));
        return 1;
    case MSG_XML_WRITE_TAG: {
        string* out = reinterpret_cast<string*>(a);
        if (!out) return 0;
        // A nonzero b asks for the header, zero for the body.
        if (b)
            Engine_WriteProjectHeader(engine, out);
        else
            Engine_WriteProjectBody(engine, out);
        return 1;
    }
    case MSG_XML_READ_TAG: return Host_ReadTag(window, engine, reinterpret_cast<XML_TAG*>(a), b, c);
    default: return 0;
    }
}

int Engine_ResizeHost(ENGINE* engine, i32 width, i32 height, i32 stretch)
{
    if (!engine || engine->allowResize != 1) return 0;
    // An empty layout has no scale to keep: factor 1.
    double sx = engine->width ? double(width) / double(engine->width) : 1.0;
    double sy = engine->height ? double(height) / double(engine->height) : 1.0;
    engine->width = u32(width);
    engine->height = u32(height);
    WINDOW* host = engine->hostWindow;
    if (!Window_IsWindow(host)) return 1;
    Window_SetScrollSize(host, width, height);
    Engine_CenterContent(host, width, height);
    for (WINDOW* c = host->first; c; c = c->next) {
        // Only interface children are resized, and they are stretched only when stretch is 1.
        if (!Window_IsClass(c, INTERFACE_TAG)) continue;
        Window_SetSize(c, width, height, 0);
        if (stretch == 1) Host_StretchBelow(c, sx, sy);
    }
    return 1;
}

void Engine_CenterContent(WINDOW* window, i32 width, i32 height)
{
    if (!Window_IsWindow(window)) return;
    i32 viewW = Window_GetViewWidth(window), viewH = Window_GetViewHeight(window);
    i32 x = 0, y = 0, w = viewW, h = viewH;
    // A view wider than the layout centers it and resets the scroll. Example: view 1000 and width
    // 800 give x = 100 and w = 800. A narrower view fills the view and keeps scrolling.
    if (viewW >= width) {
        x = (viewW - width) / 2;
        w = width;
        window->scrollX = 0;
    }
    if (viewH >= height) {
        y = (viewH - height) / 2;
        h = height;
        window->scrollY = 0;
    }
    Window_SetClientRect(window, x, y, w, h);
}

int Engine_HostRedraw(WINDOW* window, int width, int height)
{
    ENGINE* engine = Host_Engine(window);
    if (!engine) return 0;
    WINDOWRECT r = window->clientRect;
    if (Gfx_Driver.FillRect) {
        // The four margins around the client rectangle are filled with 0 through the driver:
        // above, left, right, below.
        Gfx_Driver.FillRect(0, 0, width, r.y, 0);
        Gfx_Driver.FillRect(0, r.y, r.x, r.height, 0);
        Gfx_Driver.FillRect(r.x + r.width, r.y, width - r.x - r.width, r.height, 0);
        Gfx_Driver.FillRect(0, r.y + r.height, width, height - r.y - r.height, 0);
    }
    Window_FillRect(window, r.x, r.y, r.width, r.height, 0);
    // A logo is drawn only while the host has no child windows.
    if (window->first || !Gfx_Driver.DrawBitmap) return 1;
    RESOURCEMANAGER* resources = engine->linkState.skins.resources;
    RESOURCE_ENTRY* large = Resource_GetBitmap(resources, "taviklogo/logo");
    RESOURCE_ENTRY* entry = large;
    BITMAP* logo = large ? static_cast<BITMAP*>(large->data) : nullptr;
    // The large logo is used only when the layout is more than twice its scaled height. Example:
    // height 200 with scale shift 1 is 100, so the layout must be taller than 200; otherwise the
    // small logo is drawn.
    if (!logo || !(i32(engine->height) > 2 * (logo->height >> (logo->scaleShift & 31)))) {
        entry = Resource_GetBitmap(resources, "taviklogo/logo_small");
        logo = entry ? static_cast<BITMAP*>(entry->data) : nullptr;
    }
    if (logo) {
        i32 lw = logo->width >> (logo->scaleShift & 31), lh = logo->height >> (logo->scaleShift & 31);
        i32 x = r.x - window->scrollX + (i32(engine->width) - lw) / 2;
        i32 y = r.y - window->scrollY + (i32(engine->height) - lh) / 2;
        Gfx_Driver.DrawBitmap(x, y, logo, 0xFFFFFFFF, 0);
    }
    // Each entry obtained is released, the large one even when the small one was drawn.
    if (large) Resource_Release(resources, large);
    if (entry && entry != large) Resource_Release(resources, entry);
    return 1;
}
