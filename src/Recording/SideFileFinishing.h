#pragma once
// The webcam and microphone files of a take whose finishing copy failed (a
// full disk, a write error): the recorded file is kept under its hidden
// recording name (see CaptureFile.h), which reads as it is, and the take's
// document names it until a later try finishes it under its usual name. The
// take's journal stays meanwhile, so that the next launch makes that try.
// Whoever opened the take before that try finds the finished file through
// Session::sideFileURL once the recorded one is gone.
#include "Model/VantrelMeta.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace vantrel::SideFileFinishing {

// The usual name of a side file the document names by its recording name
// (".webcam.mov.partial" → "webcam.mov"); nothing for any other name.
std::optional<std::string> finishedName(const std::string& named);

// True when the document names a side file by its recording name.
bool unfinished(const VantrelMeta& meta);

// The side file a writer left at `partial` when its copy into the usual
// name failed: `partial` when it reads (sound when `audio`), else nothing.
std::optional<std::filesystem::path> keptRecording(const std::filesystem::path& partial, bool audio);

// Finishes every side file `meta` names by its recording name in `folder`
// and saves the document naming the finished ones. True when the document
// names none any more; else false with why in `error` (what could not be
// finished stays as it was, and the document still names it). A finish that
// `stopped` gives up is not one: it leaves the recorded file as it was.
bool finishNamed(const std::filesystem::path& folder, VantrelMeta& meta, std::string* error = nullptr,
                 const std::function<bool()>& stopped = {});

}  // namespace vantrel::SideFileFinishing
