#pragma once
// Filling holes in a picture from the colours around them: where the
// application's own windows are left out of a frame and nothing else (no
// wallpaper, no other window) shows what lies beneath, the viewer sees the
// surroundings carried across instead of a black box.
#include <cstdint>
#include <vector>

namespace vantrel {

struct HoleRect {
    int x, y, width, height;
};

// Fills every pixel of `holes` in a 32-bit picture (blue, green, red, unused)
// from the nearest pixels of the bare background on its row and its column
// (outside the holes and the `covered` rectangles, where other windows lie),
// each weighed by the inverse of its distance: a plain colour stays plain and
// a linear gradient runs on through the hole, and a window beside the hole
// does not bleed into it. A pixel with no bare background on its row or
// column takes the nearest pixels outside the holes instead; one with
// nothing around it at all (the hole covers the picture) a neutral grey. The
// unused byte is left as it is.
void fillFromSurroundings(uint8_t* pixels, int width, int height, int stride, const std::vector<HoleRect>& holes,
                          const std::vector<HoleRect>& covered = {});

}  // namespace vantrel
