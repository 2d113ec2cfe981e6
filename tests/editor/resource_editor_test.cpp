// The "Edit Resource" dialog: the name field's judgement and limits, renames
// that take the objects' picture names along (checked on a device engine),
// the Retina switch, the preview's geometry through the recording driver and
// "Load..." with its refusals.
#include <png.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "controls/text_field.h"
#include "editor/edit_commit.h"
#include "editor/tavik/resource_editor.h"
#include "foundation/base64.h"
#include "host/panels.h"
#include "objects/image.h"
#include "objects/pads.h"
#include "tests/editor/device_engine.h"
#include "tests/editor/editor_fixture.h"
#include "tests/editor/modal_pump.h"
#include "tests/support/control_skins.h"
#include "tests/support/recording_driver.h"
#include "windows/modal.h"

namespace {

// Encodes a width×height RGBA picture whose every channel byte is 0x60 as PNG bytes in memory. The
// first libpng call, given a null buffer, only reports the size it needs. The second writes into a
// buffer of that size. The final resize trims the buffer to the size actually written.
std::vector<u8> PngBytes(u32 width, u32 height)
{
    // The size_t cast comes before the multiplication, so width*height*4 is computed in size_t
    // rather than in 32 bits.
    std::vector<u8> pixels(size_t(width) * height * 4, 0x60);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::vector<u8> bytes(size);
    png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr);
    bytes.resize(size);
    return bytes;
}

// Each test gets the editor fixture plus the test control skins, the engine's resource source in
// the manager, the image and pads object kinds, no queued host panel answers and a fresh temporary
// folder. TearDown undoes these in roughly reverse order.
class ResEditTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        TestControls_Register();
        Resource_AddSource(&Resource_Manager, &engine->resourceSource);
        Image_Register(engine);
        Pads_Register(engine);
        HostPanels_ClearAnswers();
        // mkdtemp replaces the XXXXXX in place, so the name must be a writable array; the folder
        // it creates is removed in TearDown.
        char name[] = "/tmp/tavik-resedit-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
    }
    void TearDown() override
    {
        // Only a dialog opened through Open is kept in frame; the check skips a null or already
        // destroyed one.
        if (Window_IsWindow(frame)) Window_Destroy(frame);
        ResEdit_SetResource(nullptr);
        Clear();
        Pads_Unregister();
        Image_Unregister();
        Resource_RemoveSource(&Resource_Manager, &engine->resourceSource);
        // A default font picked up during the test is released and the pointer cleared, so the
        // next test starts without one.
        if (Window_Globals.defaultFont) Resource_Release(&Resource_Manager, Window_Globals.defaultFont);
        Window_Globals.defaultFont = nullptr;
        HostPanels_ClearAnswers();
        std::filesystem::remove_all(folder);
        EditorTest::TearDown();
    }

    // Builds the RESOURCE tag the project reads: the PNG of w×h goes base64 encoded into the data
    // attribute, and scale is written as given (0 or 1 in these tests).
    static std::string Define(const char* name, u32 w, u32 h, u32 scale)
    {
        std::vector<u8> bytes = PngBytes(w, h);
        dstring data(4096);
        Mac_Base64Encode(&data, bytes.data(), u32(bytes.size()));
        return std::string("<RESOURCE name=\"") + name + "\" scale=\"" + std::to_string(scale) +
               "\" type=\"png\" data=\"" + Str(&data) + "\"/>";
    }
    ProjectResource* Add(const char* name, u32 w, u32 h, u32 scale = 0)
    {
        std::string text = Define(name, w, h, scale);
        // Window_ReadXml must answer 1 for the tag. The resource is then fetched back by name from
        // the engine's source, so a failed read shows up as a null result.
        EXPECT_EQ(Window_ReadXml(host, text.c_str(), nullptr, nullptr, nullptr, 0, 0, 0), 1);
        return Lookup(name);
    }
    ProjectResource* Lookup(const char* name)
    {
        dstring key(64);
        key.Assign(name);
        return ProjectResource_Lookup(&engine->resourceSource, &key);
    }
    WINDOW* Open(ProjectResource* r)
    {
        ResEdit_SetResource(r);
        frame = ResEdit_Create(root);
        return frame;
    }
    WINDOW* Field() { return Window_FindById(frame, RESEDIT_NAME_ID); }
    // Sets the text, then sends the change message the field itself would send, so the dialog
    // judges the new name without ending the edit.
    void Type(const std::string& text)
    {
        TextField_SetText(Field(), text.c_str());
        Window_SendMessage(frame, MSG_TEXT_CHANGED, long(RESEDIT_NAME_ID), 0, 0);
    }
    // Ends the edit as if Return were pressed; this is where a rename is committed or the field is
    // put back.
    void EndEdit() { Window_SendMessage(frame, MSG_CHANGE_END, long(RESEDIT_NAME_ID), 0, TEXTFIELD_END_RETURN); }
    // The field counts as red when any bit of the low 24 bits of its style is set; no particular
    // colour is checked.
    bool Red() { return (Window_GetStyle(Field()) & 0xFFFFFF) != 0; }
    // The text fields in the order they were built: name, W, H.
    static void Fields(WINDOW* w, std::vector<WINDOW*>* out)
    {
        for (WINDOW* c = w->first; c; c = c->next) {
            if (c->klass && !strcasecmp(c->klass->text.text, "TEXTFIELD")) out->push_back(c);
            Fields(c, out);
        }
    }
    // Reads the width and height fields as "WxH". Any count of text fields other than three gives
    // "?", so a change to the dialog's fields fails these checks visibly.
    std::string SizeShown()
    {
        std::vector<WINDOW*> fields;
        Fields(frame, &fields);
        if (fields.size() != 3) return "?";
        return std::string(TextField_GetText(fields[1])) + "x" + TextField_GetText(fields[2]);
    }
    std::string TopLabel()
    {
        UNDO_ENTRY* e = Undo_TopUndo(&Editor_Document.history);
        return e ? e->label.text : "";
    }
    // The redo text of the newest undo entry is the XML that replays the edit; the rename test
    // sends it to the device engine.
    std::string TopRedo()
    {
        UNDO_ENTRY* e = Undo_TopUndo(&Editor_Document.history);
        return e ? e->redo.text : "";
    }
    // Writes the bytes as a file in the temporary folder and returns its path.
    std::string File(const char* name, const std::string& bytes)
    {
        std::string path = folder + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    WINDOW* frame = nullptr;
    std::string folder;
};

TEST_F(ResEditTest, TheNameFieldJudgesWhatTheStoreKeeps)
{
    ProjectResource* bg = Add("bg", 10, 10);
    Add("other", 10, 10);
    ASSERT_NE(Open(bg), nullptr);
    EXPECT_STREQ(TextField_GetText(Field()), "bg");
    const std::string sixtyFour = std::string(62, 'a') + "\xC3\xA9"; // 64 bytes
    struct CASE {
        std::string typed;
        bool red;
        const char* after; // the field once the edit ended
        const char* label; // "" when nothing is committed
    };
    // The cases run in order on one resource. A name held by another resource and the empty name
    // turn the field red and are put back to the last kept name. Retyping the kept name commits
    // nothing. Quotes and backslashes are kept exactly as typed.
    const CASE cases[] = {
        {"other", true, "bg", ""},
        {"", true, "bg", ""},
        {"bg", false, "bg", ""}, // unchanged: no edit
        {"back", false, "back", "Rename resource"},
        {"a\"b\\c", false, "a\"b\\c", "Rename resource"},
        // The field takes 63 bytes, cut before the split character.
        {sixtyFour, false, "", "Rename resource"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.typed);
        u32 before = UndoCount();
        Type(c.typed);
        EXPECT_EQ(Red(), c.red);
        EndEdit();
        // An empty after stands for the 62 'a's left once the 64-byte name is cut: 62 ASCII bytes
        // plus the two-byte é make 64, and a 63-byte limit falls inside the é.
        std::string after = *c.after ? c.after : std::string(62, 'a');
        EXPECT_EQ(TextField_GetText(Field()), after);
        EXPECT_FALSE(Red());
        EXPECT_EQ(UndoCount(), before + (*c.label ? 1 : 0));
        if (*c.label) EXPECT_EQ(TopLabel(), c.label);
        EXPECT_EQ(std::string(bg->name.text), after) << "the store holds what the field shows";
    }
    EXPECT_EQ(Lookup("other") != nullptr, true);
    // Undo walks the names back, escapes included.
    ASSERT_EQ(Editor_Undo(&Editor_Document), 1);
    // The last commit was the cut 62-'a' name, so the first undo gives back the quoted name and
    // the second gives back "back".
    EXPECT_STREQ(bg->name.text, "a\"b\\c");
    ASSERT_EQ(Editor_Undo(&Editor_Document), 1);
    EXPECT_STREQ(bg->name.text, "back");
}

TEST_F(ResEditTest, RenameTakesThePicturesAlong)
{
    Add("bg", 20, 10);
    Add("other", 20, 10);
    // The image and both pads pictures name "bg"; keep names "other" and must be left alone by the
    // rename.
    auto* image = static_cast<IMAGE*>(FromXml("Image", "text=\"img\" bitmap=\"bg\"", 0, 0, 20, 10));
    auto* pads =
        static_cast<PADS*>(FromXml("Pads", "text=\"pads\" bitmap_on=\"bg\" bitmap_off=\"bg\"", 50, 0, 100, 100));
    auto* keep = static_cast<IMAGE*>(FromXml("Image", "text=\"keep\" bitmap=\"other\"", 0, 50, 20, 10));
    ASSERT_TRUE(image && pads && keep);
    ASSERT_NE(Image_Bitmap(image), nullptr);
    std::string project = ProjectText();
    // The device engine receives the host's layout and both resource tags, so it starts from the
    // same project as the host.
    DEVICE_ENGINE device(Make(root, 0, 0, 1000, 800), 1000, 800);
    ASSERT_EQ(device.Receive((LayoutOf(host) + Define("bg", 20, 10, 0) + Define("other", 20, 10, 0)).c_str()), 1);

    ASSERT_NE(Open(Lookup("bg")), nullptr);
    Type("back");
    EndEdit();
    EXPECT_EQ(TopLabel(), "Rename resource");
    // The rename moves the resource to its new key; the old name no longer finds it.
    EXPECT_EQ(Lookup("bg"), nullptr);
    ASSERT_NE(Lookup("back"), nullptr);
    EXPECT_STREQ(image->bitmapName.text, "back");
    EXPECT_NE(Image_Bitmap(image), nullptr) << "the image still shows its picture";
    EXPECT_STREQ(pads->bitmap_on.text, "back");
    EXPECT_STREQ(pads->bitmap_off.text, "back");
    EXPECT_STREQ(keep->bitmapName.text, "other");
    // The device reads the same edit and holds the same layout.
    ASSERT_EQ(device.Receive(TopRedo().c_str()), 1);
    EXPECT_EQ(device.Layout(), LayoutOf(host));
    dstring key(8);
    key.Assign("back");
    EXPECT_NE(ProjectResource_Lookup(&device.engine->resourceSource, &key), nullptr);

    ASSERT_EQ(Editor_Undo(&Editor_Document), 1);
    // Undo restores the whole project text taken before the rename, not only the resource's name.
    EXPECT_EQ(ProjectText(), project);
    EXPECT_NE(Image_Bitmap(image), nullptr);
}

TEST_F(ResEditTest, RetinaCommitsTheScaleAndKeepsTheShownSize)
{
    ProjectResource* bg = Add("bg", 200, 100);
    ASSERT_NE(Open(bg), nullptr);
    EXPECT_EQ(SizeShown(), "200x100");
    // MSG_ITEM_CHECKED with 1 turns the Retina switch on; the committed redo tag carries only the
    // name and the new scale.
    Window_SendMessage(frame, MSG_ITEM_CHECKED, long(RESEDIT_SCALE_ID), 0, 1);
    EXPECT_EQ(TopLabel(), "Change resource scale");
    EXPECT_EQ(TopRedo(), "<RESOURCE name=\"bg\" rescale=\"1\"/>");
    EXPECT_EQ(bg->scale, 1u);
    EXPECT_EQ(SizeShown(), "200x100") << "not rebuilt after a scale change";
    u32 count = UndoCount();
    // The switch is already at 1, so sending 1 again must add no entry.
    Window_SendMessage(frame, MSG_ITEM_CHECKED, long(RESEDIT_SCALE_ID), 0, 1);
    EXPECT_EQ(UndoCount(), count) << "the same state is no edit";
    ASSERT_EQ(Editor_Undo(&Editor_Document), 1);
    EXPECT_EQ(bg->scale, 0u);
}

TEST_F(ResEditTest, TheDialogHoldsItsSize)
{
    ASSERT_NE(Open(Add("bg", 300, 100)), nullptr);
    // Equal minimum and maximum in both directions keep the dialog at the size it was built with.
    EXPECT_EQ(frame->layout.minWidth, frame->rect.width);
    EXPECT_EQ(frame->layout.maxWidth, frame->rect.width);
    EXPECT_EQ(frame->layout.minHeight, frame->rect.height);
    EXPECT_EQ(frame->layout.maxHeight, frame->rect.height);
    WINDOW* preview = nullptr;
    std::vector<WINDOW*> stack{frame};
    // A depth-first walk over all descendants finds the child painted by ResEdit_PaintPreview.
    while (!stack.empty() && !preview) {
        WINDOW* w = stack.back();
        stack.pop_back();
        for (WINDOW* c = w->first; c; c = c->next) {
            if (c->Redraw == ResEdit_PaintPreview) preview = c;
            stack.push_back(c);
        }
    }
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->rect.height, RESEDIT_PREVIEW_HEIGHT);
    EXPECT_GT(preview->rect.width, 0);
}

TEST_F(ResEditTest, PreviewFitsThePictureOrShowsTheBorder)
{
    struct CASE {
        const char* name;
        u32 w, h, scale;
        const char* drawn; // "" for the border only
    };
    // Wide 300×100 at scale 0 fits 280×200 as 280×93 and is centred at y=(200−93)/2, cut to 53.
    // Tall 100×400 at scale 1 is 50×200 logical, fills the height and sits at x=(280−50)/2=115.
    // Dot 1×1 at scale 1 has no logical size, so nothing past the border is drawn.
    const CASE cases[] = {
        {"wide", 300, 100, 0, "DrawBitmapScaled(0,53,"},
        {"tall", 100, 400, 1, "DrawBitmapScaled(115,0,"}, // 50 x 200 logical
        {"dot", 1, 1, 1, ""},                             // 0 x 0 logical
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        ResEdit_SetResource(Add(c.name, c.w, c.h, c.scale));
        RecordingDriver_Clear();
        // The call paints straight through the recording driver with no window. The log starts
        // with the black ground, then holds border strips in entries one to four. A sixth entry,
        // the scaled picture, comes only when there is something to draw.
        ResEdit_PaintPreview(nullptr, 280, 200);
        std::vector<std::string> log = RecordingDriver_Log();
        ASSERT_GE(log.size(), 5u);
        EXPECT_EQ(log[0], "FillRect(0,0,280,200,0x000000)");
        EXPECT_EQ(log[1], "FillRect(0,0,280,1,0x242C2C)");
        EXPECT_EQ(log[4], "FillRect(279,0,1,200,0x242C2C)");
        if (*c.drawn) {
            ASSERT_EQ(log.size(), 6u);
            EXPECT_EQ(log[5].rfind(c.drawn, 0), 0u) << log[5];
        } else {
            EXPECT_EQ(log.size(), 5u);
        }
    }
    EXPECT_NE(RecordingDriver_Log().size(), 0u);
    // The sizes in the log: 280 x 93 and 50 x 200.
    ResEdit_SetResource(Lookup("wide"));
    RecordingDriver_Clear();
    ResEdit_PaintPreview(nullptr, 280, 200);
    EXPECT_NE(RecordingDriver_Log()[5].find(",280,93,"), std::string::npos) << RecordingDriver_Log()[5];

    // Products that do not fit in 32 bits.
    GFXRECT r;
    // Products such as 16384×200000 exceed 32 bits. The square picture fits the 200000 height, so
    // it is 200000 wide and centred at x=(300000−200000)/2=50000.
    ASSERT_TRUE(ResEdit_FitPreview(16384, 16384, 300000, 200000, &r));
    EXPECT_EQ(r.x, 50000);
    EXPECT_EQ(r.width, 200000);
    // A picture or an area with a zero side leaves nothing to fit, and the call answers false.
    EXPECT_FALSE(ResEdit_FitPreview(0, 0, 280, 200, &r));
    EXPECT_FALSE(ResEdit_FitPreview(10, 10, 0, 200, &r));
}

TEST_F(ResEditTest, LoadReplacesThePictureOrSaysWhyNot)
{
    // A 40×20 picture at scale 1 shows its logical size, 20×10.
    ProjectResource* bg = Add("bg", 40, 20, 1);
    ASSERT_NE(Open(bg), nullptr);
    EXPECT_EQ(SizeShown(), "20x10");
    std::vector<u8> png = PngBytes(64, 32);
    std::string good = File("good.png", std::string(png.begin(), png.end()));
    std::string text = File("notes.png", "not a picture at all, only words");
    std::string empty = File("empty.png", "");
    std::string large = folder + "/large.png";
    // A copy of a good PNG is grown to 200 MiB, so only its size can refuse it.
    std::filesystem::resize_file(File("large.png", std::string(png.begin(), png.end())), 200u << 20);
    struct CASE {
        std::string path; // "" cancels the panel
        const char* error;
    };
    const CASE refused[] = {
        {"", ""},
        {text, "is not a PNG picture."},
        {empty, "is empty."},
        {large, "is too large."},
        {folder + "/missing.png", "cannot be opened."},
    };
    // Each refusal, cancel included, must ask through the "Select PNG" panel, add no undo entry
    // and leave the width and scale unchanged. Only the real failures raise a single "Error"
    // alert.
    for (const CASE& c : refused) {
        SCOPED_TRACE(c.path);
        alerts.clear();
        if (c.path.empty())
            HostPanels_QueueCancel();
        else
            HostPanels_QueueAnswer({c.path});
        u32 before = UndoCount();
        Window_SendMessage(frame, MSG_BUTTON_PUSHED, long(RESEDIT_LOAD_ID), 0, 0);
        EXPECT_EQ(HostPanels_LastRequest().title, "Select PNG");
        EXPECT_EQ(UndoCount(), before);
        if (*c.error) {
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts[0].title, "Error");
            EXPECT_NE(alerts[0].message.find(c.error), std::string::npos) << alerts[0].message;
        } else {
            EXPECT_TRUE(alerts.empty());
        }
        EXPECT_EQ(bg->width, 40);
        EXPECT_EQ(bg->scale, 1u);
    }
    std::string before = ProjectText();
    HostPanels_QueueAnswer({good});
    alerts.clear();
    Window_SendMessage(frame, MSG_BUTTON_PUSHED, long(RESEDIT_LOAD_ID), 0, 0);
    EXPECT_EQ(LastAlert(), "");
    EXPECT_EQ(TopLabel(), "Update resource");
    EXPECT_EQ(TopRedo().rfind("<RESOURCE name=\"bg\" type=\"png\" data=\"", 0), 0u);
    EXPECT_EQ(bg->scale, 0u) << "a new picture is at scale 0";
    EXPECT_EQ(bg->width, 64);
    // Unlike the scale change, loading a picture rebuilds the size fields.
    EXPECT_EQ(SizeShown(), "64x32") << "rebuilt";
    ASSERT_EQ(Editor_Undo(&Editor_Document), 1);
    EXPECT_EQ(ProjectText(), before);
    // Undo also restores the old scale along with the old picture.
    EXPECT_EQ(bg->scale, 1u);
}

TEST_F(ResEditTest, WithoutItsResourceTheDialogDoesNothing)
{
    // Without a resource no dialog is created, and running one answers 0.
    EXPECT_EQ(Open(nullptr), nullptr);
    EXPECT_EQ(ResEdit_Run(nullptr), 0);
    ProjectResource* bg = Add("bg", 10, 10);
    ASSERT_NE(Open(bg), nullptr);
    // Deleted while the dialog is open (a device may do it): every message is answered 0.
    ASSERT_EQ(Window_ReadXml(host, "<DELETE><RESOURCE name=\"bg\"/></DELETE>", nullptr, nullptr, nullptr, 0, 0, 0), 1);
    EXPECT_EQ(ResEdit_GetResource(), nullptr);
    // Messages go straight to ResEdit_Message so its answer can be checked.
    EXPECT_EQ(ResEdit_Message(frame, MSG_ITEM_CHECKED, long(RESEDIT_SCALE_ID), 0, 1), 0);
    EXPECT_EQ(ResEdit_Message(frame, MSG_CHANGE_END, long(RESEDIT_NAME_ID), 0, 2), 0);
    EXPECT_EQ(ResEdit_Message(frame, MSG_BUTTON_PUSHED, long(RESEDIT_LOAD_ID), 0, 0), 0);
    // No entry at all is expected: neither the tags read nor the refused messages add one.
    EXPECT_EQ(UndoCount(), 0u);
}

// Serves both as the modal callback and as the idle hook's body: it presses OK on the given dialog
// and answers 1.
int PushOk(WINDOW* w, void*)
{
    Window_SendMessage(w, MSG_BUTTON_PUSHED, RESEDIT_OK_ID, 0, 0);
    return 1;
}

TEST_F(ResEditTest, OkEndsTheModalDialog)
{
    MODAL_PUMP pump;
    ProjectResource* bg = Add("bg", 10, 10);
    ResEdit_SetResource(bg);
    WINDOW* dialog = ResEdit_Create(root);
    ASSERT_NE(dialog, nullptr);
    // The modal loop must end with 1 once OK is pressed; the dialog is destroyed by hand
    // afterwards.
    EXPECT_EQ(Window_DoModal(dialog, PushOk, nullptr), 1);
    Window_Destroy(dialog);
    // ResEdit_Run builds and runs its own dialog, so the OK press must come from the idle hook.
    // The hook is removed right after.
    Window_SetIdleHook([](WINDOW* w, void*) { PushOk(w, nullptr); }, nullptr);
    EXPECT_EQ(ResEdit_Run(bg), 1);
    Window_SetIdleHook(nullptr, nullptr);
    EXPECT_EQ(ResEdit_GetResource(), nullptr) << "the dialog forgets its resource";
}

} // namespace
