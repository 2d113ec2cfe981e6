// Arbitrary resource names acquired over a folder, an archive and the memory
// source: every file a source opens lies inside its root. A path-recording
// open hook sees each one.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/base.h"
#include "render/gfx.h"
#include "render/resources/sources.h"

namespace name_fuzz {

struct World {
    std::string base, root, archive;
    RESOURCEMANAGER manager;
    BITMAP bitmap = {};
    World()
    {
        char t[] = "/tmp/tavik-names-XXXXXX";
        if (!mkdtemp(t)) abort();
        base = t;
        root = base + "/root";
        archive = base + "/skin.skin";
        mkdir(root.c_str(), 0700);
        mkdir((root + "/object").c_str(), 0700);
        for (const char* outside : {"/secret.png", "/secret_11_0", "/secret", "/root.png"}) Write(base + outside);
        for (const char* inside : {"/object/knob.png", "/tahoma_11_0", "/data.xml"}) Write(root + inside);
        std::string command = "tar -C " + root + " -cf " + archive + " object tahoma_11_0 2>/dev/null";
        if (std::system(command.c_str()) != 0) abort();
        manager.memorySource->addBitmap("object/knob", &bitmap);
        Resource_AddSource(&manager, new ResourceSourceDir(root.c_str()));
        ResourceSourceArchive* a = new ResourceSourceArchive(archive.c_str());
        if (!a->ReadIndex()) abort();
        Resource_AddSource(&manager, a);
    }
    ~World()
    {
        std::string command = "rm -rf " + base;
        std::system(command.c_str());
    }
    static void Write(const std::string& path)
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f) std::fclose(f);
    }
    static World& Get()
    {
        static World world;
        return world;
    }
    // A path is inside when it is the archive, or below the root with no ".."
    // or empty component.
    static void Check(const char* path)
    {
        World& w = Get();
        std::string p = path;
        if (p == w.archive) return;
        if (p.compare(0, w.root.size() + 1, w.root + "/") != 0) abort();
        std::string rest = p.substr(w.root.size() + 1);
        size_t start = 0;
        for (;;) {
            size_t end = rest.find('/', start);
            std::string part = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (part.empty() || part == "..") abort();
            if (end == std::string::npos) break;
            start = end + 1;
        }
        if (rest.find('\\') != std::string::npos) abort();
    }
};

// Byte 0 chooses the kind, byte 1 the scale (0 to 2), the rest is the name.
inline void Run(const u8* data, size_t size)
{
    World& w = World::Get();
    if (size < 2) return;
    u32 kind = data[0] % 3;
    RESOURCE_REQUEST request = {11, data[0] >> 6, data[1] % 3};
    std::string name(reinterpret_cast<const char*>(data + 2), size - 2);
    Resource_SetOption(&w.manager, RESOURCE_OPTION_SCALE, request.scale);
    // Only the opens of this acquire are checked.
    ResourceFile_SetOpenHook(World::Check);
    RESOURCE_ENTRY* e = Resource_Acquire(&w.manager, name.c_str(), kind, &request);
    ResourceFile_SetOpenHook(nullptr);
    if (!e) abort();
    Resource_Release(&w.manager, e);
}

} // namespace name_fuzz
