// mkicons: draws the product plug-in's images at 1x and @2x into the bundle's
// "Bitmaps" folder, with mkskin's canvas, pictograms and PNG writer.
//
//   mkicons FOLDER   writes FOLDER/tavikplugin/<name>.png and <name>@2x.png
//   mkicons --list   prints the files it would write with their sizes
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "editor/tavik/icon_names.h"
#include "tools/mkicons/icon_art.h"
#include "tools/mkskin/skin_png.h"

namespace {

int MakeFolder(const std::string& path)
{
    if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) return 1;
    std::fprintf(stderr, "mkicons: cannot make %s: %s\n", path.c_str(), std::strerror(errno));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkicons FOLDER | --list\n");
        return 2;
    }
    bool list = std::strcmp(argv[1], "--list") == 0;
    std::string root = argv[1];
    if (!list && (!MakeFolder(root) || !MakeFolder(root + "/tavikplugin"))) return 1;
    for (const char* name : TavikPlugin_IconNames) {
        ICON_SIZE size = IconArt_Size(name);
        for (int scale : {1, 2}) {
            std::string file = std::string(name) + (scale == 2 ? "@2x" : "") + ".png";
            if (list) {
                std::printf("%s %d %d\n", file.c_str(), size.width * scale, size.height * scale);
                continue;
            }
            SKIN_CANVAS canvas;
            Canvas_Init(&canvas, size.width, size.height, scale);
            if (!IconArt_Draw(name, &canvas)) {
                std::fprintf(stderr, "mkicons: no drawing for %s\n", name);
                return 1;
            }
            if (!SkinPng_Write((root + "/" + file).c_str(), &canvas)) return 1;
        }
    }
    return 0;
}
