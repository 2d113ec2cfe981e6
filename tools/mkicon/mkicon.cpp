// mkicon: draws the daemon's status icon, a round five-pin connector with its
// key notch, at 1x (22 x 22) and @2x into a resource folder.
//
//   mkicon FOLDER      writes FOLDER/statusIcon.png and FOLDER/statusIcon@2x.png
#include <cmath>
#include <cstdio>
#include <string>

#include "tools/mkskin/skin_canvas.h"
#include "tools/mkskin/skin_png.h"

namespace {

constexpr int SIZE = 22;
constexpr float GREY = 0.86f; // light, for the dark bars of the desktops

void Draw(SKIN_CANVAS* canvas)
{
    const float c = SIZE / 2.0f;
    Canvas_Fill(canvas, Shape_Ring(c, c, 9.5f, 1.8f), GREY, 1);
    // Five pins on an arc under the middle, as on a DIN connector.
    for (int i = 0; i < 5; i++) {
        float a = float(M_PI) * (0.15f + 0.175f * float(i));
        Canvas_Fill(canvas,
                    Shape_Circle(c + 5.6f * std::cos(a + float(M_PI)), c - 5.6f * std::sin(a + float(M_PI)), 1.25f),
                    GREY, 1);
    }
    // The key notch at the top.
    Canvas_Fill(canvas, Shape_RoundRect(c - 1.4f, 2.6f, c + 1.4f, 5.4f, 0.6f), GREY, 1);
}

bool Write(const std::string& folder, int scale)
{
    SKIN_CANVAS canvas;
    Canvas_Init(&canvas, SIZE, SIZE, scale);
    Draw(&canvas);
    std::string path = folder + (scale == 1 ? "/statusIcon.png" : "/statusIcon@2x.png");
    return SkinPng_Write(path.c_str(), &canvas) == 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: mkicon FOLDER\n");
        return 2;
    }
    return Write(argv[1], 1) && Write(argv[1], 2) ? 0 : 1;
}
