// Reference-counted script objects: things outside a value that many values
// may share (canvas paths and gradients). A value refers to one through a
// small reference record; the object counts the records attached to it and,
// when the last one goes, returns to its pool for reuse or is destroyed.
// Reference records are recycled through one process-wide free list, so the
// per-frame copying of object values does not allocate.
//
// Everything here runs on the engine's thread; nothing is locked.
#pragma once

#include "foundation/base.h"
#include "foundation/list.h"
#include "foundation/str.h"
#include "script/value.h"

class RCObject;
struct RCRef;

// The list an unreferenced object waits in until its creator reuses it.
struct RCObjectPool : list<RCObjectPool, RCObject> {};

// The records attached to one object (the count is the reference count).
// The free list is one of these with no object.
struct RCRefList : list<RCRefList, RCRef> {
    RCObject* object = nullptr;
};

// A reference record: three links; all null while detached.
struct RCRef : element<RCRefList, RCRef> {};

class RCObject : public element<RCObjectPool, RCObject> {
public:
    RCRefList references;         // records attached to this object
    RCObjectPool* pool = nullptr; // where it goes when unreferenced; null: destroyed

    RCObject();
    RCObject(const RCObject&) = delete;
    RCObject& operator=(const RCObject&) = delete;
    // Lets go of the records still attached (their values then refer to no
    // object) and leaves the list it is in.
    virtual ~RCObject();
};

// Makes object an RCObject with the given pool (the constructor's state).
void RCObject_ConstructTyped(RCObject* object, RCObjectPool* pool);
void RCObject_InitRef(RCRef* ref);                     // detached
void RCObject_AttachRef(RCRef* ref, RCObject* object); // detaches first; count + 1
// Count - 1; the last reference sends the object to its pool or destroys it.
void RCObject_DetachRef(RCRef* ref);
RCObject* RCObject_FromRef(const RCRef* ref); // null for a detached record
// The end step of a detach: into the pool, or destroyed when there is none.
void RCObject_Recycle(RCObject* object);

// The custom data type that connects these objects to script values.
class Parser_RCType : public Parser_DataCustomType {
public:
    cstring<64> name; // "Gradient", "Path"

    explicit Parser_RCType(const char* typeName);

    void Release(SCRIPT_VALUE* value) override;                     // detach; record to the free list
    void Format(string* text, const SCRIPT_VALUE* value) override;  // the type's name
    void Copy(SCRIPT_VALUE* dst, const SCRIPT_VALUE* src) override; // a new reference to the same object
};

// Makes value a new reference to object (attached before the old content is
// released, so re-assigning the same object never drops it). Returns the type id.
u32 RCObject_MakeValue(Parser_RCType* type, SCRIPT_VALUE* value, RCObject* object);
// The object value refers to, when value is of this type; else null.
RCObject* RCObject_FromValue(const Parser_RCType* type, const SCRIPT_VALUE* value);
// Records waiting in the free list (for tests and diagnostics).
u32 RCObject_FreeRefCount();
