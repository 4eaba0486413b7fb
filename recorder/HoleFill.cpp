#include "recorder/HoleFill.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

namespace vantrel {

namespace {

struct Sample {
    int at = -1;  // the coordinate along the row or column; -1: none
    uint8_t b = 0, g = 0, r = 0;
};

// The hole holding (x, y), if any.
const HoleRect* holeAt(const std::vector<HoleRect>& holes, int x, int y) {
    for (const HoleRect& h : holes)
        if (x >= h.x && x < h.x + h.width && y >= h.y && y < h.y + h.height) return &h;
    return nullptr;
}

}  // namespace

void fillFromSurroundings(uint8_t* pixels, int width, int height, int stride, const std::vector<HoleRect>& holes,
                          const std::vector<HoleRect>& covered) {
    std::vector<HoleRect> obstacles = holes;
    obstacles.insert(obstacles.end(), covered.begin(), covered.end());
    auto pixel = [&](int x, int y) { return pixels + size_t(y) * size_t(stride) + size_t(x) * 4; };
    auto sample = [&](int x, int y, int at) {
        const uint8_t* p = pixel(x, y);
        return Sample{at, p[0], p[1], p[2]};
    };
    // The first pixel outside every rectangle of `in` from (x, y) on,
    // stepping by (dx, dy); a rectangle met on the way is stepped over whole.
    auto nearest = [&](const std::vector<HoleRect>& in, int x, int y, int dx, int dy) {
        while (x >= 0 && x < width && y >= 0 && y < height) {
            const HoleRect* h = holeAt(in, x, y);
            if (!h) return sample(x, y, dx ? x : y);
            if (dx < 0) x = h->x - 1;
            else if (dx > 0) x = h->x + h->width;
            else if (dy < 0) y = h->y - 1;
            else y = h->y + h->height;
        }
        return Sample{};
    };

    for (const HoleRect& hole : holes) {
        const int x0 = std::max(hole.x, 0), y0 = std::max(hole.y, 0);
        const int x1 = std::min(hole.x + hole.width, width), y1 = std::min(hole.y + hole.height, height);
        if (x0 >= x1 || y0 >= y1) continue;
        // What lies left and right of each row, above and below each column
        // (the bare background, and the nearest pixels outside the holes),
        // read before anything of this hole is written.
        struct Sides {
            std::vector<Sample> left, right, above, below;
        } bare, near;
        for (int y = y0; y < y1; ++y) {
            bare.left.push_back(nearest(obstacles, x0 - 1, y, -1, 0));
            bare.right.push_back(nearest(obstacles, x1, y, 1, 0));
            near.left.push_back(nearest(holes, x0 - 1, y, -1, 0));
            near.right.push_back(nearest(holes, x1, y, 1, 0));
        }
        for (int x = x0; x < x1; ++x) {
            bare.above.push_back(nearest(obstacles, x, y0 - 1, 0, -1));
            bare.below.push_back(nearest(obstacles, x, y1, 0, 1));
            near.above.push_back(nearest(holes, x, y0 - 1, 0, -1));
            near.below.push_back(nearest(holes, x, y1, 0, 1));
        }
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                double b = 0, g = 0, r = 0, weights = 0;
                auto add = [&](const Sample& s, int from) {
                    if (s.at < 0) return;
                    const double w = 1.0 / std::max(1, std::abs(from - s.at));
                    b += w * s.b;
                    g += w * s.g;
                    r += w * s.r;
                    weights += w;
                };
                for (const Sides* sides : {&bare, &near}) {
                    add(sides->left[size_t(y - y0)], x);
                    add(sides->right[size_t(y - y0)], x);
                    add(sides->above[size_t(x - x0)], y);
                    add(sides->below[size_t(x - x0)], y);
                    if (weights > 0) break;
                }
                uint8_t* p = pixel(x, y);
                if (weights == 0) {
                    p[0] = p[1] = p[2] = 0x80;
                    continue;
                }
                p[0] = uint8_t(b / weights + 0.5);
                p[1] = uint8_t(g / weights + 0.5);
                p[2] = uint8_t(r / weights + 0.5);
            }
        }
    }
}

}  // namespace vantrel
