#pragma once
// How snapshot lines write their values: printf-style formats always in the C
// locale (the run's output is read by scripts, whatever the user's language),
// decimals in their shortest exact form, lists in square brackets.
#include "Platform/Base/NumberFormat.h"

#include <string>
#include <vector>

namespace vantrel::SnapshotText {

// vsnprintf with the C locale, whatever the process's locale is.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// "3.0", "0.5", "1e-06": the shortest text that reads back as the same value.
inline std::string number(double v) { return formatShortest(v); }
inline std::string number(float v) { return formatShortest(v); }

// "[a, b, c]" from texts already written.
std::string list(const std::vector<std::string>& items);
// "[1.0, 2.5]"
std::string list(const std::vector<double>& values);
std::string list(const std::vector<int>& values);
// "[\"a\", \"b\"]"
std::string quotedList(const std::vector<std::string>& items);

}  // namespace vantrel::SnapshotText
