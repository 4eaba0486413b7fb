// The transcript panel of a three-hour recording with 10,000 words and
// 2,000 captions, on one core:
//  - opening: the panel made, laid out and painted, the first time (the
//    words measured) and again (the widths kept);
//  - a playback tick: one 60 Hz step of the playhead, the panel's reaction
//    and the paint of what changed, over ten minutes of playback; p99 of
//    the ticks that moved the highlight (and of all ticks).
// Last line: transcript_tick_ms=<p99>.
#include "Design/Fonts/FontLoader.h"
#include "Design/Springs.h"
#include "Editor/Store/EditorStore.h"
#include "Editor/Inspector/TranscriptPanel.h"
#include "Editor/Inspector/WordChips.h"
#include "Platform/Core/Scheduler.h"
#include "Platform/Core/SettingsStore.h"
#include "Support/Timing.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLayout>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

using namespace vantrel;
using namespace vantrel::bench;

namespace {

const char* const kVocabulary[] = {"so",     "today",  "we",         "look",  "at",    "how",    "the",
                                   "new",    "export", "dialog",     "works", "and",   "why",    "it",
                                   "feels",  "faster", "especially", "when",  "you",   "choose", "a",
                                   "custom", "size",   "for",        "your",  "video", "um",     "right"};

// The inspector column's content: the panel 286 points wide.
std::unique_ptr<QWidget> host(EditorStore& store) {
    auto w = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(w.get());
    column->setContentsMargins(16, 16, 16, 16);
    column->addWidget(new TranscriptPanel(store));
    column->addStretch(1);
    w->resize(318, 900);
    return w;
}

// Counts the paints of the word chips.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// Lets every queued layout and paint happen.
void drain() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FontLoader::registerBundledFonts();
    Springs::setAnimationsEnabled(false);
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();

    VantrelMeta meta;
    meta.duration = 3 * 3600;
    meta.width = 1920;
    meta.height = 1080;
    meta.hasAudio = true;
    VirtualScheduler clock;
    SettingsStore prefs(dir.filePath("prefs.ini"));
    EditorServices services;
    services.scheduler = &clock;
    services.settingsStore = &prefs;
    EditorStore store(Session{folder, meta, {}}, services);

    constexpr int wordCount = 10'000, captionCount = 2'000;
    const double step = meta.duration / wordCount;
    std::vector<CaptionWord> words;
    for (int i = 0; i < wordCount; ++i)
        words.push_back({kVocabulary[size_t(i) % std::size(kVocabulary)], i * step, i * step + step * 0.7});
    store.edit([&](EditorSettings& s) {
        const double length = meta.duration / captionCount;
        for (int i = 0; i < captionCount; ++i)
            s.captions.push_back(
                {"c" + std::to_string(i), i * length, i * length + length * 0.9, "Caption text", std::nullopt});
        for (int i = 0; i < 200; ++i) s.removedRanges.push_back({i * 50.0, i * 50.0 + 2});
    });
    store.setTranscriptWords(words);

    // Opening, first and again.
    for (const char* label : {"open_first_ms", "open_again_ms"}) {
        const auto t0 = Clock::now();
        auto w = host(store);
        w->show();
        drain();
        std::printf("%s=%.2f\n", label, ms(Clock::now() - t0));
    }

    // Ten minutes of playback ticks over the words in view (the list scrolled
    // to its top, its first two minutes played again and again), so that
    // the highlight moves between chips that are painted.
    auto w = host(store);
    w->show();
    drain();
    PaintCounter counter;
    w->findChild<WordChips*>()->installEventFilter(&counter);
    std::vector<double> ticks, changed;
    for (int i = 0; i < 600 * 60; ++i) {
        const double t = (i % (120 * 60)) / 60.0;
        const int before = counter.paints;
        const auto t0 = Clock::now();
        store.setCurrentTime(t);
        drain();
        ticks.push_back(ms(Clock::now() - t0));
        if (counter.paints != before) changed.push_back(ticks.back());
    }
    std::sort(changed.begin(), changed.end());
    std::sort(ticks.begin(), ticks.end());
    std::printf("ticks=%zu repainted=%zu\n", ticks.size(), changed.size());
    std::printf("any_tick_p99_ms=%.3f\n", ticks[ticks.size() * 99 / 100]);
    if (changed.empty()) return 1;  // the highlight never moved: nothing was measured
    std::printf("transcript_tick_ms=%.3f\n", changed[changed.size() * 99 / 100]);
    return 0;
}
