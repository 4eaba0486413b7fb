/*
 * Turns a recording's sound into timed words and groups words into caption lines. The calling
 * thread decodes the audio once and cuts out the planned pieces, while worker threads, each with
 * its own recogniser, take them from a bounded queue. Results are stored by piece index, so they
 * come out in time order whichever worker finishes first. A failure in any worker stops the queue,
 * and the error is rethrown to the caller once all threads have ended.
 */
#include "AI/Captioner.h"

#include "AI/SpokenText.h"
#include "AI/UtterancePieces.h"
#include "Audio/AudioLevels.h"
#include "Model/Uuid.h"
#include "Platform/Base/Quitting.h"
#include "Platform/Base/VantrelError.h"
#include "Platform/Media/AudioDecoder.h"
#include "Platform/Speech/PocketSphinxRecognizer.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace vantrel::Captioner {

namespace {

constexpr int kRate = SpeechRecognizer::sampleRate;

[[noreturn]] void fail(const char* message) { throw VantrelError(errorCode, message); }

// A factory that throws a SpeechError and one that returns null end in the same message for the
// user.
std::unique_ptr<SpeechRecognizer> makeRecognizer(const SpeechRecognizerFactory& factory) {
    try {
        auto r = factory();
        if (!r) fail(unavailableMessage);
        return r;
    } catch (const SpeechError&) {
        fail(unavailableMessage);
    }
}

// One piece of sound on its way to a recogniser.
struct Job {
    // The piece this sound came from; the result is stored under it, as jobs may finish out of
    // order.
    size_t index;
    std::vector<int16_t> samples;
};

// Pieces handed from the reading thread to the workers. Bounded, so reading
// never runs far ahead of recognition and memory stays flat however long the
// recording is.
class JobQueue {
public:
    explicit JobQueue(size_t capacity) : capacity_(capacity) {}

    // False when the work was stopped.
    bool push(Job job) {
        std::unique_lock lock(m_);
        // Waits while the queue is full. The stop flag is part of the condition, or the reader
        // would sleep on after the workers have gone.
        spaceFree_.wait(lock, [&] { return stopped_ || jobs_.size() < capacity_; });
        if (stopped_) return false;
        jobs_.push_back(std::move(job));
        jobReady_.notify_one();
        return true;
    }
    std::optional<Job> pop() {
        std::unique_lock lock(m_);
        jobReady_.wait(lock, [&] { return stopped_ || closed_ || !jobs_.empty(); });
        // A stop drops whatever is still queued, while a close lets the workers empty the queue
        // first and only then returns nothing.
        if (stopped_ || jobs_.empty()) return std::nullopt;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        spaceFree_.notify_one();
        return job;
    }
    // No more jobs will come; workers finish what is queued.
    void close() {
        std::lock_guard lock(m_);
        closed_ = true;
        jobReady_.notify_all();
    }
    // Everything stops: a worker failed.
    void stop(std::exception_ptr error) {
        std::lock_guard lock(m_);
        // The first error is kept. Failures that follow in other workers do not replace it.
        if (!error_) error_ = std::move(error);
        stopped_ = true;
        jobReady_.notify_all();
        spaceFree_.notify_all();
    }
    std::exception_ptr error() {
        std::lock_guard lock(m_);
        return error_;
    }

private:
    std::mutex m_;
    std::condition_variable jobReady_, spaceFree_;
    std::deque<Job> jobs_;
    size_t capacity_;
    bool closed_ = false, stopped_ = false;
    std::exception_ptr error_;
};

void toPcm(const float* in, size_t count, std::vector<int16_t>& out) {
    for (size_t i = 0; i < count; ++i) {
        // Clamping keeps the product inside 16 bits: a sample of 1.5 becomes 32767 instead of
        // overflowing.
        const float v = std::clamp(in[i], -1.0f, 1.0f);
        out.push_back(int16_t(std::lrint(v * 32767.0f)));
    }
}

}  // namespace

std::vector<CaptionWord> transcribeWords(const std::filesystem::path& url, const Progress& progress,
                                         const Engine& engine) {
    const SpeechRecognizerFactory factory = engine.recognizers ? engine.recognizers : PocketSphinxRecognizer::factory();
    // The first recogniser proves the engine runs before any audio is read.
    auto first = makeRecognizer(factory);

    if (progress) progress("Preparing audio…");
    const auto levels = AudioLevels::measure(url);
    Quitting::check();
    if (!levels) fail(unreadableMessage);
    auto decoder = AudioDecoder::open(url.string(), AudioFormat{kRate, 1});
    if (!decoder) fail(unreadableMessage);
    const auto pieces = UtterancePieces::plan(*levels, engine.maxPieceSeconds);

    if (progress) progress("Listening…");
    if (pieces.empty()) return {};

    // Zero or less means one worker per hardware thread. hardware_concurrency may return 0 when it
    // cannot tell, hence the floor of one; there are also never more workers than pieces.
    int workers = engine.workers > 0 ? engine.workers : int(std::max(1u, std::thread::hardware_concurrency()));
    workers = std::min<int>(workers, int(pieces.size()));
    JobQueue queue(size_t(workers) * 2);
    // Sized before the threads start and never resized, so each worker can write its own element
    // without a lock.
    std::vector<std::vector<RecognizedWord>> heard(pieces.size());
    std::mutex doneLock;
    size_t done = 0;

    // The body of each thread. The first gets the recogniser already made above; the others
    // receive null and make their own here, so that setup runs in parallel too.
    auto work = [&](std::unique_ptr<SpeechRecognizer> recognizer) {
        try {
            if (!recognizer) recognizer = makeRecognizer(factory);
            while (auto job = queue.pop()) {
                Quitting::check();
                heard[job->index] = recognizer->recognize(job->samples.data(), job->samples.size());
                // The lock is held through the callback as well, so the reported share only rises
                // and calls never overlap.
                std::lock_guard lock(doneLock);
                ++done;
                if (engine.listened) engine.listened(double(done) / double(pieces.size()));
            }
        } catch (...) {
            // An exception leaving a thread would end the program, so it is handed to the queue,
            // which also wakes the reader if it is waiting in push.
            queue.stop(std::current_exception());
        }
    };
    std::vector<std::jthread> pool;
    pool.emplace_back(work, std::move(first));
    for (int w = 1; w < workers; ++w) pool.emplace_back(work, nullptr);

    // Read the sound once, front to back, handing each piece to the workers
    // and dropping the silence between pieces.
    AudioDecoder& audio = *decoder.value();
    int64_t position = 0;  // samples read so far
    std::vector<float> chunk(kRate / 2);
    for (size_t i = 0; i < pieces.size(); ++i) {
        // Positions are counted in samples at the recogniser's rate. Pieces must be in time order
        // and must not overlap, because the decoder is read forwards only.
        const int64_t from = std::llround(pieces[i].start * kRate);
        const int64_t to = std::llround(pieces[i].end * kRate);
        Job job{i, {}};
        job.samples.reserve(size_t(std::max<int64_t>(0, to - from)));
        bool ended = false;
        while (position < to) {
            if (Quitting::requested()) {
                // Quitting goes through the queue like a worker's failure, so that the threads are
                // stopped and joined before it is thrown.
                queue.stop(std::make_exception_ptr(Quitting::Abandoned()));
                ended = true;
                break;
            }
            // Never reads past the end of this piece; the samples after it may belong to the next
            // one.
            const size_t want = size_t(std::min<int64_t>(int64_t(chunk.size()), to - position));
            const size_t got = audio.read(chunk.data(), want);
            if (got == 0) {
                ended = true;
                break;
            }
            // Drops the part of the chunk before the piece. At position 8000 with from at 10000, a
            // read of 4000 samples skips 2000 and keeps 2000; a chunk wholly in the silence is
            // skipped entirely.
            const int64_t skip = std::clamp<int64_t>(from - position, 0, int64_t(got));
            toPcm(chunk.data() + skip, got - size_t(skip), job.samples);
            position += int64_t(got);
        }
        // When the sound ends early, what was read of the last piece is still handed over before
        // the loop stops.
        if (!job.samples.empty() && !queue.push(std::move(job))) break;
        if (ended) break;
    }
    queue.close();
    // Clearing the pool joins every thread. Only then are heard and the stored error complete and
    // free to read without a lock.
    pool.clear();
    if (auto error = queue.error()) std::rethrow_exception(error);

    std::vector<CaptionWord> words;
    // A recogniser counts time from the start of its piece, so the piece's start is added: a word
    // at 0.4 in a piece starting at 12.0 lies at 12.4.
    for (size_t i = 0; i < pieces.size(); ++i)
        for (auto& w : heard[i])
            words.push_back({std::move(w.text), pieces[i].start + w.start, pieces[i].start + w.end});
    // Everything downstream (captions, the transcript, the analysis) reads
    // sentences, not the recogniser's bare dictionary words.
    return SpokenText::readable(words);
}

std::vector<CaptionSegment> transcribe(const std::filesystem::path& url, double duration, const Progress& progress,
                                       const Engine& engine) {
    return group(transcribeWords(url, progress, engine), duration);
}

// Fills a line word by word and closes it when the next word comes after a pause, would be the
// eighth, or would stretch the line too far. Words must be in time order.
std::vector<CaptionSegment> group(const std::vector<CaptionWord>& words, double duration) {
    std::vector<CaptionSegment> out;
    std::vector<CaptionWord> line;
    double lineStart = 0, lastEnd = 0;
    auto close = [&] {
        std::string text;
        for (size_t k = 0; k < line.size(); ++k) text += (k ? " " : "") + line[k].text;
        // A line stays up for at least 0.6 s but never past the recording's end: a word from 5.0
        // to 5.2 shows until 5.6, or until 5.5 if the duration is 5.5.
        out.push_back({newUuidString(), lineStart, std::min(std::max(lastEnd, lineStart + 0.6), duration),
                       std::move(text), std::move(line)});
        // The words were moved out above; clearing puts the list back into a known empty state for
        // the next line.
        line.clear();
    };
    for (const auto& w : words) {
        // An empty line is never closed, so one word longer than 3.2 s still gets a line to
        // itself.
        if (!line.empty() && (w.start - lastEnd > 0.7 || line.size() > 6 || w.end - lineStart > 3.2)) close();
        if (line.empty()) lineStart = w.start;
        line.push_back(w);
        lastEnd = w.end;
    }
    // The last line has no following word to close it.
    if (!line.empty()) close();
    return out;
}

}  // namespace vantrel::Captioner
