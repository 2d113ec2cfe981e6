// Reference-counted script objects, their reference records and the free
// list the records are recycled through.
#include <cstdint>

#include "script/rcobject.h"

static bool s_freeListGone = false;

// Detached reference records waiting for reuse; deleted at program exit.
struct RCFreeList : RCRefList {
    ~RCFreeList()
    {
        while (RCRef* r = first) {
            List_UnlinkNode<RCRefList, RCRef>(r);
            delete r;
        }
        s_freeListGone = true;
    }
};

static RCFreeList s_freeRefs;

u32 RCObject_FreeRefCount() { return s_freeRefs.count; }

RCObject::RCObject() { references.object = this; }

RCObject::~RCObject()
{
    // Values may still hold records attached here: they keep their record,
    // detached, and so refer to no object; releasing them later recycles the
    // record as usual.
    List_DetachAll<RCRefList, RCRef>(&references);
    List_UnlinkNode<RCObjectPool, RCObject>(this);
}

void RCObject_ConstructTyped(RCObject* object, RCObjectPool* pool)
{
    if (!object) return;
    object->references.object = object;
    object->pool = pool;
}

void RCObject_InitRef(RCRef* ref)
{
    ref->owner = nullptr;
    ref->prev = nullptr;
    ref->next = nullptr;
}

void RCObject_AttachRef(RCRef* ref, RCObject* object)
{
    if (!ref) return;
    // Detaching a record from the object it is re-attached to could drop the
    // last reference and recycle the object on the way.
    if (object && ref->owner == &object->references) return;
    RCObject_DetachRef(ref);
    if (object) List_Append<RCRefList, RCRef>(&object->references, ref);
}

void RCObject_Recycle(RCObject* object)
{
    if (!object) return;
    if (object->pool) {
        List_UnlinkNode<RCObjectPool, RCObject>(object);
        List_Append<RCObjectPool, RCObject>(object->pool, object);
    } else {
        delete object;
    }
}

void RCObject_DetachRef(RCRef* ref)
{
    if (!ref || !ref->owner) return;
    RCRefList* list = ref->owner;
    List_UnlinkNode<RCRefList, RCRef>(ref);
    if (list->object && list->count == 0) RCObject_Recycle(list->object);
}

RCObject* RCObject_FromRef(const RCRef* ref) { return ref && ref->owner ? ref->owner->object : nullptr; }

static RCRef* RC_Record(const SCRIPT_VALUE* value)
{
    return reinterpret_cast<RCRef*>(static_cast<uintptr_t>(value->payload));
}

Parser_RCType::Parser_RCType(const char* typeName) { name.Assign(typeName); }

void Parser_RCType::Release(SCRIPT_VALUE* value)
{
    RCRef* r = RC_Record(value);
    if (!r) return;
    RCObject_DetachRef(r);
    // Values released by exit steps that run after the free list is gone
    // (static storage elsewhere) free their record at once.
    if (s_freeListGone)
        delete r;
    else
        List_Append<RCRefList, RCRef>(&s_freeRefs, r);
}

void Parser_RCType::Format(string* text, const SCRIPT_VALUE*)
{
    if (text) text->AppendString(&name);
}

void Parser_RCType::Copy(SCRIPT_VALUE* dst, const SCRIPT_VALUE* src)
{
    if (RCObject* object = RCObject_FromRef(RC_Record(src))) RCObject_MakeValue(this, dst, object);
}

u32 RCObject_MakeValue(Parser_RCType* type, SCRIPT_VALUE* value, RCObject* object)
{
    if (!type || !value) return 0;
    RCRef* r = s_freeListGone ? nullptr : s_freeRefs.first;
    if (r)
        List_UnlinkNode<RCRefList, RCRef>(r);
    else
        r = new RCRef();
    RCObject_AttachRef(r, object);
    Parser_ClearValue(value);
    value->type = type->id;
    value->payload = u64(reinterpret_cast<uintptr_t>(r));
    value->handler = type;
    return type->id;
}

RCObject* RCObject_FromValue(const Parser_RCType* type, const SCRIPT_VALUE* value)
{
    if (!type || !value || value->type != type->id || value->handler != type) return nullptr;
    return RCObject_FromRef(RC_Record(value));
}
