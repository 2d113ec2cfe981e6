// PNG output through libpng.
#include <csetjmp>
#include <cstdio>
#include <png.h>
#include <unistd.h>

#include <string>

#include "tools/mkskin/skin_png.h"

namespace {

// Drops the unfinished file; the reason is already on stderr.
int Fail(const std::string& scratch)
{
    std::remove(scratch.c_str());
    return 0;
}

} // namespace

int SkinPng_Write(const char* path, const SKIN_CANVAS* canvas)
{
    std::vector<unsigned char> rgba = Canvas_ToRgba(canvas);
    std::vector<png_bytep> rows(size_t(canvas->height));
    for (int y = 0; y < canvas->height; y++) rows[size_t(y)] = rgba.data() + size_t(y) * canvas->width * 4;

    // Written beside the image and renamed over it: a program loading its skin
    // while the build draws it again sees the old file or the new one, never a
    // truncated one.
    std::string scratch = std::string(path) + ".tmp." + std::to_string(getpid());
    FILE* file = std::fopen(scratch.c_str(), "wb");
    if (!file) {
        std::perror(scratch.c_str());
        return 0;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(file);
        std::fprintf(stderr, "%s: libpng could not start\n", path);
        return Fail(scratch);
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        std::fprintf(stderr, "%s: libpng failed while writing\n", path);
        return Fail(scratch);
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(canvas->width), png_uint_32(canvas->height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(file) != 0) {
        std::perror(path);
        return Fail(scratch);
    }
    if (std::rename(scratch.c_str(), path) != 0) {
        std::perror(path);
        return Fail(scratch);
    }
    return 1;
}
