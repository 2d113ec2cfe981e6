// Per-element colours and texts in budget blocks.
#include "objects/element_arrays.h"

#include <cstring>
#include <new>

#include "runtime/budget.h"

// Returns 1 at once when the size already matches and a block exists. The new block is taken
// before the old one is freed, so a refusal leaves the old array intact. New elements start at 0.
// Example: size 4 with count 3 resized to 2 keeps two colours and count 2. Resized to 6 instead,
// it keeps four, adds two zeros and leaves count 3.
int ElementColors_Resize(ELEMENT_COLORS* array, ENGINE* engine, u32 n)
{
    if (n == array->size && (n == 0 || array->colors)) return 1;
    if (n == 0) {
        ElementColors_Free(array);
        return 1;
    }
    COLOR* block = static_cast<COLOR*>(Budget_AllocTagged(engine, n * sizeof(COLOR), ELEMENT_COLORS_TAG));
    if (!block) return 0;
    std::memset(block, 0, n * sizeof(COLOR));
    u32 keep = array->size < n ? array->size : n;
    if (array->colors && keep) std::memcpy(block, array->colors, keep * sizeof(COLOR));
    u32 count = array->count < n ? array->count : n;
    ElementColors_Free(array);
    *array = {engine, block, n, count};
    return 1;
}

// Zeroes every field, so a freed array reads as off.
void ElementColors_Free(ELEMENT_COLORS* array)
{
    if (array->colors) Budget_FreeTagged(array->engine, array->colors, ELEMENT_COLORS_TAG);
    *array = {};
}

COLOR ElementColors_Get(const ELEMENT_COLORS* array, u32 i, COLOR fallback)
{
    if (!array->colors || array->count == 0) return fallback;
    // Example: with count 3, element 7 gets colours[1].
    return array->colors[i % array->count];
}

// Get writes the number returned back to *count. Set treats a negative count as 0 and makes the
// count exactly what was stored, so setting fewer values shrinks the cycle Get uses.
int ElementColors_Access(ELEMENT_COLORS* array, SCRIPT_VALUE* values, i32* count, int get)
{
    if (!array->colors || !count) return 0;
    if (get) {
        i32 n = *count < i32(array->count) ? *count : i32(array->count);
        for (i32 i = 0; i < n; i++) Parser_SetInt(&values[i], i32(array->colors[i]));
        *count = n;
        return 1;
    }
    u32 n = *count < 0 ? 0 : u32(*count);
    if (n > array->size) n = array->size;
    for (u32 i = 0; i < n; i++) array->colors[i] = COLOR(Parser_ToInt(&values[i]));
    array->count = n;
    return 1;
}

typedef cstring<64> LABEL_TEXT;

// Builds the text in place in a budget block; null when the budget refuses.
static LABEL_TEXT* ElementLabels_NewText(ENGINE* engine)
{
    void* block = Budget_AllocTagged(engine, sizeof(LABEL_TEXT), ELEMENT_LABELS_TAG);
    return block ? ::new (block) LABEL_TEXT() : nullptr;
}

// Runs the destructor before giving the memory back; null is ignored.
static void ElementLabels_FreeText(ENGINE* engine, LABEL_TEXT* text)
{
    if (!text) return;
    text->~LABEL_TEXT();
    Budget_FreeTagged(engine, text, ELEMENT_LABELS_TAG);
}

// Same fast paths as the colours. The first keep text pointers move unchanged into the new pointer
// array, and the rest are new, empty texts.
int ElementLabels_Resize(ELEMENT_LABELS* array, ENGINE* engine, u32 n)
{
    if (n == array->size && (n == 0 || array->labels)) return 1;
    if (n == 0) {
        ElementLabels_Free(array);
        return 1;
    }
    LABEL_TEXT** block =
        static_cast<LABEL_TEXT**>(Budget_AllocTagged(engine, n * sizeof(LABEL_TEXT*), ELEMENT_LABELS_TAG));
    if (!block) return 0;
    u32 keep = array->size < n ? array->size : n;
    for (u32 i = 0; i < n; i++) {
        block[i] = i < keep ? array->labels[i] : ElementLabels_NewText(engine);
        if (!block[i]) {
            // Refused part-way: the new texts go back, the old array stays whole.
            for (u32 k = keep; k < i; k++) ElementLabels_FreeText(engine, block[k]);
            Budget_FreeTagged(engine, block, ELEMENT_LABELS_TAG);
            return 0;
        }
    }
    // The kept texts moved to the new array; the rest go back.
    for (u32 i = keep; i < array->size; i++) ElementLabels_FreeText(array->engine, array->labels[i]);
    if (array->labels) Budget_FreeTagged(array->engine, array->labels, ELEMENT_LABELS_TAG);
    u32 count = array->count < n ? array->count : n;
    *array = {engine, block, n, count};
    return 1;
}

// Frees all size texts, not only the ones counted as set, then the pointer array.
void ElementLabels_Free(ELEMENT_LABELS* array)
{
    if (array->labels) {
        for (u32 i = 0; i < array->size; i++) ElementLabels_FreeText(array->engine, array->labels[i]);
        Budget_FreeTagged(array->engine, array->labels, ELEMENT_LABELS_TAG);
    }
    *array = {};
}

const char* ElementLabels_Get(const ELEMENT_LABELS* array, u32 i)
{
    // Elements past the set count answer null even when a text object exists.
    if (!array->labels || i >= array->count) return nullptr;
    return array->labels[i]->text ? array->labels[i]->text : "";
}

int ElementLabels_Access(ELEMENT_LABELS* array, SCRIPT_VALUE* values, i32* count, int get)
{
    if (!array->labels || !count) return 0;
    if (get) {
        i32 n = *count < i32(array->count) ? *count : i32(array->count);
        // Get hands the text objects themselves to the values. Set, like the colours, replaces the
        // count with the number stored.
        for (i32 i = 0; i < n; i++) Parser_SetString(&values[i], array->labels[i]);
        *count = n;
        return 1;
    }
    u32 n = *count < 0 ? 0 : u32(*count);
    if (n > array->size) n = array->size;
    for (u32 i = 0; i < n; i++) {
        if (values[i].type == VALUE_TEXT)
            array->labels[i]->Assign(Parser_ValueText(&values[i]));
        else
            array->labels[i]->Clear();
    }
    array->count = n;
    return 1;
}
