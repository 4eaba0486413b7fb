#include "Platform/Media/FragmentLayout.h"

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

namespace vantrel {

namespace {

uint64_t bigEndian(const unsigned char* bytes, int count) {
    uint64_t v = 0;
    for (int i = 0; i < count; ++i) v = v << 8 | bytes[i];
    return v;
}

bool isType(const unsigned char* bytes, const char* type) { return std::memcmp(bytes, type, 4) == 0; }

// Top-level boxes are named by four letters, digits or spaces: anything else
// where a box should begin is not one.
bool plausibleType(const unsigned char* bytes) {
    return std::all_of(bytes, bytes + 4, [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ';
    });
}

class Reader {
public:
    Reader(int fd, int64_t size, const FragmentLayout::ReadAt& read) : fd_(fd), size_(size), read_(read) {}

    int64_t size() const { return size_; }
    int error() const { return error_; }

    // Up to `count` bytes at `at`, fewer only at the end of the file: how
    // many, or -1 when the system refused a read.
    int64_t get(unsigned char* buffer, int64_t count, int64_t at) {
        count = std::min(count, size_ - at);
        int64_t done = 0;
        while (done < count) {
            errno = 0;
            const ssize_t n = read_(fd_, buffer + done, size_t(count - done), off_t(at + done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                error_ = errno ? errno : EIO;
                return -1;
            }
            if (n == 0) break;
            done += n;
        }
        return done;
    }

private:
    int fd_;
    int64_t size_;
    const FragmentLayout::ReadAt& read_;
    int error_ = 0;
};

// A box's header: the size the box gives itself (a large one in 8 bytes
// after the type), the header's length and the box's type. A size of 0 says
// that the box runs to the end of the file: it is given as that size, and
// `toEnd` is set.
struct Header {
    uint64_t size = 0;
    int length = 8;
    bool toEnd = false;
    unsigned char type[4]{};
};

// How a read went: `cutOff` when the end of the file came first.
enum class Read { ok, cutOff, refused };

Read readHeader(Reader& in, int64_t at, Header& header) {
    unsigned char bytes[16];
    const int64_t n = in.get(bytes, 16, at);
    if (n < 0) return Read::refused;
    if (n < 8) return Read::cutOff;
    std::memcpy(header.type, bytes + 4, 4);
    header.size = bigEndian(bytes, 4);
    header.length = 8;
    header.toEnd = false;
    if (header.size == 1) {
        if (n < 16) return Read::cutOff;
        header.size = bigEndian(bytes + 8, 8);
        header.length = 16;
    } else if (header.size == 0) {
        header.size = uint64_t(in.size() - at);
        header.toEnd = true;
    }
    return Read::ok;
}

// Whether a box of `header` at `at` is one: a name, and a size that holds its
// header and ends inside the file.
bool wellFormed(const Reader& in, int64_t at, const Header& header) {
    return plausibleType(header.type) && header.size >= uint64_t(header.length) &&
           header.size <= uint64_t(in.size() - at);
}

// Whether a whole fragment begins at `at`: a 'moof' that opens with its
// 'mfhd', followed by an 'mdat', both inside the file.
Read wholeFragmentAt(Reader& in, int64_t at, bool& whole) {
    whole = false;
    Header moof;
    switch (readHeader(in, at, moof)) {
        case Read::refused: return Read::refused;
        case Read::cutOff: return Read::ok;
        case Read::ok: break;
    }
    if (!isType(moof.type, "moof") || moof.size < uint64_t(moof.length) + 16 || !wellFormed(in, at, moof))
        return Read::ok;
    unsigned char mfhd[8];
    const int64_t n = in.get(mfhd, 8, at + moof.length);
    if (n < 0) return Read::refused;
    if (n < 8 || !isType(mfhd + 4, "mfhd") || bigEndian(mfhd, 4) != 16) return Read::ok;
    Header mdat;
    const int64_t mdatAt = at + int64_t(moof.size);
    switch (readHeader(in, mdatAt, mdat)) {
        case Read::refused: return Read::refused;
        case Read::cutOff: return Read::ok;
        case Read::ok: break;
    }
    whole = isType(mdat.type, "mdat") && wellFormed(in, mdatAt, mdat);
    return Read::ok;
}

// Whether a whole fragment begins anywhere from `from` on.
Read wholeFragmentFrom(Reader& in, int64_t from, bool& found) {
    found = false;
    constexpr int64_t kChunk = 1 << 16;
    std::vector<unsigned char> chunk(kChunk + 3);
    // A box's type lies four bytes into it; chunks overlap by three bytes so
    // that a type across two of them is seen.
    for (int64_t at = from + 4; at + 4 <= in.size(); at += kChunk) {
        const int64_t n = in.get(chunk.data(), kChunk + 3, at);
        if (n < 0) return Read::refused;
        const unsigned char* p = chunk.data();
        const unsigned char* end = chunk.data() + n;
        while (end - p >= 4) {
            auto* hit = static_cast<const unsigned char*>(::memmem(p, size_t(end - p), "moof", 4));
            if (!hit) break;
            if (wholeFragmentAt(in, at + (hit - chunk.data()) - 4, found) == Read::refused) return Read::refused;
            if (found) return Read::ok;
            p = hit + 1;
        }
    }
    return Read::ok;
}

}  // namespace

FragmentLayout FragmentLayout::of(int fd, int64_t size, const ReadAt& read) {
    Reader in(fd, size, read);
    FragmentLayout layout;
    layout.end = size;
    auto refused = [&] {
        FragmentLayout failed;
        failed.end = size;
        failed.readError = in.error();
        return failed;
    };

    Header header;
    switch (readHeader(in, 0, header)) {
        case Read::refused: return refused();
        case Read::cutOff: return layout;
        case Read::ok: break;
    }
    if (!isType(header.type, "ftyp")) return layout;

    // The chain is walked by the boxes' sizes until it reaches the end of the
    // file or breaks: a header cut off by the end, a box running past it, or
    // no box where one should begin.
    int64_t at = 0;
    int64_t lastMoof = -1, moofBefore = -1;  // the last two fragments' starts
    bool lastWasMoof = false;
    bool broken = false;
    bool brokenIsMoof = false;
    int64_t scanFrom = 0;  // where whole fragments after the break would begin
    while (at < size) {
        const Read r = readHeader(in, at, header);
        if (r == Read::refused) return refused();
        if (r == Read::cutOff) {
            broken = true;
            scanFrom = size;  // nothing follows a header the end cut off
            break;
        }
        if (!wellFormed(in, at, header)) {
            broken = true;
            brokenIsMoof = isType(header.type, "moof");
            scanFrom = plausibleType(header.type) ? at + header.length : at;
            break;
        }
        if (header.toEnd) {
            // No writer of ours leaves a box's size at 0: whole fragments
            // inside the box that claims the rest of the file mean its size
            // was lost, and the chain is damaged there.
            bool wholeInside = false;
            if (wholeFragmentFrom(in, at + header.length, wholeInside) == Read::refused) return refused();
            if (wholeInside) {
                layout.kind = Kind::damaged;
                return layout;
            }
        }
        lastWasMoof = isType(header.type, "moof");
        if (lastWasMoof) {
            moofBefore = lastMoof;
            lastMoof = at;
        }
        at += int64_t(header.size);
    }

    const bool fragmented = lastMoof >= 0 || brokenIsMoof;
    if (!broken) {
        layout.kind = Kind::whole;
        layout.lastFragment = std::max<int64_t>(lastMoof, 0);
        // A 'moof' whose 'mdat' never began is a fragment cut off too.
        if (lastWasMoof) {
            layout.kind = Kind::torn;
            layout.end = lastMoof;
            layout.lastFragment = std::max<int64_t>(moofBefore, 0);
        }
        return layout;
    }
    bool wholeAfter = false;
    if (wholeFragmentFrom(in, scanFrom, wholeAfter) == Read::refused) return refused();
    if (wholeAfter) {
        layout.kind = Kind::damaged;
        return layout;
    }
    if (!fragmented) return layout;
    // The break is in the last fragment: what it holds goes from its 'moof' on.
    layout.kind = Kind::torn;
    if (lastWasMoof) {
        layout.end = lastMoof;
        layout.lastFragment = std::max<int64_t>(moofBefore, 0);
    } else {
        layout.end = at;
        layout.lastFragment = std::max<int64_t>(lastMoof, 0);
    }
    return layout;
}

namespace {
std::atomic<FragmentLayout::ReadFunction> readFunction{&::pread};
}  // namespace

FragmentLayout::ReadFunction FragmentLayout::setReadFunction(ReadFunction read) {
    return readFunction.exchange(read ? read : &::pread);
}

std::string FragmentLayout::cutTornEnd(const std::filesystem::path& movie, const std::function<bool()>& stopped) {
    const int fd = ::open(movie.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? std::string() : std::strerror(errno);
    struct stat st {};
    std::string problem;
    if (::fstat(fd, &st) != 0) {
        problem = std::strerror(errno);
    } else if (S_ISREG(st.st_mode)) {
        const ReadFunction read = readFunction.load();
        const FragmentLayout layout = of(fd, st.st_size, [read, &stopped](int f, void* buffer, size_t size, off_t at) {
            if (stopped && stopped()) {
                errno = ECANCELED;
                return ssize_t(-1);
            }
            return read(f, buffer, size, at);
        });
        // The cut is a single call: the movie is either as it was or cut.
        if (layout.readError) problem = std::strerror(layout.readError);
        else if (layout.kind == Kind::torn && ::ftruncate(fd, off_t(layout.end)) != 0) problem = std::strerror(errno);
    }
    ::close(fd);
    return problem;
}

}  // namespace vantrel
