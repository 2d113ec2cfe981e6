// Class attributes: the configurable properties an object class declares on
// its prototype. They drive the extra attributes of the object's WINDOW tag,
// getattribute/setattribute and property changes that arrive over OSC.
#pragma once

#include "foundation/list.h"
#include "foundation/str.h"
#include "runtime/object.h"
#include "script/value.h"

enum : u16 {
    ATTRIBUTE_STRING = 0,
    ATTRIBUTE_INT = 1,
    ATTRIBUTE_FLOAT = 2,
    ATTRIBUTE_ACCESSOR = 5,
};
enum : u32 {
    ATTRIBUTE_NOT_STORED = 0x01,
};

typedef int (*ATTRIBUTE_ACCESSOR_FN)(OBJECT* object, SCRIPT_VALUE* values, i32* count, int get);

struct ATTRIBUTE : bs_cstring<64, ATTRIBUTE_LIST, ATTRIBUTE> {
    u32 flags = 0;
    u16 count = 1;
    u16 type = 0;
    void* target = nullptr; // the field inside the prototype, or the accessor
    union {
        struct {
            i32 imin, imax;
        };
        struct {
            float fmin, fmax;
        };
    };

    ATTRIBUTE() : imin(0), imax(0) {}
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* p);
};

// Gives a prototype its (empty) attribute list; 0 when it has one already.
int Object_CreateAttributeList(OBJECT* prototype);
int Object_AddIntAttribute(OBJECT* prototype, const char* name, i32* field, i32 min, i32 max, u16 count, u32 flags);
int Object_AddFloatAttribute(OBJECT* prototype, const char* name, float* field, u16 count, u32 flags, float min,
                             float max);
int Object_AddStringAttribute(OBJECT* prototype, const char* name, string* field, u32 flags);
int Object_AddAccessorAttribute(OBJECT* prototype, const char* name, ATTRIBUTE_ACCESSOR_FN accessor, u32 flags);
void Object_AddCommonAttributes(OBJECT* prototype, int withName, int withRect, int withTransparent);
int Object_GetAttributeValue(OBJECT* object, const char* name, SCRIPT_VALUE* values, i32* count);
int Object_SetAttributeValue(OBJECT* object, const char* name, SCRIPT_VALUE* values, i32 count);
int Object_NameAccessor(OBJECT* object, SCRIPT_VALUE* values, i32* count, int get);
int Object_RectAccessor(OBJECT* object, SCRIPT_VALUE* values, i32* count, int get);
// Lays the object out at values[0..3] (x, y, width, height), each held to the
// window system's limits, and repaints its parent.
void Object_SetRectValues(OBJECT* object, const SCRIPT_VALUE* values);
int Object_TransparentAccessor(OBJECT* object, SCRIPT_VALUE* values, i32* count, int get);
// The attribute list of the object's class (its prototype's), or null.
ATTRIBUTE_LIST* Object_GetAttributes(OBJECT* object);
// The address of an attribute's field inside object.
void* Attribute_Field(const ATTRIBUTE* attribute, OBJECT* object);
// Deletes every attribute and the list block of a prototype.
void Object_DestroyAttributeList(OBJECT* prototype);
