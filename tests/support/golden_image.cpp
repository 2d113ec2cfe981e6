/*
 * Reads and writes RGBA PNG files with libpng's simplified API and checks rendered frames against
 * stored goldens. Golden_Expect either rewrites the golden or loads it, asserts that its size
 * matches, then scores each pixel by its largest channel difference. When too many pixels are off,
 * it writes the actual frame and a magnified difference image.
 */
#include "tests/support/golden_image.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <png.h>

#include <gtest/gtest.h>

bool WritePng(const std::string& path, const std::vector<u8>& rgba, int w, int h)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(w);
    image.height = png_uint_32(h);
    image.format = PNG_FORMAT_RGBA;
    // A row stride of 0 tells libpng the rows are packed, width * 4 bytes each.
    return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

bool ReadPng(const std::string& path, std::vector<u8>* rgba, int* w, int* h)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Setting the format after begin_read makes finish_read convert whatever the file holds to
    // RGBA, so PNG_IMAGE_SIZE gives width * height * 4 bytes.
    image.format = PNG_FORMAT_RGBA;
    rgba->resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba->data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    *w = int(image.width);
    *h = int(image.height);
    return true;
}

void Golden_MakeOpaque(std::vector<u8>* rgba)
{
    // Starts at 3, the alpha byte of the first 4-byte pixel.
    for (size_t i = 3; i < rgba->size(); i += 4) (*rgba)[i] = 255;
}

void Golden_Expect(const std::string& path, const std::vector<u8>& frame, int width, int height, int tolerance,
                   const std::string& artefacts)
{
    const char* update = std::getenv("TAVIK_UPDATE_GOLDENS");
    // Only the first character is checked, so "10" also rewrites.
    if (update && *update == '1') {
        ASSERT_TRUE(WritePng(path, frame, width, height));
        return;
    }
    std::vector<u8> expected;
    int w = 0, h = 0;
    ASSERT_TRUE(ReadPng(path, &expected, &w, &h)) << "missing golden " << path;
    ASSERT_EQ(w, width) << path;
    ASSERT_EQ(h, height) << path;
    ASSERT_EQ(frame.size(), expected.size()) << path;
    std::vector<u8> diff(frame.size(), 0);
    size_t bad = 0;
    for (size_t i = 0; i < frame.size(); i += 4) {
        int d = 0;
        for (int k = 0; k < 4; k++) d = std::max(d, std::abs(int(frame[i + k]) - int(expected[i + k])));
        if (d > tolerance) bad++;
        // The difference is shown 16 times brighter and capped at 255: a difference of 3 shows as
        // 48, and 16 or more shows as white.
        diff[i] = diff[i + 1] = diff[i + 2] = u8(std::min(255, d * 16));
        diff[i + 3] = 255;
    }
    size_t pixels = frame.size() / 4;
    // Integer form of "more than 0.1% off": 10000 pixels allow 10 bad ones and fail at 11.
    if (bad * 1000 > pixels) {
        WritePng(artefacts + "_actual.png", frame, width, height);
        WritePng(artefacts + "_diff.png", diff, width, height);
        ADD_FAILURE() << path << ": " << bad << " of " << pixels << " pixels differ; wrote " << artefacts
                      << "_actual.png and " << artefacts << "_diff.png";
    }
}
