// The shared parts of the object classes: skin images, the touch protocol,
// the common XML messages and the texts.
#include "objects/object_class.h"

#include "foundation/xml.h"
#include "render/bridge/font_metrics.h"
#include "render/bridge/label_view.h"
#include "render/gfx.h"
#include "render/resources/resource_manager.h"
#include "runtime/attribute.h"
#include "runtime/object_xml.h"
#include "runtime/variable.h"
#include "windows/input.h"
#include "windows/window.h"

// An entry can exist without pixel data. It still holds a count, so it is given back before `out`
// is zeroed. A zeroed skin has a null entry, which ObjectSkin_Release skips.
int ObjectSkin_AcquireNamed(const char* name, OBJECT_SKIN* out)
{
    RESOURCE_ENTRY* entry = Resource_GetBitmap(&Resource_Manager, name);
    BITMAP* bitmap = entry ? static_cast<BITMAP*>(entry->data) : nullptr;
    if (!bitmap) {
        if (entry) Resource_Release(&Resource_Manager, entry);
        *out = {};
        return 0;
    }
    *out = {entry, Bitmap_LogicalWidth(bitmap), Bitmap_LogicalHeight(bitmap)};
    return 1;
}

int ObjectSkin_Acquire(const SKIN_IMAGE* images, u32 count, OBJECT_SKIN* out)
{
    for (u32 i = 0; i < count; i++) {
        // On a failure at index i, only out[0..i-1] hold entries, so exactly those i are released.
        // out[i] was already zeroed by ObjectSkin_AcquireNamed.
        if (!ObjectSkin_AcquireNamed(images[i].name, &out[i])) {
            ObjectSkin_Release(out, i);
            return 0;
        }
    }
    return 1;
}

void ObjectSkin_Release(OBJECT_SKIN* skins, u32 count)
{
    for (u32 i = 0; i < count; i++) {
        if (skins[i].entry) Resource_Release(&Resource_Manager, skins[i].entry);
        // Zeroing nulls the entry, so releasing the same skin twice gives its count back only
        // once.
        skins[i] = {};
    }
}

BITMAP* ObjectSkin_Bitmap(const OBJECT_SKIN* skin)
{
    // The entry's data is read at each call rather than kept, so a bitmap the resource manager has
    // reloaded is picked up.
    return skin && skin->entry ? static_cast<BITMAP*>(skin->entry->data) : nullptr;
}

// The stored size is shifted right by the low four bits of scaleShift. For example, width 128 with
// scaleShift 1 gives 64. The mask keeps the shift below 16.
i32 Bitmap_LogicalWidth(const BITMAP* bitmap) { return bitmap ? i32(bitmap->width) >> (bitmap->scaleShift & 15) : 0; }
i32 Bitmap_LogicalHeight(const BITMAP* bitmap) { return bitmap ? i32(bitmap->height) >> (bitmap->scaleShift & 15) : 0; }

int ObjectTouch_CanTake(CURSOR* cursor)
{
    if (!cursor) return 0;
    // A touch tagged OBJECT_TOUCH_TAG is accepted as well as a free one (tag 0), but only while
    // the left button flag is set.
    u32 tag = Cursor_GetOwnerTag(cursor);
    return (tag == 0 || tag == OBJECT_TOUCH_TAG) && (Cursor_GetFlags(cursor) & CURSOR_LEFT);
}

int ObjectTouch_Begin(OBJECT* object, CURSOR* cursor, int message, int capture)
{
    if (!ObjectTouch_CanTake(cursor)) return OBJECT_TOUCH_REFUSED;
    if (capture) {
        // A capturing object answers an entering touch as handled without capturing or counting
        // it. Presses and clicks are captured to the object before the class takes them.
        if (message == MSG_MOUSEENTER) return OBJECT_TOUCH_HANDLED;
        Cursor_Capture(cursor, object);
    }
    return OBJECT_TOUCH_GO;
}

int ObjectTouch_End(CURSOR* cursor, int message, int capture)
{
    if (!cursor || Cursor_GetOwnerTag(cursor) != OBJECT_TOUCH_TAG) return OBJECT_TOUCH_REFUSED;
    // A captured touch that leaves the object keeps its tag and its count. Only a release lets it
    // go.
    if (message == MSG_MOUSELEAVE && capture && Cursor_IsCaptured(cursor)) return OBJECT_TOUCH_HANDLED;
    return OBJECT_TOUCH_GO;
}

void ObjectTouch_Take(OBJECT* object, CURSOR* cursor, i32* touchCount)
{
    Cursor_SetOwnerTag(cursor, OBJECT_TOUCH_TAG);
    // Clearing OBJECT_FROM_OUTSIDE hands the values back to the touches. Pads_Tick skips its touch
    // and envelope work while that flag is set.
    object->objectFlags = (object->objectFlags | OBJECT_TOUCHED) & ~OBJECT_FROM_OUTSIDE;
    *touchCount += 1;
}

void ObjectTouch_Let(OBJECT* object, CURSOR* cursor, i32* touchCount)
{
    // The flag clears when the touch being let is the last one (count 1 or 0). The count floors at
    // 0, so an extra let cannot make it negative.
    if (*touchCount <= 1) object->objectFlags &= ~OBJECT_TOUCHED;
    *touchCount = *touchCount > 0 ? *touchCount - 1 : 0;
    Cursor_ReleaseCapture(cursor);
    // With the tag back at 0, the cursor passes ObjectTouch_CanTake for any object.
    Cursor_SetOwnerTag(cursor, 0);
}

void ObjectTouch_Drop(OBJECT* object, CURSOR* cursor, i32* touchCount)
{
    // Unlike ObjectTouch_Let, the cursor's capture is left as it is. Only the tag and the count
    // change.
    if (!cursor || Cursor_GetOwnerTag(cursor) != OBJECT_TOUCH_TAG) return;
    Cursor_SetOwnerTag(cursor, 0);
    if (*touchCount <= 1) object->objectFlags &= ~OBJECT_TOUCHED;
    *touchCount = *touchCount > 0 ? *touchCount - 1 : 0;
}

CURSOR* ObjectTouch_Next(OBJECT* object, CURSOR* after)
{
    // Walks the object's own cursor list and skips cursors whose tag is not OBJECT_TOUCH_TAG.
    CURSOR* c = after ? after->next : object->cursors.first;
    while (c && c->ownerTag != OBJECT_TOUCH_TAG) c = c->next;
    return c;
}

long ObjectClass_ReadXml(OBJECT* object, long a, long b, long c)
{
    // After the common attributes are read, MSG_CHANGE_END lets the class reapply them. The window
    // is checked again before the rest of the reading is passed to Object_Message.
    if (!Object_ReadCommonXml(object, reinterpret_cast<XML_TAG*>(a), 1)) return 0;
    Window_SendMessage(object, MSG_CHANGE_END, 0, 0, 0);
    if (!Window_IsWindow(object)) return 0;
    return Object_Message(object, MSG_XML_READ, a, b, c);
}

long ObjectClass_WriteXml(OBJECT* object, long a)
{
    return Object_WriteCommonXml(object, reinterpret_cast<string*>(a)) ? 1 : 0;
}

i32 ObjectClass_FontSize(WINDOW* window)
{
    RESOURCE_ENTRY* font = Window_GetFont(window);
    // Falls back to the default font, and answers 0 only when there is neither.
    if (!font) font = Window_GetDefaultFont();
    return font ? font->request.size : 0;
}

i32 ObjectClass_LineHeight(i32 size)
{
    // Sizes of 0 or below are measured as size 17.
    zvOskelBridge::FontMetrics metrics(u32(size > 0 ? size : 17));
    return metrics.lineMetrics();
}

void ObjectClass_FormatValue(VARIABLE* variable, i32 precision, const char* unit, string* out)
{
    cstring<256> values;
    // A negative precision is formatted as 0 decimals.
    Parser_FormatValue(&variable->symbol, &values, u32(precision < 0 ? 0 : precision));
    // For example, a two-element variable with unit "Hz" gives both values inside braces followed
    // by Hz. A single value gets no braces.
    bool braces = variable->symbol.count > 1;
    out->Assign(braces ? "{" : "");
    out->AppendString(&values);
    if (braces) out->Append("}");
    out->Append(unit);
}

// A count of 0 answers 0 instead of dividing by zero.
float Object_Recip(i32 n) { return n ? 1.0f / float(n) : 0.0f; }

float* Variable_Floats(VARIABLE* variable)
{
    // Answers null when there is no value array or the values are not floats, so callers can stop
    // before indexing.
    if (!variable || !variable->values || variable->symbol.valueKind != SYMBOL_FLOATS) return nullptr;
    return static_cast<float*>(variable->values);
}

void ObjectClass_DrawLabel(zvOskelBridge::LabelView* view, i32 x, i32 y, i32 width, i32 height, i32 size, u32 align,
                           u32 wrapping, COLOR color)
{
    // Negative sizes are passed on as 0.
    view->setFontSize(u32(size > 0 ? size : 0));
    view->setMaxSize(x, y, width, height);
    view->setAlignment(zvOskelBridge::Alignment::fromRaw(align));
    zvOskelBridge::Wrapping wrap(0, 0);
    // The wrapping starts from (0, 0) and is then set from the raw value.
    wrap.set(wrapping);
    view->setWrapping(wrap);
    view->setColor(color);
    view->draw(0, 0);
}

int ObjectClass_SetLabelText(zvOskelBridge::LabelView* view, const char* text)
{
    if (!text) text = "";
    // An unchanged text is not set again, and the answer 0 tells the caller nothing changed.
    if (view->text() == text) return 0;
    view->setText(text);
    return 1;
}

const char* Object_NameText(OBJECT* object) { return object->scope.text ? object->scope.text : ""; }

void ObjectClass_Unregister(OBJECT* prototype)
{
    // The prototype is unlinked only when it is in Window_ClassList. Calling this before any
    // registration therefore only frees the attribute list.
    if (prototype->owner == &Window_ClassList) Window_Unlink(prototype);
    Object_DestroyAttributeList(prototype);
}
