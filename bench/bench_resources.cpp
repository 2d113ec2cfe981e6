// PNG decoding against libpng's simplified reader (to B, G, R, A bytes) on the
// same RGBA and palette files, and resource lookups that hit with many live
// entries (the lookup walks the kind's list).
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "foundation/mem.h"
#include "render/gfx.h"
#include "render/resources/png.h"
#include "render/resources/resource_manager.h"
#include "render/resources/sources.h"

namespace {

using Bytes = std::vector<u8>;

// A picture with smooth areas and some noise, as skin images have.
Bytes Picture(u32 side, bool palette)
{
    // Each pixel takes one byte as a palette index, or four as RGBA.
    Bytes px(size_t(side) * side * (palette ? 1 : 4));
    // A fixed-seed linear congruential generator gives every call for the same side and mode the
    // same pixels.
    u32 x = 12345;
    for (u32 y = 0; y < side; y++)
        for (u32 i = 0; i < side; i++) {
            x = x * 1103515245u + 12345;
            // Bits 16 to 18 of the state give noise from 0 to 7.
            u8 noise = u8((x >> 16) & 7);
            if (palette) {
                // Diagonal bands 8 pixels wide, plus noise, are taken modulo 64, so every index
                // falls inside the 64-entry colormap.
                px[size_t(y) * side + i] = u8(((i + y) / 8 + noise) % 64);
            } else {
                u8* p = &px[(size_t(y) * side + i) * 4];
                p[0] = u8(i * 255 / side + noise);
                p[1] = u8(y * 255 / side + noise);
                p[2] = u8((i + y) / 4);
                // Alpha stays between 199 and 255: noise 7 gives 255 - 56.
                p[3] = u8(255 - noise * 8);
            }
        }
    return px;
}

const Bytes& File(u32 side, bool palette)
{
    // Each side and mode pair is encoded once and kept for the process.
    static std::map<std::pair<u32, bool>, Bytes> files;
    Bytes& file = files[{side, palette}];
    if (!file.empty()) return file;
    Bytes pixels = Picture(side, palette);
    Bytes colormap(64 * 4);
    for (int i = 0; i < 64; i++) {
        colormap[i * 4] = u8(i * 4);
        colormap[i * 4 + 1] = u8(255 - i * 4);
        colormap[i * 4 + 2] = u8(i * 2);
        // The first four colormap entries are fully transparent and the rest are opaque.
        colormap[i * 4 + 3] = u8(i < 4 ? 0 : 255);
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = side;
    image.height = side;
    image.format = palette ? PNG_FORMAT_RGBA_COLORMAP : PNG_FORMAT_RGBA;
    image.colormap_entries = palette ? 64 : 0;
    png_alloc_size_t size = 0;
    // A size query with no buffer comes first, then the real write. The file is resized again to
    // the size the second call reports.
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, palette ? colormap.data() : nullptr);
    file.resize(size);
    png_image_write_to_memory(&image, file.data(), &size, 0, pixels.data(), 0, palette ? colormap.data() : nullptr);
    file.resize(size);
    return file;
}

void BM_PngDecodeMemory(benchmark::State& state)
{
    const Bytes& file = File(u32(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        // Png_DecodeMemory returns one block that is freed with Sys_Free, and a failed decode
        // marks the run as errored.
        BITMAP* b = Png_DecodeMemory(file.data(), u32(file.size()));
        if (!b) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(b);
        Sys_Free(b);
    }
    // Items are pixels: side 2048 counts 4,194,304 per iteration.
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}

void BM_PngSimplifiedRead(benchmark::State& state)
{
    const Bytes& file = File(u32(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) state.SkipWithError("begin failed");
        // Asking for BGRA makes libpng convert both the RGBA and the palette files to four bytes
        // per pixel, the layout being compared.
        image.format = PNG_FORMAT_BGRA;
        // The same single block as a decoded bitmap: header and pixels.
        void* block = Sys_Malloc(sizeof(BITMAP) + PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, static_cast<u8*>(block) + sizeof(BITMAP), 0, nullptr))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(block);
        Sys_Free(block);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}

// Six runs are registered: sides 64, 512 and 2048, each with RGBA and then palette files, labelled
// side and palette.
void Sizes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"side", "palette"});
    for (int palette : {0, 1})
        for (int side : {64, 512, 2048}) b->Args({side, palette});
}

BENCHMARK(BM_PngDecodeMemory)->Apply(Sizes);
BENCHMARK(BM_PngSimplifiedRead)->Apply(Sizes);

// GetBitmap of names that are loaded, with n live bitmap entries.
void BM_ResourceGetBitmapHit(benchmark::State& state)
{
    const int n = int(state.range(0));
    RESOURCEMANAGER m;
    // Every name maps to this one zeroed static bitmap, so only the lookup is measured, not pixel
    // data.
    static BITMAP bitmap = {};
    std::vector<std::string> names;
    std::vector<RESOURCE_ENTRY*> held;
    for (int i = 0; i < n; i++) {
        names.push_back("object/image" + std::to_string(i));
        Resource_AddMemoryBitmap(&m, names.back().c_str(), &bitmap);
        // Each entry is fetched once and held, so all n stay live while the loop runs. The held
        // entries are released after it.
        held.push_back(Resource_GetBitmap(&m, names.back().c_str()));
    }
    size_t i = 0;
    for (auto _ : state) {
        RESOURCE_ENTRY* e = Resource_GetBitmap(&m, names[i].c_str());
        benchmark::DoNotOptimize(e);
        // Each lookup in the loop is paired with a Resource_Release, just as the held entries are
        // released at the end.
        Resource_Release(&m, e);
        // Names are visited in turn, so over n iterations each entry is found once and the lookups
        // cover every position in the list.
        i = (i + 1) % names.size();
    }
    for (RESOURCE_ENTRY* e : held) Resource_Release(&m, e);
}

BENCHMARK(BM_ResourceGetBitmapHit)->Arg(10)->Arg(100)->Arg(1000);

} // namespace
