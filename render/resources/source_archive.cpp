// The skin archive source: a tar file read with libtar through the program's
// own file functions. The index (member path, size, data offset) is read when
// the source is made and on refresh; member data is read at each open.
#include <libtar.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "foundation/file.h"
#include "foundation/mem.h"
#include "render/gfx.h"
#include "render/resources/png.h"
#include "render/resources/sources.h"

// ---- libtar's I/O over File_Open -------------------------------------------------------------

namespace {

struct TARFILE {
    int id;
    FILE* file;
    TARFILE* next;
};

TARFILE* s_tarFiles;
int s_nextTarId; // only grows

FILE* TarFile(int id)
{
    for (TARFILE* t = s_tarFiles; t; t = t->next)
        if (t->id == id) return t->file;
    return nullptr;
}

int TarOpen(const char* path, int, ...)
{
    FILE* f = ResourceFile_Open(path);
    if (!f) return -1;
    TARFILE* t = new TARFILE{s_nextTarId, f, s_tarFiles};
    s_nextTarId = s_nextTarId == INT_MAX ? 0 : s_nextTarId + 1;
    s_tarFiles = t;
    return t->id;
}

int TarClose(int id)
{
    for (TARFILE** p = &s_tarFiles; *p; p = &(*p)->next)
        if ((*p)->id == id) {
            TARFILE* t = *p;
            *p = t->next;
            File_Close(t->file);
            delete t;
            return 0;
        }
    errno = EBADF;
    return -1;
}

ssize_t TarRead(int id, void* buffer, size_t n)
{
    FILE* f = TarFile(id);
    if (!f) {
        errno = EBADF;
        return -1;
    }
    return ssize_t(File_Read(f, buffer, i64(n)));
}

ssize_t TarWrite(int, const void*, size_t)
{
    errno = EBADF;
    return -1;
}

tartype_t s_tarType = {TarOpen, TarClose, TarRead, TarWrite};

// An octal header field, or base-256 when its first byte has the top bit set;
// read in 64 bits so that no size wraps.
u64 HeaderNumber(const char* field, size_t n)
{
    const u8* p = reinterpret_cast<const u8*>(field);
    u64 v = 0;
    if (n && (p[0] & 0x80)) {
        v = p[0] & 0x3F;
        for (size_t i = 1; i < n; i++) {
            if (v >> 55) return UINT64_MAX;
            v = v << 8 | p[i];
        }
        return v;
    }
    size_t i = 0;
    while (i < n && p[i] == ' ') i++;
    for (; i < n && p[i] >= '0' && p[i] <= '7'; i++) {
        if (v >> 60) return UINT64_MAX;
        v = v << 3 | u64(p[i] - '0');
    }
    return v;
}

} // namespace

// ---- The source ---------------------------------------------------------------------------

ResourceSourceArchive::ResourceSourceArchive(const char* path) { name.Assign(path); }

ResourceSourceArchive::~ResourceSourceArchive() { ClearMembers(); }

void ResourceSourceArchive::ClearMembers() { BsTree_DeleteAll(&members); }

bool ResourceSourceArchive::ReadIndex()
{
    TAR* tar = nullptr;
    if (tar_open(&tar, name.text, &s_tarType, 0, 0, 0) != 0) return false;
    FILE* file = TarFile(int(tar->fd));
    i64 fileSize = File_GetSize(file);
    bool ok = true;
    // No first header (an empty or unreadable archive) is an empty skin.
    while (th_read(tar) == 0) {
        char type = tar->th_buf.typeflag;
        u64 mode = HeaderNumber(tar->th_buf.mode, sizeof tar->th_buf.mode) & 0xF000;
        const char* path = th_get_pathname(tar);
        size_t pathLength = path ? strlen(path) : 0;
        bool member;
        if (type == '5' || mode == 0x4000)
            member = false;
        else if (type == '0' || type == '7')
            member = true;
        else if (type == 0)
            member = pathLength && path[pathLength - 1] != '/';
        else if (mode != 0x8000 || type == '1') {
            ok = false; // links and special files make the skin unusable
            break;
        } else
            member = true;

        u64 size = HeaderNumber(tar->th_buf.size, sizeof tar->th_buf.size);
        i64 offset = File_Tell(file);
        bool inside = size <= u64(fileSize) && u64(offset) <= u64(fileSize) - size;
        // Members that run past the end of the file, and paths the name field
        // would cut into another name, are skipped.
        if (member && inside && pathLength && pathLength <= ArchiveChunk::NameLimit && size <= 0xFFFFFFFFu &&
            offset <= 0xFFFFFFFF) {
            ArchiveChunk* chunk = new ArchiveChunk;
            chunk->Assign(path);
            chunk->size = u32(size);
            chunk->offset = u32(offset);
            if (!BsTree_Insert(&members, chunk, false)) delete chunk; // the first one stays
        }
        if (!inside) break; // nothing valid can follow data that runs past the end
        File_Seek(file, offset + i64((size + 511) & ~u64(511)), 0);
    }
    tar_close(tar);
    if (!ok) ClearMembers();
    return ok;
}

void* ResourceSourceArchive::ReadMember(const ArchiveChunk* chunk)
{
    FILE* f = ResourceFile_Open(name.text);
    if (!f) return nullptr;
    void* block = Sys_Malloc(chunk->size ? chunk->size : 1);
    File_Seek(f, chunk->offset, 0);
    // The file may have changed since the index was read.
    if (block && (File_Tell(f) != i64(chunk->offset) || File_Read(f, block, chunk->size) != i64(chunk->size))) {
        Sys_Free(block);
        block = nullptr;
    }
    File_Close(f);
    return block;
}

bool ResourceSourceArchive::open(RESOURCE_ENTRY* entry, const char* resourceName, u32 kind,
                                 const RESOURCE_REQUEST* request)
{
    if (!entry || !request || request->scale < 0 || kind == RESOURCE_DATA || kind >= RESOURCE_KINDS ||
        !ResourceName_IsSafe(resourceName))
        return false;
    cstring<256> key;
    cstring<256> member;
    for (i32 s = request->scale; s >= 0; s--) {
        if (!ResourceName_MakeKey(&key, resourceName, s)) continue;
        if (kind == RESOURCE_FONT) {
            member.Format("%s_%d_%d", key.text, request->size, request->style);
            // A longer name would be cut by the lookup and could find another member.
            if (member.length > ArchiveChunk::NameLimit) continue;
            ArchiveChunk* chunk = BsTree_FindName(&members, member.text);
            if (!chunk) continue;
            void* block = ReadMember(chunk);
            if (!block) return false;
            entry->data = ResourceFile_AcceptFont(block, chunk->size);
            if (!entry->data) return false;
        } else {
            ArchiveChunk* chunk = nullptr;
            u32 type = 0;
            for (; type < IMAGE_TYPE_COUNT && !chunk; type++) {
                member.Format("%s.%s", key.text, Png_GetExtension(nullptr, type));
                if (member.length <= ArchiveChunk::NameLimit) chunk = BsTree_FindName(&members, member.text);
            }
            if (!chunk) continue;
            void* bytes = ReadMember(chunk);
            if (!bytes) return false;
            BITMAP* bitmap = Png_DecodeImage(nullptr, bytes, chunk->size, type - 1);
            Sys_Free(bytes);
            if (!bitmap) return false;
            bitmap->scaleShift = u16(s);
            entry->data = bitmap;
        }
        entry->kind = kind;
        entry->source = this;
        return true;
    }
    return false;
}

void ResourceSourceArchive::close(RESOURCE_ENTRY* entry) { ResourceFile_CloseEntry(entry); }

void ResourceSourceArchive::refresh()
{
    ClearMembers();
    ReadIndex();
}
