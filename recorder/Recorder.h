#pragma once

#include "recorder/CommandLine.h"

namespace vantrel {

/// Runs a take with `options` until it is finished; returns the exit status
/// (see ExitStatus). Never returns before the movie is finished or given up.
int runRecorder(const RecordOptions& options);

}  // namespace vantrel
