#pragma once

#include <vector>

namespace quorvel::platform {

// An image as 8-bit RGBA rows, top to bottom, no padding.
struct Image {
    int width { 0 };
    int height { 0 };
    std::vector<unsigned char> rgba;
};

}
