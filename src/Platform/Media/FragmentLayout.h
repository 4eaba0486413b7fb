#pragma once
// How much of a fragmented movie holds whole fragments. The movies a take
// writes while it records (the screen movie, the webcam and the microphone)
// are chains of top-level boxes: 'ftyp', 'moov', then fragments, each a 'moof'
// followed by its 'mdat'. Every box begins with its size, written before
// anything in it, so a writer that stops in the middle (a crash, a full disk)
// leaves the chain whole up to the fragment it was writing, and only that
// last fragment runs past the end of the file. A size that is wrong in the
// middle of the chain is damage instead: whole fragments still follow it.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace vantrel {

struct FragmentLayout {
    enum class Kind {
        unfragmented,  // no chain of boxes from 'ftyp' with fragments in it: nothing is known
        whole,         // the chain reaches the end of the file
        torn,          // the last fragment was cut off while it was written
        damaged,       // the chain breaks, and whole fragments follow the break
    };
    Kind kind = Kind::unfragmented;
    // The bytes to keep: the whole file, or, when torn, up to where the torn
    // fragment begins.
    int64_t end = 0;
    // Where the last fragment before `end` begins; 0 without one.
    int64_t lastFragment = 0;
    // errno of a read the system refused: nothing else is then known.
    int readError = 0;

    // pread(2) on the open file `fd`: the bytes read, 0 at its end, or -1 with errno set.
    using ReadAt = std::function<ssize_t(int fd, void* buffer, size_t size, off_t offset)>;
    using ReadFunction = ssize_t (*)(int fd, void* buffer, size_t size, off_t offset);

    // The layout of the `size` bytes of the open file `fd`, read through `read`.
    static FragmentLayout of(int fd, int64_t size, const ReadAt& read);

    // Cuts the movie at `movie` back to its whole fragments when its last one
    // is torn, so that it reads without an error to its end; any other movie
    // is left as it is. A cut needs no free space. Empty when the movie is
    // as it should be (or there is none), else why it could not be cut.
    // Walking a long movie reads every fragment's header: `stopped` is asked
    // before each read, and once it says so the movie is left as it was.
    static std::string cutTornEnd(const std::filesystem::path& movie, const std::function<bool()>& stopped = {});

    // The reads cutTornEnd makes go through `read` (pread(2) unless another
    // is put in place); returns the one in place before. For tests.
    static ReadFunction setReadFunction(ReadFunction read);
};

}  // namespace vantrel
