// The preferences file format: a header line, then one line per key:
//   D <key> <hex bytes>
//   T <key> <text with \\, \n, \r, \t and \xHH escapes>
// Keys never hold blanks or control characters; texts are UTF-8 bytes.
#include <cstring>

#include "host/prefs.h"

static const char HEADER[] = "tavik-preferences 1";

bool Prefs_IsValidKey(const char* key)
{
    if (!key || !*key) return false;
    size_t n = 0;
    // Bytes are compared as u8, so UTF-8 bytes above 0x7F pass while blanks, control characters
    // and DEL fail. n counts the bytes before the current one: for a 256-byte key, n reaches 255
    // at the last byte and the key is rejected, while a 255-byte key passes.
    for (const u8* p = reinterpret_cast<const u8*>(key); *p; p++, n++)
        if (*p <= ' ' || *p == 0x7F || n >= 255) return false;
    return true;
}

static int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// An odd count fails, as with "0aF". "0aff" gives the bytes 0x0a and 0xff. Uppercase digits are
// read as well, although Prefs_Format writes lowercase.
static bool DecodeHex(const char* s, size_t n, std::string* out)
{
    if (n % 2) return false;
    out->clear();
    for (size_t i = 0; i < n; i += 2) {
        int hi = HexValue(s[i]), lo = HexValue(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out->push_back(char(hi << 4 | lo));
    }
    return true;
}

static bool DecodeText(const char* s, size_t n, std::string* out)
{
    out->clear();
    for (size_t i = 0; i < n; i++) {
        char c = s[i];
        if (c != '\\') {
            out->push_back(c);
            continue;
        }
        // A backslash as the last byte is a cut escape, and the whole line fails.
        if (++i >= n) return false;
        switch (s[i]) {
        case '\\': out->push_back('\\'); break;
        case 'n': out->push_back('\n'); break;
        case 'r': out->push_back('\r'); break;
        case 't': out->push_back('\t'); break;
        case 'x': {
            // Both digits must lie inside the value, so a trailing "\x4" fails. i += 2 together
            // with the loop's i++ steps past the two digits.
            if (i + 2 >= n) return false;
            int hi = HexValue(s[i + 1]), lo = HexValue(s[i + 2]);
            if (hi < 0 || lo < 0) return false;
            out->push_back(char(hi << 4 | lo));
            i += 2;
            break;
        }
        default: return false;
        }
    }
    return true;
}

static bool ParseLine(const char* s, size_t n, PREF_ENTRY* entry)
{
    // The shortest line is type, blank, a one-byte key and a blank ("D k "), which is 4 bytes. An
    // empty value is accepted for either type.
    if (n < 4 || (s[0] != PREF_DATA && s[0] != PREF_TEXT) || s[1] != ' ') return false;
    const char* key = s + 2;
    // The key ends at the first blank after it. Everything after that blank is the value, so a
    // text value may contain blanks.
    const char* end = static_cast<const char*>(memchr(key, ' ', n - 2));
    if (!end || end == key) return false;
    entry->key.assign(key, size_t(end - key));
    if (!Prefs_IsValidKey(entry->key.c_str())) return false;
    entry->type = s[0];
    const char* value = end + 1;
    size_t valueLength = n - size_t(value - s);
    return entry->type == PREF_DATA ? DecodeHex(value, valueLength, &entry->value)
                                    : DecodeText(value, valueLength, &entry->value);
}

bool Prefs_Parse(const char* bytes, size_t n, std::vector<PREF_ENTRY>* entries)
{
    entries->clear();
    // An empty input is whole with no entries, even though it has no header line.
    if (!bytes || n == 0) return true; // no file yet: nothing stored
    bool ok = true;
    size_t pos = 0, line = 0;
    while (pos < n) {
        const char* start = bytes + pos;
        const char* nl = static_cast<const char*>(memchr(start, '\n', n - pos));
        size_t len = nl ? size_t(nl - start) : n - pos;
        pos += len + (nl ? 1 : 0);
        // Every line is written with its line feed: a last line without one
        // was cut, however well it reads.
        if (!nl) ok = false;
        // A wrong header makes the result false, but the lines after it are still read.
        if (line++ == 0) {
            if (len != sizeof HEADER - 1 || memcmp(start, HEADER, len) != 0) ok = false;
            continue;
        }
        PREF_ENTRY entry;
        // A bad line is skipped, while the entries from the other lines are kept.
        if (!ParseLine(start, len, &entry)) {
            ok = false;
            continue;
        }
        // A key written twice keeps its last value.
        bool replaced = false;
        for (PREF_ENTRY& e : *entries)
            if (e.key == entry.key) {
                // The replacing value takes over the earlier entry's position in the list.
                e = std::move(entry);
                replaced = true;
                break;
            }
        if (!replaced) entries->push_back(std::move(entry));
    }
    return ok;
}

std::string Prefs_Format(const std::vector<PREF_ENTRY>& entries)
{
    static const char digits[] = "0123456789abcdef";
    std::string out = HEADER;
    // The header and every entry line end with a line feed, so Prefs_Parse never takes this output
    // as cut.
    out += '\n';
    for (const PREF_ENTRY& e : entries) {
        out += e.type;
        out += ' ';
        out += e.key;
        out += ' ';
        for (char ch : e.value) {
            u8 c = u8(ch);
            // A data byte becomes two lowercase hex digits, so 0xA5 is written as "a5".
            if (e.type == PREF_DATA) {
                out += digits[c >> 4];
                out += digits[c & 15];
            } else if (c == '\\') {
                out += "\\\\";
            } else if (c == '\n') {
                out += "\\n";
            } else if (c == '\r') {
                out += "\\r";
            } else if (c == '\t') {
                out += "\\t";
            } else if (c < 0x20 || c == 0x7F) {
                out += "\\x";
                out += digits[c >> 4];
                out += digits[c & 15];
            } else {
                out += char(c);
            }
        }
        out += '\n';
    }
    return out;
}
