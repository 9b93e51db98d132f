#pragma once

namespace quorvel::platform {

struct Point {
    double x { 0 };
    double y { 0 };
    bool operator==(Point const&) const = default;
};

struct Size {
    double width { 0 };
    double height { 0 };
    bool operator==(Size const&) const = default;
};

// One coordinate space for every frame, screen and pointer location: the
// desktop's global logical pixels, origin at the top-left corner of the
// primary screen, y growing downwards.
struct Rect {
    double x { 0 };
    double y { 0 };
    double width { 0 };
    double height { 0 };
    bool operator==(Rect const&) const = default;

    // Half-open on both axes, so a point on the edge shared by two screens
    // belongs to exactly one of them.
    bool contains(Point p) const
    {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
};

struct Screen {
    Rect frame;
    Rect work_area;
    double scale_factor { 1 };
    bool is_primary { false };
};

}
