/*
 * Exercises the virtual file system through a recording file-system driver and a RAM-backed
 * storage medium. The driver callbacks store their arguments and counts in the global calls, which
 * the Vfs fixture resets before each test. The medium callbacks append every read, write and erase
 * to the fixture's log, so tests can compare the exact sector traffic. TearDown unregisters every
 * medium and driver, then checks that the tracked memory block count matches what it was when the
 * fixture was built. The Path tests call Path_Normalize and Path_Combine directly, with no
 * registries involved.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <list>
#include <random>
#include <string>
#include <vector>

#include "foundation/mem.h"
#include "foundation/str.h"
#include "foundation/error.h"
#include "foundation/vfs.h"

namespace {

// Converts the error to a std::string, empty when none is set, so EXPECT_EQ compares text instead
// of pointers.
std::string LastError()
{
    const char* e = Sys_GetLastError();
    return e ? e : "";
}

// ---- A recording driver ------------------------------------------------------------------

struct CALLS {
    // Counts of each recorded driver callback, plus the last paths, write flag, label and medium
    // passed to them.
    int mounts = 0, unmounts = 0, polls = 0, closes = 0, closeDirs = 0;
    std::string lastPath, lastNewPath, formatLabel;
    int lastWrite = -1;
    STORAGEMEDIA* formatMedium = nullptr;
};
// This is global because the driver callbacks are plain function pointers with no context
// argument. SetUp replaces it with a fresh CALLS before each Vfs test.
CALLS calls;

// Mounts any medium whose name does not start with "bad"; the volume is
// named after the medium in upper case.
struct FAKE_VOLUME {
    // The cast in FakeMount only works because fs is the first member and the driver declares
    // instanceSize as sizeof(FAKE_VOLUME).
    FILESYSTEM fs;
    // Holds the upper-case name that volumeName points into: at most 31 characters plus the zero,
    // with longer names cut off by snprintf.
    char volume[32];
};

// Media whose names start with bad fail with whatever Sys_SetLastError returns. Any other medium,
// for example "good", gets the volume name "GOOD".
int FakeMount(FILESYSTEM* fs)
{
    calls.mounts++;
    if (strncmp(fs->medium->name, "bad", 3) == 0) return Sys_SetLastError("refused");
    FAKE_VOLUME* v = reinterpret_cast<FAKE_VOLUME*>(fs);
    snprintf(v->volume, sizeof v->volume, "%s", fs->medium->name);
    for (char* p = v->volume; *p; p++) *p = char(toupper(*p));
    fs->volumeName = v->volume;
    return 1;
}
int FakeUnmount(FILESYSTEM*)
{
    calls.unmounts++;
    return 1;
}
int FakePoll(FILESYSTEM*)
{
    calls.polls++;
    return 0;
}
// Records the medium attached for the call and the label. Succeeds unless the label is "fail".
int FakeFormat(FILESYSTEM* fs, const char* label)
{
    calls.formatMedium = fs->medium;
    calls.formatLabel = label;
    return strcmp(label, "fail") != 0;
}
// The path "missing" fails with File Not Found. Any other path opens as a 100-byte file, and the
// write flag is stored as received so tests can see how a mode string maps to it.
int FakeOpen(VFILE* f, const char* path, int write)
{
    calls.lastPath = path;
    calls.lastWrite = write;
    if (strcmp(path, "missing") == 0) return Sys_SetLastError("File Not Found");
    f->size = 100;
    return 1;
}
int FakeClose(VFILE*)
{
    calls.closes++;
    return 1;
}
// Fills up to the bytes left before size with 'r' and advances the position. For example, 32 bytes
// asked at position 80 yields 20.
u32 FakeRead(VFILE* f, void* buffer, u32 bytes)
{
    u32 n = std::min(bytes, f->size - f->position);
    memset(buffer, 'r', n);
    f->position += n;
    return n;
}
// Takes only half of each request, rounded down, so tests see short writes: 6 bytes asked gives 3.
u32 FakeWrite(VFILE*, const void*, u32 bytes) { return bytes / 2; }
u32 FakeSeek(VFILE* f, u32 position)
{
    f->position = position;
    return position;
}
int FakeRemove(FILESYSTEM*, const char* path)
{
    calls.lastPath = path;
    return 1;
}
int FakeRename(FILESYSTEM*, const char* path, const char* newPath)
{
    calls.lastPath = path;
    calls.lastNewPath = newPath;
    return 1;
}
int FakeOpenDir(VDIR*, const char* path)
{
    calls.lastPath = path;
    return 1;
}
// Uses entrySize as the count of entries returned so far: "first", then "second", then null.
VDIR* FakeReadDir(VDIR* d)
{
    if (d->entrySize >= 2) return nullptr;
    d->entryName = d->entrySize ? "second" : "first";
    d->entrySize++;
    return d;
}
int FakeCloseDir(VDIR*)
{
    calls.closeDirs++;
    return 1;
}

// Starts from all zeros, so the operations not set here, makeDir and removeDir, stay null. Tests
// that need a missing operation clear one more field.
FILESYSTEM FakeDriver(const char* name)
{
    FILESYSTEM d;
    memset(&d, 0, sizeof d);
    d.name = name;
    d.instanceSize = sizeof(FAKE_VOLUME);
    d.fileHandleSize = sizeof(VFILE);
    d.dirHandleSize = 0; // too small: the handle still gets a whole VDIR
    d.mount = FakeMount;
    d.unmount = FakeUnmount;
    d.poll = FakePoll;
    d.format = FakeFormat;
    d.open = FakeOpen;
    d.close = FakeClose;
    d.read = FakeRead;
    d.write = FakeWrite;
    d.seek = FakeSeek;
    d.remove = FakeRemove;
    d.rename = FakeRename;
    d.openDir = FakeOpenDir;
    d.readDir = FakeReadDir;
    d.closeDir = FakeCloseDir;
    return d;
}

// ---- A RAM medium that records its calls -----------------------------------------------------

struct RAM_MEDIA {
    // media must come first so the Ram callbacks can cast back. Since size is set to
    // sizeof(RAM_MEDIA), registration copies bytes and log along, as the registration test checks.
    STORAGEMEDIA media;
    std::vector<u8>* bytes;
    std::vector<std::string>* log;
};

// Logs in the "read offset+size" form that the expected call lists use, then copies from the
// backing vector.
int RamRead(STORAGEMEDIA* m, void* buffer, u32 offset, u32 size)
{
    RAM_MEDIA* r = reinterpret_cast<RAM_MEDIA*>(m);
    EXPECT_LE(u64(offset) + size, r->bytes->size());
    r->log->push_back("read " + std::to_string(offset) + "+" + std::to_string(size));
    memcpy(buffer, r->bytes->data() + offset, size);
    return 1;
}
int RamWrite(STORAGEMEDIA* m, const void* buffer, u32 offset, u32 size)
{
    RAM_MEDIA* r = reinterpret_cast<RAM_MEDIA*>(m);
    EXPECT_LE(u64(offset) + size, r->bytes->size());
    r->log->push_back("write " + std::to_string(offset) + "+" + std::to_string(size));
    memcpy(r->bytes->data() + offset, buffer, size);
    return 1;
}
// Erased bytes become 0xFF, which is what the random test's model assumes.
int RamErase(STORAGEMEDIA* m, u32 offset, u32 size)
{
    RAM_MEDIA* r = reinterpret_cast<RAM_MEDIA*>(m);
    r->log->push_back("erase " + std::to_string(offset) + "+" + std::to_string(size));
    memset(r->bytes->data() + offset, 0xFF, size);
    return 1;
}
// Answers any control code with twice its value, so 21 gives 42.
int RamControl(STORAGEMEDIA*, u32 code, void* data)
{
    *static_cast<u32*>(data) = code * 2;
    return 1;
}

class Vfs : public ::testing::Test {
protected:
    // calls is global, so counts would otherwise carry over from earlier tests.
    void SetUp() override { calls = CALLS(); }
    // Each loop always takes the head of the registry, since the handle just unregistered can no
    // longer be passed to Next. The block check shows that registering, mounting and opening
    // released every tracked block.
    void TearDown() override
    {
        while (STORAGEMEDIA* m = Vfs_NextMedia(nullptr)) Vfs_UnregisterMedia(m);
        while (FILESYSTEM* d = Vfs_NextFileSystem(nullptr)) Vfs_UnregisterFileSystem(d);
        EXPECT_EQ(Mem_GetStats(nullptr)->blocks, blocksBefore) << "tracked blocks left behind";
    }

    STORAGEMEDIA* AddMedia(const char* name, u32 size = 4096, u32 sector = 512)
    {
        // A std::list keeps each vector at a fixed address as more media are added, because a
        // registered medium keeps a pointer to it. The pattern i * 13 + i / 256 makes neighbouring
        // sectors differ, so reading the wrong one shows up in memcmp.
        auto& bytes = store.emplace_back(size, 0);
        for (u32 i = 0; i < size; i++) bytes[i] = u8(i * 13 + i / 256);
        // d lives only on the stack. The registered copy outlives it but still points into the
        // fixture's store and log.
        RAM_MEDIA d = {};
        d.media.size = sizeof d;
        d.media.name = name;
        d.media.mediaSize = size;
        d.media.sectorSize = sector;
        d.media.bufferSize = 100;
        d.media.read = RamRead;
        d.media.write = RamWrite;
        d.media.erase = RamErase;
        d.media.control = RamControl;
        d.bytes = &bytes;
        d.log = &log;
        return Vfs_RegisterMedia(&d.media);
    }

    // Set when the fixture object is constructed, before SetUp and before any registration in the
    // test.
    u32 blocksBefore = Mem_GetStats(nullptr)->blocks;
    std::list<std::vector<u8>> store;
    std::vector<std::string> log;
};

// ---- Registries ------------------------------------------------------------------------

TEST_F(Vfs, DriverRegistrationChecksTheDescriptor)
{
    struct Case {
        const char* what;
        std::function<void(FILESYSTEM*)> change;
    } refused[] = {
        {"small instance", [](FILESYSTEM* d) { d->instanceSize = sizeof(FILESYSTEM) - 1; }},
        {"small file handle", [](FILESYSTEM* d) { d->fileHandleSize = sizeof(VFILE) - 1; }},
        {"no open", [](FILESYSTEM* d) { d->open = nullptr; }},
        {"no close", [](FILESYSTEM* d) { d->close = nullptr; }},
        {"no mount", [](FILESYSTEM* d) { d->mount = nullptr; }},
        {"no read", [](FILESYSTEM* d) { d->read = nullptr; }},
    };
    // Each case changes one field of an otherwise valid descriptor, so the refusal can only come
    // from that field.
    for (const Case& c : refused) {
        FILESYSTEM d = FakeDriver("Fake");
        c.change(&d);
        EXPECT_EQ(Vfs_RegisterFileSystem(&d), nullptr) << c.what;
        EXPECT_EQ(LastError(), "Invalid Parameter") << c.what;
    }
    char name[] = "Fake";
    FILESYSTEM d = FakeDriver(name);
    FILESYSTEM* first = Vfs_RegisterFileSystem(&d);
    ASSERT_NE(first, nullptr);
    name[0] = 'X'; // the registry keeps its own copy of the name
    EXPECT_EQ(Vfs_FindFileSystem("Fake"), first);
    d = FakeDriver("Fake");
    // The name decides: a second descriptor called Fake is refused although it is a different
    // object.
    EXPECT_EQ(Vfs_RegisterFileSystem(&d), nullptr);
    EXPECT_EQ(LastError(), "FileSystem 'Fake' already exist");
    d = FakeDriver("Other");
    FILESYSTEM* second = Vfs_RegisterFileSystem(&d);
    EXPECT_EQ(Vfs_NextFileSystem(nullptr), second); // newest first
    EXPECT_EQ(Vfs_NextFileSystem(second), first);
    EXPECT_EQ(Vfs_NextFileSystem(first), nullptr);
    Vfs_UnregisterFileSystem(second);
    EXPECT_EQ(Vfs_FindFileSystem("Other"), nullptr);
    Vfs_UnregisterFileSystem(second); // stale: ignored
    EXPECT_EQ(Vfs_NextFileSystem(nullptr), first);
}

TEST_F(Vfs, MediaRegistrationCopiesTheDescriptor)
{
    // Registration refuses a size below STORAGEMEDIA, a null read and a zero sector size, in that
    // order below.
    RAM_MEDIA d = {};
    d.media.size = sizeof(STORAGEMEDIA) - 1;
    d.media.read = RamRead;
    d.media.sectorSize = 512;
    EXPECT_EQ(Vfs_RegisterMedia(&d.media), nullptr);
    EXPECT_EQ(LastError(), "Invalid Parameter");
    d.media.size = sizeof d;
    d.media.read = nullptr;
    EXPECT_EQ(Vfs_RegisterMedia(&d.media), nullptr);
    d.media.read = RamRead;
    d.media.sectorSize = 0;
    EXPECT_EQ(Vfs_RegisterMedia(&d.media), nullptr);

    STORAGEMEDIA* a = AddMedia("a", 4096, 510);
    STORAGEMEDIA* b = AddMedia("b");
    ASSERT_NE(a, nullptr);
    // A newly registered medium has no sector cached yet.
    EXPECT_EQ(a->cachedSector, VFS_NO_SECTOR);
    EXPECT_EQ(reinterpret_cast<RAM_MEDIA*>(a)->bytes, &store.front()); // provider fields copied too
    // Writing 512 bytes touches the whole rounded-up cache, so an address sanitizer would flag it
    // if only 510 bytes had been allocated.
    memset(a->cache, 1, 512);                                          // sector size rounded up to 4
    memset(a->buffer, 2, 100);                                         // buffer size
    EXPECT_STREQ(Vfs_GetMediaName(a), "a");
    EXPECT_EQ(Vfs_FindMedia("a"), a);
    // Media are listed newest first, like drivers.
    EXPECT_EQ(Vfs_NextMedia(nullptr), b);
    EXPECT_EQ(Vfs_NextMedia(b), a);
    Vfs_UnregisterMedia(a);
    EXPECT_EQ(Vfs_FindMedia("a"), nullptr);
    // The stale handle gives a null name, and a second unregister below is ignored.
    EXPECT_EQ(Vfs_GetMediaName(a), nullptr);
    Vfs_UnregisterMedia(a);
}

TEST_F(Vfs, MountTriesDriversInOrderAndUnmountClosesEverything)
{
    FILESYSTEM d = FakeDriver("Fake");
    ASSERT_NE(Vfs_RegisterFileSystem(&d), nullptr);
    AddMedia("bad");
    STORAGEMEDIA* good = AddMedia("good");
    // The only driver refuses "bad", and "unknown" names no registered medium.
    EXPECT_EQ(Vfs_Mount("bad"), 0);
    EXPECT_EQ(Vfs_Mount("unknown"), 0);
    ASSERT_EQ(Vfs_Mount("good"), 1);
    // Mounting an already mounted medium returns 1 without calling the driver, so mounts stays at
    // 2: one for "bad" and one for "good".
    EXPECT_EQ(Vfs_Mount("good"), 1);
    EXPECT_EQ(calls.mounts, 2);
    ASSERT_NE(good->fileSystem, nullptr);
    EXPECT_STREQ(good->fileSystem->name, "Fake");
    EXPECT_EQ(good->fileSystem->instanceSize, sizeof(FAKE_VOLUME));

    // Formatting is refused while a volume is mounted on the medium.
    EXPECT_EQ(Vfs_Format("good", "x", nullptr), 0);
    EXPECT_EQ(LastError(), "Storage Media 'good' is still Mounted.");
    ASSERT_NE(Vfs_Open("a", "r"), nullptr);
    ASSERT_NE(Vfs_Open("b", "w"), nullptr);
    // An empty path resolves to the first mounted medium.
    ASSERT_NE(Vfs_OpenDir(""), nullptr);
    // Only mounted volumes are polled. After the unmount, PollAll calls nothing and the count
    // stays at 1.
    Vfs_PollAll();
    EXPECT_EQ(calls.polls, 1);
    EXPECT_EQ(Vfs_Unmount("good"), 1);
    // Unmounting closed both open files and the open directory, and called the driver's unmount
    // once.
    EXPECT_EQ(calls.closes, 2);
    EXPECT_EQ(calls.closeDirs, 1);
    EXPECT_EQ(calls.unmounts, 1);
    EXPECT_EQ(good->fileSystem, nullptr);
    EXPECT_EQ(Vfs_Unmount("good"), 0);
    Vfs_PollAll();
    EXPECT_EQ(calls.polls, 1);

    // Unregistering the driver unmounts what it mounted.
    ASSERT_EQ(Vfs_Mount("good"), 1);
    ASSERT_NE(Vfs_Open("c", "r"), nullptr);
    // The driver is found by name because its registered copy, not d, is the handle the registry
    // knows.
    Vfs_UnregisterFileSystem(Vfs_FindFileSystem("Fake"));
    EXPECT_EQ(good->fileSystem, nullptr);
    EXPECT_EQ(calls.closes, 3);
}

TEST_F(Vfs, FormatAttachesTheMediumForTheCallOnly)
{
    FILESYSTEM d = FakeDriver("First");
    Vfs_RegisterFileSystem(&d);
    d = FakeDriver("Second");
    d.format = nullptr;
    Vfs_RegisterFileSystem(&d);
    STORAGEMEDIA* m = AddMedia("m");
    // With no driver named, the format succeeds although Second is newer and has no format
    // operation, and First receives the medium.
    EXPECT_EQ(Vfs_Format("m", "label", nullptr), 1);
    EXPECT_EQ(calls.formatMedium, m);
    EXPECT_EQ(calls.formatLabel, "label");
    // The medium is attached to the driver only while format runs.
    EXPECT_EQ(Vfs_FindFileSystem("First")->medium, nullptr);
    EXPECT_EQ(Vfs_Format("m", "fail", nullptr), 0);
    // Naming a driver without a format operation, or one that does not exist, fails.
    EXPECT_EQ(Vfs_Format("m", "x", "Second"), 0);
    EXPECT_EQ(Vfs_Format("m", "x", "Missing"), 0);
    EXPECT_EQ(Vfs_Format("m", "again", "First"), 1);
    EXPECT_EQ(calls.formatLabel, "again");
}

// ---- Files and paths through a driver ----------------------------------------------------------

TEST_F(Vfs, FileCallsReachTheVolumeDriver)
{
    FILESYSTEM d = FakeDriver("Fake");
    d.seek = nullptr;
    d.makeDir = nullptr;
    Vfs_RegisterFileSystem(&d);
    AddMedia("one");
    AddMedia("two");
    ASSERT_EQ(Vfs_Mount("one"), 1);
    ASSERT_EQ(Vfs_Mount("two"), 1);

    // The volume prefix is stripped before the driver sees the path, and "wb" opens for writing.
    // The handle keeps the full path as given.
    VFILE* f = Vfs_Open("one:dir/file", "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(calls.lastPath, "dir/file");
    EXPECT_EQ(calls.lastWrite, 1);
    EXPECT_STREQ(f->path, "one:dir/file");
    EXPECT_STREQ(f->fileSystem->volumeName, "ONE");
    EXPECT_EQ(Vfs_Write("abcdef", 3, 2, f), 1u); // the driver took 3 bytes: one item
    // An item size of zero writes nothing.
    EXPECT_EQ(Vfs_Write("abcdef", 0, 2, f), 0u);
    // 0x10000 items of 0x10000 bytes make 2^32 bytes, beyond the u32 range; the call returns 0.
    EXPECT_EQ(Vfs_Write("abcdef", 0x10000, 0x10000, f), 0u);
    char buf[64];
    // 8-byte items times 4 make 32 bytes, all of which FakeRead supplies from the 100-byte file,
    // so 4 items and a position of 32.
    EXPECT_EQ(Vfs_Read(buf, 8, 4, f), 4u);
    EXPECT_EQ(Vfs_Tell(f), 32u);
    EXPECT_EQ(Vfs_Seek(f, 0, 0), 32u); // no seek operation: the position stays
    EXPECT_EQ(Vfs_Close(f), 1);
    EXPECT_EQ(Vfs_Close(f), 0); // a closed handle is refused
    EXPECT_EQ(Vfs_Read(buf, 1, 1, f), 0u);
    u32 notAFile[16] = {};
    // A zeroed buffer that Vfs_Open never returned is refused by Close and by GetSize.
    EXPECT_EQ(Vfs_Close(reinterpret_cast<VFILE*>(notAFile)), 0);
    EXPECT_EQ(Vfs_GetSize(reinterpret_cast<VFILE*>(notAFile)), 0u);
    EXPECT_EQ(Vfs_Tell(nullptr), 0u);

    // Of the modes tried, only "wb" above set the write flag. "r", "rb", "a", empty and null all
    // reach the driver with 0.
    for (const char* mode : std::vector<const char*>{"r", "rb", "a", "", nullptr}) {
        VFILE* g = Vfs_Open("x", mode);
        EXPECT_EQ(calls.lastWrite, 0) << (mode ? mode : "null");
        Vfs_Close(g);
    }
    EXPECT_EQ(Vfs_Open("missing", "r"), nullptr);
    EXPECT_EQ(LastError(), "File Not Found");
    // A path part of VFS_MAX_PATH + 1 characters is refused, while one character shorter still
    // opens.
    std::string longPath = "one:" + std::string(VFS_MAX_PATH + 1, 'p');
    EXPECT_EQ(Vfs_Open(longPath.c_str(), "w"), nullptr);
    EXPECT_EQ(LastError(), "Invalid Path");
    EXPECT_NE(Vfs_Open(longPath.substr(0, longPath.size() - 1).c_str(), "r"), nullptr);

    EXPECT_EQ(Vfs_Delete("two:gone"), 1);
    EXPECT_EQ(calls.lastPath, "gone");
    EXPECT_EQ(Vfs_Rename("two:a", "b"), 1);
    EXPECT_EQ(calls.lastNewPath, "b");
    // The new path may repeat the same volume in any letter case; the prefix is stripped before
    // the driver sees it.
    EXPECT_EQ(Vfs_Rename("two:a", "TWO:c"), 1);
    EXPECT_EQ(calls.lastNewPath, "c");
    EXPECT_EQ(Vfs_Rename("two:a", "one:c"), 0); // never across volumes
    // The driver has neither makeDir nor removeDir, so both calls fail.
    EXPECT_EQ(Vfs_MakeDir("two:d"), 0);
    EXPECT_EQ(Vfs_RemoveDir("two:d"), 0);

    VDIR* dir = Vfs_OpenDir("two:sub");
    ASSERT_NE(dir, nullptr);
    EXPECT_EQ(calls.lastPath, "sub");
    std::vector<std::string> names;
    while (VDIR* e = Vfs_ReadDir(dir)) names.push_back(e->entryName);
    EXPECT_EQ(names, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(Vfs_CloseDir(dir), 1);
    // Once closed, the handle is refused by a second close and by ReadDir.
    EXPECT_EQ(Vfs_CloseDir(dir), 0);
    EXPECT_EQ(Vfs_ReadDir(dir), nullptr);
}

TEST_F(Vfs, SeekCountsFromStartPositionOrEnd)
{
    FILESYSTEM d = FakeDriver("Fake");
    Vfs_RegisterFileSystem(&d);
    AddMedia("m");
    ASSERT_EQ(Vfs_Mount("m"), 1);
    VFILE* f = Vfs_Open("f", "r"); // size 100
    struct Case {
        i32 offset;
        int whence;
        u32 expect;
    } cases[] = {{10, 0, 10},  {5, 1, 15},    {-20, 1, 0}, {30, 2, 70},
                 {-5, 2, 100}, {500, 0, 100}, {1, 1, 100}, {7, 9, 7}};
    for (const Case& c : cases) EXPECT_EQ(Vfs_Seek(f, c.offset, c.whence), c.expect) << c.offset << "," << c.whence;
    Vfs_Close(f);
}

TEST_F(Vfs, ResolvePathFindsTheVolumeByName)
{
    char path[VFS_MAX_PATH + 1];
    // With nothing mounted the result is null, but the path part "x" is still written.
    EXPECT_EQ(Vfs_ResolvePath("vol:x", path), nullptr); // nothing mounted
    EXPECT_STREQ(path, "x");
    FILESYSTEM d = FakeDriver("Fake");
    Vfs_RegisterFileSystem(&d);
    AddMedia("vol");
    AddMedia("other");
    AddMedia("idle");
    ASSERT_EQ(Vfs_Mount("vol"), 1);
    ASSERT_EQ(Vfs_Mount("other"), 1);
    FILESYSTEM* vol = Vfs_FindMedia("vol")->fileSystem;
    FILESYSTEM* other = Vfs_FindMedia("other")->fileSystem;
    std::string longPath(300, 'p');
    struct Case {
        std::string text;
        FILESYSTEM* volume;
        std::string path;
    } cases[] = {
        {"VOL:x/y", vol, "x/y"},     {"vol:", vol, ""},
        {"Other:a:b", other, "a:b"}, {"x/y", other, "x/y"}, // no name: the first mounted medium in media order
        {":x", other, "x"},          {"none:x", other, "x"},
        {"idle:x", other, "x"},      {"vol:" + longPath, vol, longPath.substr(0, VFS_MAX_PATH)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Vfs_ResolvePath(c.text.c_str(), path), c.volume) << c.text;
        EXPECT_EQ(path, c.path) << c.text;
    }
    const char* media = nullptr;
    const char* driver = nullptr;
    // Starting total at 1 shows the call writes it. free is not checked.
    u32 total = 1, free = 1;
    EXPECT_EQ(Vfs_GetVolumeInfo("vol:", &media, &driver, &total, &free), 1);
    EXPECT_STREQ(media, "vol");
    EXPECT_STREQ(driver, "Fake");
    EXPECT_EQ(total, 0u);
}

TEST(Path, NormalizeFoldsDotsAndSeparators)
{
    struct Case {
        const char* start;
        const char* path;
        // The path is applied to start: a leading separator of either kind restarts at the root,
        // ".." stops at the root, and doubled or trailing separators collapse. The root itself
        // comes out as an empty string, and "..." is an ordinary name.
        const char* expect;
    } cases[] = {
        {"", "/a/./b/../c", "/a/c"},
        {"", "/..", ""},
        {"", "/", ""},
        {"/x/y", "/z", "/z"},
        {"/x/y", "z", "/x/y/z"},
        {"/x/y", "..", "/x"},
        {"/x/y", "../../../..", ""},
        {"/x", "a//b\\\\c/", "/x/a/b/c"},
        {"/x", "./././", "/x"},
        {"/x", "\\a\\..\\b", "/b"},
        {"", "a/b", "/a/b"},
        {"/x", "...", "/x/..."},
    };
    for (const Case& c : cases) {
        cstring<64> s;
        s.Assign(c.start);
        Path_Normalize(&s, c.path);
        EXPECT_STREQ(s.text, c.expect) << c.start << " + " << c.path;
    }
}

TEST(Path, CombineNeverCutsTheRoot)
{
    struct Case {
        const char* root;
        const char* current;
        const char* path;
        // current is joined under root unless the path starts with a separator. ".." never climbs
        // above root, so "VOL:" plus "a" plus "../../../x" gives "VOL:/x".
        const char* expect;
    } cases[] = {
        {"VOL:", "a/b", "c", "VOL:/a/b/c"},
        {"VOL:", "a/b", "../c", "VOL:/a/c"},
        {"VOL:", "a/b", "/c", "VOL:/c"},
        {"VOL:", "a", "../../../x", "VOL:/x"},
        {"VOL:", "a", "..", "VOL:"},
        {"/root", "", "x/./y", "/root/x/y"},
        {"/root", "cur", "\\abs", "/root/abs"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        cstring<64> s;
        Path_Combine(&s, c.root, c.current, c.path);
        EXPECT_STREQ(s.text, c.expect) << c.root << " | " << c.current << " | " << c.path;
    }
}

// ---- Sector I/O -------------------------------------------------------------------------------

TEST_F(Vfs, WholeAlignedSectorsGoStraightAndPiecesThroughTheCache)
{
    // A 4096-byte medium in 512-byte sectors: aligned offset, size and buffer go to the medium in
    // one read. A misaligned buffer or partial sectors go through the one-sector cache.
    STORAGEMEDIA* m = AddMedia("m", 4096, 512);
    std::vector<u8>& bytes = store.back();
    alignas(4) u8 buf[2048];
    struct Case {
        u32 offset, size, bufferOffset;
        std::vector<std::string> calls;
    } reads[] = {
        {512, 1024, 0, {"read 512+1024"}},
        {512, 1024, 1, {"read 512+512", "read 1024+512"}}, // unaligned buffer: through the cache
        {100, 1000, 0, {"read 0+512", "read 512+512", "read 1024+512"}},
        {600, 10, 0, {"read 512+512"}},
        {610, 10, 0, {}}, // the cached sector again
        {0, 1536, 0, {"read 0+1536"}},
    };
    for (const Case& c : reads) {
        log.clear();
        ASSERT_EQ(Vfs_MediaRead(m, c.offset, buf + c.bufferOffset, c.size), 1);
        EXPECT_EQ(log, c.calls) << c.offset << "+" << c.size;
        EXPECT_EQ(memcmp(buf + c.bufferOffset, bytes.data() + c.offset, c.size), 0);
    }
    log.clear();
    // 4000 + 97 ends one byte past the 4096-byte medium, and 0xFFFFFFF0 + 32 wraps 32 bits. Both
    // are refused before any medium call.
    EXPECT_EQ(Vfs_MediaRead(m, 4000, buf, 97), 0);
    EXPECT_EQ(Vfs_MediaRead(m, 0xFFFFFFF0u, buf, 32), 0);
    EXPECT_TRUE(log.empty());

    log.clear();
    u8 data[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Bytes 1020..1029 cover the last 4 bytes of sector 512 and the first 6 of sector 1024. Only
    // sector 1024 has to be read before it is merged and written back.
    ASSERT_EQ(Vfs_MediaWrite(m, 1020, data, 10), 1); // two partial sectors, each merged
    // The first sector is still cached from the reads above.
    EXPECT_EQ(log, (std::vector<std::string>{"write 512+512", "read 1024+512", "write 1024+512"}));
    EXPECT_EQ(memcmp(bytes.data() + 1020, data, 10), 0);
    u32 code = 21, answer = 0;
    EXPECT_EQ(Vfs_MediaControl(m, code, &answer), 1);
    EXPECT_EQ(answer, 42u);
    EXPECT_EQ(Vfs_MediaIsIdle(m), 0); // no idle query: never idle
}

TEST_F(Vfs, CacheNeverWritesStaleBytesBack)
{
    // Random reads, writes and erases at every alignment against a plain copy
    // of the medium; an odd medium size makes the last sector partial.
    STORAGEMEDIA* m = AddMedia("m", 5000, 256);
    std::vector<u8>& bytes = store.back();
    std::vector<u8> model = bytes;
    // A fixed seed makes every run issue the same 3000 operations, so a failure can be repeated.
    std::mt19937 rng(99);
    std::vector<u8> buf(1200);
    for (int i = 0; i < 3000; i++) {
        // Sizes run from 0 to 1099, including empty transfers, and offset keeps offset + size
        // within 5000. at shifts the buffer by 0 to 3 bytes.
        u32 size = rng() % 1100;
        u32 offset = rng() % (5000 - size + 1);
        u32 at = rng() % 4;
        switch (rng() % 3) {
        case 0:
            ASSERT_EQ(Vfs_MediaRead(m, offset, buf.data() + at, size), 1);
            ASSERT_EQ(memcmp(buf.data() + at, model.data() + offset, size), 0) << i;
            break;
        case 1:
            for (u32 k = 0; k < size; k++) buf[at + k] = u8(rng());
            ASSERT_EQ(Vfs_MediaWrite(m, offset, buf.data() + at, size), 1);
            memcpy(model.data() + offset, buf.data() + at, size);
            break;
        default:
            ASSERT_EQ(Vfs_MediaErase(m, offset, size), 1);
            memset(model.data() + offset, 0xFF, size);
            break;
        }
    }
    // The raw bytes match the model, so every write reached the medium and no cached sector
    // overwrote newer data.
    EXPECT_EQ(bytes, model);
    // Without the operations the calls fail.
    RAM_MEDIA d = *reinterpret_cast<RAM_MEDIA*>(m);
    d.media.name = "readonly";
    d.media.write = nullptr;
    d.media.erase = nullptr;
    d.media.control = nullptr;
    STORAGEMEDIA* ro = Vfs_RegisterMedia(&d.media);
    EXPECT_EQ(Vfs_MediaWrite(ro, 0, buf.data(), 4), 0);
    EXPECT_EQ(Vfs_MediaErase(ro, 0, 4), 0);
    EXPECT_EQ(Vfs_MediaControl(ro, 1, nullptr), 0);
    // A null medium is refused.
    EXPECT_EQ(Vfs_MediaRead(nullptr, 0, buf.data(), 4), 0);
}

} // namespace
