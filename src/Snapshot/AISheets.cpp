// Contact sheets drawn by the real compositor over a real frame of the
// recording: every overlay template in the three overlay themes, the caption
// looks, and a checklist whose rows tick at given times.
#include "AI/Captioner.h"
#include "EditorEngine/FrameRenderer.h"
#include "Export/Exporter.h"
#include "Model/OverlayItem.h"
#include "Platform/Media/FrameGrabber.h"
#include "Snapshot/AISnapshots.h"
#include "Snapshot/SnapshotCapture.h"

#include <QtGui/QPainter>

#include <cmath>

namespace vantrel::AISnapshots {

namespace {

// One cell of a sheet. It holds a full copy of the settings, so changing one tile leaves the
// others alone.
struct Tile {
    EditorSettings settings;
    double time;
};

// The name is used twice: for the PNG that is written and in the text that reports a failure.
struct Sheet {
    std::string name;
    std::vector<Tile> tiles;
};

// Stretches the sample item over 0 to 6 s, so that the tile times 0.25 and 2.6 fall inside it.
// Kinds that use a point get a fixed one near the upper right.
OverlayItem sheetItem(OverlayKind kind, const std::string& id) {
    OverlayItem item = sample(kind);
    item.id = id;
    item.startTime = 0;
    item.endTime = 6;
    if (usesPoint(kind)) {
        item.x = 0.8;
        item.y = 0.16;
    }
    return item;
}

// Lists the tiles of five sheets without drawing anything: dark, light, glass, captions and
// checklist ticks. Each tile starts from a copy of the base settings.
std::vector<Sheet> sheets(const EditorSettings& base, double duration) {
    std::vector<Sheet> out;
    const auto kinds = allCases<OverlayKind>();

    Sheet dark{"ai-overlays-dark", {}};
    // Theme and accent stay as the base has them here, while the light and glass sheets set both.
    // With two tiles per kind, a row of four shows two kinds.
    for (OverlayKind kind : kinds) {
        EditorSettings s = base;
        OverlayItem item = sheetItem(kind, "sheet-" + std::string(rawValue(kind)));
        // The settled tile at 2.6 s then falls between the second and third times.
        if (kind == OverlayKind::chapterBar) item.itemTimes = std::vector<double>{0, 1.5, 4};
        s.overlays = {item};
        // Entering, then settled.
        dark.tiles.push_back({s, 0.25});
        dark.tiles.push_back({s, 2.6});
    }
    out.push_back(std::move(dark));

    for (auto [theme, accent] :
         {std::pair{OverlayTheme::light, "#ff7a1a"}, std::pair{OverlayTheme::glass, "#34d399"}}) {
        const std::string themeName(rawValue(theme));
        Sheet sheet{"ai-overlays-" + themeName, {}};
        for (OverlayKind kind : kinds) {
            EditorSettings s = base;
            s.overlays = {sheetItem(kind, "sheet-" + themeName + "-" + std::string(rawValue(kind)))};
            s.overlayStyle.theme = theme;
            s.overlayStyle.accent = accent;
            sheet.tiles.push_back({s, 2.6});
        }
        out.push_back(std::move(sheet));
    }

    // The phrase "So today I'm going to show you how to deploy your app."
    const auto words = scriptedWords();
    // The end iterator is exclusive, so this takes words 6 to 17, the twelve words of the second
    // phrase.
    const std::vector<CaptionWord> phrase(words.begin() + 6, words.begin() + 18);
    const auto captions = Captioner::group(phrase, duration);
    Sheet looks{"ai-captions", {}};
    for (CaptionLook look : allCases<CaptionLook>()) {
        EditorSettings s = base;
        s.captions = captions;
        s.captionLook = look;
        // Both times lie 0.05 s into a word that lasts 0.22 s: 2.70 in "today" and 3.45 in "to".
        // The two tiles thus show the same look on different words.
        looks.tiles.push_back({s, words[7].start + 0.05});
        looks.tiles.push_back({s, words[10].start + 0.05});
    }
    out.push_back(std::move(looks));

    OverlayItem timed;
    timed.id = "sheet-ck-timed";
    timed.kind = OverlayKind::checklist;
    timed.title = "Before you ship";
    timed.items = {"Write the README", "Add a demo GIF", "Tag a release"};
    timed.startTime = 0;
    timed.endTime = 6;
    timed.itemTimes = std::vector<double>{1, 2, 3};
    Sheet ticks{"ai-checklist-ticks", {}};
    // Two times come before the first tick at 1 s, two between the first and second, one after the
    // second and one after the third. The last two come close to the item's end at 6 s. Eight
    // tiles fill two rows.
    for (double t : {0.15, 0.6, 1.1, 1.6, 2.1, 3.3, 5.7, 5.9}) {
        EditorSettings s = base;
        s.overlays = {timed};
        ticks.tiles.push_back({s, t});
    }
    out.push_back(std::move(ticks));
    return out;
}

}  // namespace

// Decodes one frame, at 1 s, and uses it under all tiles whatever their own time, so only the
// overlays and captions change with time. Without that frame no sheet can be drawn, and a single
// text says so.
std::vector<std::string> renderSheets(const Session& session) {
    const VantrelMeta& meta = session.meta;
    std::optional<VideoFrame> frame;
    if (auto grabber = FrameGrabber::open((session.directory / meta.video).string()))
        frame = grabber.value()->frameAt(1.0);
    if (!frame || frame->image.isNull()) return {"ai sheets: decode frame"};

    EditorSettings base;
    base.trimEnd = meta.duration;
    base.watermarkEnabled = false;

    std::vector<std::string> failures;
    for (const Sheet& sheet : sheets(base, meta.duration)) {
        // Rounds up to whole rows of four: 5 tiles give 8 / 4 = 2 rows, and 8 tiles give 11 / 4 =
        // 2.
        const int rows = int(sheet.tiles.size() + 3) / 4;
        QImage out;
        double w = 0, h = 0;
        // Declared after the image it paints on, so it is destroyed first. A painter must not
        // outlive its device.
        QPainter painter;
        for (size_t i = 0; i < sheet.tiles.size(); ++i) {
            const Tile& tile = sheet.tiles[i];
            FrameRenderer renderer(meta, tile.settings);
            const CanvasDims d = renderer.dims(Exporter::baseSize(tile.settings.exportResolution));
            // The result is drawn within this pass, while the renderer that returned it is still
            // alive.
            const QImage& image = renderer.render(frame->image, nullptr, tile.time, d);
            if (out.isNull()) {
                // Every tile of a sheet has the same canvas; the sheet is made at
                // half its size, so each tile shows at half the output's resolution.
                w = d.canvasW;
                h = d.canvasH;
                // Four columns at half width make 2 * w, and each row adds h / 2. Eight tiles of a
                // 1920 by 1080 canvas give a sheet of 3840 by 1080.
                out = QImage(int(std::lround(2 * w)), int(std::lround(rows * h / 2)), QImage::Format_RGB32);
                if (out.isNull()) break;
                out.fill(QColor::fromRgbF(0.1, 0.1, 0.1));
                painter.begin(&out);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                // With this scale set, tiles are placed and drawn in full canvas units, and the
                // painter halves both position and size.
                painter.scale(0.5, 0.5);
            }
            // The cell keeps the dark grey fill, and the later tiles keep their places because the
            // position comes from the index.
            if (image.isNull()) continue;
            painter.drawImage(QPointF(double(i % 4) * w, double(i / 4) * h), image);
        }
        if (painter.isActive()) painter.end();
        // Still null when the sheet had no tiles or its image could not be allocated.
        if (out.isNull()) {
            failures.push_back("ai sheet " + sheet.name + " render");
            continue;
        }
        SnapshotHarness::writePNG(out, sheet.name);
    }
    return failures;
}

}  // namespace vantrel::AISnapshots
