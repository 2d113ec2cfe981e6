// Sector I/O through a medium's one-sector cache. Whole sectors bound for (or
// coming from) a 4-byte-aligned buffer go straight to the medium; every other
// piece goes through the cache. The cache is dropped whenever the medium
// changes under it by another path (a straight write or an erase), so a later
// partial write never merges stale bytes back.
#include <cstdint>
#include <cstring>

#include "foundation/vfs.h"
#include "foundation/vfs_local.h"

namespace {
bool InRange(const STORAGEMEDIA* m, u32 offset, u32 size)
{
    return offset <= m->mediaSize && size <= m->mediaSize - offset;
}

bool Aligned(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 3u) == 0; }

// Bytes of the sector at `sector` that lie on the medium.
u32 SectorBytes(const STORAGEMEDIA* m, u32 sector)
{
    u32 left = m->mediaSize - sector;
    return left < m->sectorSize ? left : m->sectorSize;
}

// Makes the sector at `sector` the cached one.
bool LoadSector(STORAGEMEDIA* m, u32 sector)
{
    if (m->cachedSector == sector) return true;
    m->cachedSector = VFS_NO_SECTOR;
    u32 n = SectorBytes(m, sector);
    if (n < m->sectorSize) memset(m->cache + n, 0xFF, m->sectorSize - n);
    if (!m->read(m, m->cache, sector, n)) return false;
    m->cachedSector = sector;
    return true;
}

void DropCacheIn(STORAGEMEDIA* m, u32 offset, u32 size)
{
    if (m->cachedSector != VFS_NO_SECTOR && m->cachedSector < offset + u64(size) &&
        offset < m->cachedSector + u64(m->sectorSize))
        m->cachedSector = VFS_NO_SECTOR;
}
} // namespace

int Vfs_MediaRead(STORAGEMEDIA* m, u32 offset, void* buffer, u32 size)
{
    if (!Vfs_IsMedium(m) || !m->read || (!buffer && size) || !InRange(m, offset, size)) return 0;
    const u32 s = m->sectorSize;
    u8* out = static_cast<u8*>(buffer);
    while (size) {
        u32 within = offset % s;
        if (within == 0 && size >= s && Aligned(out)) {
            u32 n = size - size % s;
            // The cached copy stays valid: reading changes nothing.
            if (!m->read(m, out, offset, n)) return 0;
            out += n, offset += n, size -= n;
            continue;
        }
        u32 sector = offset - within;
        if (!LoadSector(m, sector)) return 0;
        u32 n = s - within;
        if (n > size) n = size;
        memcpy(out, m->cache + within, n);
        out += n, offset += n, size -= n;
    }
    return 1;
}

int Vfs_MediaWrite(STORAGEMEDIA* m, u32 offset, const void* buffer, u32 size)
{
    if (!Vfs_IsMedium(m) || !m->write || (!buffer && size) || !InRange(m, offset, size)) return 0;
    const u32 s = m->sectorSize;
    const u8* in = static_cast<const u8*>(buffer);
    while (size) {
        u32 within = offset % s;
        if (within == 0 && size >= s && Aligned(in)) {
            u32 n = size - size % s;
            DropCacheIn(m, offset, n);
            if (!m->write(m, in, offset, n)) return 0;
            in += n, offset += n, size -= n;
            continue;
        }
        u32 sector = offset - within;
        if (!LoadSector(m, sector)) return 0;
        u32 n = s - within;
        if (n > size) n = size;
        memcpy(m->cache + within, in, n);
        if (!m->write(m, m->cache, sector, SectorBytes(m, sector))) {
            m->cachedSector = VFS_NO_SECTOR;
            return 0;
        }
        in += n, offset += n, size -= n;
    }
    return 1;
}

int Vfs_MediaErase(STORAGEMEDIA* m, u32 offset, u32 size)
{
    if (!Vfs_IsMedium(m) || !m->erase || !InRange(m, offset, size)) return 0;
    DropCacheIn(m, offset, size);
    return m->erase(m, offset, size);
}

int Vfs_MediaIsIdle(STORAGEMEDIA* m)
{
    if (!Vfs_IsMedium(m) || !m->isIdle) return 0;
    return m->isIdle(m);
}

int Vfs_MediaControl(STORAGEMEDIA* m, u32 code, void* data)
{
    if (!Vfs_IsMedium(m) || !m->control) return 0;
    return m->control(m, code, data);
}
