/*
 * Tests the file layer in foundation/file.h: directory listing, open modes, seeking, deletion,
 * atomic saves and change watches. The Files fixture gives each test its own fresh folder under
 * /tmp and removes it afterwards. Entries lets a test check that nothing stray, such as a
 * temporary file, is left behind. Atomic-save failures are forced by Test_FailSyscallOnThisThread
 * on a separate thread, so only that thread's system calls fail, and the case is skipped where no
 * filter can be installed. Watch callbacks run only inside File_PollWatches, whose return value
 * the tests compare with the number of callbacks they expect.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "foundation/file.h"
#include "foundation/str.h"
#include "syscall_fault.h"

namespace fs = std::filesystem;

namespace {

class Files : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp fills in the XXXXXX in place, so the name must be a writable array and not a
        // string literal.
        char dir[] = "/tmp/tavik-files-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        root = dir;
    }
    // fs::remove_all removes links themselves and not their targets, so the link tests cannot
    // delete anything outside root.
    void TearDown() override { fs::remove_all(root); }

    std::string Path(const char* name) const { return (root / name).string(); }

    // Reads in binary so bytes come back unchanged; a file that cannot be opened yields an empty
    // string.
    static std::string Read(const std::string& path)
    {
        std::ifstream f(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    static void Write(const std::string& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    // Sorted so that comparisons do not depend on the order the directory hands out its entries.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(root)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path root;
};

TEST_F(Files, ListingGivesEveryEntryWithItsType)
{
    Write(Path(".hidden"), "h");
    Write(Path("plain"), "p");
    fs::create_directory(Path("sub"));
    fs::create_directory_symlink(Path("sub"), Path("linked"));
    fs::create_symlink(Path("missing"), Path("dangling"));

    HOSTDIR* dir = File_OpenDir(root.c_str());
    ASSERT_NE(dir, nullptr);
    std::map<std::string, int> seen;
    dstring name;
    int type = 0;
    while (File_ReadDir(dir, &name, &type)) seen[name.text] = type;
    // Once the listing is done, further reads keep returning 0, also with a null name pointer.
    EXPECT_EQ(File_ReadDir(dir, &name, &type), 0);
    EXPECT_EQ(File_ReadDir(dir, nullptr, &type), 0);
    File_CloseDir(dir);
    // Regular files and the dangling link come back as FILE_TYPE_OTHER, while the link to a folder
    // counts as a folder, so the type follows links; "." and ".." are not expected, so they are
    // not reported.
    std::map<std::string, int> expected = {
        {".hidden", FILE_TYPE_OTHER}, {"plain", FILE_TYPE_OTHER},    {"sub", FILE_TYPE_FOLDER},
        {"linked", FILE_TYPE_FOLDER}, {"dangling", FILE_TYPE_OTHER},
    };
    EXPECT_EQ(seen, expected);

    EXPECT_EQ(File_OpenDir(nullptr), nullptr);
    EXPECT_EQ(File_OpenDir(Path("missing").c_str()), nullptr);
    EXPECT_EQ(File_ReadDir(nullptr, &name, &type), 0);
    File_CloseDir(nullptr);

    // Returns 1 only when a folder was created; an existing folder or a null path gives 0.
    EXPECT_EQ(File_MakeDir(Path("made").c_str()), 1);
    EXPECT_TRUE(fs::is_directory(Path("made")));
    EXPECT_EQ(File_MakeDir(Path("made").c_str()), 0);
    EXPECT_EQ(File_MakeDir(nullptr), 0);
}

TEST_F(Files, OpenModesFromBits)
{
    std::string path = Path("data");
    Write(path, "0123456789");
    struct {
        int bits;
        bool opens, reads, writes;
    } cases[] = {
        {0, false, false, false},
        {FILE_READ, true, true, false},
        {FILE_READ | FILE_WRITE, true, true, false}, // "rw" reads only
        {FILE_WRITE, true, false, true},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.bits);
        // Each case starts from the same ten bytes, because the writing case changes the file.
        Write(path, "0123456789");
        FILE* f = File_Open(path.c_str(), c.bits);
        ASSERT_EQ(f != nullptr, c.opens);
        if (!f) continue;
        char b[4] = {};
        EXPECT_EQ(File_Read(f, b, 4) == 4, c.reads);
        // fflush is part of the check, so a write that only reached the stream's buffer does not
        // count as a success.
        EXPECT_EQ(File_Write(f, "ab", 2) == 2 && fflush(f) == 0, c.writes);
        File_Close(f);
    }
    EXPECT_EQ(File_Open(nullptr, FILE_READ), nullptr);
    EXPECT_EQ(File_Open(Path("missing").c_str(), FILE_READ), nullptr);
}

TEST_F(Files, SeekTellAndSize)
{
    std::string path = Path("data");
    Write(path, "0123456789");
    FILE* f = File_Open(path.c_str(), FILE_READ);
    ASSERT_NE(f, nullptr);
    // Whence 0, 1 and 2 count from the start, the current position and the end: 3, then 3 + 2 = 5,
    // then 10 - 1 = 9.
    File_Seek(f, 3, 0);
    EXPECT_EQ(File_Tell(f), 3);
    File_Seek(f, 2, 1);
    EXPECT_EQ(File_Tell(f), 5);
    EXPECT_EQ(File_GetSize(f), 10);
    EXPECT_EQ(File_Tell(f), 5); // the size keeps the position
    File_Seek(f, -1, 2);
    EXPECT_EQ(File_Tell(f), 9);
    File_Seek(f, 4, 7); // an unknown whence counts from the start
    EXPECT_EQ(File_Tell(f), 4);
    char c = 0;
    EXPECT_EQ(File_Read(f, &c, 1), 1);
    EXPECT_EQ(c, '4');
    File_Close(f);

    // Null handles give 0 or do nothing, and they do not crash.
    EXPECT_EQ(File_Read(nullptr, &c, 1), 0);
    EXPECT_EQ(File_Write(nullptr, &c, 1), 0);
    EXPECT_EQ(File_Tell(nullptr), 0);
    EXPECT_EQ(File_GetSize(nullptr), 0);
    File_Seek(nullptr, 0, 0);
    File_Close(nullptr);

    // The first delete returns 1; the second finds nothing and returns 0.
    EXPECT_EQ(File_Delete(path.c_str()), 1);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(File_Delete(path.c_str()), 0);
    EXPECT_EQ(File_Delete(nullptr), 0);
}

TEST_F(Files, AtomicSaveReplacesAndLeavesNothingElse)
{
    std::string path = Path("prefs");
    Write(path, "old");
    EXPECT_EQ(File_SaveAtomic(path.c_str(), "new content", 11), 1);
    EXPECT_EQ(Read(path), "new content");
    // Zero-length content is a valid save and leaves an empty file.
    EXPECT_EQ(File_SaveAtomic(path.c_str(), "", 0), 1);
    EXPECT_EQ(Read(path), "");
    // Only the target remains, so the temporary file of each save is gone.
    EXPECT_EQ(Entries(), std::vector<std::string>{"prefs"});

    // Refusals and failures leave the folder as it was.
    EXPECT_EQ(File_SaveAtomic(nullptr, "x", 1), 0);
    EXPECT_EQ(File_SaveAtomic("", "x", 1), 0);
    EXPECT_EQ(File_SaveAtomic(path.c_str(), nullptr, 1), 0);
    EXPECT_EQ(File_SaveAtomic(Path("missing/prefs").c_str(), "x", 1), 0);
    fs::create_directory(Path("folder"));
    EXPECT_EQ(File_SaveAtomic(Path("folder").c_str(), "x", 1), 0); // the rename fails
    EXPECT_TRUE(fs::is_directory(Path("folder")));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"folder", "prefs"}));
}

// Each case names the system call to fail, the argument index plus mask and value that pick which
// calls fail, the errno to return, and the result File_SaveAtomic should give.
TEST_F(Files, AtomicSaveFailuresKeepTheOldContent)
{
    std::string path = Path("prefs");
    struct {
        const char* what;
        int nr, arg;
        u32 mask, value;
        int err;
        int result;
    } cases[] = {
        {"write", __NR_write, 2, ~0u, 3, ENOSPC, 0}, // by its length: the sanitizers write too
        {"fsync", __NR_fsync, 0, 0, 0, EIO, 0},
        {"rename", __NR_rename, 0, 0, 0, EXDEV, 0},
        // The content is in place once the rename is done; a folder that
        // cannot be synced afterwards does not turn that into a failure.
        {"folder sync", __NR_openat, 2, O_DIRECTORY, O_DIRECTORY, EACCES, 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write(path, "old");
        bool filtered = false;
        int result = -1;
        // The filter is installed on a fresh thread, which is joined before the checks, so Read
        // and gtest on the main thread still work.
        std::thread([&] {
            if ((filtered = Test_FailSyscallOnThisThread(c.nr, c.arg, c.mask, c.value, c.err)))
                result = File_SaveAtomic(path.c_str(), "new", 3);
        }).join();
        if (!filtered) GTEST_SKIP() << "system-call filters cannot be installed here";
        EXPECT_EQ(result, c.result);
        // On failure the old content must survive untouched; on success the new content must be in
        // place.
        EXPECT_EQ(Read(path), c.result ? "new" : "old");
        // Even a failed save leaves no temporary file behind.
        EXPECT_EQ(Entries(), std::vector<std::string>{"prefs"});
    }
}

// A link planted at the target plus ".tmp" points at another file; afterwards the victim still
// holds "keep" and the link still exists, so the save neither wrote through it nor removed it.
TEST_F(Files, AtomicSaveFollowsNoPlantedLink)
{
    std::string victim = Path("victim");
    Write(victim, "keep");
    std::string path = Path("prefs");
    fs::create_symlink(victim, path + ".tmp");
    EXPECT_EQ(File_SaveAtomic(path.c_str(), "data", 4), 1);
    EXPECT_EQ(Read(victim), "keep");
    EXPECT_EQ(Read(path), "data");
    EXPECT_TRUE(fs::is_symlink(path + ".tmp"));
}

TEST_F(Files, ConcurrentAtomicSavesNeverMix)
{
    std::string path = Path("shared");
    // The two contents differ in length and in bytes, so any mixing of the two saves would show in
    // the result.
    std::string a(20000, 'a'), b(30000, 'b');
    std::thread ta([&] {
        for (int i = 0; i < 40; i++) EXPECT_EQ(File_SaveAtomic(path.c_str(), a.data(), (i64)a.size()), 1);
    });
    std::thread tb([&] {
        for (int i = 0; i < 40; i++) EXPECT_EQ(File_SaveAtomic(path.c_str(), b.data(), (i64)b.size()), 1);
    });
    ta.join();
    tb.join();
    std::string result = Read(path);
    EXPECT_TRUE(result == a || result == b);
    EXPECT_EQ(Entries(), std::vector<std::string>{"shared"});
}

// lastArg starts at 99, so reading 0 proves that a callback passed 0.
struct Counter {
    int calls = 0;
    u32 lastArg = 99;
};

// Has the callback signature File_Watch takes: a u32 argument and the context pointer given at
// registration.
void Count(u32 zero, void* context)
{
    Counter* c = (Counter*)context;
    c->calls++;
    c->lastArg = zero;
}

// Writes through a raw descriptor with O_APPEND and without O_CREAT, so the file must already
// exist and each text goes to its end in one write.
void Append(const std::string& path, const char* text)
{
    int fd = open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, text, strlen(text)), (ssize_t)strlen(text));
    close(fd);
}

TEST_F(Files, WatchReportsWritesOncePerPoll)
{
    std::string path = Path("watched");
    Write(path, "");
    Counter c;
    FILEWATCH* w = File_Watch(path.c_str(), Count, nullptr, &c);
    ASSERT_NE(w, nullptr);
    // With no change since the watch was set, a poll makes no callback.
    EXPECT_EQ(File_PollWatches(), 0);

    Append(path, "one");
    EXPECT_EQ(c.calls, 0); // nothing happens until the main loop polls
    EXPECT_EQ(File_PollWatches(), 1);
    EXPECT_EQ(c.calls, 1);
    EXPECT_EQ(c.lastArg, 0u);
    // A second poll returns 0 because the first one used up the change.
    EXPECT_EQ(File_PollWatches(), 0);

    Append(path, "two");
    Append(path, "three");
    EXPECT_EQ(File_PollWatches(), 1); // a batch of writes, one callback
    EXPECT_EQ(c.calls, 2);

    // Reading is no write.
    EXPECT_EQ(Read(path), "onetwothree");
    // Reading the file must not count as a change.
    EXPECT_EQ(File_PollWatches(), 0);

    File_Unwatch(w);
    Append(path, "four");
    // After File_Unwatch a write no longer reaches the callback.
    EXPECT_EQ(File_PollWatches(), 0);
    EXPECT_EQ(c.calls, 2);

    // A null callback, a missing path or a null path is refused with null.
    EXPECT_EQ(File_Watch(path.c_str(), nullptr, nullptr, &c), nullptr);
    EXPECT_EQ(File_Watch(Path("missing").c_str(), Count, nullptr, &c), nullptr);
    EXPECT_EQ(File_Watch(nullptr, Count, nullptr, &c), nullptr);
    File_Unwatch(nullptr);
}

TEST_F(Files, WatchedFolderReportsEntriesAddedRemovedAndMoved)
{
    Counter c;
    FILEWATCH* w = File_Watch(root.c_str(), Count, nullptr, &c);
    ASSERT_NE(w, nullptr);
    Write(Path("a"), "x");
    EXPECT_EQ(File_PollWatches(), 1);
    Append(Path("a"), "y"); // a changed entry is no change of the folder
    EXPECT_EQ(File_PollWatches(), 0);
    fs::rename(Path("a"), Path("b"));
    EXPECT_EQ(File_PollWatches(), 1);
    fs::remove(Path("b"));
    EXPECT_EQ(File_PollWatches(), 1);
    // Three callbacks: creating "a", renaming it to "b", and removing "b".
    EXPECT_EQ(c.calls, 3);
    File_Unwatch(w);
}

// Holds the watch that the callback stops, plus the callback's call count.
struct Pair {
    FILEWATCH* other;
    int calls;
};

TEST_F(Files, WatchesOfOneFileAreIndependent)
{
    std::string path = Path("watched");
    Write(path, "");
    Counter c1, c2;
    FILEWATCH* w1 = File_Watch(path.c_str(), Count, nullptr, &c1);
    FILEWATCH* w2 = File_Watch(path.c_str(), Count, nullptr, &c2);
    ASSERT_NE(w1, nullptr);
    ASSERT_NE(w2, nullptr);
    Append(path, "x");
    // Each watch of the file gets its own callback, so one write gives two.
    EXPECT_EQ(File_PollWatches(), 2);
    File_Unwatch(w1);
    Append(path, "y");
    EXPECT_EQ(File_PollWatches(), 1);
    EXPECT_EQ(c1.calls, 1);
    EXPECT_EQ(c2.calls, 2);

    // A callback may stop its own and another watch.
    Pair p = {File_Watch(path.c_str(), Count, nullptr, &c1), 0};
    // The callback reads self through a pointer, because its value is only known after File_Watch
    // returns.
    FILEWATCH* self = nullptr;
    struct Ctx {
        Pair* p;
        FILEWATCH** self;
    } ctx = {&p, &self};
    // The lambda captures nothing, so it converts to the plain function pointer File_Watch
    // expects.
    self = File_Watch(
        path.c_str(),
        [](u32, void* context) {
            Ctx* x = (Ctx*)context;
            x->p->calls++;
            File_Unwatch(x->p->other);
            File_Unwatch(*x->self);
        },
        nullptr, &ctx);
    // After this, only p.other and self still watch the file.
    File_Unwatch(w2);
    Append(path, "z");
    File_PollWatches();
    // The callback ran once even though it unwatched another watch and itself during the poll.
    EXPECT_EQ(p.calls, 1);
    Append(path, "w");
    // Both watches are gone, so nothing reports the next write.
    EXPECT_EQ(File_PollWatches(), 0);
}

TEST_F(Files, WatchWorksOnDescriptorZero)
{
    std::string path = Path("watched");
    Write(path, "");
    int saved = dup(0);
    ASSERT_GE(saved, 0);
    // open returns the lowest free descriptor, so with 0 closed the watch's descriptor gets 0.
    close(0); // the watch's descriptor takes number 0
    Counter c;
    FILEWATCH* w = File_Watch(path.c_str(), Count, nullptr, &c);
    // Checks that descriptor 0 is open, i.e. that the watch really received it.
    bool isZero = fcntl(0, F_GETFD) >= 0;
    Append(path, "x");
    int calls = File_PollWatches();
    File_Unwatch(w);
    // Standard input is put back before any ASSERT can return early and leave it closed.
    dup2(saved, 0);
    close(saved);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(isZero);
    EXPECT_EQ(calls, 1);
}

} // namespace
