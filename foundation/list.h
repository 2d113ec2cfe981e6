// Intrusive collections. An object carries its own links and a list is a small
// header, so putting an object in a list never allocates.
//
//   list<L,T> / element<L,T>        doubly linked list (L derives from list<L,T>,
//                                   T from element<L,T>)
//   bs_list<L,T> / bs_element<L,T>  the same list kept in key order, with a
//                                   weight-balanced search tree over its elements
//   bs_string<L,T>                  a bs_element keyed by its name (an mstring)
//   bs_cstring<N,L,T>               a bs_string with an inline name buffer of N bytes
//
// Keyed-list invariants: every element is in the list; an element whose key
// equals that of a tree node (a duplicate) is only in the list, directly after
// its tree node, newest first; leftCount/rightCount of every tree node are the
// sizes of its subtrees; the tree is weight-balanced (no side of a node weighs
// more than 5/2 times the other, weights being sizes plus one), restored by
// rotations along the path from the change to the root, so insertion,
// removal and lookup cost O(log n) and a path is at most about 2.06 log2(n)
// nodes long. Only the tree's shape depends on this; the list order, which
// element is the tree node of a key and what lookups find do not.
//
// Lists do not own their elements. Destroying a bs_element takes it out of its
// tree and list; destroying a plain element does not (owners unlink first).
// An element may sit in one list of each kind it derives from; pass the list
// type explicitly (List_UnlinkNode<L>(e)) when T derives from several.
#pragma once

#include <type_traits>

#include "foundation/base.h"
#include "foundation/str.h"

template <class L, class T>
struct list {
    u32 count = 0;
    T* first = nullptr;
    T* last = nullptr;
};

template <class L, class T>
struct element {
    L* owner = nullptr; // null when not in a list
    T* prev = nullptr;
    T* next = nullptr;
};

template <class L, class T>
struct bs_list : list<L, T> {
    T* root = nullptr; // null when the tree is empty
};

template <class L, class T>
struct bs_element : element<L, T> {
    T* parent = nullptr;
    T* left = nullptr;
    T* right = nullptr;
    u32 leftCount = 0;  // tree nodes in the left subtree (duplicates not counted)
    u32 rightCount = 0; // tree nodes in the right subtree

    bs_element() = default;
    bs_element(const bs_element&) = delete;
    bs_element& operator=(const bs_element&) = delete;

    // Negative, 0 or positive as this element sorts before, equal to or after other.
    virtual int CompareKey(const T* other) const = 0;
    // Takes the element out of its tree and list.
    virtual ~bs_element();
};

// A bs_list whose elements are bs_string elements.
template <class L, class T>
struct bs_stringlist : bs_list<L, T> {};

// ---- Plain list operations ------------------------------------------------------------

namespace list_detail {
template <class L, class T>
inline element<L, T>* E(T* t)
{
    return static_cast<element<L, T>*>(t);
}
template <class L, class T>
inline bs_element<L, T>* B(T* t)
{
    return static_cast<bs_element<L, T>*>(t);
}
template <class X>
using same = std::type_identity_t<X>;
} // namespace list_detail

template <class L, class T>
void List_Append(list<L, T>* l, list_detail::same<T>* e)
{
    using namespace list_detail;
    element<L, T>* x = E<L, T>(e);
    x->owner = static_cast<L*>(l);
    x->prev = l->last;
    x->next = nullptr;
    if (l->last)
        E<L, T>(l->last)->next = e;
    else
        l->first = e;
    l->last = e;
    l->count++;
}

template <class L, class T>
void List_Prepend(list<L, T>* l, list_detail::same<T>* e)
{
    using namespace list_detail;
    element<L, T>* x = E<L, T>(e);
    x->owner = static_cast<L*>(l);
    x->prev = nullptr;
    x->next = l->first;
    if (l->first)
        E<L, T>(l->first)->prev = e;
    else
        l->last = e;
    l->first = e;
    l->count++;
}

// Links e directly after pos (at the front when pos is null).
template <class L, class T>
void List_InsertAfter(list<L, T>* l, list_detail::same<T>* pos, list_detail::same<T>* e)
{
    using namespace list_detail;
    if (!pos) return List_Prepend<L, T>(l, e);
    T* next = E<L, T>(pos)->next;
    element<L, T>* x = E<L, T>(e);
    x->owner = static_cast<L*>(l);
    x->prev = pos;
    x->next = next;
    E<L, T>(pos)->next = e;
    if (next)
        E<L, T>(next)->prev = e;
    else
        l->last = e;
    l->count++;
}

// Links e directly before pos (at the end when pos is null).
template <class L, class T>
void List_InsertBefore(list<L, T>* l, list_detail::same<T>* pos, list_detail::same<T>* e)
{
    using namespace list_detail;
    if (!pos) return List_Append<L, T>(l, e);
    T* prev = E<L, T>(pos)->prev;
    element<L, T>* x = E<L, T>(e);
    x->owner = static_cast<L*>(l);
    x->prev = prev;
    x->next = pos;
    E<L, T>(pos)->prev = e;
    if (prev)
        E<L, T>(prev)->next = e;
    else
        l->first = e;
    l->count++;
}

// Unlinks e from its owner (neighbours, first/last and count fixed, e's links
// cleared); returns its former predecessor. Works on e's own links only, so it
// is safe from a base-class destructor.
template <class L, class T>
T* List_UnlinkNode(element<L, T>* e)
{
    using namespace list_detail;
    T* prev = e->prev;
    T* next = e->next;
    if (L* o = e->owner) {
        list<L, T>* l = o;
        if (prev)
            E<L, T>(prev)->next = next;
        else
            l->first = next;
        if (next)
            E<L, T>(next)->prev = prev;
        else
            l->last = prev;
        l->count--;
    }
    e->owner = nullptr;
    e->prev = nullptr;
    e->next = nullptr;
    return prev;
}

template <class L, class T>
void List_Remove(element<L, T>* e)
{
    List_UnlinkNode<L, T>(e);
}

// The same unlink, named for sibling links (XML tags).
template <class L, class T>
void List_Unlink(element<L, T>* e)
{
    List_UnlinkNode<L, T>(e);
}

// Unlinks every element, first to last, without deleting any.
template <class L, class T>
void List_DetachAll(list<L, T>* l)
{
    while (T* e = l->first) List_UnlinkNode<L, T>(list_detail::E<L, T>(e));
}

template <class L, class T>
void List_Clear(list<L, T>* l)
{
    List_DetachAll<L, T>(l);
}

// ---- Keyed lists ---------------------------------------------------------------------------

namespace list_detail {
// A tree node has a parent or children or is the root; a duplicate has none.
template <class L, class T>
inline bool IsDuplicate(const bs_list<L, T>* l, T* t)
{
    bs_element<L, T>* b = B<L, T>(t);
    return !b->parent && !b->left && !b->right && l->root != t;
}

// The link that holds n: its parent's child link, or the root.
template <class L, class T>
inline T*& SlotOf(bs_list<L, T>* l, T* n)
{
    T* p = B<L, T>(n)->parent;
    if (!p) return l->root;
    return B<L, T>(p)->left == n ? B<L, T>(p)->left : B<L, T>(p)->right;
}

// Weights are subtree sizes plus one. A side may weigh at most 5/2 times the
// other; a heavy side whose inner grandchild weighs less than 3/2 times its
// outer one is fixed by a single rotation, otherwise by a double one. With
// these parameters one pass of rotations from a changed node up to the root
// restores the balance after one insertion or removal, and a path is at most
// about 2.06 log2(n) nodes long.
inline bool TooHeavy(u32 heavy, u32 light) { return 2 * (u64(heavy) + 1) > 5 * (u64(light) + 1); }
inline bool SingleRotation(u32 inner, u32 outer) { return 2 * (u64(inner) + 1) < 3 * (u64(outer) + 1); }

// n's right child takes its place; returns that child.
template <class L, class T>
T* RotateLeft(bs_list<L, T>* l, T* n)
{
    T*& slot = SlotOf<L, T>(l, n);
    bs_element<L, T>* b = B<L, T>(n);
    T* r = b->right;
    bs_element<L, T>* rb = B<L, T>(r);
    b->right = rb->left;
    b->rightCount = rb->leftCount;
    if (b->right) B<L, T>(b->right)->parent = n;
    rb->parent = b->parent;
    rb->left = n;
    rb->leftCount = b->leftCount + b->rightCount + 1;
    b->parent = r;
    slot = r;
    return r;
}

// n's left child takes its place; returns that child.
template <class L, class T>
T* RotateRight(bs_list<L, T>* l, T* n)
{
    T*& slot = SlotOf<L, T>(l, n);
    bs_element<L, T>* b = B<L, T>(n);
    T* c = b->left;
    bs_element<L, T>* cb = B<L, T>(c);
    b->left = cb->right;
    b->leftCount = cb->rightCount;
    if (b->left) B<L, T>(b->left)->parent = n;
    cb->parent = b->parent;
    cb->right = n;
    cb->rightCount = b->leftCount + b->rightCount + 1;
    b->parent = c;
    slot = c;
    return c;
}

// Restores the weight balance at n, whose subtrees are balanced; returns the
// node now in n's place.
template <class L, class T>
T* Balance(bs_list<L, T>* l, T* n)
{
    bs_element<L, T>* b = B<L, T>(n);
    if (TooHeavy(b->rightCount, b->leftCount)) {
        bs_element<L, T>* rb = B<L, T>(b->right);
        if (!SingleRotation(rb->leftCount, rb->rightCount)) RotateRight<L, T>(l, b->right);
        return RotateLeft<L, T>(l, n);
    }
    if (TooHeavy(b->leftCount, b->rightCount)) {
        bs_element<L, T>* lb = B<L, T>(b->left);
        if (!SingleRotation(lb->rightCount, lb->leftCount)) RotateLeft<L, T>(l, b->left);
        return RotateRight<L, T>(l, n);
    }
    return n;
}

// Walks from n to the root after its subtree on one side (the left one when
// fromLeft) grew by one node (grow) or lost one, fixing each count on the way
// and the balance where it broke.
template <class L, class T>
void FixPath(bs_list<L, T>* l, T* n, bool fromLeft, bool grow)
{
    while (n) {
        bs_element<L, T>* b = B<L, T>(n);
        u32& count = fromLeft ? b->leftCount : b->rightCount;
        count = grow ? count + 1 : count - 1;
        T* top = Balance<L, T>(l, n);
        n = B<L, T>(top)->parent;
        if (n) fromLeft = B<L, T>(n)->left == top;
    }
}

// The tree node after t in key order (the next list element that is no
// duplicate), or null.
template <class L, class T>
T* NextNode(const bs_list<L, T>* l, T* t)
{
    for (T* n = E<L, T>(t)->next; n; n = E<L, T>(n)->next)
        if (!IsDuplicate<L, T>(l, n)) return n;
    return nullptr;
}

// Makes the next n tree nodes from cursor on (in key order) a perfectly
// balanced subtree under parent and moves cursor past them; returns its root.
template <class L, class T>
T* Rebuild(const bs_list<L, T>* l, T*& cursor, u32 n, T* parent)
{
    if (!n) return nullptr;
    u32 lc = (n - 1) / 2, rc = n - 1 - lc;
    T* left = Rebuild<L, T>(l, cursor, lc, nullptr);
    T* node = cursor;
    // Read before node's links change: the next node still has its old ones.
    cursor = NextNode<L, T>(l, node);
    bs_element<L, T>* b = B<L, T>(node);
    b->parent = parent;
    b->left = left;
    b->leftCount = lc;
    if (left) B<L, T>(left)->parent = node;
    b->right = Rebuild<L, T>(l, cursor, rc, node);
    b->rightCount = rc;
    return node;
}
} // namespace list_detail

// Rebuilds the subtree of node (the whole tree when node is the root) so that
// no node's sides differ by more than one, in time proportional to its size.
// Insertion and removal keep the tree balanced on their own; this is for
// callers that want the shortest paths.
template <class L, class T>
void BsTree_Rebalance(bs_list<L, T>* l, list_detail::same<T>* node)
{
    using namespace list_detail;
    if (!node) return;
    bs_element<L, T>* b = B<L, T>(node);
    u32 n = b->leftCount + b->rightCount + 1;
    if (n < 3) return;
    T* parent = b->parent;
    T*& slot = SlotOf<L, T>(l, node);
    T* cursor = node;
    while (T* left = B<L, T>(cursor)->left) cursor = left;
    // The root's slot is the list's root link: keep it non-null while the
    // nodes are rebuilt, so that the root is never taken for a duplicate.
    slot = Rebuild<L, T>(l, cursor, n, parent);
}

// Inserts e (which must not be in a list). Returns 1, or 0 when its key is
// present and duplicates are not allowed (nothing changes; the caller then
// deletes e). Costs O(log n) plus the run of duplicates passed over.
template <class L, class T>
int BsTree_Insert(bs_list<L, T>* l, list_detail::same<T>* e, bool allowDuplicates)
{
    using namespace list_detail;
    bs_element<L, T>* eb = B<L, T>(e);
    if (!l->root) {
        eb->parent = eb->left = eb->right = nullptr;
        eb->leftCount = eb->rightCount = 0;
        l->root = e;
        List_Prepend<L, T>(l, e);
        return 1;
    }
    T* p = l->root;
    int c = 0;
    for (;;) {
        c = B<L, T>(p)->CompareKey(e);
        if (c == 0) break;
        T* child = c > 0 ? B<L, T>(p)->left : B<L, T>(p)->right;
        if (!child) break;
        p = child;
    }
    if (c == 0) {
        if (!allowDuplicates) return 0;
        eb->parent = eb->left = eb->right = nullptr;
        eb->leftCount = eb->rightCount = 0;
        List_InsertAfter<L, T>(l, p, e);
        return 1;
    }
    // The list place first: p's run of duplicates is recognised by their
    // empty links, and e has links once it is in the tree.
    if (c > 0) {
        List_InsertBefore<L, T>(l, p, e);
    } else {
        T* after = p;
        while (T* n = E<L, T>(after)->next) {
            if (!IsDuplicate<L, T>(l, n)) break;
            after = n;
        }
        List_InsertAfter<L, T>(l, after, e);
    }
    eb->parent = p;
    eb->left = eb->right = nullptr;
    eb->leftCount = eb->rightCount = 0;
    if (c > 0)
        B<L, T>(p)->left = e;
    else
        B<L, T>(p)->right = e;
    FixPath<L, T>(l, p, c > 0, true);
    return 1;
}

namespace list_detail {
// Makes the next n list elements from cursor on a balanced subtree under
// parent, in list order, and moves cursor past them; returns the subtree's
// root. The left side takes the smaller half, so no node is off by more than
// one; the depth is about log2(n). Each element is checked against its list
// predecessor on the way: at the first that does not sort strictly after it,
// ordered turns false and cursor stays on it.
template <class L, class T>
T* BuildBalanced(T*& cursor, u32 n, T* parent, bool& ordered)
{
    if (!n) return nullptr;
    u32 lc = (n - 1) / 2, rc = n - 1 - lc;
    T* left = BuildBalanced<L, T>(cursor, lc, nullptr, ordered);
    if (!ordered) return nullptr;
    T* node = cursor;
    T* prev = E<L, T>(node)->prev;
    if (prev && B<L, T>(prev)->CompareKey(node) >= 0) {
        ordered = false;
        return nullptr;
    }
    cursor = E<L, T>(node)->next;
    bs_element<L, T>* b = B<L, T>(node);
    b->parent = parent;
    b->left = left;
    b->leftCount = lc;
    if (left) B<L, T>(left)->parent = node;
    b->right = BuildBalanced<L, T>(cursor, rc, node, ordered);
    b->rightCount = rc;
    return node;
}
} // namespace list_detail

// Builds the tree of a keyed list whose elements were linked with the plain
// list operations, in strictly ascending key order, and that has no tree yet:
// every element becomes a tree node of a balanced tree, in one pass (time
// proportional to the count, where inserting one by one costs O(n log n)).
// Returns 1, or 0 when the list has a tree already or two neighbours are not
// in strictly ascending order; the list then has no tree (when it had none)
// and keeps its order.
template <class L, class T>
int BsTree_BuildSorted(bs_list<L, T>* l)
{
    using namespace list_detail;
    if (l->root) return 0;
    T* cursor = l->first;
    bool ordered = true;
    T* root = BuildBalanced<L, T>(cursor, l->count, nullptr, ordered);
    if (ordered) {
        l->root = root;
        return 1;
    }
    for (T* e = l->first; e != cursor; e = E<L, T>(e)->next) {
        bs_element<L, T>* b = B<L, T>(e);
        b->parent = b->left = b->right = nullptr;
        b->leftCount = b->rightCount = 0;
    }
    return 0;
}

// Removes e from its tree and list. Returns its former predecessor in the
// list or, when a duplicate takes its tree place, that duplicate. Only e's own
// fields and its neighbours are touched, and e is never converted to T*, so
// the destructor of bs_element may call it after T's part is gone.
template <class L, class T>
T* BsTree_Remove(bs_element<L, T>* e)
{
    using namespace list_detail;
    L* o = e->owner;
    bs_list<L, T>* l = o;
    // e as the T* its neighbours hold (e itself is never cast).
    T* self = nullptr;
    if (o) self = e->prev ? E<L, T>(e->prev)->next : l->first;
    T* result = e->prev;

    bool inTree = o && (e->parent || e->left || e->right || l->root == self);
    if (inTree) {
        T* next = e->next;
        T* parent = e->parent;
        T** slot =
            !parent ? &l->root : (B<L, T>(parent)->left == self ? &B<L, T>(parent)->left : &B<L, T>(parent)->right);
        if (next && IsDuplicate<L, T>(l, next)) {
            // The newest duplicate takes e's tree place; no counts change.
            bs_element<L, T>* d = B<L, T>(next);
            d->parent = parent;
            d->left = e->left;
            d->right = e->right;
            d->leftCount = e->leftCount;
            d->rightCount = e->rightCount;
            if (d->left) B<L, T>(d->left)->parent = next;
            if (d->right) B<L, T>(d->right)->parent = next;
            *slot = next;
            result = next;
        } else if (!e->left || !e->right) {
            bool fromLeft = parent && B<L, T>(parent)->left == self;
            T* child = e->left ? e->left : e->right;
            if (child) B<L, T>(child)->parent = parent;
            *slot = child;
            FixPath<L, T>(l, parent, fromLeft, false);
        } else {
            // e's neighbour in key order on its heavier side takes its place.
            T* s;
            T* start;
            bool startLeft;
            if (e->leftCount >= e->rightCount) {
                s = e->left;
                while (T* r = B<L, T>(s)->right) s = r;
                startLeft = s == e->left;
                start = startLeft ? s : B<L, T>(s)->parent;
                if (!startLeft) {
                    T* inner = B<L, T>(s)->left;
                    B<L, T>(start)->right = inner;
                    if (inner) B<L, T>(inner)->parent = start;
                    B<L, T>(s)->left = e->left;
                    B<L, T>(e->left)->parent = s;
                }
                B<L, T>(s)->right = e->right;
                B<L, T>(e->right)->parent = s;
            } else {
                s = e->right;
                while (T* lt = B<L, T>(s)->left) s = lt;
                bool direct = s == e->right;
                startLeft = !direct;
                start = direct ? s : B<L, T>(s)->parent;
                if (!direct) {
                    T* inner = B<L, T>(s)->right;
                    B<L, T>(start)->left = inner;
                    if (inner) B<L, T>(inner)->parent = start;
                    B<L, T>(s)->right = e->right;
                    B<L, T>(e->right)->parent = s;
                }
                B<L, T>(s)->left = e->left;
                B<L, T>(e->left)->parent = s;
            }
            bs_element<L, T>* sb = B<L, T>(s);
            sb->parent = parent;
            sb->leftCount = e->leftCount;
            sb->rightCount = e->rightCount;
            *slot = s;
            // The node that lost one below it, on the side it lost it.
            FixPath<L, T>(l, start, startLeft, false);
        }
    }
    List_UnlinkNode<L, T>(e);
    e->parent = e->left = e->right = nullptr;
    e->leftCount = e->rightCount = 0;
    return result;
}

template <class L, class T>
bs_element<L, T>::~bs_element()
{
    BsTree_Remove<L, T>(this);
}

// Deletes the first element through its deleting destructor until the list is
// empty (the exit handler of global keyed lists).
template <class L, class T>
void BsTree_DeleteAll(bs_list<L, T>* l)
{
    while (T* e = l->first) delete e;
}

// Descends from the root with node->CompareKey(key): the tree node whose key
// equals that of key, or null.
template <class L, class T>
T* BsTree_Find(const bs_list<L, T>* l, const list_detail::same<T>* key)
{
    using namespace list_detail;
    T* n = l->root;
    while (n) {
        int c = B<L, T>(n)->CompareKey(key);
        if (c == 0) return n;
        n = c > 0 ? B<L, T>(n)->left : B<L, T>(n)->right;
    }
    return nullptr;
}

// ---- Name-keyed elements -------------------------------------------------------------------

// strcmp of the two names (case-sensitive, unsigned byte order); a string
// without buffer reads as the empty name.
int BsTree_CompareNames(const string* a, const string* b);
// strcmp of name with key cut to at most cut characters, so that a lookup
// key is cut the way a stored name of limited capacity was.
int BsTree_CompareNameN(const char* name, const char* key, u32 cut);

template <class L, class T>
struct bs_string : bs_element<L, T>, mstring {
    // Longest name a lookup key is cut to (bs_cstring narrows it).
    static constexpr u32 NameLimit = 0xFFFFFFFFu;

    bs_string() = default;
    bs_string(char* buffer, i32 size) : mstring(buffer, size) {}

    int CompareKey(const T* other) const override
    {
        // Most names differ in their first byte: settled here without a call.
        const string* o = other;
        const u8* a = reinterpret_cast<const u8*>(this->text ? this->text : "");
        const u8* b = reinterpret_cast<const u8*>(o && o->text ? o->text : "");
        if (a[0] != b[0] || !a[0]) return int(a[0]) - int(b[0]);
        return BsTree_CompareNames(this, o);
    }
};

template <int N, class L, class T>
struct bs_cstring : bs_string<L, T> {
    static_assert(N >= 8, "a name buffer holds at least one word and its terminator");
    static constexpr u32 NameLimit = u32(N & ~3) - 1;

    char nameBuffer[N];

    bs_cstring() : bs_string<L, T>(nameBuffer, N) {}
};

// The tree node named name (cut like the stored names of T), or null.
template <class L, class T>
T* BsTree_FindName(const bs_list<L, T>* l, const char* name)
{
    using namespace list_detail;
    if (!name) name = "";
    T* n = l->root;
    while (n) {
        const string* s = n;
        const char* text = s->text ? s->text : "";
        // The first bytes settle most steps (a cut is never below 7 characters).
        int c = int(u8(text[0])) - int(u8(name[0]));
        if (c == 0 && text[0])
            c = BsTree_CompareNameN(text + 1, name + 1, T::NameLimit == 0xFFFFFFFFu ? T::NameLimit : T::NameLimit - 1);
        if (c == 0) return n;
        n = c > 0 ? B<L, T>(n)->left : B<L, T>(n)->right;
    }
    return nullptr;
}
