#include "Platform/Media/FragmentLayout.h"

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
// after the type), the header's length and the box's type.
struct Header {
    uint64_t size = 0;
    int length = 8;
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
    if (header.size == 1) {
        if (n < 16) return Read::cutOff;
        header.size = bigEndian(bytes + 8, 8);
        header.length = 16;
    }
    return Read::ok;
}

// Whether a whole fragment begins at `at`: a 'moof' that opens with its
// 'mfhd', followed by an 'mdat', both inside the file.
Read wholeFragmentAt(Reader& in, int64_t at, bool& whole) {
    whole = false;
    unsigned char moof[16];
    const int64_t n = in.get(moof, 16, at);
    if (n < 0) return Read::refused;
    if (n < 16 || !isType(moof + 4, "moof") || !isType(moof + 12, "mfhd") || bigEndian(moof + 8, 4) != 16)
        return Read::ok;
    const uint64_t moofSize = bigEndian(moof, 4);
    if (moofSize < 24 || moofSize > uint64_t(in.size() - at)) return Read::ok;
    Header mdat;
    const int64_t mdatAt = at + int64_t(moofSize);
    switch (readHeader(in, mdatAt, mdat)) {
        case Read::refused: return Read::refused;
        case Read::cutOff: return Read::ok;
        case Read::ok: break;
    }
    whole =
        isType(mdat.type, "mdat") && mdat.size >= uint64_t(mdat.length) && mdat.size <= uint64_t(in.size() - mdatAt);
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
        const bool typed = plausibleType(header.type);
        const uint64_t left = uint64_t(size - at);
        if (!typed || header.size < uint64_t(header.length) || header.size > left) {
            // A size of 0 (the box runs to the end) is one no writer of ours
            // uses: it breaks the chain as well.
            broken = true;
            brokenIsMoof = isType(header.type, "moof");
            scanFrom = typed ? at + header.length : at;
            break;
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

std::string FragmentLayout::cutTornEnd(const std::filesystem::path& movie) {
    const int fd = ::open(movie.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? std::string() : std::strerror(errno);
    struct stat st {};
    std::string problem;
    if (::fstat(fd, &st) != 0) {
        problem = std::strerror(errno);
    } else if (S_ISREG(st.st_mode)) {
        const FragmentLayout layout =
            of(fd, st.st_size, [](int f, void* buffer, size_t size, off_t at) { return ::pread(f, buffer, size, at); });
        if (layout.readError) problem = std::strerror(layout.readError);
        else if (layout.kind == Kind::torn && ::ftruncate(fd, off_t(layout.end)) != 0) problem = std::strerror(errno);
    }
    ::close(fd);
    return problem;
}

}  // namespace vantrel
