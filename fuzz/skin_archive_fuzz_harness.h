// A skin archive of arbitrary bytes, from a temporary file: the index is read,
// then every member is opened as the bitmap or font its name serves. Members
// always lie inside the file.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/base.h"
#include "render/resources/sources.h"

namespace skin_fuzz {

inline const std::string& Path()
{
    // The process id keeps parallel fuzzer processes on separate files; the path is built once.
    static const std::string path = "/tmp/tavik-skin-fuzz-" + std::to_string(getpid()) + ".skin";
    return path;
}

// A name with a three-character extension ("knob.bmp" becomes "knob") is opened as a bitmap;
// otherwise it must end in _size_style, e.g. "Sans_12_1": u1 is the second-last underscore, sscanf
// reads 12 and 1 with used 5 matching the rest, giving font "Sans" with request {12, 1, 0}.
// Anything else is skipped; the u2 == 0 test keeps u2 - 1 from wrapping.
inline void OpenMember(ResourceSourceArchive* archive, const char* member)
{
    std::string name = member;
    RESOURCE_ENTRY entry;
    entry.data = nullptr;
    entry.source = nullptr;
    RESOURCE_REQUEST request = {0, 0, 0};
    u32 kind = RESOURCE_BITMAP;
    size_t dot = name.rfind('.');
    int size = 0, style = 0, used = 0;
    if (dot != std::string::npos && name.size() - dot == 4) {
        name.resize(dot);
    } else {
        size_t u2 = name.rfind('_');
        size_t u1 = u2 == std::string::npos || u2 == 0 ? std::string::npos : name.rfind('_', u2 - 1);
        if (u1 == std::string::npos || std::sscanf(name.c_str() + u1, "_%d_%d%n", &size, &style, &used) != 2 ||
            size_t(used) != name.size() - u1)
            return;
        name.resize(u1);
        kind = RESOURCE_FONT;
        request = {size, style, 0};
    }
    if (archive->open(&entry, name.c_str(), kind, &request)) archive->close(&entry);
}

inline void Run(const u8* data, size_t size)
{
    // The archive reads from a file, so the input is written out first.
    FILE* f = std::fopen(Path().c_str(), "wb");
    if (!f) return;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    {
        ResourceSourceArchive archive(Path().c_str());
        if (archive.ReadIndex())
            for (ArchiveChunk* c = archive.members.first; c; c = c->next) {
                // abort stops the process and keeps the input when a member runs past the file end
                // or has a name over 127 characters.
                if (u64(c->offset) + c->size > size || c->length > 127) abort();
                OpenMember(&archive, c->text);
            }
    }
    // The archive's scope has closed before the file is removed.
    std::remove(Path().c_str());
}

} // namespace skin_fuzz
