// The resource manager: shared counted entries, long names, options, sources
// coming and going, reloads, listeners (also ones that release or acquire
// entries while they are told), texture release and folder watching.
#include <map>
#include <set>

#include "foundation/error.h"
#include "foundation/file.h"
#include "foundation/mem.h"
#include "render/gfx.h"
#include "render/resources/sources.h"
#include "tests/render/resource_fixtures.h"

using namespace fixtures;

namespace {

// Counts the calls of the release function that the fake bitmaps carry; SetUp resets it to 0.
int g_textureReleases = 0;
void CountRelease(void*) { g_textureReleases++; }

// Serves a bitmap for each name it holds; the bitmap carries a texture whose
// release is counted, and its width tells which load it came from.
class FakeSource : public ResourceSource {
public:
    // Names this source serves; a test may add or erase names between reloads.
    std::set<std::string> names;
    int opens = 0, closes = 0;
    explicit FakeSource(const char* n = "fake") { name.Assign(n); }
    // Refuses other kinds and unknown names by returning false. Otherwise it makes a bitmap whose
    // width is the running open count, so the second load has width 2. The bitmap's scaleShift
    // copies the request's scale, and its texture is the bitmap itself, so a release through
    // CountRelease is counted. It then fills in the entry.
    bool open(RESOURCE_ENTRY* entry, const char* n, u32 kind, const RESOURCE_REQUEST* r) override
    {
        if (kind != RESOURCE_BITMAP || !names.count(n)) return false;
        BITMAP* b = static_cast<BITMAP*>(Sys_Calloc(1, sizeof(BITMAP)));
        b->width = u16(++opens);
        b->scaleShift = u16(r->scale);
        b->release = CountRelease;
        b->texture = b;
        entry->kind = kind;
        entry->source = this;
        entry->data = b;
        return true;
    }
    // Frees the bitmap and clears data; the texture release is counted separately, through
    // CountRelease.
    void close(RESOURCE_ENTRY* entry) override
    {
        closes++;
        Sys_Free(entry->data);
        entry->data = nullptr;
    }
};

// One listener call; the defaulted comparison lets whole event lists be compared.
struct Event {
    u32 event;
    RESOURCE_ENTRY* entry;
    bool operator==(const Event&) const = default;
};
std::vector<Event> g_events;
void Record(u32 event, RESOURCE_ENTRY* entry, void*) { g_events.push_back({event, entry}); }

// Width of the loaded bitmap, which tells which load it came from, or 0 when the entry is missing.
u16 Width(RESOURCE_ENTRY* e) { return e->data ? static_cast<BITMAP*>(e->data)->width : 0; }

// Each test gets its own manager; SetUp clears the shared event log and release count.
class ResourceManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_events.clear();
        g_textureReleases = 0;
    }
    RESOURCEMANAGER m;
};

} // namespace

TEST_F(ResourceManagerTest, EntriesAreSharedCountedAndClosedWithTheLastRelease)
{
    FakeSource s;
    s.names = {"knob"};
    Resource_AddSource(&m, &s);
    RESOURCE_ENTRY* a = Resource_GetBitmap(&m, "knob");
    RESOURCE_ENTRY* b = Resource_GetBitmap(&m, "knob");
    // Both requests share one entry, with one count per acquire and a single open.
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->refCount, 2);
    EXPECT_EQ(a->source, &s);
    EXPECT_EQ(a->kind, RESOURCE_BITMAP);
    EXPECT_EQ(s.opens, 1);
    RESOURCE_ENTRY* data = Resource_GetData(&m, "knob"); // another kind: another entry, missing here
    EXPECT_NE(data, a);
    EXPECT_EQ(data->data, nullptr);
    EXPECT_EQ(data->source, nullptr);
    Resource_Release(&m, a);
    // After the first release the entry stays open and listed; only the last release closes it.
    EXPECT_EQ(s.closes, 0);
    EXPECT_EQ(m.resources[RESOURCE_BITMAP].count, 1u);
    Resource_Release(&m, b);
    EXPECT_EQ(s.closes, 1);
    EXPECT_EQ(g_textureReleases, 1); // the texture went before the bitmap
    EXPECT_EQ(m.resources[RESOURCE_BITMAP].count, 0u);
    Resource_Release(&m, data);
    EXPECT_EQ(m.resources[RESOURCE_DATA].count, 0u);
    // Null is accepted by both calls.
    Resource_AddRef(&m, nullptr);
    Resource_Release(&m, nullptr);
    Resource_RemoveSource(&m, &s);
}

TEST_F(ResourceManagerTest, FontsDifferByStyleAndSizeButNotByScale)
{
    RESOURCE_ENTRY* a = Resource_GetFont(&m, "tahoma", 11, 0);
    RESOURCE_ENTRY* b = Resource_GetFont(&m, "tahoma", 11, 1);
    EXPECT_NE(a, b);
    // A request with the same size and style but a different third field, made with FOLLOW_SCALE
    // off, finds the first entry again.
    RESOURCE_REQUEST other = {11, 0, 3};
    Resource_SetOption(&m, RESOURCE_OPTION_FOLLOW_SCALE, 0);
    RESOURCE_ENTRY* c = Resource_Acquire(&m, "tahoma", RESOURCE_FONT, &other);
    EXPECT_EQ(c, a);
    EXPECT_EQ(a->refCount, 2);
    RESOURCE_ENTRY* d = Resource_GetFont(&m, "tahoma", 12, 0);
    EXPECT_NE(d, a);
    // Once a default font name is set, a null name resolves to it and shares the entry d.
    Resource_SetDefaultFontName(&m, "tahoma");
    RESOURCE_ENTRY* e = Resource_GetFont(&m, nullptr, 12, 0);
    EXPECT_EQ(e, d);
    for (RESOURCE_ENTRY* x : {a, b, c, d, e}) Resource_Release(&m, x);
    EXPECT_EQ(m.resources[RESOURCE_FONT].count, 0u);
    // An 80-character default name is stored with a length of 63.
    Resource_SetDefaultFontName(&m, std::string(80, 'f').c_str());
    EXPECT_EQ(m.defaultFontName.length, 63u);
}

// A cut name could load another file: a name of 128 characters or more is
// refused, stays missing, and is never shared.
TEST_F(ResourceManagerTest, LongNamesAreRefusedNotCut)
{
    FakeSource s;
    std::string name127(127, 'n'), name128(128, 'n');
    // Both names in the set are the same 127 n's, so a name cut to 127 characters would load that
    // bitmap.
    s.names = {name127, name128.substr(0, 127)};
    Resource_AddSource(&m, &s);
    RESOURCE_ENTRY* ok = Resource_GetBitmap(&m, name127.c_str());
    EXPECT_NE(ok->data, nullptr);
    Sys_SetLastError(nullptr);
    RESOURCE_ENTRY* refused = Resource_GetBitmap(&m, name128.c_str());
    ASSERT_NE(refused, nullptr);
    EXPECT_NE(refused, ok);
    EXPECT_EQ(refused->data, nullptr);
    EXPECT_EQ(refused->source, nullptr);
    ASSERT_NE(Sys_GetLastError(), nullptr);
    EXPECT_NE(std::string(Sys_GetLastError()).find("too long"), std::string::npos);
    // There is still only one open: the refused name never reached the source.
    EXPECT_EQ(s.opens, 1);
    RESOURCE_ENTRY* again = Resource_GetBitmap(&m, name128.c_str());
    // Each refused request gets its own entry instead of sharing one.
    EXPECT_NE(again, refused);
    Resource_ReloadAll(&m); // a refused entry is never retried
    EXPECT_EQ(refused->data, nullptr);
    for (RESOURCE_ENTRY* x : {ok, refused, again}) Resource_Release(&m, x);
    Resource_RemoveSource(&m, &s);
}

TEST_F(ResourceManagerTest, TheScaleOptionChangesRequestsAndReloadAllTheData)
{
    BITMAP one = {}, two = {};
    one.width = 1;
    two.width = 2;
    // knob@2x is the bitmap that a scale of 1 should find for knob.
    Resource_AddMemoryBitmap(&m, "knob", &one);
    Resource_AddMemoryBitmap(&m, "knob@2x", &two);
    RESOURCE_ENTRY* e = Resource_GetBitmap(&m, "knob");
    RESOURCE_ENTRY* f = Resource_GetFont(&m, "tahoma", 11, 0);
    RESOURCE_ENTRY* d = Resource_GetData(&m, "knob");
    EXPECT_EQ(e->data, &one);
    // Changing the scale rewrites the request of bitmap and font entries at once, but loads
    // nothing until a reload.
    Resource_SetOption(&m, RESOURCE_OPTION_SCALE, 1);
    EXPECT_EQ(e->request.scale, 1);
    EXPECT_EQ(f->request.scale, 1);
    EXPECT_EQ(d->request.scale, 0); // data keeps its own
    EXPECT_EQ(e->data, &one);       // not reloaded yet
    Resource_ReloadAll(&m);
    // The reload finds knob@2x and records the scale in its scaleShift.
    EXPECT_EQ(e->data, &two);
    EXPECT_EQ(two.scaleShift, 1);
    i32 v = -1;
    EXPECT_TRUE(Resource_GetOption(&m, RESOURCE_OPTION_SCALE, &v));
    EXPECT_EQ(v, 1);
    EXPECT_TRUE(Resource_GetOption(&m, RESOURCE_OPTION_FOLLOW_SCALE, &v));
    EXPECT_EQ(v, 1);
    // WATCH reports false here, and SCALE does too when given a null out pointer.
    EXPECT_FALSE(Resource_GetOption(&m, RESOURCE_OPTION_WATCH, &v));
    EXPECT_FALSE(Resource_GetOption(&m, RESOURCE_OPTION_SCALE, nullptr));
    // With FOLLOW_SCALE off, a new scale no longer reaches existing entries.
    Resource_SetOption(&m, RESOURCE_OPTION_FOLLOW_SCALE, 0);
    Resource_SetOption(&m, RESOURCE_OPTION_SCALE, 0);
    EXPECT_EQ(e->request.scale, 1); // not following: kept
    for (RESOURCE_ENTRY* x : {e, f, d}) Resource_Release(&m, x);
}

TEST_F(ResourceManagerTest, SourcePathsAreUniqueAndMadeByTheFirstHandlerThatCan)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "bundle");
    WriteFile(dir / "skin.skin", Bytes(1024, 0));
    // The first handler that can open a path makes its source. A folder becomes a directory
    // source, and skin, which is not a folder, becomes an archive source for skin.skin.
    Resource_AddSourceHandler(&m, new SourceHandlerDir);
    Resource_AddSourceHandler(&m, new SourceHandlerArchive);
    EXPECT_TRUE(Resource_AddSourcePath(&m, (dir / "bundle").c_str()));
    // The same path a second time is refused, and so is a path that neither handler can open.
    EXPECT_FALSE(Resource_AddSourcePath(&m, (dir / "bundle").c_str()));
    EXPECT_TRUE(Resource_AddSourcePath(&m, (dir / "skin").c_str()));
    EXPECT_FALSE(Resource_AddSourcePath(&m, (dir / "none").c_str()));
    // There are three sources: the two added plus the memory source, which stays last.
    ASSERT_EQ(m.sources.count, 3u);
    EXPECT_EQ(std::string(m.sources.first->name.text), dir / "skin.skin"); // newest first
    EXPECT_NE(dynamic_cast<ResourceSourceArchive*>(m.sources.first), nullptr);
    EXPECT_NE(dynamic_cast<ResourceSourceDir*>(m.sources.first->next), nullptr);
    EXPECT_EQ(m.sources.last, m.memorySource);
    // Removal by name takes the full archive path.
    Resource_RemoveSourceNamed(&m, (dir / "skin.skin").c_str());
    EXPECT_EQ(m.sources.count, 2u);
}

TEST_F(ResourceManagerTest, RemovingASourceHandsItsEntriesOverOrLeavesThemMissing)
{
    FakeSource low("low"), high("high");
    low.names = {"a"};
    high.names = {"a", "b"};
    Resource_AddSource(&m, &low);
    Resource_AddSource(&m, &high);
    // high was added later, so it wins for a.
    RESOURCE_ENTRY* a = Resource_GetBitmap(&m, "a");
    RESOURCE_ENTRY* b = Resource_GetBitmap(&m, "b");
    EXPECT_EQ(a->source, &high);
    Resource_AddListener(a, Record, nullptr);
    Resource_AddListener(b, Record, nullptr);
    // a moves to low and is reopened there, while b, which only high had, becomes missing. Both
    // bitmaps from high were closed and their textures released.
    Resource_RemoveSource(&m, &high);
    EXPECT_EQ(a->source, &low);
    EXPECT_NE(a->data, nullptr);
    EXPECT_EQ(b->source, nullptr);
    EXPECT_EQ(b->data, nullptr);
    EXPECT_EQ(high.closes, 2);
    EXPECT_EQ(g_textureReleases, 2);
    // Bitmaps first, newest entry first.
    EXPECT_EQ(g_events, (std::vector<Event>{{RESOURCE_EVENT_LOST, b}, {RESOURCE_EVENT_LOADED, a}}));
    Resource_RemoveSource(&m, &high); // no longer in the list: nothing
    Resource_RemoveSource(&m, nullptr);
    Resource_Release(&m, a);
    Resource_Release(&m, b);
    Resource_RemoveSource(&m, &low);
}

TEST_F(ResourceManagerTest, ReloadOneFillsInMissingReloadTwoReopensLoaded)
{
    FakeSource s;
    s.names = {"here"};
    Resource_AddSource(&m, &s);
    RESOURCE_ENTRY* here = Resource_GetBitmap(&m, "here");
    // later is missing at first but keeps its entry, which a reload can fill in.
    RESOURCE_ENTRY* later = Resource_GetBitmap(&m, "later");
    Resource_AddListener(here, Record, nullptr);
    Resource_AddListener(later, Record, nullptr);
    s.names.insert("later");
    Resource_Reload(&m, 2); // reopens "here" only
    // Width 2 is the second open; the texture of the replaced bitmap was released once.
    EXPECT_EQ(Width(here), 2);
    EXPECT_EQ(later->data, nullptr);
    EXPECT_EQ(g_textureReleases, 1);
    EXPECT_EQ(g_events, (std::vector<Event>{{RESOURCE_EVENT_LOADED, here}}));
    g_events.clear();
    Resource_Reload(&m, 1); // fills in "later" only
    EXPECT_EQ(Width(here), 2);
    // later has width 3, the third open, while here keeps its second load.
    EXPECT_EQ(Width(later), 3);
    EXPECT_EQ(g_events, (std::vector<Event>{{RESOURCE_EVENT_LOADED, later}}));
    g_events.clear();
    s.names.erase("here");
    // A full reload does both: later is reopened, and here, which is no longer served, turns
    // missing and sends LOST.
    Resource_ReloadAll(&m);
    EXPECT_EQ(here->data, nullptr);
    EXPECT_EQ(g_events, (std::vector<Event>{{RESOURCE_EVENT_LOADED, later}, {RESOURCE_EVENT_LOST, here}}));
    Resource_Release(&m, here);
    Resource_Release(&m, later);
    Resource_RemoveSource(&m, &s);
}

TEST_F(ResourceManagerTest, ListenersAreKeptOnceAndRemovedByPair)
{
    FakeSource s;
    s.names = {"a"};
    Resource_AddSource(&m, &s);
    RESOURCE_ENTRY* a = Resource_GetBitmap(&m, "a");
    int context = 0;
    // An identical callback and context pair is added only once, another context counts as another
    // listener, and a null callback is ignored, which leaves 2 listeners.
    Resource_AddListener(a, Record, nullptr);
    Resource_AddListener(a, Record, nullptr);
    Resource_AddListener(a, Record, &context);
    Resource_AddListener(a, nullptr, nullptr);
    EXPECT_EQ(a->listeners.count, 2u);
    // Each kept listener gets the event.
    Resource_NotifyListeners(a, 7);
    EXPECT_EQ(g_events.size(), 2u);
    // Removal needs both the callback and the context, so the listener with a null context stays.
    Resource_RemoveListener(a, Record, &context);
    EXPECT_EQ(a->listeners.count, 1u);
    Resource_Release(&m, a); // frees the remaining listener with the entry
    Resource_RemoveSource(&m, &s);
}

namespace {
// A holder with a computed image: on each event it lets its entry go and
// takes it again, and takes and drops a few others.
struct Churner {
    // The manager to use, the entry it listens to, and a second entry it releases on its first
    // event.
    RESOURCEMANAGER* m;
    RESOURCE_ENTRY* held;
    RESOURCE_ENTRY* other;
    int calls = 0;
    // Removes itself first, so it is called only once. It then releases held, which may free the
    // entry being told, and other, which it sets to null so that the test's later release gets
    // null. Finally it acquires fresh, and creates and drops temp, so an entry is added and
    // removed during the walk.
    static void OnEvent(u32, RESOURCE_ENTRY* entry, void* context)
    {
        Churner* c = static_cast<Churner*>(context);
        c->calls++;
        Resource_RemoveListener(entry, OnEvent, context);
        Resource_Release(c->m, c->held); // may be the last reference to the entry being told
        Resource_Release(c->m, c->other);
        c->other = nullptr;
        c->held = Resource_GetBitmap(c->m, "fresh");
        RESOURCE_ENTRY* t = Resource_GetBitmap(c->m, "temp");
        Resource_Release(c->m, t);
    }
};
} // namespace

// Listeners may release or acquire entries while a reload or a source removal
// walks the lists: the walk never touches a freed entry.
TEST_F(ResourceManagerTest, ListenersMayReleaseAndAcquireDuringWalks)
{
    FakeSource low("low"), high("high");
    low.names = {"a", "b", "c"};
    high.names = {"a", "b", "c", "fresh", "temp"};
    Resource_AddSource(&m, &low);
    Resource_AddSource(&m, &high);
    for (int round = 0; round < 2; round++) {
        // b is held twice, as c2's listened entry and as c1's other, so some releases free an
        // entry while others only lower its count.
        Churner c1{&m, Resource_GetBitmap(&m, "a"), Resource_GetBitmap(&m, "b")};
        Churner c2{&m, Resource_GetBitmap(&m, "b"), Resource_GetBitmap(&m, "c")};
        Resource_AddListener(c1.held, Churner::OnEvent, &c1);
        Resource_AddListener(c2.held, Churner::OnEvent, &c2);
        // Round 0 walks the lists for a reload. Round 1 walks them for a source removal that hands
        // a, b and c over to low.
        if (round == 0)
            Resource_Reload(&m, 3);
        else
            Resource_RemoveSource(&m, &high);
        // Each Churner was told exactly once, because it removed itself.
        EXPECT_EQ(c1.calls, 1);
        EXPECT_EQ(c2.calls, 1);
        Resource_Release(&m, c1.held);
        Resource_Release(&m, c2.held);
        Resource_Release(&m, c1.other);
        Resource_Release(&m, c2.other);
    }
    // No entry outlives its references in either round.
    for (const RESOURCE_ENTRYLIST& l : m.resources) EXPECT_EQ(l.count, 0u);
    Resource_RemoveSource(&m, &low);
}

// A font block's texture: a release function at byte 8 and a handle at byte 16,
// unless the marker at byte 6 says the block has none.
TEST_F(ResourceManagerTest, FontTexturesAreReleasedBeforeTheBlockGoes)
{
    // Both blocks carry CountRelease and a handle; only marked also gets the marker.
    alignas(8) u8 cached[32] = {}, marked[32] = {};
    void (*release)(void*) = CountRelease;
    void* handle = cached;
    for (u8* block : {cached, marked}) {
        std::memcpy(block + 8, &release, sizeof release);
        std::memcpy(block + 16, &handle, sizeof handle);
    }
    u16 marker = 0xABCD;
    std::memcpy(marked + 6, &marker, sizeof marker);
    Resource_AddMemoryFont(&m, "cached", 11, 0, cached);
    Resource_AddMemoryFont(&m, "marked", 11, 0, marked);
    RESOURCE_ENTRY* a = Resource_GetFont(&m, "cached", 11, 0);
    RESOURCE_ENTRY* b = Resource_GetFont(&m, "marked", 11, 0);
    EXPECT_EQ(a->data, cached);
    // Releasing a calls its release function and clears its handle. b's marker means its pair is
    // never used, so the count stays at 1.
    Resource_Release(&m, a);
    Resource_Release(&m, b);
    EXPECT_EQ(g_textureReleases, 1);
    void* after;
    std::memcpy(&after, cached + 16, sizeof after);
    EXPECT_EQ(after, nullptr);
}

TEST_F(ResourceManagerTest, FolderEntriesAddUpOverTheHandlers)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "Dark");
    std::filesystem::create_directories(dir / "Pixel");
    WriteFile(dir / "Metal.skin", Bytes(1024, 0));
    Resource_AddSourceHandler(&m, new SourceHandlerDir);
    Resource_AddSourceHandler(&m, new SourceHandlerArchive);
    // Two folders from the directory handler and one .skin archive from the archive handler make
    // 3.
    EXPECT_EQ(Resource_CountFolderEntries(&m, dir.path.c_str()), 3);
    cstring<256> out;
    // Index 2 is the archive, listed without its .skin suffix; index 3 is past the end.
    ASSERT_TRUE(Resource_GetFolderEntry(&m, dir.path.c_str(), 2, &out));
    EXPECT_STREQ(out.text, "Metal");
    EXPECT_FALSE(Resource_GetFolderEntry(&m, dir.path.c_str(), 3, &out));
    // Lookups use the same names, so Metal matches Metal.skin.
    EXPECT_TRUE(Resource_HasFolderEntry(&m, dir.path.c_str(), "Dark"));
    EXPECT_TRUE(Resource_HasFolderEntry(&m, dir.path.c_str(), "Metal"));
    EXPECT_FALSE(Resource_HasFolderEntry(&m, dir.path.c_str(), "Gold"));
}

// A PNG rewritten in a watched folder reloads at the next main-loop step; a
// deleted one turns missing. Folder watches see entries come, go and move.
TEST_F(ResourceManagerTest, WatchedFoldersReloadChangedFiles)
{
    TempDir dir;
    // One image is 1x1 and the other 2x1, so the width tells which file is loaded.
    Bytes red = SimplePng(1, 1, PNG_FORMAT_RGBA, Bytes{255, 0, 0, 255});
    Bytes blue = SimplePng(2, 1, PNG_FORMAT_RGBA, Bytes{0, 0, 255, 255, 0, 0, 255, 255});
    WriteFile(dir / "object/knob.png", red);
    Resource_AddSourceHandler(&m, new SourceHandlerDir);
    // Watching is turned on before the path is added, so its folder is watched.
    Resource_SetOption(&m, RESOURCE_OPTION_WATCH, 1);
    ASSERT_TRUE(Resource_AddSourcePath(&m, dir.path.c_str()));
    RESOURCE_ENTRY* e = Resource_GetBitmap(&m, "object/knob");
    ASSERT_NE(e->data, nullptr);
    Resource_AddListener(e, Record, nullptr);
    EXPECT_EQ(Width(e), 1);
    File_PollWatches(); // nothing changed yet
    EXPECT_TRUE(g_events.empty());

    // Saved the way editors save (a new file renamed over the old one), in a
    // sub-folder, which is watched one level deep.
    ASSERT_EQ(File_SaveAtomic((dir / "object/knob.png").c_str(), blue.data(), i64(blue.size())), 1);
    // Nothing reloads until the watches are polled.
    EXPECT_EQ(Width(e), 1);
    // The poll reports at least one change, reloads the 2x1 image, and ends with LOADED.
    EXPECT_GE(File_PollWatches(), 1);
    EXPECT_EQ(Width(e), 2);
    ASSERT_FALSE(g_events.empty());
    EXPECT_EQ(g_events.back(), (Event{RESOURCE_EVENT_LOADED, e}));

    g_events.clear();
    std::filesystem::remove(dir / "object/knob.png");
    // Deleting the file makes the entry missing and sends LOST.
    EXPECT_GE(File_PollWatches(), 1);
    EXPECT_EQ(e->data, nullptr);
    ASSERT_FALSE(g_events.empty());
    EXPECT_EQ(g_events.back(), (Event{RESOURCE_EVENT_LOST, e}));

    Resource_SetOption(&m, RESOURCE_OPTION_WATCH, 0);
    WriteFile(dir / "object/knob.png", red);
    File_PollWatches();
    EXPECT_EQ(e->data, nullptr); // no longer watched
    Resource_Release(&m, e);
}
