// The waiting entries and the callback of the status menu.
#include <cstring>

#include "host/status_menu.h"

namespace {

constexpr int MAX_ENTRIES = 256;
constexpr size_t TEXT_BYTES = 256;

struct ITEM {
    char text[TEXT_BYTES];
    u32 param;
};

// The entries waiting for the menu's next opening; update says a new set is waiting.
struct DELEGATE {
    bool update;
    ITEM items[MAX_ENTRIES];
    long count;
};

DELEGATE s_delegate;
bool s_shown;
STATUSMENU_CALLBACK s_callback;
const HOSTSTATUSMENU_BACKEND* s_backend;
STATUSMENU_RECORD s_record;

void RecShow(const char* image)
{
    s_record.shown = true;
    s_record.image = image ? image : "";
}
void RecRemove()
{
    s_record.shown = false;
    s_record.entries.clear();
}
void RecApply(const std::vector<STATUSMENU_ENTRY>& entries)
{
    s_record.entries = entries;
    s_record.applyCount++;
}
// Used while no backend is installed: each call only changes s_record, which StatusMenu_Recorded
// returns.
const HOSTSTATUSMENU_BACKEND RECORDING = {RecShow, RecRemove, RecApply};

const HOSTSTATUSMENU_BACKEND* B() { return s_backend ? s_backend : &RECORDING; }

// Copies at most 255 bytes and ends the text, never inside a character.
void CopyText(char* dst, const char* src)
{
    size_t n = src ? strnlen(src, TEXT_BYTES) : 0;
    if (n >= TEXT_BYTES) {
        n = TEXT_BYTES - 1;
        while (n > 0 && (static_cast<unsigned char>(src[n]) & 0xC0) == 0x80) n--;
    }
    if (n) memcpy(dst, src, n);
    dst[n] = 0;
}

} // namespace

void HostStatusMenu_SetBackend(const HOSTSTATUSMENU_BACKEND* backend)
{
    // The menu is removed through the backend that showed it, before the new one takes over.
    if (s_shown) B()->remove();
    s_shown = false;
    s_backend = backend;
}

int Mac_SetStatusMenu(STATUSMENU_CALLBACK callback, const MENU* entries, int count, const char* imageName)
{
    if (!callback) {
        if (s_shown) B()->remove();
        s_shown = false;
        s_callback = nullptr;
        return 1;
    }
    // Only the first call shows the menu, so a later call's image name is not used.
    if (!s_shown) {
        B()->show(imageName);
        s_shown = true;
    }
    s_callback = callback;
    s_delegate.count = 0;
    // Null entries leave an empty set that is still marked as waiting.
    for (int i = 0; entries && i < count; i++) {
        if (s_delegate.count >= MAX_ENTRIES) break; // further entries are dropped
        ITEM& item = s_delegate.items[s_delegate.count++];
        CopyText(item.text, entries[i].text);
        item.param = entries[i].command;
    }
    s_delegate.update = true;
    return 1;
}

void StatusMenu_WillOpen()
{
    // The backend is given entries only when a new set arrived since the last opening; once taken,
    // the set is cleared.
    if (!s_delegate.update) return;
    std::vector<STATUSMENU_ENTRY> entries;
    for (long i = 0; i < s_delegate.count; i++)
        entries.push_back({s_delegate.items[i].text, s_delegate.items[i].param});
    s_delegate.update = false;
    s_delegate.count = 0;
    // When the menu was removed meanwhile, the waiting set is dropped.
    if (s_shown) B()->apply(entries);
}

void StatusMenu_Choose(u32 command)
{
    // MSG_COMMAND with no window: the callback must not need one.
    if (s_callback) s_callback(nullptr, 0xE, long(command), 0, 0);
}

const STATUSMENU_RECORD& StatusMenu_Recorded() { return s_record; }

void StatusMenu_ResetRecord()
{
    // Removes a shown menu through the current backend first, so a real backend is not left
    // showing one.
    Mac_SetStatusMenu(nullptr, nullptr, 0, nullptr);
    s_delegate = DELEGATE();
    s_record = STATUSMENU_RECORD();
}
