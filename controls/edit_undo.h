// EditUndo: a store of per-field text histories keyed by field id. Nothing
// adds a history in this program; the editor removes fields of objects that
// leave the layout, and the store goes at exit.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/base.h"

struct EditUndoState {
    std::string text;
    u32 selectionStart = 0;
    u32 selectionEnd = 0;
};

struct EditUndoField {
    u32 id = 0;
    u32 lastEditKind = 0;
    EditUndoState current;
    std::vector<EditUndoState> undo; // oldest first
    std::vector<EditUndoState> redo;
};

struct EditUndo {
    u64 memoryBudget = 0x2800000;
    u32 idleLimitSeconds = 1200;
    u32 checkIntervalSeconds = 300;
    bool autoPurge = true;
    std::chrono::steady_clock::time_point lastPurge = std::chrono::steady_clock::now();
    EditUndoField* current = nullptr;
    std::unordered_map<u32, std::unique_ptr<EditUndoField>> histories;
    std::unordered_map<u32, std::chrono::steady_clock::time_point> lastUse;
};

// The program's store: the editor makes it at start; gone at exit.
EditUndo* EditUndo_Shared();
// Forgets one field; an id the store does not hold changes nothing.
void EditUndo_RemoveField(EditUndo* store, i32 id);
