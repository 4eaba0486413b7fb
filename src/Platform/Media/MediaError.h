#pragma once
// What the media layer reports when a file cannot be opened, decoded or
// written: a kind that callers can branch on (export maps "no video" to its
// own message) and a sentence for people.
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace vantrel {

struct MediaError {
    enum class Kind {
        notLocal,         // a URL or protocol name instead of a local file
        missingFile,      // nothing at that path, or not a regular file
        unreadable,       // not a movie, corrupt or truncated
        noVideo,          // a movie without a video stream
        noAudio,          // a movie without an audio stream
        decodeFailed,     // the stream cannot be decoded (no decoder, broken data)
        writeFailed,      // the writer could not make or finish the file
        invalidArgument,  // a size, rate or format the caller asked for is unusable
    };
    Kind kind{};
    std::string message;
    bool operator==(const MediaError&) const = default;
};

// A value or the reason there is none.
template <class T>
class MediaResult {
public:
    MediaResult(T value) : v_(std::move(value)) {}
    MediaResult(MediaError error) : v_(std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    const T& value() const& { return std::get<0>(v_); }
    T* operator->() { return &std::get<0>(v_); }
    T& operator*() & { return std::get<0>(v_); }

    const MediaError& error() const { return std::get<1>(v_); }

private:
    std::variant<T, MediaError> v_;
};

}  // namespace vantrel
