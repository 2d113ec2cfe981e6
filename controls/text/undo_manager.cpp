/*
 * Keeps three stacks of entries: the history, the redo list and the groups still open. add and
 * endGroup put an entry into the innermost open group, or else onto the history. undo and redo pop
 * from one list and push onto the other through UndoManager_Perform, which runs a group's children
 * first to last forwards and last to first backwards. Every push onto the history empties the redo
 * list.
 */
#include "controls/text/undo_manager.h"

namespace zv {

void UndoManager::add(Entry entry)
{
    if (!m_open.empty()) {
        m_open.back().children.push_back(std::move(entry));
        return;
    }
    m_history.push_back(std::move(entry));
    // Redo entries were recorded against the text as it stood before this new step, so they are
    // dropped here.
    m_redo.clear();
}

void UndoManager::beginGroup() { m_open.push_back({}); }

void UndoManager::endGroup()
{
    if (m_open.empty()) return;
    Entry group = std::move(m_open.back());
    m_open.pop_back();
    // An empty group is discarded, so a begin/end pair around no edits leaves no history step and
    // keeps the redo list.
    if (group.children.empty()) return;
    if (!m_open.empty()) {
        m_open.back().children.push_back(std::move(group));
        return;
    }
    m_history.push_back(std::move(group));
    m_redo.clear();
}

// Moves entries from one list to the other until one takes effect; the ones
// that no longer fit anything are dropped.
static void Step(std::vector<UndoManager::Entry>& from, std::vector<UndoManager::Entry>& to, bool forwards)
{
    while (!from.empty()) {
        UndoManager::Entry entry = std::move(from.back());
        from.pop_back();
        // An entry that took no effect is not pushed to the other list, so it is gone for good.
        // With history [A, B] where B fails to undo, B is dropped, then A is undone and moves to
        // redo.
        if (UndoManager_Perform(entry, forwards)) {
            to.push_back(std::move(entry));
            return;
        }
    }
}

void UndoManager::undo() { Step(m_history, m_redo, false); }
void UndoManager::redo() { Step(m_redo, m_history, true); }

void UndoManager::clear()
{
    m_history.clear();
    m_redo.clear();
    m_open.clear();
}

} // namespace zv

bool UndoManager_Perform(zv::UndoManager::Entry& entry, bool forwards)
{
    if (entry.children.empty()) {
        const std::function<bool()>& f = forwards ? entry.redo : entry.undo;
        return f ? f() : true; // an entry without a closure has nothing to miss
    }
    bool any = false;
    size_t n = entry.children.size();
    // Backwards runs the children last to first, so a group [insert x, insert y] undoes y before
    // x. The group counts as done when at least one child took effect.
    for (size_t k = 0; k < n; k++) any |= UndoManager_Perform(entry.children[forwards ? k : n - 1 - k], forwards);
    return any;
}
