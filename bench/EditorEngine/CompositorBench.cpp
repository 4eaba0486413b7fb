// Frame compositor speed: a 1920x1080 source drawn into the default canvas,
// and into a zoomed, padded, shadowed 2150x1430 canvas with the drawn pointer
// and a webcam bubble. Frames after the first (caches warm) are timed; every
// heap allocation made while rendering is counted.
//
// "pool" runs render on a thread of Qt's global pool, where Qt draws on that
// one thread; "thread" runs it on a plain thread, where Qt splits large smooth
// draws across the pool.
#include "EditorEngine/FrameRenderer.h"
#include "Support/CanvasScene.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>
#include <QThreadPool>

#include <atomic>
#include <cstdlib>
#include <functional>

extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void* __libc_memalign(size_t, size_t);

namespace {
std::atomic<bool> counting{false};
std::atomic<long long> allocations{0};
void note() {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

// Every allocation in the process goes through these while the benchmark runs.
extern "C" void* malloc(size_t n) {
    note();
    return __libc_malloc(n);
}
extern "C" void* calloc(size_t a, size_t b) {
    note();
    return __libc_calloc(a, b);
}
extern "C" void* realloc(void* p, size_t n) {
    note();
    return __libc_realloc(p, n);
}
extern "C" void* memalign(size_t a, size_t n) {
    note();
    return __libc_memalign(a, n);
}
extern "C" int posix_memalign(void** out, size_t a, size_t n) {
    note();
    *out = __libc_memalign(a, n);
    return *out ? 0 : 12;
}
extern "C" void* aligned_alloc(size_t a, size_t n) {
    note();
    return __libc_memalign(a, n);
}

namespace {

using namespace vantrel;
using namespace vantrel::bench;

void run(benchmark::State& state, const EditorSettings& settings, bool webcam) {
    static const QImage source = makeSource();
    QImage cam(1280, 720, QImage::Format_RGB32);
    cam.fill(QColor(200, 120, 80));
    FrameRenderer r(makeMeta(true), settings);
    const CanvasDims d = r.dims(1920);
    double t = 2;
    for (int i = 0; i < 5; ++i) r.render(source, webcam ? &cam : nullptr, t += 1.0 / 60, d);  // warm
    long long frames = 0;
    allocations = 0;
    counting = true;
    for (auto _ : state) {
        const QImage& out = r.render(source, webcam ? &cam : nullptr, t, d);
        benchmark::DoNotOptimize(out.constBits());
        t += 1.0 / 60;
        if (t > 50) t = 2;
        ++frames;
    }
    counting = false;
    state.counters["canvas_w"] = d.canvasW;
    state.counters["canvas_h"] = d.canvasH;
    state.counters["allocs_per_frame"] = frames ? double(allocations.load()) / frames : 0;
}

void BM_DefaultCanvas(benchmark::State& state) { run(state, EditorSettings{}, false); }
void BM_ZoomedPadded(benchmark::State& state) { run(state, zoomedSettings(), true); }

}  // namespace

BENCHMARK(BM_DefaultCanvas)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ZoomedPadded)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const bool onPool = !(argc > 1 && std::string(argv[1]) == "thread");
    if (onPool) {
        // Qt draws on the calling thread when that is a pool thread.
        QThreadPool::globalInstance()->start([] { benchmark::RunSpecifiedBenchmarks(); });
        QThreadPool::globalInstance()->waitForDone();
    } else {
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return 0;
}
