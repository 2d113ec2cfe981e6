// Names in log lines.
#include "daemon/daemon.h"

std::string DaemonApp_LogText(const char* text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    if (!text) return out;
    for (const char* p = text; *p; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c != 0x7F) {
            out += char(c);
            continue;
        }
        out += "\\x";
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}
