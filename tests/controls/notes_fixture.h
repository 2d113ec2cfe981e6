// Notifications the controls send their parent, recorded in order.
#pragma once

#include <vector>

#include "windows/window.h"

struct Note {
    int message;
    long a, b, c;
};

inline std::vector<Note>& Notes()
{
    static std::vector<Note> notes;
    return notes;
}

// The answer a recorded notification gets (0 without one).
inline long (*NoteAnswer)(int message) = nullptr;

// A parent's message procedure: records the item, button and change
// notifications.
inline long RecordNotes(WINDOW*, int message, long a, long b, long c)
{
    if (message == MSG_CREATE) return 1;
    if (message < MSG_ITEM_DELETE || message > MSG_CHANGE_CANCEL) return 0;
    Notes().push_back({message, a, b, c});
    return NoteAnswer ? NoteAnswer(message) : 0;
}
