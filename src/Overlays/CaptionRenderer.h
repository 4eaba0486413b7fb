#pragma once
// Word-timed captions in four looks (the plain "pill" look is the text
// sprite's, though every look has its parameters here): a segment's words are
// cut into short chunks that follow the speech, wrapped into centred lines and
// drawn in a heavy typeface with optional outline, shadow and dark backing,
// the word being spoken highlighted. Finished images are cached process-wide
// (64 images); safe to call from several threads at once.
#include "Model/EditorEnums.h"
#include "Model/TimedRecords.h"

#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtGui/QImage>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QPainter;

namespace vantrel {

// The parameters of a caption look.
struct CaptionLookSpec {
    double size{};         // font size as a fraction of the video's shorter side
    bool uppercase{};      // words shown in capitals
    double outline{};      // black outline strength relative to the font size; 0 = none, no shadow
    double activeScale{};  // size factor of the word being spoken
    double centerY{};      // centre of the block, fraction of the video height from its top
    double backing{};      // opacity of the black rounded box; 0 = none
    int perChunk{};        // words shown at a time; 0 = the whole text at once
    bool highlightActive{};
    bool operator==(const CaptionLookSpec&) const = default;
};

const CaptionLookSpec& captionLookSpec(CaptionLook look);
// The highlight colour when the project sets none.
std::string_view defaultCaptionHighlight(CaptionLook look);

namespace CaptionRenderer {

struct Chunk {
    std::vector<std::string> words;
    std::optional<int> active;  // index into `words` of the word being spoken
    bool operator==(const Chunk&) const = default;
};

// The group of `perChunk` words on screen at t: groups are counted from the
// first word and the next group shows once its first word begins. Nothing
// without word timings or when perChunk <= 0. Words are taken in time order,
// whatever order they arrive in.
std::optional<Chunk> chunk(const CaptionSegment& segment, double t, int perChunk);

struct Rendered {
    QImage image;  // premultiplied ARGB32
    QRectF rect;   // canvas rectangle, the image's size
};

// The caption image of the segment at t and where it goes on the canvas
// (centred on the video, its middle at the look's height). Nothing when the
// font would be under 4 px, when there are no words or when drawing fails.
std::optional<Rendered> image(const CaptionSegment& segment, double t, CaptionLook look,
                              const std::optional<std::string>& highlight, const QRectF& video);

// Draws `image` onto a canvas painter at its place.
void draw(QPainter& painter, const CaptionSegment& segment, double t, CaptionLook look,
          const std::optional<std::string>& highlight, const QRectF& video);

// The cache key of one caption picture.
std::string cacheKey(CaptionLook look, double fontSize, double videoWidth, std::uint32_t highlight,
                     std::optional<int> active, const std::vector<std::string>& words);

// Geometry of a caption block from its words' measured sizes (whole pixels).
struct Block {
    struct Placed {
        int word{};
        QRectF rect;  // where the word's text is drawn, top-left of the bitmap
    };
    std::vector<std::vector<int>> lines;  // word indices per line
    double width{};                       // bw
    double height{};                      // bh
    std::vector<Placed> words;
};
Block layoutBlock(const std::vector<QSizeF>& wordSizes, const CaptionLookSpec& spec, double size, double maxWidth);

// Words longer lists than this are cut before drawing.
inline constexpr std::size_t kMaxCaptionWords = 200;

}  // namespace CaptionRenderer
}  // namespace vantrel
