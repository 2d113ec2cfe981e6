// The clipboard calls over the installed backend.
#include <cstring>

#include "host/clipboard.h"

// The headless clipboard is text kept in the process; s_headlessHas stays false until the first
// set, so get reports no text before then.
static std::string s_headlessText;
static bool s_headlessHas;

static bool HeadlessGet(std::string* text)
{
    *text = s_headlessText;
    return s_headlessHas;
}

static void HeadlessSet(const char* bytes, size_t n)
{
    s_headlessText.assign(bytes, n);
    s_headlessHas = true;
}

static const HOSTCLIPBOARD_BACKEND HEADLESS = {HeadlessGet, HeadlessSet};
static const HOSTCLIPBOARD_BACKEND* s_backend;

const HOSTCLIPBOARD_BACKEND* HostClipboard_Headless() { return &HEADLESS; }

void HostClipboard_SetBackend(const HOSTCLIPBOARD_BACKEND* backend) { s_backend = backend; }

// Every call goes through this, so a null backend means the headless pair.
static const HOSTCLIPBOARD_BACKEND* B() { return s_backend ? s_backend : &HEADLESS; }

static bool Text(std::string* text)
{
    if (!B()->get(text)) return false;
    // Cuts the text at its first NUL, so "ab\0cd" reads as "ab".
    text->resize(strnlen(text->c_str(), text->size()));
    return true;
}

int Mac_GetClipboardTextLength()
{
    std::string text;
    // Clamped so the length always fits in an int.
    return Text(&text) ? int(text.size() > 0x7FFFFFF0u ? 0x7FFFFFF0u : text.size()) : 0;
}

void Mac_SetClipboardText(const char* bytes, int length)
{
    if (!bytes || length < 0) return;
    B()->set(bytes, strnlen(bytes, size_t(length)));
}

int Mac_GetClipboardText(char* buffer, int size)
{
    // size - 1 would be -1 for an empty buffer: nothing is copied then.
    if (!buffer || size < 1) return 0;
    std::string text;
    if (!Text(&text)) {
        buffer[0] = 0;
        return 0;
    }
    // With 10 bytes of text and size 4, n is 3; if byte 3 continues a character, n drops back to
    // where that character starts.
    size_t n = text.size() < size_t(size) - 1 ? text.size() : size_t(size) - 1;
    // Never half a character: back up over continuation bytes.
    if (n < text.size())
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) n--;
    memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return int(n);
}
