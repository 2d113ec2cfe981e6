// Fixtures of the resource tests, made at test time: PNG files written with
// libpng (the simplified API where it can, the full one for interlacing and
// low bit depths), folders under a temporary directory, tar archives from GNU
// tar and hand-made headers.
#pragma once

#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/base.h"

namespace fixtures {

using Bytes = std::vector<u8>;

// A temporary folder removed with everything in it.
struct TempDir {
    std::string path;
    TempDir()
    {
        char t[] = "/tmp/tavik-res-XXXXXX";
        if (mkdtemp(t)) path = t;
    }
    ~TempDir()
    {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

inline void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline Bytes ReadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A deterministic pattern of n bytes.
inline Bytes Pattern(size_t n, u32 seed = 1)
{
    Bytes b(n);
    u32 x = seed * 2654435761u + 12345;
    for (size_t i = 0; i < n; i++) {
        x = x * 1103515245u + 12345;
        b[i] = u8(x >> 16);
    }
    return b;
}

// PNG through the simplified write API: format is a PNG_FORMAT_* value; with
// PNG_FORMAT_FLAG_COLORMAP, colormap holds the palette (entries in the colour
// format of `colormapFormat`).
inline Bytes SimplePng(u32 width, u32 height, u32 format, const Bytes& pixels, const Bytes& colormap = {},
                       u32 colormapEntries = 0)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = format;
    image.colormap_entries = colormapEntries;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0,
                              colormap.empty() ? nullptr : colormap.data());
    Bytes out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0,
                                   colormap.empty() ? nullptr : colormap.data()))
        out.clear();
    out.resize(size);
    return out;
}

inline void AppendToBytes(png_structp png, png_bytep data, size_t n)
{
    Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// PNG through the full write API: any colour type and bit depth, interlaced or
// not; rows are packed as the PNG stores them.
inline Bytes FullPng(u32 width, u32 height, int colorType, int bitDepth, bool interlaced, const Bytes& rows,
                     const std::vector<png_color>& palette = {}, const Bytes& trns = {})
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendToBytes, nullptr);
    png_set_IHDR(png, info, width, height, bitDepth, colorType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!trns.empty()) png_set_tRNS(png, info, trns.data(), int(trns.size()), nullptr);
    png_write_info(png, info);
    size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<png_bytep> pointers(height);
    for (u32 y = 0; y < height; y++) pointers[y] = const_cast<u8*>(rows.data()) + y * rowBytes;
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// What libpng's simplified reader makes of the file as B, G, R, A bytes, or
// empty when it refuses it.
inline Bytes SimpleRead(const Bytes& file, u32 format = PNG_FORMAT_BGRA)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return {};
    image.format = format;
    Bytes out(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) return {};
    return out;
}

// Runs a shell command; its exit status.
inline int Shell(const std::string& command) { return std::system(command.c_str()); }

inline bool HaveTool(const char* name) { return Shell(std::string("command -v ") + name + " >/dev/null 2>&1") == 0; }

// A ustar header block for name with the given type flag, octal mode and size
// field text; the checksum is filled in.
inline Bytes TarHeader(const std::string& name, char type, const char* mode, const char* size)
{
    Bytes h(512, 0);
    std::memcpy(h.data(), name.data(), std::min<size_t>(name.size(), 100));
    std::snprintf(reinterpret_cast<char*>(&h[100]), 8, "%s", mode);
    std::snprintf(reinterpret_cast<char*>(&h[108]), 8, "0000000");
    std::snprintf(reinterpret_cast<char*>(&h[116]), 8, "0000000");
    std::memcpy(&h[124], size, std::min<size_t>(std::strlen(size), 12));
    std::snprintf(reinterpret_cast<char*>(&h[136]), 12, "00000000000");
    h[156] = u8(type);
    std::memcpy(&h[257], "ustar", 6);
    h[263] = '0';
    h[264] = '0';
    std::memset(&h[148], ' ', 8);
    u32 sum = 0;
    for (u8 c : h) sum += c;
    std::snprintf(reinterpret_cast<char*>(&h[148]), 8, "%06o", sum);
    h[155] = ' ';
    return h;
}

inline void Append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

// Data padded to whole 512-byte blocks.
inline Bytes Blocks(const Bytes& data)
{
    Bytes b = data;
    b.resize((data.size() + 511) / 512 * 512, 0);
    return b;
}

} // namespace fixtures
