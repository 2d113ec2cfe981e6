// mkskin: draws the object and toolkit skin images at 1x and @2x and writes
// the style files, into a resource folder (the build runs it into its
// resources/).
//
//   mkskin FOLDER      writes FOLDER/object/<name>.png, <name>@2x.png, knob.xml, ringarea.xml
//                      and FOLDER/Toolkit/api/<name>.png, <name>@2x.png
//                      and FOLDER/tavikplugin/<name>.png, <name>@2x.png
//   mkskin --list      prints the files it would write, one per line
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "controls/skin_names.h"
#include "objects/skin_names.h"
#include "tools/mkskin/skin_art.h"
#include "tools/mkskin/skin_png.h"

namespace {

// Written unchanged by main as both the knob and the ring-area style file, so both files name the
// same single "Pixel" style.
const char STYLE_FILE[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<skin>\n"
                          "  <style name=\"Pixel\"/>\n"
                          "</skin>\n";

// One image to draw at 1x and @2x: the name is the resource path without ".png", the size is in
// logical units, a non-empty pictogram sends Draw to SkinArt_Pictogram, and a non-empty folder
// sends it to SkinArt_DrawControl and prefixes the file path.
struct JOB {
    std::string name;
    u16 width;
    u16 height;
    std::string pictogram; // empty for the drawn images
    std::string folder;    // prefix of the file path: "" or "Toolkit/"
};

// Walks the tables in a fixed order; a name already in seen is dropped, so the first table that
// lists a name decides its size and folder. Pictogram jobs do not go through seen.
std::vector<JOB> AllImages()
{
    std::vector<JOB> jobs;
    std::set<std::string> seen;
    // Object and plug-in images keep an empty folder, so they land directly under the root and are
    // drawn by SkinArt_Draw or SkinArt_DrawPlugin.
    auto add = [&](const SKIN_IMAGE* images, size_t count) {
        for (size_t i = 0; i < count; i++)
            if (seen.insert(images[i].name).second)
                jobs.push_back({images[i].name, images[i].width, images[i].height, ""});
    };
#define ADD(table) add(table, sizeof(table) / sizeof(table[0]))
    ADD(Skin_FaderImages);
    ADD(Skin_MultiballImages);
    ADD(Skin_RingAreaImages);
    ADD(Skin_BreakpointImages);
    ADD(Skin_SignalScopeImages);
    ADD(Skin_LedsImages);
    ADD(Skin_MultiSliderImages);
    ADD(Skin_PadsImages);
    ADD(Skin_SwitchesImages);
    ADD(Skin_ContainerImages);
    ADD(Skin_GestureImages);
#undef ADD
    // A single image rather than a table, so it goes in with a count of 1.
    add(&Skin_ButtonCorner, 1);
    // Control images get the "Toolkit/" folder, which both places their files under
    // FOLDER/Toolkit/ and picks SkinArt_DrawControl in Draw.
    auto addControls = [&](const CONTROL_SKIN_IMAGE* images, size_t count) {
        for (size_t i = 0; i < count; i++)
            if (seen.insert(images[i].name).second)
                jobs.push_back({images[i].name, images[i].width, images[i].height, "", "Toolkit/"});
    };
#define ADD(table) addControls(table, sizeof(table) / sizeof(table[0]))
    ADD(Skin_FrameImages);
    ADD(Skin_ScrollBarImages);
    ADD(Skin_ButtonImages);
    ADD(Skin_CheckboxImages);
#undef ADD
    // This table's length comes from Skin_PluginImageCount, because skin_art.h declares the array
    // without a size and sizeof cannot measure it here.
    for (int i = 0; i < Skin_PluginImageCount; i++)
        if (seen.insert(Skin_PluginImages[i].name).second)
            jobs.push_back({Skin_PluginImages[i].name, Skin_PluginImages[i].width, Skin_PluginImages[i].height, ""});
    for (const char* picto : Skin_PictogramNames) {
        // Each pictogram gives two square jobs named object/button_<picto><size>, one per size;
        // the size is both the image's sides and the box passed to SkinArt_Pictogram.
        for (u16 size : {SKIN_PICTOGRAM_LARGE, SKIN_PICTOGRAM_SMALL})
            jobs.push_back({std::string("object/button_") + picto + std::to_string(size), size, size, picto});
    }
    // The "tavikplugin/icon_button_" images are the plug-in's: mkicons draws
    // them into Bitmaps/, the folder the plug-in loads them from.
    return jobs;
}

int MakeFolder(const std::string& path)
{
    // A folder that already exists counts as made, so the tool can be run again into the same
    // root.
    if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) return 1;
    std::fprintf(stderr, "mkskin: cannot make %s: %s\n", path.c_str(), std::strerror(errno));
    return 0;
}

int WriteText(const std::string& path, const char* text)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        return 0;
    }
    size_t n = std::strlen(text);
    int ok = std::fwrite(text, 1, n, f) == n;
    // fclose is checked as well, because buffered bytes may only fail to reach the file when it is
    // flushed at close.
    if (std::fclose(f) != 0) ok = 0;
    if (!ok) std::fprintf(stderr, "mkskin: could not write %s\n", path.c_str());
    return ok;
}

int Draw(const JOB& job, int scale, const std::string& path)
{
    SKIN_CANVAS canvas;
    Canvas_Init(&canvas, job.width, job.height, scale);
    if (job.pictogram.empty()) {
        // The painter is chosen in this order: a folder means a control image, a name starting
        // with "tavikplugin/" (rfind at 0 is a prefix test) means a plug-in image, and anything
        // else goes to the object art table.
        int drawn = !job.folder.empty()                      ? SkinArt_DrawControl(job.name.c_str(), &canvas)
                    : job.name.rfind("tavikplugin/", 0) == 0 ? SkinArt_DrawPlugin(job.name.c_str(), &canvas)
                                                             : SkinArt_Draw(job.name.c_str(), &canvas);
        if (!drawn) {
            std::fprintf(stderr, "mkskin: no drawing for %s\n", job.name.c_str());
            return 0;
        }
    } else {
        // The shape is built at the logical size and filled opaque white; the canvas scale takes
        // care of @2x.
        SKIN_SHAPE shape = SkinArt_Pictogram(job.pictogram.c_str(), float(job.width));
        if (!shape) {
            std::fprintf(stderr, "mkskin: no pictogram %s\n", job.pictogram.c_str());
            return 0;
        }
        Canvas_Fill(&canvas, shape, 1.0f, 1.0f);
    }
    return SkinPng_Write(path.c_str(), &canvas);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkskin FOLDER | --list\n");
        return 2;
    }
    // The list is built before the mode is checked, so --list prints exactly the files a real run
    // writes.
    std::vector<JOB> jobs = AllImages();
    if (std::strcmp(argv[1], "--list") == 0) {
        for (const JOB& job : jobs)
            std::printf("%s%s.png %d %d\n%s%s@2x.png %d %d\n", job.folder.c_str(), job.name.c_str(), job.width,
                        job.height, job.folder.c_str(), job.name.c_str(), job.width * 2, job.height * 2);
        std::printf("%s\n%s\n", Skin_KnobStyleFile, Skin_RingAreaStyleFile);
        return 0;
    }
    std::string root = argv[1];
    // Parents are made before children because mkdir creates only one level.
    if (!MakeFolder(root) || !MakeFolder(root + "/object") || !MakeFolder(root + "/Toolkit") ||
        !MakeFolder(root + "/Toolkit/api") || !MakeFolder(root + "/tavikplugin"))
        return 1;
    // The first image that fails ends the run with 1; files already written stay on disk.
    for (const JOB& job : jobs) {
        std::string base = root + "/" + job.folder + job.name;
        if (!Draw(job, 1, base + ".png")) return 1;
        if (!Draw(job, 2, base + "@2x.png")) return 1;
    }
    // The style files come after all the images, so a failed image run leaves no style files
    // behind.
    if (!WriteText(root + "/" + Skin_KnobStyleFile, STYLE_FILE)) return 1;
    if (!WriteText(root + "/" + Skin_RingAreaStyleFile, STYLE_FILE)) return 1;
    return 0;
}
