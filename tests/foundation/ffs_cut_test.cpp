// Power cuts in the flash file system: every call is cut after each of its
// sector writes and erases in turn, the volume is mounted again, and then
// only the call that was running may show an effect (in the ways an
// unfinished call may), every other file keeps its content, later calls work
// and no block stays lost.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/flash_cut.h"
#include "foundation/ffs.h"
#include "foundation/flash_sim.h"
#include "foundation/error.h"
#include "foundation/vfs.h"
#include "foundation/clock.h"

namespace {

constexpr u32 B = FFS_MIN_BLOCK_SIZE;
constexpr u32 BLOCKS = 24;
constexpr u32 SECTOR = 512;

using TREE = std::map<std::string, std::string>;

i64 clockNow = 0;
i64 FixedClock() { return clockNow; }

std::string LastError()
{
    const char* e = Sys_GetLastError();
    return e ? e : "";
}

bool Put(const std::string& path, const std::string& data)
{
    VFILE* f = Vfs_Open(path.c_str(), "w");
    if (!f) return false;
    bool ok = Vfs_Write(data.data(), 1, u32(data.size()), f) == data.size();
    return Vfs_Close(f) && ok;
}

std::string Get(const std::string& path)
{
    VFILE* f = Vfs_Open(path.c_str(), "r");
    if (!f) return "<" + LastError() + ">";
    std::string s(Vfs_GetSize(f), '\0');
    s.resize(Vfs_Read(s.data(), 1, u32(s.size()), f));
    Vfs_Close(f);
    return s;
}

void Tree(const std::string& path, TREE* out)
{
    VDIR* d = Vfs_OpenDir(path.c_str());
    if (!d) {
        (*out)[path] = "<" + LastError() + ">";
        return;
    }
    std::vector<std::pair<std::string, u8>> entries;
    bool header = true;
    while (VDIR* e = Vfs_ReadDir(d)) {
        if (!header) entries.push_back({e->entryName, e->entryFlags});
        header = false;
    }
    Vfs_CloseDir(d);
    for (auto& [name, flags] : entries) {
        std::string full = path.empty() ? name : path + "/" + name;
        if (out->count(full)) (*out)[full + "<twice>"] = "";
        if (flags & FFS_FLAG_DIR) {
            (*out)[full] = "<dir>";
            Tree(full, out);
        } else {
            (*out)[full] = Get(full);
        }
    }
}

TREE Tree()
{
    TREE t;
    Tree("", &t);
    return t;
}

// Blocks the listed tree holds: two per directory, a file's whole blocks.
u32 HeldBlocks(const TREE& t)
{
    u32 n = 0;
    for (auto& [name, content] : t) n += content == "<dir>" ? 2 : u32((content.size() + B - 1) / B);
    return n;
}

std::string Data(u32 size, char seed)
{
    std::string s(size, '\0');
    for (u32 i = 0; i < size; i++) s[i] = char(seed + i * 7 % 251);
    return s;
}

// What a file written by a call that was cut may read back as: nothing yet
// or all of it. Never bytes that were not written to it: a cut between the
// first block and the size of a close leaves a file the mount removes.
bool Unfinished(const std::string& got, const std::string& data) { return got.empty() || got == data; }

struct CUT_COUNTS {
    u32 cutPoints = 0;
    u32 closedLost = 0;  // (a) files closed before the cut that changed or went
    u32 laterFailed = 0; // (b) later calls that failed or lost data
    u32 leaked = 0;      // (c) blocks held by nothing after a remount
};

// One call to cut, with what its names may show afterwards.
struct CUT_CALL {
    const char* name;
    bool compactRoot; // the root full of deleted slots: adding an entry compacts it
    u32 shifts;       // runs with 0..shifts-1 more one-slot entries in front
    std::function<void()> run;
    std::set<std::string> touched; // names whose state the call may change
    // Whether the touched names of the tree after the cut are in a state the
    // unfinished call may leave.
    std::function<bool(const TREE& before, const TREE& after)> allowed;
    // A rename's names: when the cut left both, the mount keeps the target.
    const char* source = nullptr;
    const char* target = nullptr;
};

class FfsCut : public ::testing::Test {
protected:
    void SetUp() override
    {
        clockNow = 1000000000;
        Mac_SetClockHook(FixedClock);
        ASSERT_NE(Ffs_Register(), nullptr);
    }

    void TearDown() override
    {
        Close();
        Ffs_Unregister();
        Mac_SetClockHook(nullptr);
    }

    void Close()
    {
        FlashCut_Destroy(cut);
        FlashSim_Destroy(sim);
        cut = nullptr;
        sim = nullptr;
    }

    // A fresh volume with closed files, a directory, a multi-slot name, a
    // block the eraser freed since the table was saved, and `shift` more
    // one-slot entries to move where later entries meet sector boundaries.
    // The image is built once per shift and copied for every cut point.
    bool Build(u32 shift, bool compactRoot)
    {
        Close();
        sim = FlashSim_Create(BLOCKS * B, B);
        cut = FlashCut_Create(sim);
        if (!FlashCut_Register(cut, "flash", SECTOR, 0)) return false;
        u32 key = shift * 2 + (compactRoot ? 1 : 0);
        if (imageKey != key) {
            if (!BuildImage(shift, compactRoot)) return false;
            image.assign(sim->data, sim->data + sim->size);
            imageKey = key;
        }
        memcpy(sim->data, image.data(), image.size());
        if (!Vfs_Mount("flash")) return false;
        // A block the eraser frees now is free in memory only until the next table save.
        clockNow += 2000000;
        u32 erases = sim->erases;
        Vfs_PollAll();
        return sim->erases == erases + 1;
    }

    bool BuildImage(u32 shift, bool compactRoot)
    {
        if (!Vfs_Format("flash", "Vol", "FFS") || !Vfs_Mount("flash")) return false;
        for (u32 i = 0; i < shift; i++)
            if (!Put("s" + std::to_string(i), "")) return false;
        bool ok = Put("keep-a-name-that-spans-three-slots-of-16", Data(700, 'k')) && Put("small", "s") &&
                  Put("big", Data(B + 300, 'b')) && Vfs_MakeDir("d") &&
                  Put("d/inner-file-with-a-long-name", Data(1000, 'i')) &&
                  Put("victim-with-a-two-slot-name", Data(1500, 'v')) && Put("junk", Data(2000, 'j')) &&
                  Vfs_Delete("junk");
        if (!ok) return false;
        if (compactRoot) {
            // Every other slot taken and deleted: the next entry compacts the root.
            std::vector<std::string> names;
            for (u32 n = 0;; n++) {
                std::string name = "f" + std::to_string(n);
                if (!Put(name, "")) break;
                names.push_back(name);
            }
            for (auto& n : names)
                if (!Vfs_Delete(n.c_str())) return false;
        }
        return Vfs_Unmount("flash") == 1;
    }

    // Mounts again as after the power came back: nothing is written through
    // the old mount.
    bool Remount()
    {
        Vfs_Unmount("flash");
        FlashCut_Restore(cut);
        return Vfs_Mount("flash") == 1;
    }

    u32 FreeBlocks() { return Vfs_FindMedia("flash")->fileSystem->freeBytes / B; }

    // Blocks lost after a remount (held by nothing); counts blocks that are
    // both held and free as failures.
    void CheckSpace(const TREE& t, CUT_COUNTS* counts, const char* when)
    {
        i64 expected = i64(BLOCKS - 4) - HeldBlocks(t);
        i64 free = FreeBlocks();
        if (free < expected) {
            counts->leaked += u32(expected - free);
            ADD_FAILURE() << when << ": " << expected - free << " blocks leaked";
        } else if (free > expected) {
            counts->laterFailed++;
            ADD_FAILURE() << when << ": " << free - expected << " held blocks counted free";
        }
    }

    // Later calls: new files, a directory, a rename, deleting what the cut
    // call touched, filling the disk; everything else must stay as it was.
    void LaterCalls(TREE expect, const CUT_CALL& call, CUT_COUNTS* counts)
    {
        auto fail = [&](const std::string& what) {
            counts->laterFailed++;
            ADD_FAILURE() << what << ": " << LastError() << " (free blocks " << FreeBlocks() << ")";
        };
        const std::string a = "after-a-cut-a-name-of-three-slots-x", z = "z";
        if (Put(a, Data(5000, 'a')))
            expect[a] = Data(5000, 'a');
        else
            fail("create " + a);
        if (Put(z, "zz"))
            expect[z] = "zz";
        else
            fail("create z");
        if (Vfs_MakeDir("later-dir") && Put("later-dir/f", "f")) {
            expect["later-dir"] = "<dir>";
            expect["later-dir/f"] = "f";
        } else {
            fail("make a directory");
        }
        if (Vfs_Rename("z", "z-renamed-to-a-longer-name")) {
            expect["z-renamed-to-a-longer-name"] = expect[z];
            expect.erase(z);
        } else {
            fail("rename");
        }
        // Deleting one name must never take another's blocks.
        for (auto it = expect.begin(); it != expect.end();) {
            if (call.touched.count(it->first) && it->second != "<dir>") {
                if (!Vfs_Delete(it->first.c_str())) fail("delete " + it->first);
                it = expect.erase(it);
            } else {
                ++it;
            }
        }
        std::string fill(B * BLOCKS, 'F');
        VFILE* f = Vfs_Open("fill", "w");
        if (!f) {
            fail("open fill");
        } else {
            u32 n = Vfs_Write(fill.data(), 1, u32(fill.size()), f);
            Vfs_Close(f);
            expect["fill"] = fill.substr(0, n);
        }
        TREE full = Tree();
        if (full != expect) fail("the tree after filling the disk");
        if (!Vfs_Delete("fill")) fail("delete fill");
        expect.erase("fill");
        if (!Remount()) {
            fail("mount");
            return;
        }
        TREE again = Tree();
        if (again != expect) fail("the tree after the last remount");
        CheckSpace(again, counts, "after the later calls");
    }

    void CutEverywhere(const CUT_CALL& call, CUT_COUNTS* counts)
    {
        for (u32 shift = 0; shift < (call.shifts ? call.shifts : 1) && !HasFailure(); shift++) {
            for (u32 k = 0;; k++) {
                SCOPED_TRACE(std::string(call.name) + ", shift " + std::to_string(shift) + ", cut after " +
                             std::to_string(k) + " writes");
                ASSERT_TRUE(Build(shift, call.compactRoot)) << LastError();
                const TREE before = Tree();
                FlashCut_Arm(cut, k);
                call.run();
                bool wasCut = cut->cut;
                // Reading still works through the mount the cut hit.
                bool both = call.source && Get(call.source)[0] != '<' && Get(call.target)[0] != '<';
                if (!Remount()) {
                    counts->laterFailed++;
                    ADD_FAILURE() << "mount after the cut: " << LastError();
                    break;
                }
                counts->cutPoints++;
                TREE after = Tree();
                for (auto& [name, content] : before)
                    if (!call.touched.count(name) && (!after.count(name) || after.at(name) != content)) {
                        counts->closedLost++;
                        ADD_FAILURE() << "lost " << name;
                    }
                for (auto& [name, content] : after)
                    if (!call.touched.count(name) && !before.count(name)) {
                        counts->laterFailed++;
                        ADD_FAILURE() << "stray entry " << name;
                    }
                if (both && (after.count(call.source) || !after.count(call.target))) {
                    counts->closedLost++;
                    ADD_FAILURE() << "the rename's target did not win";
                }
                if (!call.allowed(before, after)) {
                    counts->closedLost++;
                    ADD_FAILURE() << "the cut call left a state it may not";
                }
                CheckSpace(after, counts, "after the cut");
                LaterCalls(after, call, counts);
                EXPECT_EQ(sim->violations, 0u);
                // One failing cut point tells the story; the rest would repeat it.
                if (!wasCut || HasFailure()) break;
            }
        }
    }

    FLASHSIM* sim = nullptr;
    FLASHCUT* cut = nullptr;
    std::vector<u8> image;
    u32 imageKey = ~0u;
};

const char* const VICTIM = "victim-with-a-two-slot-name";

bool Absent(const TREE& t, const std::string& name) { return !t.count(name); }

// Exactly one of the two names holds the content.
bool OneOf(const TREE& t, const std::string& a, const std::string& b, const std::string& content)
{
    return (t.count(a) && t.at(a) == content && !t.count(b)) || (t.count(b) && t.at(b) == content && !t.count(a));
}

TEST_F(FfsCut, EveryCutLeavesOtherFilesLaterCallsAndSpaceWhole)
{
    const std::string created = "created-a-name-spanning-three-slots!";
    const std::string small = Data(3000, 'c'), large = Data(B + 100, 'L');
    const CUT_CALL calls[] = {
        {"create",
         false,
         32,
         [&] { Put(created, small); },
         {created},
         [&](const TREE&, const TREE& t) { return Absent(t, created) || Unfinished(t.at(created), small); }},
        {"create over a block boundary",
         false,
         1,
         [&] { Put("nb", large); },
         {"nb"},
         [&](const TREE&, const TREE& t) { return Absent(t, "nb") || Unfinished(t.at("nb"), large); }},
        {"overwrite",
         false,
         1,
         [&] { Put(VICTIM, "new"); },
         {VICTIM},
         [&](const TREE& b, const TREE& t) {
             return Absent(t, VICTIM) || t.at(VICTIM) == b.at(VICTIM) || Unfinished(t.at(VICTIM), "new");
         }},
        {"delete",
         false,
         16,
         [&] { Vfs_Delete(VICTIM); },
         {VICTIM},
         [&](const TREE& b, const TREE& t) { return Absent(t, VICTIM) || t.at(VICTIM) == b.at(VICTIM); }},
        {"rename",
         false,
         32,
         [&] { Vfs_Rename(VICTIM, "renamed-to-a-name-of-two"); },
         {VICTIM, "renamed-to-a-name-of-two"},
         [&](const TREE& b, const TREE& t) { return OneOf(t, VICTIM, "renamed-to-a-name-of-two", b.at(VICTIM)); },
         VICTIM,
         "renamed-to-a-name-of-two"},
        {"rename into a directory",
         false,
         1,
         [&] { Vfs_Rename(VICTIM, "d/moved"); },
         {VICTIM, "d/moved"},
         [&](const TREE& b, const TREE& t) { return OneOf(t, VICTIM, "d/moved", b.at(VICTIM)); },
         VICTIM,
         "d/moved"},
        {"rename a directory",
         false,
         1,
         [&] { Vfs_Rename("d", "e-a-directory-renamed"); },
         {"d", "d/inner-file-with-a-long-name", "e-a-directory-renamed",
          "e-a-directory-renamed/inner-file-with-a-long-name"},
         [&](const TREE& b, const TREE& t) {
             const std::string inner = "/inner-file-with-a-long-name";
             return OneOf(t, "d", "e-a-directory-renamed", "<dir>") &&
                    OneOf(t, "d" + inner, "e-a-directory-renamed" + inner, b.at("d" + inner));
         }},
        {"make a directory",
         false,
         32,
         [&] { Vfs_MakeDir("a-new-directory-with-a-long-name"); },
         {"a-new-directory-with-a-long-name"},
         [&](const TREE&, const TREE& t) {
             return Absent(t, "a-new-directory-with-a-long-name") ||
                    t.at("a-new-directory-with-a-long-name") == "<dir>";
         }},
        {"delete and erase",
         false,
         1,
         [&] {
             Vfs_Delete("small");
             clockNow += 2000000;
             Vfs_PollAll();
         },
         {"small"},
         [&](const TREE& b, const TREE& t) { return Absent(t, "small") || t.at("small") == b.at("small"); }},
        {"create into a directory that compacts",
         true,
         1,
         [&] { Put(created, small); },
         {created},
         [&](const TREE&, const TREE& t) { return Absent(t, created) || Unfinished(t.at(created), small); }},
        {"rename in a directory that compacts",
         true,
         1,
         [&] { Vfs_Rename(VICTIM, "renamed-to-a-name-of-two"); },
         {VICTIM, "renamed-to-a-name-of-two"},
         [&](const TREE& b, const TREE& t) { return OneOf(t, VICTIM, "renamed-to-a-name-of-two", b.at(VICTIM)); },
         VICTIM,
         "renamed-to-a-name-of-two"},
    };
    CUT_COUNTS counts;
    for (const CUT_CALL& call : calls) {
        CutEverywhere(call, &counts);
        if (HasFatalFailure()) break;
    }
    std::printf("power cuts: %u cut points; (a) closed files lost %u, (b) later calls failed or lost data %u, "
                "(c) blocks leaked %u\n",
                counts.cutPoints, counts.closedLost, counts.laterFailed, counts.leaked);
    EXPECT_GT(counts.cutPoints, 1000u);
    EXPECT_EQ(counts.closedLost, 0u);
    EXPECT_EQ(counts.laterFailed, 0u);
    EXPECT_EQ(counts.leaked, 0u);
}

} // namespace
