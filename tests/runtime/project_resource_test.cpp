/*
 * Checks the project's picture records: the PNG size probe, RESOURCE elements applied through a
 * test object's XML to define, scale, rename, clear and delete records, paste naming with its
 * undo, and the engine's resource source handing out decoded bitmaps. Png makes real PNG bytes
 * with libpng's simplified writer, and Base64 gets their encoded text by writing a record and
 * cutting out its data attribute, so the tests feed the reader what the writer produces.
 */
#include <png.h>

#include <cstring>
#include <vector>

#include "foundation/error.h"
#include "render/resources/png.h"
#include "tests/runtime/runtime_fixture.h"

namespace {
// A real width x height RGBA picture, written by libpng.
std::vector<u8> Png(u32 width, u32 height)
{
    std::vector<u8> pixels(size_t(width) * height * 4, 0x80);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The first call, with no buffer, only reports the size needed; the second writes into a
    // buffer of that size, and a failed write yields an empty vector.
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::vector<u8> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr)) out.clear();
    out.resize(size);
    return out;
}

std::string Base64(const std::vector<u8>& bytes)
{
    ProjectResource r;
    // The record only borrows the vector's bytes, and the pointer is cleared again before r is
    // destroyed.
    r.bytes = const_cast<u8*>(bytes.data());
    r.size = i32(bytes.size());
    r.name.Assign("n");
    dstring out;
    ProjectResource_WriteXml(&r, &out, PROJECT_RESOURCE_WRITE_DATA);
    r.bytes = nullptr;
    std::string s = Str(&out);
    // Six characters skip data=" and the value ends at the last quote of the output, so data must
    // be the element's last attribute.
    size_t at = s.find("data=\"") + 6;
    return s.substr(at, s.rfind('"') - at);
}
} // namespace

class ProjectResourceTest : public RuntimeTest {
protected:
    int Apply(const std::string& elements, std::string* undo = nullptr)
    {
        dstring u;
        // The elements are wrapped in a TestObject element titled R, the object made in SetUp, so
        // they are read in its context; an undo text is collected only when asked for.
        int r = Window_ReadXml(host, ("<WINDOW class=\"TestObject\" text=\"R\">" + elements + "</WINDOW>").c_str(),
                               nullptr, nullptr, undo ? &u : nullptr, 0, 0, 0);
        if (undo) *undo = Str(&u);
        return r;
    }
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (ProjectResource* r = ProjectResource_First(&engine->resourceSource); r; r = r->next)
            names.push_back(Str(&r->name));
        return names;
    }
    void SetUp() override
    {
        RuntimeTest::SetUp();
        OBJECT* o = CreateTest("R");
        ASSERT_NE(o, nullptr);
        Window_SetParent(o, host); // resources travel on any object; keep it directly under the host
    }
};

TEST_F(ProjectResourceTest, PngSize)
{
    std::vector<u8> png = Png(64, 48);
    i32 w = 0, h = 0;
    EXPECT_TRUE(Png_GetImageSize(nullptr, png.data(), u32(png.size()), 0, &w, &h));
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    EXPECT_FALSE(Png_GetImageSize(nullptr, png.data(), u32(png.size()), 1, &w, &h));
    // Twenty bytes cover the 8-byte signature, the chunk length and type and the width, but not
    // the height, so the probe fails.
    EXPECT_FALSE(Png_GetImageSize(nullptr, png.data(), 20, 0, &w, &h));
    // Byte 1 lies in the PNG signature, so changing it makes the bytes unreadable as PNG.
    png[1] = 'X';
    EXPECT_FALSE(Png_GetImageSize(nullptr, png.data(), u32(png.size()), 0, &w, &h));
}

TEST_F(ProjectResourceTest, DefineRenameRescaleDelete)
{
    std::vector<u8> png = Png(64, 48);
    std::string data = Base64(png);
    EXPECT_NE(data.find("\r\n"), std::string::npos); // 64-character lines
    // Scale 5 is stored as 2.
    ASSERT_EQ(Apply("<RESOURCE name=\"pic\" scale=\"5\" type=\"png\" data=\"" + data + "\"/>"), 1);
    ProjectResource* r = ProjectResource_First(&engine->resourceSource);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->scale, 2u);
    EXPECT_EQ(r->size, i32(png.size()));
    i32 w, h;
    // With scale 1 the point size is half the pixel size: 64 x 48 gives 32 x 24.
    r->scale = 1;
    ProjectResource_PointSize(r, &w, &h);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 24);
    // rescale 5 leaves the scale at 1, and scale -1 then drops the record's data, width included.
    ASSERT_EQ(Apply("<RESOURCE name=\"pic\" rescale=\"5\"/>"), 1);
    EXPECT_EQ(r->scale, 1u);
    ASSERT_EQ(Apply("<RESOURCE name=\"pic\" scale=\"-1\"/>"), 1);
    EXPECT_EQ(r->size, 0);
    EXPECT_EQ(r->width, 0);
    // Bytes that are no PNG leave an existing record as it was.
    ASSERT_EQ(Apply("<RESOURCE name=\"pic\" type=\"png\" data=\"" + data + "\"/>"), 1);
    ASSERT_EQ(Apply("<RESOURCE name=\"pic\" type=\"png\" data=\"AAAA\"/>"), 1);
    EXPECT_EQ(r->width, 64);
    ASSERT_EQ(Apply("<RESOURCE name=\"pic\" rename=\"say \\\"x\\\\y\\\"\"/>"), 1);
    EXPECT_EQ(Str(&r->name), "say \"x\\y\"");
    // Names with '"' and '\' come back from a write and a read.
    dstring out;
    ProjectResource_WriteAll(&engine->resourceSource, &out);
    std::string all = Str(&out);
    // The first 39 characters show the name with the same backslash escapes, followed by scale 0.
    EXPECT_EQ(all.substr(0, 39), "<RESOURCE name=\"say \\\"x\\\\y\\\"\" scale=\"0\"");
    ASSERT_EQ(Apply("<DELETE><RESOURCE name=\"say &quot;\"/></DELETE>"), 1);
    ASSERT_EQ(Apply("<DELETE><RESOURCE name=\"say \\\"x\\\\y\\\"\"/></DELETE>"), 1);
    EXPECT_EQ(ProjectResource_First(&engine->resourceSource), nullptr);
    // Reading the saved text back restores the record, name and decoded width alike.
    ASSERT_EQ(Apply(all), 1);
    ASSERT_NE(ProjectResource_First(&engine->resourceSource), nullptr);
    EXPECT_EQ(Str(&ProjectResource_First(&engine->resourceSource)->name), "say \"x\\y\"");
    EXPECT_EQ(ProjectResource_First(&engine->resourceSource)->width, 64);
    // Without data the written form has no type and no data.
    ProjectResource_SetData(ProjectResource_First(&engine->resourceSource), 0, 0, nullptr, 0);
    out.Clear();
    ProjectResource_WriteAll(&engine->resourceSource, &out);
    EXPECT_EQ(Str(&out), "<RESOURCE name=\"say \\\"x\\\\y\\\"\" scale=\"0\"/>");
}

TEST_F(ProjectResourceTest, PasteNaming)
{
    std::string undo;
    const char* paste = "<COPY><RESOURCE name=\"img\"/></COPY>";
    // Each paste of a taken name gets the next suffix: img, then img2 and img3; n9 is free the
    // first time and becomes n10 the second.
    ASSERT_EQ(Apply(paste), 1);
    ASSERT_EQ(Apply(paste, &undo), 1);
    ASSERT_EQ(Apply(paste), 1);
    ASSERT_EQ(Apply("<COPY><RESOURCE name=\"n9\"/><RESOURCE name=\"n9\"/></COPY>"), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"img", "img2", "img3", "n9", "n10"}));
    // The undo of the second paste deletes only the name it created, so applying it removes img2
    // and leaves img3.
    EXPECT_NE(undo.find("<DELETE>\n<RESOURCE name=\"img2\"/></DELETE>"), std::string::npos) << undo;
    ASSERT_EQ(Window_ReadXml(host, undo.c_str(), nullptr, nullptr, nullptr, 0, 0, 0), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"img", "img3", "n9", "n10"}));
    // A plain load that defines a name twice keeps one record.
    ASSERT_EQ(Apply("<RESOURCE name=\"img\"/><RESOURCE name=\"img\"/>"), 1);
    EXPECT_EQ(Names().size(), 4u);
}

TEST_F(ProjectResourceTest, PasteFailsWhenEveryCandidateIsTaken)
{
    TavikResourceSource* source = &engine->resourceSource;
    cstring<64> name;
    name.Assign("r");
    // From r on, 1002 records are made, each name the suffix increment of the one before, so the
    // paste of r finds no free candidate.
    for (int i = 0; i <= 1001; i++) {
        ProjectResource_Set(source, &name, 0, 0, nullptr, 0);
        Object_IncrementNameSuffix(&name, 0);
    }
    Sys_SetLastError(nullptr);
    Apply("<COPY><RESOURCE name=\"r\"/></COPY>");
    EXPECT_STREQ(Sys_GetLastError(), "Name already exists");
    // The failed paste adds nothing: the count stays 1002.
    EXPECT_EQ(source->resources.count, 1002u);
}

// The source serves a record with data as a bitmap at the record's scale, and
// nothing for records without data, other kinds or unknown names.
TEST_F(ProjectResourceTest, SourceServesDecodedBitmaps)
{
    TavikResourceSource* source = &engine->resourceSource;
    std::vector<u8> png = Png(64, 48);
    cstring<64> name;
    name.Assign("pic");
    ASSERT_NE(ProjectResource_Set(source, &name, 0, 1, png.data(), i32(png.size())), nullptr);
    name.Assign("empty");
    ASSERT_NE(ProjectResource_Set(source, &name, 0, 0, nullptr, 0), nullptr);
    RESOURCE_REQUEST request = {};
    RESOURCE_ENTRY entry = {};
    ASSERT_TRUE(source->open(&entry, "pic", RESOURCE_BITMAP, &request));
    BITMAP* bitmap = static_cast<BITMAP*>(entry.data);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->width, 64);
    EXPECT_EQ(bitmap->height, 48);
    EXPECT_EQ(bitmap->scaleShift, 1);
    EXPECT_EQ(entry.source, source);
    // Closing releases the bitmap and clears entry.data.
    source->close(&entry);
    EXPECT_EQ(entry.data, nullptr);
    RESOURCE_ENTRY other = {};
    EXPECT_FALSE(source->open(&other, "empty", RESOURCE_BITMAP, &request));
    EXPECT_FALSE(source->open(&other, "pic", RESOURCE_FONT, &request));
    EXPECT_FALSE(source->open(&other, "none", RESOURCE_BITMAP, &request));
    // The same through the source's own names; closing leaves other kinds alone.
    ASSERT_TRUE(source->openBitmap(&entry, "pic", RESOURCE_BITMAP, nullptr));
    source->closeBitmap(&entry);
    EXPECT_EQ(entry.data, nullptr);
    int marker = 0;
    other.kind = RESOURCE_FONT;
    other.data = &marker;
    source->closeBitmap(&other);
    EXPECT_EQ(other.data, &marker);
    // A null entry is accepted.
    source->closeBitmap(nullptr);
}
