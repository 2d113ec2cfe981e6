/*
 * Gives the program one store, built on first call, and removes a field's history, last-use time
 * and current pointer by id.
 */
#include "controls/edit_undo.h"

EditUndo* EditUndo_Shared()
{
    static EditUndo store;
    return &store;
}

void EditUndo_RemoveField(EditUndo* store, i32 id)
{
    if (!store) return;
    u32 key = u32(id);
    if (store->current && store->current->id == key) store->current = nullptr;
    store->histories.erase(key);
    store->lastUse.erase(key);
}
