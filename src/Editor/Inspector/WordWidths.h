#pragma once
// The widths of a transcript's words as chips, measured once per word list
// and font and kept beyond any one panel: reopening the transcript (or
// showing it in a second place) reuses them instead of measuring every word
// again. Main thread only.
#include "Model/TimedRecords.h"

#include <QtGui/QFont>

#include <memory>
#include <vector>

namespace vantrel::WordWidths {

// Each word's text width: the wider of `regular` and `bold`, so a word keeps
// its place when it turns bold.
std::shared_ptr<const std::vector<double>> of(const std::vector<CaptionWord>& words, const QFont& regular,
                                              const QFont& bold);

// How many word lists have been measured so far (lists served from the cache
// do not count).
int measuredLists();

}  // namespace vantrel::WordWidths
