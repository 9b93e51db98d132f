#include "application_configuration.h"

#include <algorithm>
#include <cmath>

namespace quorvel::config {

namespace {

// How much of the pixel (x, y) a shape covers, from 4 × 4 samples.
template<typename Inside>
double coverage(int x, int y, Inside inside)
{
    int hits = 0;
    for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx)
            hits += inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
    }
    return hits / 16.0;
}

}

// The mark: a white ring with a tail on a rounded dark square.
platform::Image default_window_icon()
{
    constexpr int size = 32;
    platform::Image icon { .width = size, .height = size, .rgba = std::vector<unsigned char>(size * size * 4) };
    auto in_square = [](double px, double py) {
        constexpr double radius = 7, low = 1, high = 31;
        double cx = std::clamp(px, low + radius, high - radius), cy = std::clamp(py, low + radius, high - radius);
        return px >= low && px <= high && py >= low && py <= high && std::hypot(px - cx, py - cy) <= radius;
    };
    auto in_mark = [](double px, double py) {
        double distance = std::hypot(px - 16, py - 15.5);
        bool ring = distance >= 6 && distance <= 9;
        // The tail runs from the ring's lower right outwards.
        double t = ((px - 19) + (py - 19)) / 2;
        double off = std::abs((px - 19) - (py - 19)) / std::sqrt(2.0);
        bool tail = t >= 0 && t <= 4.5 && off <= 1.5;
        return ring || tail;
    };
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            double square = coverage(x, y, in_square);
            double mark = coverage(x, y, in_mark) * square;
            auto* pixel = &icon.rgba[std::size_t(y * size + x) * 4];
            // Dark slate under white; the colour is straight (not premultiplied).
            double r = 0x1f + (0xff - 0x1f) * mark, g = 0x29 + (0xff - 0x29) * mark, b = 0x37 + (0xff - 0x37) * mark;
            pixel[0] = static_cast<unsigned char>(std::lround(r));
            pixel[1] = static_cast<unsigned char>(std::lround(g));
            pixel[2] = static_cast<unsigned char>(std::lround(b));
            pixel[3] = static_cast<unsigned char>(std::lround(255 * square));
        }
    }
    return icon;
}

}
