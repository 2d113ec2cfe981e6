// Matching WINDOW elements to children through an index per parent, built the
// first time a read looks below that parent, so that reading n siblings costs
// O(n) instead of a walk of the siblings per element.
//
// The index remembers each child's text and id as they were when it was
// built, and the parent's child count, first and last child. Children linked
// at the end since (new windows) are added when next asked; any other change
// of the child list rebuilds it, and the reader drops it after a rename, a
// re-numbering or a move in the z-order of its own. Each candidate is checked
// against the window as it is now (live, same parent, class, id, text), and
// candidates keep the child order, so the first match is the one a walk of the
// siblings would find.
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/error.h"
#include "windows/window_xml.h"
#include "windows/window_xml_local.h"

namespace {
struct PARENT_INDEX {
    u32 count = 0;
    WINDOW* first = nullptr;
    WINDOW* last = nullptr;
    std::unordered_map<std::string, std::vector<WINDOW*>> byText;
    std::unordered_map<u32, std::vector<WINDOW*>> byId;
};

// Parents with fewer children are walked: the index would cost more.
constexpr u32 INDEX_FROM = 8;

std::string Key(const string* s) { return s && s->text ? std::string(s->text, s->length) : std::string(); }

// Adds one child, as it answers now. False when asking for its text changed
// the tree.
bool Add(PARENT_INDEX* index, WINDOW* parent, WINDOW* child)
{
    const string* text = Window_GetText(child, nullptr);
    if (!Window_IsWindow(parent) || !Window_IsWindow(child) || child->owner != parent) return false;
    index->byText[Key(text)].push_back(child);
    if (child->id) index->byId[child->id].push_back(child);
    return true;
}

void Snapshot(PARENT_INDEX* index, WINDOW* parent)
{
    index->count = parent->count;
    index->first = parent->first;
    index->last = parent->last;
}

bool Build(PARENT_INDEX* index, WINDOW* parent)
{
    index->byText.clear();
    index->byId.clear();
    Snapshot(index, parent);
    for (WINDOW* c = parent->first; c; c = c->next)
        if (!Add(index, parent, c)) return false;
    // Class code asked for a text may have changed the list itself.
    return parent->count == index->count && parent->first == index->first && parent->last == index->last;
}

// Brings the index up to the parent's child list: children appended since are
// added, anything else rebuilds it. False when it cannot be trusted.
bool Refresh(PARENT_INDEX* index, WINDOW* parent)
{
    if (parent->count == index->count && parent->first == index->first && parent->last == index->last) return true;
    WINDOW* last = index->last;
    bool appended = parent->count > index->count && index->count && parent->first == index->first &&
                    Window_IsWindow(last) && last->owner == parent;
    if (appended) {
        u32 added = 0;
        WINDOW* c = last->next;
        for (; c && added < parent->count - index->count; c = c->next) added++;
        appended = !c && added == parent->count - index->count;
    }
    if (!appended) return Build(index, parent);
    for (WINDOW* c = last->next; c; c = c->next)
        if (!Add(index, parent, c)) return false;
    Snapshot(index, parent);
    return true;
}
} // namespace

struct WINDOW_XML_INDEX {
    std::unordered_map<WINDOW*, PARENT_INDEX> parents;
};

WINDOW* WindowXml_FindChild(WINDOW_XML_READER* r, WINDOW* parent, const char* className, const string* text, u32 id)
{
    if (!parent) parent = Window_Globals.root;
    if (!r || !Window_IsWindow(parent) || parent->count < INDEX_FROM)
        return Window_FindChildByClass(parent, className, text, id);
    bool anyClass = !className || !*className;
    WINDOW* klass = nullptr;
    if (!anyClass) {
        klass = WindowXml_FindClass(className);
        if (!klass) Sys_SetLastError("Unknown Window Type");
    }
    bool byId = !text || !text->text || !text->length;
    if (byId && !id) return nullptr;
    if (!r->index) r->index = new WINDOW_XML_INDEX;
    PARENT_INDEX& index = r->index->parents[parent];
    if (!Refresh(&index, parent)) {
        r->index->parents.erase(parent);
        return Window_FindChildByClass(parent, className, text, id);
    }
    const std::vector<WINDOW*>* candidates = nullptr;
    if (byId) {
        auto it = index.byId.find(id);
        if (it != index.byId.end()) candidates = &it->second;
    } else {
        auto it = index.byText.find(Key(text));
        if (it != index.byText.end()) candidates = &it->second;
    }
    if (!candidates) return nullptr;
    for (WINDOW* c : *candidates) {
        if (!Window_IsWindow(c) || c->owner != parent) continue;
        if (!anyClass && c->klass != klass) continue;
        if (byId) {
            if (c->id == id) return c;
            continue;
        }
        if (id && c->id != id) continue;
        const string* t = Window_GetText(c, nullptr);
        // Asking for the text runs class code, which may change the tree.
        if (!Window_IsWindow(parent) || !Window_IsWindow(c) || c->owner != parent) return nullptr;
        if (WindowXml_SameText(t, text)) return c;
    }
    return nullptr;
}

void WindowXml_DestroyChild(WINDOW_XML_READER* r, WINDOW* window)
{
    WINDOW* parent = window->owner;
    PARENT_INDEX* index = nullptr;
    if (r && r->index && parent) {
        auto it = r->index->parents.find(parent);
        if (it != r->index->parents.end()) index = &it->second;
    }
    if (!index) {
        if (r && r->index) r->index->parents.erase(window);
        Window_Destroy(window);
        return;
    }
    // Only an index that is up to date can lose just this window.
    bool current = parent->count == index->count && parent->first == index->first && parent->last == index->last;
    if (current) {
        const string* text = Window_GetText(window, nullptr);
        current = Window_IsWindow(window) && window->owner == parent && parent->count == index->count;
        if (current) {
            auto t = index->byText.find(Key(text));
            if (t != index->byText.end()) std::erase(t->second, window);
            auto i = index->byId.find(window->id);
            if (i != index->byId.end()) std::erase(i->second, window);
        }
    }
    u32 before = parent->count;
    Window_Destroy(window);
    r->index->parents.erase(window);
    auto it = r->index->parents.find(parent);
    if (current && Window_IsWindow(parent) && parent->count + 1 == before)
        Snapshot(&it->second, parent);
    else
        r->index->parents.erase(it);
}

void WindowXml_DropIndex(WINDOW_XML_READER* r, WINDOW* parent)
{
    if (r && r->index) r->index->parents.erase(parent);
}

void WindowXml_FreeIndex(WINDOW_XML_READER* r)
{
    if (!r) return;
    delete r->index;
    r->index = nullptr;
}
