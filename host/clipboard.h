// Plain-text exchange with the desktop's clipboard. Texts are UTF-8.
#pragma once

#include <string>

struct HOSTCLIPBOARD_BACKEND {
    bool (*get)(std::string* text); // false when the clipboard holds no text
    void (*set)(const char* bytes, size_t n);
};

// Installs a backend; null goes back to the headless one (a text kept in the
// process).
void HostClipboard_SetBackend(const HOSTCLIPBOARD_BACKEND* backend);
const HOSTCLIPBOARD_BACKEND* HostClipboard_Headless();

// Byte length of the clipboard's text, 0 when there is none.
int Mac_GetClipboardTextLength();
// Makes the length bytes the clipboard's only text (a NUL among them ends it).
void Mac_SetClipboardText(const char* bytes, int length);
// Copies at most size - 1 bytes of the clipboard's text, cut on a character
// boundary, and a NUL: the copied length. 0 when there is no text; a size
// below 1 copies nothing.
int Mac_GetClipboardText(char* buffer, int size);
