// Folder, memory and skin-archive sources and their handlers, on fixtures made
// in a temporary folder (PNGs from libpng, archives from GNU tar and hand-made
// headers).
#include <set>

#include "foundation/error.h"
#include "foundation/mem.h"
#include "render/gfx.h"
#include "render/resources/sources.h"
#include "tests/render/resource_fixtures.h"
#include "tests/support/test_fonts.h"

using namespace fixtures;

namespace {

// Paths seen by the open hook, kept in a function-local static that every test shares, which is
// why OpenRecorder clears it before each use.
std::vector<std::string>& Opened()
{
    static std::vector<std::string> paths;
    return paths;
}

// Records every path a source opens.
struct OpenRecorder {
    // Clears the shared list first, so a recorder only ever sees the opens made while it lives,
    // then installs a capture-free lambda as the hook.
    OpenRecorder()
    {
        Opened().clear();
        ResourceFile_SetOpenHook([](const char* path) { Opened().push_back(path); });
    }
    // Removing the hook on destruction stops later code from appending to the list, so a recorder
    // must stay in scope for as long as the opens it checks.
    ~OpenRecorder() { ResourceFile_SetOpenHook(nullptr); }
};

// A PNG of the given size whose first pixel tells the files apart.
Bytes Png(u32 w, u32 h, u8 mark)
{
    // w*h*4 RGBA bytes come from the pattern, then the first pixel gets the mark as red and full
    // alpha; e.g. Png(4, 4, 1) has 64 bytes with byte 0 set to 1 and byte 3 to 0xFF, and Mark()
    // reads that red back after decoding.
    Bytes pixels = Pattern(w * h * 4, mark);
    pixels[0] = mark;
    pixels[3] = 0xFF;
    return SimplePng(w, h, PNG_FORMAT_RGBA, pixels);
}

// Only the advance is set on the spec; no caller in this file passes an advance, so every font
// here uses 6.
Bytes Font(int advance = 6)
{
    TestFontSpec spec;
    spec.advance = u8(advance);
    return MakeTestFont(spec);
}

// An entry as the manager makes it, opened and closed by hand.
struct Entry {
    // The entry handed to a source; Open stores the request here and passes the source a pointer
    // to its own copy of it.
    RESOURCE_ENTRY e;
    // Set only after a successful open, so Close calls a source's close only for an entry that
    // source filled.
    ResourceSource* source = nullptr;
    // Starts the entry as a manager would before loading: no data, no source and one reference.
    Entry()
    {
        e.kind = 0;
        e.data = nullptr;
        e.request = {0, 0, 0};
        e.refCount = 1;
        e.source = nullptr;
    }
    bool Open(ResourceSource* s, const char* name, u32 kind, RESOURCE_REQUEST r = {0, 0, 0})
    {
        // Closing first lets one Entry be reopened many times in a test, each open releasing what
        // the previous one loaded.
        Close();
        e.name.Assign(name);
        e.request = r;
        // The source gets a pointer to the parameter copy r, so e.request keeps the values the
        // test asked for.
        bool ok = s->open(&e, name, kind, &r);
        if (ok) source = s;
        return ok;
    }
    void Close()
    {
        if (source) source->close(&e);
        source = nullptr;
        // Sources set e.source on open, as the first test checks, so it is cleared here as well.
        e.source = nullptr;
    }
    ~Entry() { Close(); }
    BITMAP* Bitmap() const { return static_cast<BITMAP*>(e.data); }
    // Bitmap() + 1 points just past the BITMAP header, where this reads the pixel bytes as
    // following directly.
    u8 Mark() const { return reinterpret_cast<const u8*>(Bitmap() + 1)[2]; } // red of the first pixel
};

} // namespace

TEST(ResourceSourceDir, ScalesAreTriedLargestFirst)
{
    TempDir dir;
    WriteFile(dir / "both/knob@2x.png", Png(8, 8, 2));
    WriteFile(dir / "both/knob.png", Png(4, 4, 1));
    WriteFile(dir / "one/knob.png", Png(4, 4, 1));
    ResourceSourceDir both((dir / "both").c_str()), one((dir / "one").c_str());
    struct Case {
        ResourceSourceDir* source;
        i32 scale;
        int width, shift;
        u8 mark;
    } cases[] = {{&both, 1, 8, 1, 2}, {&both, 0, 4, 0, 1}, {&one, 1, 4, 0, 1}, {&both, 2, 8, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        Entry e;
        ASSERT_TRUE(e.Open(c.source, "knob", RESOURCE_BITMAP, {0, 0, c.scale}));
        EXPECT_EQ(e.e.source, c.source);
        EXPECT_EQ(e.e.kind, RESOURCE_BITMAP);
        EXPECT_EQ(e.Bitmap()->width, c.width);
        EXPECT_EQ(e.Bitmap()->scaleShift, c.shift);
        EXPECT_EQ(e.Mark(), c.mark);
    }
    Entry e;
    // A negative scale opens nothing, even though both files are present.
    EXPECT_FALSE(e.Open(&both, "knob", RESOURCE_BITMAP, {0, 0, -1}));
    EXPECT_FALSE(e.Open(&both, "absent", RESOURCE_BITMAP));
}

TEST(ResourceSourceDir, FontKeysCarryTheScaleBeforeSizeAndStyle)
{
    TempDir dir;
    ResourceSourceDir source(dir.path.c_str());
    {
        OpenRecorder rec;
        Entry e;
        // The request holds size 11, style 0 and scale 1; the recorder shows the @2x key tried
        // before the plain one, and the enclosing block removes the hook before the fixtures are
        // written.
        EXPECT_FALSE(e.Open(&source, "tahoma", RESOURCE_FONT, {11, 0, 1}));
        EXPECT_EQ(Opened(), (std::vector<std::string>{dir / "tahoma@2x_11_0", dir / "tahoma_11_0"}));
    }
    WriteFile(dir / "tahoma_11_0", Font());
    Bytes broken = Font();
    // Cutting the font to 1000 bytes gives a file that exists under a valid key but must still
    // fail to open.
    broken.resize(1000);
    WriteFile(dir / "broken_11_0", broken);
    Bytes dirty = Font();
    // Bytes 8 to 23 are overwritten with a non-zero fill; the loop below expects them back as
    // zeros.
    std::memset(dirty.data() + 8, 0x41, 16); // driver fields of a file are never trusted
    WriteFile(dir / "dirty_11_0", dirty);

    Entry e;
    ASSERT_TRUE(e.Open(&source, "tahoma", RESOURCE_FONT, {11, 0, 1}));
    Bytes file = ReadFile(dir / "tahoma_11_0");
    // Scale 1 falls back to the unscaled key, and the loaded block starts with the file's bytes
    // unchanged.
    EXPECT_EQ(std::memcmp(e.e.data, file.data(), file.size()), 0);
    // Style 1 has no file, so the same size with another style opens nothing.
    EXPECT_FALSE(e.Open(&source, "tahoma", RESOURCE_FONT, {11, 1, 0}));
    EXPECT_FALSE(e.Open(&source, "broken", RESOURCE_FONT, {11, 0, 0})); // fails Font_Validate
    ASSERT_TRUE(e.Open(&source, "dirty", RESOURCE_FONT, {11, 0, 0}));
    const u8* block = static_cast<const u8*>(e.e.data);
    for (int i = 8; i < 24; i++) EXPECT_EQ(block[i], 0) << i;
}

// The first file found decides: "jpg" and "tga" never decode, so a jpg hides a
// lower-scale png of the same name.
TEST(ResourceSourceDir, AJpgShadowsALowerScalePng)
{
    TempDir dir;
    WriteFile(dir / "a@2x.jpg", Bytes{1, 2, 3});
    WriteFile(dir / "a.png", Png(2, 2, 1));
    WriteFile(dir / "b.png", Png(2, 2, 1));
    WriteFile(dir / "b.jpg", Bytes{1, 2, 3});
    WriteFile(dir / "c.png", Bytes{1, 2, 3}); // a damaged png
    WriteFile(dir / "c.tga", Bytes{1, 2, 3});
    ResourceSourceDir source(dir.path.c_str());
    Entry e;
    EXPECT_FALSE(e.Open(&source, "a", RESOURCE_BITMAP, {0, 0, 1}));
    EXPECT_TRUE(e.Open(&source, "a", RESOURCE_BITMAP, {0, 0, 0}));
    EXPECT_TRUE(e.Open(&source, "b", RESOURCE_BITMAP, {0, 0, 0})); // png comes before jpg
    // The damaged png fails, and c.tga does not rescue the lookup.
    EXPECT_FALSE(e.Open(&source, "c", RESOURCE_BITMAP, {0, 0, 0}));
}

TEST(ResourceSourceDir, DataIsTheWholeFileWithATerminatorAndIgnoresTheScale)
{
    TempDir dir;
    WriteFile(dir / "object/knob.xml", Bytes{'<', 'k', '/', '>'});
    WriteFile(dir / "empty", Bytes{});
    ResourceSourceDir source(dir.path.c_str());
    Entry e;
    // A scale of 3 changes nothing for data, and a name with its own extension and a sub-folder is
    // used as written.
    ASSERT_TRUE(e.Open(&source, "object/knob.xml", RESOURCE_DATA, {0, 0, 3}));
    const string* s = static_cast<const string*>(e.e.data);
    EXPECT_EQ(s->length, 4u);
    EXPECT_STREQ(s->text, "<k/>");
    // Capacity is a multiple of 4 and larger than the length, leaving room for the terminator:
    // four text bytes give at least 5.
    EXPECT_EQ(s->capacity % 4, 0u);
    EXPECT_GT(s->capacity, s->length);
    // An empty file still opens, as an empty terminated string, here with a scale of -1.
    ASSERT_TRUE(e.Open(&source, "empty", RESOURCE_DATA, {0, 0, -1}));
    EXPECT_STREQ(static_cast<const string*>(e.e.data)->text, "");
    EXPECT_FALSE(e.Open(&source, "object", RESOURCE_DATA)); // a folder is not a file
    EXPECT_FALSE(e.Open(&source, "nothing", RESOURCE_DATA));
}

// Names come from projects and devices: none of these may open a file, in any
// source, for any kind.
TEST(ResourceSources, UnsafeNamesOpenNothing)
{
    TempDir dir;
    WriteFile(dir / "root/a.png", Png(2, 2, 1));
    WriteFile(dir / "secret.png", Png(2, 2, 1));
    WriteFile(dir / "secret", Bytes{'x'});
    // The archive holds only a.png; the secret files lie outside every source's root.
    ASSERT_EQ(Shell("cd " + dir.path + "/root && tar -cf ../s.skin a.png"), 0);
    ResourceSourceDir folder((dir / "root").c_str());
    ResourceSourceArchive archive((dir / "s.skin").c_str());
    ASSERT_TRUE(archive.ReadIndex());
    ResourceSourceMem memory;
    BITMAP b = {};
    // Even a memory source that was handed this exact name must not serve it.
    memory.addBitmap("../secret", &b);
    std::string absolute = dir / "secret";
    // Parent steps, absolute paths, backslash separators, an empty name, a doubled slash, a
    // trailing slash and a bare "..".
    const char* names[] = {
        "../secret", "a/../../secret", "/etc/passwd", absolute.c_str(), "a\\..\\secret", "", "a//b", "a/",
        "..",        "./../secret"};
    OpenRecorder rec;
    for (const char* name : names)
        for (ResourceSource* s : {static_cast<ResourceSource*>(&folder), static_cast<ResourceSource*>(&archive),
                                  static_cast<ResourceSource*>(&memory)})
            for (u32 kind : {RESOURCE_BITMAP, RESOURCE_FONT, RESOURCE_DATA}) {
                Entry e;
                // The request of size 11, style 0 and scale 1 also exercises the font keys and the
                // @2x lookups.
                EXPECT_FALSE(e.Open(s, name, kind, {11, 0, 1})) << name;
            }
    // An empty list means no file was even opened for these names; the front() after << is only
    // evaluated when the check fails.
    EXPECT_TRUE(Opened().empty()) << Opened().front();
    Entry e;
    EXPECT_TRUE(e.Open(&folder, "./a", RESOURCE_BITMAP)); // a harmless "." stays allowed
}

TEST(ResourceSourceMem, ServesWhatItHoldsAndKeepsTheFirstOfAName)
{
    ResourceSourceMem memory;
    BITMAP one = {}, two = {}, big = {};
    memory.addBitmap("knob", &one);
    // A second bitmap under a name already held is not stored; the open below still returns &one.
    memory.addBitmap("knob", &two);
    memory.addBitmap("knob@2x", &big);
    u8 f11[4], f12[4], f11b[4];
    memory.addFont("tahoma", 11, 0, f11);
    memory.addFont("tahoma", 12, 0, f12);
    memory.addFont("tahoma", 11, 0, f11b); // that size is already held
    memory.addFont("tahoma", 11, 4, f11b); // no such style
    Entry e;
    ASSERT_TRUE(e.Open(&memory, "knob", RESOURCE_BITMAP, {0, 0, 0}));
    // The source hands out its caller's own BITMAP, not a copy.
    EXPECT_EQ(e.e.data, &one);
    EXPECT_EQ(one.scaleShift, 0);
    ASSERT_TRUE(e.Open(&memory, "knob", RESOURCE_BITMAP, {0, 0, 1}));
    EXPECT_EQ(e.e.data, &big);
    // The @2x entry serves scale 1, and the source writes the shift into the caller's bitmap.
    EXPECT_EQ(big.scaleShift, 1);
    ASSERT_TRUE(e.Open(&memory, "tahoma", RESOURCE_FONT, {11, 0, 2}));
    // Scale 2 still returns the font held for size 11 style 0: memory fonts are looked up without
    // the scale.
    EXPECT_EQ(e.e.data, f11);
    ASSERT_TRUE(e.Open(&memory, "tahoma", RESOURCE_FONT, {12, 0, 0}));
    EXPECT_EQ(e.e.data, f12);
    EXPECT_FALSE(e.Open(&memory, "tahoma", RESOURCE_FONT, {13, 0, 0}));
    EXPECT_FALSE(e.Open(&memory, "tahoma", RESOURCE_FONT, {11, 1, 0}));
    // A memory source holds no data resources, even under a name it holds as a bitmap.
    EXPECT_FALSE(e.Open(&memory, "knob", RESOURCE_DATA));
    e.Close();
    // The source's close clears the entry's data pointer.
    EXPECT_EQ(e.e.data, nullptr);
}

// ---- Skin archives ---------------------------------------------------------------------------

namespace {
std::set<std::string> Members(const ResourceSourceArchive& a)
{
    std::set<std::string> names;
    // Walks the archive's linked list of member chunks; a set makes the comparison ignore order.
    for (ArchiveChunk* c = a.members.first; c; c = c->next) names.insert(c->text);
    return names;
}
} // namespace

TEST(ResourceSourceArchive, GnuTarSkinsServeBitmapsAndFonts)
{
    TempDir dir;
    std::string longName = "object/" + std::string(110, 'l'); // GNU long name, 117 characters
    std::string tooLong = "object/" + std::string(121, 't');  // 128 characters: skipped
    std::string ustarLong = "object/" + std::string(80, 'u'); // ustar prefix + name
    WriteFile(dir / "src/object/knob.png", Png(4, 4, 1));
    WriteFile(dir / "src/object/knob@2x.png", Png(8, 8, 2));
    WriteFile(dir / ("src/" + longName + ".png"), Png(2, 2, 3));
    // The file on disk is the 124-character name plus ".png", so its member name has 128
    // characters.
    WriteFile(dir / ("src/" + tooLong.substr(0, tooLong.size() - 4) + ".png"), Png(2, 2, 4));
    WriteFile(dir / "src/tahoma_11_0", Font());
    WriteFile(dir / ("src/" + ustarLong + ".png"), Png(2, 2, 5));
    ASSERT_EQ(Shell("cd " + dir.path + "/src && tar --format=gnu -cf ../gnu.skin object tahoma_11_0"), 0);
    // The ustar run puts its messages to /dev/null; only its exit code is checked.
    ASSERT_EQ(Shell("cd " + dir.path + "/src && tar --format=ustar -cf ../ustar.skin object/knob.png " + ustarLong +
                    ".png 2>/dev/null"),
              0);

    ResourceSourceArchive gnu((dir / "gnu.skin").c_str());
    ASSERT_TRUE(gnu.ReadIndex());
    std::set<std::string> members = Members(gnu);
    EXPECT_EQ(members.count("object/"), 0u); // the directory member is skipped
    EXPECT_EQ(members.count("object/knob.png"), 1u);
    EXPECT_EQ(members.count(longName + ".png"), 1u);
    EXPECT_EQ(members.size(), 5u) << "the 128-character member is skipped";
    Entry e;
    ASSERT_TRUE(e.Open(&gnu, "object/knob", RESOURCE_BITMAP, {0, 0, 1}));
    EXPECT_EQ(e.Bitmap()->width, 8);
    EXPECT_EQ(e.Bitmap()->scaleShift, 1);
    EXPECT_EQ(e.Mark(), 2);
    ASSERT_TRUE(e.Open(&gnu, "object/knob", RESOURCE_BITMAP, {0, 0, 0}));
    EXPECT_EQ(e.Mark(), 1);
    ASSERT_TRUE(e.Open(&gnu, longName.c_str(), RESOURCE_BITMAP));
    EXPECT_EQ(e.Mark(), 3);
    EXPECT_FALSE(e.Open(&gnu, tooLong.substr(0, tooLong.size() - 4).c_str(), RESOURCE_BITMAP));
    // An archived font is served at scale 1 from the unscaled key, byte for byte as on disk.
    ASSERT_TRUE(e.Open(&gnu, "tahoma", RESOURCE_FONT, {11, 0, 1}));
    Bytes font = ReadFile(dir / "src/tahoma_11_0");
    EXPECT_EQ(std::memcmp(e.e.data, font.data(), font.size()), 0);
    EXPECT_FALSE(e.Open(&gnu, "tahoma_11_0", RESOURCE_DATA)); // archives hold no data resources

    ResourceSourceArchive ustar((dir / "ustar.skin").c_str());
    ASSERT_TRUE(ustar.ReadIndex());
    Entry u;
    ASSERT_TRUE(u.Open(&ustar, ustarLong.c_str(), RESOURCE_BITMAP));
    EXPECT_EQ(u.Mark(), 5);
    u.Close();
}

TEST(ResourceSourceArchive, LinksMakeTheArchiveUnusable)
{
    TempDir dir;
    WriteFile(dir / "src/a.png", Png(2, 2, 1));
    // b.png is a hard link to a.png, and c.png in the second archive is a symbolic link.
    ASSERT_EQ(Shell("cd " + dir.path + "/src && ln a.png b.png && tar -cf ../hard.skin a.png b.png"), 0);
    ASSERT_EQ(Shell("cd " + dir.path + "/src && rm b.png && ln -s a.png c.png && tar -cf ../sym.skin a.png c.png"), 0);
    for (const char* name : {"hard", "sym"}) {
        ResourceSourceArchive a((dir / (std::string(name) + ".skin")).c_str());
        // Either kind of link fails the whole index and leaves no members behind.
        EXPECT_FALSE(a.ReadIndex()) << name;
        EXPECT_TRUE(a.members.count == 0);
        SourceHandlerArchive handler;
        // The handler is given the path without ".skin" and makes no source from such an archive.
        EXPECT_EQ(handler.createSource((dir / name).c_str()), nullptr);
    }
}

TEST(ResourceSourceArchive, HandMadeHeaders)
{
    TempDir dir;
    Bytes png = Png(2, 2, 7);
    char size[12];
    // The size is written the way the size field of a tar header stores it: eleven octal digits
    // and a terminator in 12 bytes.
    std::snprintf(size, sizeof size, "%011o", unsigned(png.size()));
    struct Case {
        const char* name;
        Bytes archive;
        bool readable;
        std::set<std::string> members;
    };
    std::vector<Case> cases;
    {
        Bytes garbage = Pattern(1024, 3); // no valid checksum: an empty skin, not an error
        cases.push_back({"unreadable first header", garbage, true, {}});
    }
    {
        Bytes a = TarHeader("a.png", '0', "0000644", size);
        Append(a, Blocks(png));
        // A header promising 32 KiB with only the png's blocks after it drops that member and
        // keeps the earlier a.png.
        Append(a, TarHeader("long.png", '0', "0000644", "00000100000")); // 32 KiB promised
        Append(a, Blocks(png));
        cases.push_back({"member past the end", a, true, {"a.png"}});
    }
    {
        Bytes a = TarHeader("a.png", '0', "0000644", "77777777777"); // 8 GiB: would wrap in 32 bits
        Append(a, Blocks(png));
        cases.push_back({"wrapping size", a, true, {}});
    }
    {
        // Type 0 with a regular mode counts as a file; the later cases cover a name ending in a
        // slash, types '5' and 'x', a second a.png of size 0, and a type '7' member, which is kept
        // like a regular file.
        Bytes a = TarHeader("a.png", 0, "0100644", size); // old-style regular file
        Append(a, Blocks(png));
        Append(a, TarHeader("dir/", 0, "0000755", "00000000000"));
        Append(a, TarHeader("d2", '5', "0000755", "00000000000"));
        Append(a, TarHeader("d3", 'x', "0040755", "00000000000"));
        Append(a, TarHeader("a.png", '0', "0000644", "00000000000")); // the first one stays
        Append(a, TarHeader("c.png", '7', "0000644", size));
        Append(a, Blocks(png));
        cases.push_back({"types", a, true, {"a.png", "c.png"}});
    }
    {
        // A type '6' member makes the whole archive unreadable, unlike the types that are merely
        // skipped.
        Bytes a = TarHeader("fifo", '6', "0010644", "00000000000");
        cases.push_back({"special file", a, false, {}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir / "t.skin", c.archive);
        ResourceSourceArchive a((dir / "t.skin").c_str());
        EXPECT_EQ(a.ReadIndex(), c.readable);
        EXPECT_EQ(Members(a), c.members);
        for (const std::string& m : c.members) {
            Entry e;
            // Members are opened by their resource name, which is the member name without its
            // four-character ".png".
            ASSERT_TRUE(e.Open(&a, m.substr(0, m.size() - 4).c_str(), RESOURCE_BITMAP));
            EXPECT_EQ(e.Mark(), 7);
        }
    }
}

TEST(ResourceSourceArchive, RefreshReadsTheIndexAgainAndOpenReadsTheFile)
{
    TempDir dir;
    WriteFile(dir / "src/a.png", Png(2, 2, 1));
    ASSERT_EQ(Shell("cd " + dir.path + "/src && tar -cf ../s.skin a.png"), 0);
    SourceHandlerArchive handler;
    // Given the path without an extension, the handler makes a source whose name ends in ".skin".
    std::unique_ptr<ResourceSource> s(handler.createSource((dir / "s").c_str()));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::string(s->name.text), dir / "s.skin");
    WriteFile(dir / "src/b.png", Png(2, 2, 2));
    ASSERT_EQ(Shell("cd " + dir.path + "/src && tar -cf ../s.skin b.png"), 0);
    Entry e;
    // The index was read when the source was made, so b is not seen until refresh.
    EXPECT_FALSE(e.Open(s.get(), "b", RESOURCE_BITMAP));
    s->refresh();
    EXPECT_TRUE(e.Open(s.get(), "b", RESOURCE_BITMAP));
    // After refresh, a is gone because the new archive holds only b.
    EXPECT_FALSE(e.Open(s.get(), "a", RESOURCE_BITMAP));
    EXPECT_EQ(handler.createSource((dir / "none").c_str()), nullptr);
}

// ---- Handlers ----------------------------------------------------------------------------------

TEST(SourceHandlers, ListSubFoldersAndSkinArchives)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "skins/Dark");
    std::filesystem::create_directories(dir / "skins/Pixel");
    WriteFile(dir / "skins/Metal.skin", Bytes(1024, 0));
    WriteFile(dir / "skins/notes.txt", Bytes{'x'});
    std::string folder = dir / "skins";
    SourceHandlerDir dirs;
    SourceHandlerArchive archives;
    // notes.txt counts as neither kind: there are two sub-folders and one .skin file.
    EXPECT_EQ(dirs.countEntries(folder.c_str()), 2);
    EXPECT_EQ(archives.countEntries(folder.c_str()), 1);
    std::set<std::string> names;
    cstring<256> out;
    for (int i = 0; i < 2; i++) {
        ASSERT_TRUE(dirs.entryName(folder.c_str(), i, &out));
        // Folder entries come in listing order, so they are gathered into a set before comparing.
        names.insert(out.text);
    }
    EXPECT_EQ(names, (std::set<std::string>{"Dark", "Pixel"}));
    EXPECT_FALSE(dirs.entryName(folder.c_str(), 2, &out));
    ASSERT_TRUE(archives.entryName(folder.c_str(), 0, &out));
    // An archive entry is named without its ".skin" extension.
    EXPECT_STREQ(out.text, "Metal");
    EXPECT_FALSE(archives.entryName(folder.c_str(), 1, &out));
    EXPECT_TRUE(dirs.exists(folder.c_str(), "Dark"));
    EXPECT_FALSE(dirs.exists(folder.c_str(), "Metal"));
    EXPECT_TRUE(archives.exists(folder.c_str(), "Metal"));
    EXPECT_FALSE(archives.exists(folder.c_str(), "Dark"));
    EXPECT_EQ(dirs.countEntries((dir / "absent").c_str()), 0);
    EXPECT_EQ(archives.countEntries((dir / "absent").c_str()), 0);
    std::unique_ptr<ResourceSource> d(dirs.createSource((dir / "skins/Dark").c_str()));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(std::string(d->name.text), dir / "skins/Dark");
    EXPECT_EQ(dirs.createSource((dir / "absent").c_str()), nullptr);
}

// Sizes are measured in 64 bits: a file larger than the u32 fields hold is
// refused before anything is allocated (sparse files, so no disk is used).
TEST(ResourceSourceDir, FilesTooLargeForTheSizeFieldsAreRefused)
{
    TempDir dir;
    for (const char* name : {"big.png", "big", "big_11_0"}) {
        FILE* f = std::fopen((dir / name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // Each file is extended to 5 << 30 bytes, 5 GiB, which is more than a u32 can hold.
        ASSERT_EQ(ftruncate(fileno(f), off_t(5) << 30), 0);
        std::fclose(f);
    }
    ResourceSourceDir source(dir.path.c_str());
    Entry e;
    for (u32 kind : {RESOURCE_BITMAP, RESOURCE_DATA, RESOURCE_FONT}) {
        // Clearing the last error first means the message checked below comes from this open.
        Sys_SetLastError(nullptr);
        // big.png, big and big_11_0 serve the bitmap, data and font lookups of "big", the font one
        // at size 11 style 0.
        EXPECT_FALSE(e.Open(&source, "big", kind, {11, 0, 0})) << kind;
        ASSERT_NE(Sys_GetLastError(), nullptr);
        EXPECT_NE(std::string(Sys_GetLastError()).find("too large"), std::string::npos);
    }
}

// A source's name holds 255 characters: longer paths make no source rather
// than one named after another folder; a folder named like an archive is none.
TEST(SourceHandlers, RefuseLongPathsAndFoldersNamedLikeArchives)
{
    TempDir dir;
    std::string deep = dir.path;
    while (deep.size() < 300) deep += "/abcdefghijklmnopqrstuvwxyz";
    std::filesystem::create_directories(deep);
    WriteFile(deep + "/s.skin", Bytes(1024, 0));
    SourceHandlerDir dirs;
    SourceHandlerArchive archives;
    EXPECT_EQ(dirs.createSource(deep.c_str()), nullptr);
    EXPECT_EQ(archives.createSource((deep + "/s").c_str()), nullptr);
    std::filesystem::create_directories(dir / "Fake.skin");
    // A folder ending in ".skin" is neither reported, counted nor opened as an archive.
    EXPECT_FALSE(archives.exists(dir.path.c_str(), "Fake"));
    EXPECT_EQ(archives.createSource((dir / "Fake").c_str()), nullptr);
    EXPECT_EQ(archives.countEntries(dir.path.c_str()), 0);
}
