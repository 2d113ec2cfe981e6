// Class attributes: declaration on a prototype, generic get and set by name,
// and the common accessors name, rect and transparent.
#include "runtime/attribute.h"

#include <new>

#include "foundation/mem.h"

// Attributes come from the tracked allocator with tag 0. Because this operator new is noexcept, a
// failed allocation makes the new expression give null without running the constructor, and
// Attribute_Add checks for that.
void* ATTRIBUTE::operator new(size_t size) noexcept
{
    void* p = Mem_Alloc(i32(size), 0);
    return p;
}
void ATTRIBUTE::operator delete(void* p) { Mem_Free(p, 0); }

// Lays a fresh ATTRIBUTE_LIST into a Mem_Alloc block with placement new. A null prototype, a list
// already present or a refused block gives 0 and leaves the prototype as it was.
int Object_CreateAttributeList(OBJECT* prototype)
{
    if (!prototype || prototype->attributes) return 0;
    void* block = Mem_Alloc(sizeof(ATTRIBUTE_LIST), 0);
    if (!block) return 0;
    prototype->attributes = new (block) ATTRIBUTE_LIST();
    return 1;
}

void Object_DestroyAttributeList(OBJECT* prototype)
{
    if (!prototype || !prototype->attributes) return;
    while (ATTRIBUTE* a = prototype->attributes->first) delete a;
    // The block came from Mem_Alloc in Object_CreateAttributeList and goes back the same way. The
    // field is cleared afterwards so that a later Object_CreateAttributeList can succeed.
    Mem_Free(prototype->attributes, 0);
    prototype->attributes = nullptr;
}

// Makes and inserts one attribute. It gives null when the prototype has no list, when the name is
// already declared (the first declaration stays) or when allocation fails.
static ATTRIBUTE* Attribute_Add(OBJECT* prototype, const char* name, u16 type, void* target, u16 count, u32 flags)
{
    if (!prototype || !prototype->attributes) return nullptr;
    if (BsTree_FindName<ATTRIBUTE_LIST, ATTRIBUTE>(prototype->attributes, name)) return nullptr;
    ATTRIBUTE* a = new ATTRIBUTE();
    if (!a) return nullptr;
    a->Assign(name);
    a->type = type;
    a->target = target;
    // A count of 0 is stored as 1, so every attribute has at least one element.
    a->count = count ? count : 1;
    a->flags = flags;
    // The list is a binary tree searched by name, which is the same lookup Attribute_Find uses.
    BsTree_Insert<ATTRIBUTE_LIST, ATTRIBUTE>(prototype->attributes, a, false);
    return a;
}

int Object_AddIntAttribute(OBJECT* prototype, const char* name, i32* field, i32 min, i32 max, u16 count, u32 flags)
{
    if (!prototype || !prototype->attributes) return 0;
    // The range is stored only on a fresh attribute. Object_SetAttributeValue clamps each written
    // element to it: with min 0 and max 127, a written 200 becomes 127.
    if (ATTRIBUTE* a = Attribute_Add(prototype, name, ATTRIBUTE_INT, field, count, flags)) {
        a->imin = min;
        a->imax = max;
    }
    return 1;
}

// This works like the int version, but here min and max come after count and flags.
int Object_AddFloatAttribute(OBJECT* prototype, const char* name, float* field, u16 count, u32 flags, float min,
                             float max)
{
    if (!prototype || !prototype->attributes) return 0;
    if (ATTRIBUTE* a = Attribute_Add(prototype, name, ATTRIBUTE_FLOAT, field, count, flags)) {
        a->fmin = min;
        a->fmax = max;
    }
    return 1;
}

int Object_AddStringAttribute(OBJECT* prototype, const char* name, string* field, u32 flags)
{
    if (!prototype || !prototype->attributes) return 0;
    // String attributes always hold one element, and a set accepts only a text value.
    Attribute_Add(prototype, name, ATTRIBUTE_STRING, field, 1, flags);
    return 1;
}

int Object_AddAccessorAttribute(OBJECT* prototype, const char* name, ATTRIBUTE_ACCESSOR_FN accessor, u32 flags)
{
    if (!prototype || !prototype->attributes) return 0;
    // The function pointer is kept in target and is called for both get and set.
    Attribute_Add(prototype, name, ATTRIBUTE_ACCESSOR, reinterpret_cast<void*>(accessor), 1, flags);
    return 1;
}

void Object_AddCommonAttributes(OBJECT* prototype, int withName, int withRect, int withTransparent)
{
    // All three common attributes are accessor-backed and carry ATTRIBUTE_NOT_STORED.
    if (withName) Object_AddAccessorAttribute(prototype, "name", Object_NameAccessor, ATTRIBUTE_NOT_STORED);
    if (withRect) Object_AddAccessorAttribute(prototype, "rect", Object_RectAccessor, ATTRIBUTE_NOT_STORED);
    if (withTransparent)
        Object_AddAccessorAttribute(prototype, "transparent", Object_TransparentAccessor, ATTRIBUTE_NOT_STORED);
}

// An object that has its own list, such as a prototype, uses that list. Otherwise the klass's list
// is used, but only when the klass carries OBJECT_TAG in its flags, because only an OBJECT has an
// attributes field.
ATTRIBUTE_LIST* Object_GetAttributes(OBJECT* object)
{
    if (!object) return nullptr;
    if (object->attributes) return object->attributes;
    WINDOW* prototype = object->klass;
    // Class prototypes of objects are OBJECTs themselves.
    return prototype && prototype->flags == OBJECT_TAG ? static_cast<OBJECT*>(prototype)->attributes : nullptr;
}

void* Attribute_Field(const ATTRIBUTE* attribute, OBJECT* object)
{
    // target points inside the prototype, and the same offset is applied to object. For example, a
    // target 40 bytes past the prototype's start gives object + 40. This relies on the object
    // sharing its prototype's layout. An object with no klass is treated as its own prototype.
    WINDOW* prototype = object->klass ? object->klass : object;
    ptrdiff_t offset = static_cast<u8*>(attribute->target) - reinterpret_cast<u8*>(prototype);
    return reinterpret_cast<u8*>(object) + offset;
}

static ATTRIBUTE* Attribute_Find(OBJECT* object, const char* name)
{
    ATTRIBUTE_LIST* list = Object_GetAttributes(object);
    return list ? BsTree_FindName<ATTRIBUTE_LIST, ATTRIBUTE>(list, name) : nullptr;
}

int Object_GetAttributeValue(OBJECT* object, const char* name, SCRIPT_VALUE* values, i32* count)
{
    // On entry *count is the room in values; on exit it is the number written. Zero room gives 0.
    if (!values || !count || *count == 0) return 0;
    ATTRIBUTE* a = Attribute_Find(object, name);
    if (!a) return 0;
    // Accessor attributes have no field: their target is the function itself.
    void* field = a->type == ATTRIBUTE_ACCESSOR ? nullptr : Attribute_Field(a, object);
    switch (a->type) {
    case ATTRIBUTE_STRING:
        Parser_SetString(&values[0], static_cast<string*>(field));
        *count = 1;
        return 1;
    case ATTRIBUTE_INT: {
        // The smaller of the room and the attribute's count is used. An int attribute of 3
        // elements with *count 2 writes 2 values and sets *count to 2.
        i32 n = *count < a->count ? *count : a->count;
        *count = n;
        for (i32 i = 0; i < n; i++) Parser_SetInt(&values[i], static_cast<i32*>(field)[i]);
        return 1;
    }
    case ATTRIBUTE_FLOAT: {
        i32 n = *count < a->count ? *count : a->count;
        *count = n;
        for (i32 i = 0; i < n; i++) Parser_SetFloat(&values[i], static_cast<float*>(field)[i]);
        return 1;
    }
    // The accessor is called with get = 1 and sets *count itself.
    case ATTRIBUTE_ACCESSOR: return reinterpret_cast<ATTRIBUTE_ACCESSOR_FN>(a->target)(object, values, count, 1);
    default: *count = 0; return 0;
    }
}

int Object_SetAttributeValue(OBJECT* object, const char* name, SCRIPT_VALUE* values, i32 count)
{
    if (!values || count == 0) return 0;
    ATTRIBUTE* a = Attribute_Find(object, name);
    // Only the string, int, float and accessor types go on; any other type, or an unknown name,
    // gives 0.
    if (!a || a->type > ATTRIBUTE_ACCESSOR || a->type == 3 || a->type == 4) return 0;
    if (a->type == ATTRIBUTE_ACCESSOR) {
        // The accessor receives a copy, so it may change the count without touching the caller's
        // value.
        i32 n = count;
        return reinterpret_cast<ATTRIBUTE_ACCESSOR_FN>(a->target)(object, values, &n, 0);
    }
    void* field = Attribute_Field(a, object);
    if (a->type == ATTRIBUTE_STRING) {
        if (values[0].type != VALUE_TEXT) return 0;
        static_cast<string*>(field)->Assign(Parser_ValueText(&values[0]));
    } else {
        // Values beyond the attribute's count are ignored. If fewer values are given, the
        // remaining elements keep their old values.
        i32 n = count < a->count ? count : a->count;
        for (i32 i = 0; i < n; i++) {
            if (a->type == ATTRIBUTE_INT) {
                i32 v = Parser_ToInt(&values[i]);
                static_cast<i32*>(field)[i] = v < a->imin ? a->imin : v > a->imax ? a->imax : v;
            } else {
                float v = Parser_ToFloat(&values[i]);
                static_cast<float*>(field)[i] = v < a->fmin ? a->fmin : v > a->fmax ? a->fmax : v;
            }
        }
    }
    // Accessor sets return before this point, so only direct field writes send MSG_CHANGE_END and
    // repaint here.
    Window_SendMessage(object, MSG_CHANGE_END, 0, 0, 0);
    if (Window_IsWindow(object)) Object_Invalidate(object);
    return 1;
}

int Object_NameAccessor(OBJECT* object, SCRIPT_VALUE* values, i32* count, int get)
{
    // name is read-only: a set gives 0.
    if (!get || !count || *count < 1) return 0;
    Parser_SetString(&values[0], &object->text);
    *count = 1;
    return 1;
}

int Object_RectAccessor(OBJECT* object, SCRIPT_VALUE* values, i32* count, int get)
{
    // Both get and set need room for four values: x, y, width and height.
    if (!count || *count < 4) return 0;
    if (get) {
        *count = 4;
        Parser_SetInt(&values[0], object->rect.x);
        Parser_SetInt(&values[1], object->rect.y);
        Parser_SetInt(&values[2], object->rect.width);
        Parser_SetInt(&values[3], object->rect.height);
        return 1;
    }
    Object_SetRectValues(object, values);
    return 1;
}

void Object_SetRectValues(OBJECT* object, const SCRIPT_VALUE* values)
{
    WINDOW* parent = object->owner;
    // Floats convert saturating (NaN gives 0), then within the window limits.
    Window_SetLayout(object, Window_ClampPosition(Parser_ToInt(&values[0])),
                     Window_ClampPosition(Parser_ToInt(&values[1])), Window_ClampSize(Parser_ToInt(&values[2])),
                     Window_ClampSize(Parser_ToInt(&values[3])), 0);
    Window_Invalidate(parent);
}

int Object_TransparentAccessor(OBJECT* object, SCRIPT_VALUE* values, i32* count, int get)
{
    if (!count || *count < 1) return 0;
    if (get) {
        *count = 1;
        // A get always reports 0 or 1.
        Parser_SetInt(&values[0], Window_IsTransparent(object) ? 1 : 0);
        return 1;
    }
    // A set converts the value to an int and repaints the object.
    Window_SetTransparent(object, Parser_ToInt(&values[0]));
    Object_Invalidate(object);
    return 1;
}
