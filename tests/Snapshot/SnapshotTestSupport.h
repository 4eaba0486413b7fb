#pragma once
// What the snapshot tests share: the log as written to standard output, the
// synthetic recording (made once per program) and small recordings of our own.
#include "Support/BarcodeMovie.h"
#include "Support/TempDir.h"

#include "Model/Session.h"
#include "Snapshot/SyntheticRecording.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace vantrel::test {

// Everything written to standard output from its making until `finish`,
// which puts standard output back (so that test failures show) and returns it.
class LogCapture {
public:
    LogCapture() : file_(dir_.file("log")) {
        std::fflush(stdout);
        saved_ = ::dup(STDOUT_FILENO);
        FILE* f = std::fopen(file_.c_str(), "w");
        ::dup2(::fileno(f), STDOUT_FILENO);
        std::fclose(f);
    }
    ~LogCapture() { finish(); }
    std::string finish() {
        if (saved_ >= 0) {
            std::fflush(stdout);
            ::dup2(saved_, STDOUT_FILENO);
            ::close(saved_);
            saved_ = -1;
        }
        std::ifstream in(file_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    TempDir dir_;
    std::string file_;
    int saved_ = -1;
};

inline size_t countOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The synthetic recording, written once per test program.
inline const Session& syntheticSession() {
    static TempDir dir;
    static const Session session = SyntheticRecording::make(dir / SyntheticRecording::folderName);
    return session;
}

// A 12 s, 30 fps recording without sound whose frames show their index as a
// barcode (it wraps after 256 frames).
inline Session barcodeSession(const TempDir& dir) {
    MovieWriterOptions o;
    o.keyframeInterval = 1;
    writeBarcodeMovie(dir.file("screen.mov"), 360, o);
    VantrelMeta meta;
    meta.video = "screen.mov";
    meta.duration = 12;
    meta.width = kBarcodeWidth;
    meta.height = kBarcodeHeight;
    return Session{dir.path(), meta, Session::Clock::now()};
}

}  // namespace vantrel::test
