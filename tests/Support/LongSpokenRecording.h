#pragma once
// A recording whose voice is forty minutes of steady noise: recognising it
// takes many minutes, and all of it is handed to the recogniser. For tests
// that need speech recognition still at work when they act.
#include "Model/VantrelMeta.h"
#include "Support/BarcodeMovie.h"
#include "Support/RunCommand.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vantrel::test {

inline void writeLongSpokenRecording(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    writeBarcodeMovie((folder / "screen.mp4").string(), 60);
    run("sox -D -n -r 16000 -c 1 -b 16 '" + (folder / "mic.wav").string() + "' synth 2400 pinknoise vol 0.3");
    VantrelMeta meta;
    meta.duration = 2;
    meta.width = kBarcodeWidth;
    meta.height = kBarcodeHeight;
    meta.mic = "mic.wav";
    meta.hasAudio = true;
    ASSERT_TRUE(meta.save(folder));
}

}  // namespace vantrel::test
