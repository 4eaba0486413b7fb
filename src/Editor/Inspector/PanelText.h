#pragma once
// Small text helpers the content panels share: model texts (UTF-8 views) as
// Qt strings, plural-free counts and fixed-point numbers in the C locale.
#include "Platform/Base/NumberFormat.h"

#include <QtCore/QString>

#include <string>
#include <string_view>

namespace vantrel::PanelText {

inline QString q(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
inline std::string s(const QString& text) { return text.toStdString(); }
// printf's "%.Nf" of `value`, whatever the user's locale.
inline QString fixed(double value, int decimals) { return q(formatFixed(value, decimals)); }
// " · " (a space, a middle dot, a space).
inline QString dot() { return QStringLiteral(" \u00b7 "); }
// " – " (a space, an en dash, a space).
inline QString dash() { return QStringLiteral(" \u2013 "); }

}  // namespace vantrel::PanelText
