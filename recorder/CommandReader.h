#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace vantrel {

/// A command on standard input, recognised by the start of its line: text after
/// the command word does not matter ("stopped" is a stop, "zoomzoom" a zoom).
enum class Command { none, zoom, pause, resume, stop };

Command parseCommand(std::string_view line);

/// Longest part of a line that is looked at. Longer lines are read whole and
/// their rest discarded, so a long line is one command (or none), never several.
inline constexpr size_t kCommandLineCap = 256;

/// Reads `fd` line by line and hands each recognised command to `onCommand`, in
/// order. Ends after "stop"; at the end of input or a read error it hands
/// `Command::stop` on, as the application going away ends the take.
void readCommands(int fd, const std::function<void(Command)>& onCommand);

}  // namespace vantrel
