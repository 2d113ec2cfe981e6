// The undo and redo history of the text editing model: entries are pairs of
// closures, groups collect several entries into one step. A closure returns
// false when it no longer fits its editor (the editor is gone or its text was
// replaced); such a step is dropped unchanged and undo or redo goes on to the
// next one. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "foundation/base.h"

namespace zv {

class UndoManager {
public:
    struct Entry {
        std::function<bool()> redo;
        std::function<bool()> undo;
        std::vector<Entry> children; // a group when not empty
    };

    bool recording = true;
    u32 id = 0; // 0 for a private manager

    // Into the innermost open group, else onto the history (which ends redo).
    void add(Entry entry);
    void beginGroup();
    // Closes the innermost open group, whoever opened it; an empty one leaves no trace.
    void endGroup();
    void undo();
    void redo();
    void clear();

    const std::vector<Entry>& history() const { return m_history; }
    const std::vector<Entry>& redoList() const { return m_redo; }
    size_t openGroups() const { return m_open.size(); }

private:
    std::vector<Entry> m_history;
    std::vector<Entry> m_redo;
    std::vector<Entry> m_open;
};

} // namespace zv

// Performs an entry forwards or backwards; true when any closure took effect.
bool UndoManager_Perform(zv::UndoManager::Entry& entry, bool forwards);
