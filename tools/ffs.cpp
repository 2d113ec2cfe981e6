// ffs: builds and inspects flash file-system images. The image file is loaded
// into a simulated NOR flash chip, the command runs through the virtual file
// system, and a changed image is saved back atomically.
//
//   ffs IMAGE format [LABEL] [BLOCKS]   new image of BLOCKS x 64 KiB (5 to 32767, default 16)
//   ffs IMAGE ls [PATH]                 list a directory
//   ffs IMAGE put HOSTFILE [PATH]       copy a host file in (PATH defaults to its name)
//   ffs IMAGE get PATH HOSTFILE         copy a file out
//   ffs IMAGE mkdir PATH
//   ffs IMAGE rm PATH
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/ffs.h"
#include "foundation/file.h"
#include "foundation/flash_sim.h"
#include "foundation/mem.h"
#include "foundation/error.h"
#include "foundation/text.h"
#include "foundation/vfs.h"

namespace {
constexpr u32 SECTOR = 512;
constexpr const char* MEDIUM = "image";

int Usage()
{
    fputs("usage: ffs IMAGE format [LABEL] [BLOCKS]\n"
          "       ffs IMAGE ls [PATH]\n"
          "       ffs IMAGE put HOSTFILE [PATH]\n"
          "       ffs IMAGE get PATH HOSTFILE\n"
          "       ffs IMAGE mkdir PATH\n"
          "       ffs IMAGE rm PATH\n",
          stderr);
    return 2;
}

int Fail(const char* what)
{
    const char* e = Sys_GetLastError();
    fprintf(stderr, "ffs: %s%s%s\n", what, e ? ": " : "", e ? e : "");
    return 1;
}

// Reads a whole host file into a Sys_Malloc block.
u8* LoadHostFile(const char* path, u32* size)
{
    FILE* f = File_Open(path, FILE_READ);
    if (!f) return nullptr;
    i64 n = File_GetSize(f);
    u8* data = nullptr;
    if (n >= 0 && n <= 0x7FFFFFFF) data = static_cast<u8*>(Sys_Malloc(size_t(n ? n : 1)));
    if (data && File_Read(f, data, n) != n) {
        Sys_Free(data);
        data = nullptr;
    }
    File_Close(f);
    *size = u32(n);
    return data;
}

bool CheckFlash(const FLASHSIM* sim)
{
    if (sim->violations == 0 && sim->badErases == 0) return true;
    fprintf(stderr, "ffs: internal error: %u writes set bits, %u erases not on erase blocks\n", sim->violations,
            sim->badErases);
    return false;
}

// Reads a block count: decimal digits only, within what the file system can
// hold. Anything else is refused rather than clamped, so a typing error never
// turns into a 2 GiB image or a misleading "Disk too small".
bool ParseBlocks(const char* text, u32* blocks)
{
    u32 v = 0;
    const char* p = text;
    for (; *p >= '0' && *p <= '9'; p++) {
        v = v * 10 + u32(*p - '0');
        if (v > FFS_MAX_BLOCKS) break;
    }
    if (p == text || *p || v < FFS_MIN_BLOCKS) {
        fprintf(stderr, "ffs: bad block count '%s': give a whole number from %u to %u\n", text, FFS_MIN_BLOCKS,
                FFS_MAX_BLOCKS);
        return false;
    }
    *blocks = v;
    return true;
}

int Format(const char* image, int argc, char** argv)
{
    const char* label = argc > 0 ? argv[0] : "FLASH";
    u32 blocks = 16;
    if (argc > 2) return Usage();
    if (argc > 1 && !ParseBlocks(argv[1], &blocks)) return 2;
    FLASHSIM* sim = FlashSim_Create(blocks * FFS_MIN_BLOCK_SIZE, FFS_MIN_BLOCK_SIZE);
    if (!sim) return Fail("out of memory");
    int rc = 0;
    if (!FlashSim_Register(sim, MEDIUM, SECTOR, 0) || !Vfs_Format(MEDIUM, label, "FFS"))
        rc = Fail("format failed");
    else if (!CheckFlash(sim))
        rc = 1;
    else if (!File_SaveAtomic(image, sim->data, sim->size))
        rc = Fail("cannot write the image");
    FlashSim_Destroy(sim);
    return rc;
}

int List(const char* path)
{
    VDIR* d = Vfs_OpenDir(path);
    if (!d) return Fail(path);
    while (VDIR* e = Vfs_ReadDir(d)) {
        const char* kind = (e->entryFlags & FFS_FLAG_DIR) ? "dir " : (e->entryFlags & FFS_FLAG_FILE) ? "file" : "-   ";
        if (e->entryFlags & FFS_FLAG_FILE)
            printf("%s %10u %s\n", kind, e->entrySize, e->entryName);
        else
            printf("%s %10s %s\n", kind, "", e->entryName);
    }
    Vfs_CloseDir(d);
    return 0;
}

int Put(const char* host, const char* path)
{
    u32 size = 0;
    u8* data = LoadHostFile(host, &size);
    if (!data) {
        fprintf(stderr, "ffs: cannot read %s\n", host);
        return 1;
    }
    int rc = 0;
    VFILE* f = Vfs_Open(path, "wb");
    if (!f)
        rc = Fail(path);
    else {
        if (Vfs_Write(data, 1, size, f) != size) rc = Fail(path);
        if (!Vfs_Close(f) && rc == 0) rc = Fail(path);
    }
    Sys_Free(data);
    return rc;
}

int Get(const char* path, const char* host)
{
    VFILE* f = Vfs_Open(path, "rb");
    if (!f) return Fail(path);
    u32 size = Vfs_GetSize(f);
    u8* data = static_cast<u8*>(Sys_Malloc(size ? size : 1));
    int rc = 0;
    if (!data || Vfs_Read(data, 1, size, f) != size)
        rc = Fail(path);
    else if (!File_SaveAtomic(host, data, size)) {
        fprintf(stderr, "ffs: cannot write %s\n", host);
        rc = 1;
    }
    Sys_Free(data);
    Vfs_Close(f);
    return rc;
}

int Run(const char* image, const char* command, int argc, char** argv)
{
    u32 size = 0;
    u8* data = LoadHostFile(image, &size);
    if (!data) {
        fprintf(stderr, "ffs: cannot read %s\n", image);
        return 1;
    }
    FLASHSIM* sim = FlashSim_Create(size, FFS_MIN_BLOCK_SIZE);
    if (!sim) return Fail("out of memory");
    memcpy(sim->data, data, size);
    Sys_Free(data);
    int rc = 0;
    bool changes = false;
    if (!FlashSim_Register(sim, MEDIUM, SECTOR, 0) || !Vfs_Mount(MEDIUM)) {
        rc = Fail("not an FFS image");
    } else if (strcmp(command, "ls") == 0 && argc <= 1) {
        rc = List(argc ? argv[0] : "");
    } else if (strcmp(command, "put") == 0 && (argc == 1 || argc == 2)) {
        rc = Put(argv[0], argc == 2 ? argv[1] : Path_GetFileName(argv[0]));
        changes = true;
    } else if (strcmp(command, "get") == 0 && argc == 2) {
        rc = Get(argv[0], argv[1]);
    } else if (strcmp(command, "mkdir") == 0 && argc == 1) {
        rc = Vfs_MakeDir(argv[0]) ? 0 : Fail(argv[0]);
        changes = true;
    } else if (strcmp(command, "rm") == 0 && argc == 1) {
        rc = Vfs_Delete(argv[0]) ? 0 : Fail(argv[0]);
        changes = true;
    } else {
        rc = Usage();
    }
    Vfs_Unmount(MEDIUM);
    if (!CheckFlash(sim))
        rc = 1;
    else if (changes && rc == 0 && !File_SaveAtomic(image, sim->data, sim->size))
        rc = Fail("cannot write the image");
    FlashSim_Destroy(sim);
    return rc;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) return Usage();
    if (!Ffs_Register()) return Fail("cannot register the file system");
    int rc = strcmp(argv[2], "format") == 0 ? Format(argv[1], argc - 3, argv + 3)
                                            : Run(argv[1], argv[2], argc - 3, argv + 3);
    Ffs_Unregister();
    return rc;
}
