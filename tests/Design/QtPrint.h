#pragma once
// Readable QString and QColor values in test failure messages.
#include <QtCore/QString>
#include <QtGui/QColor>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QColor& c, std::ostream* os) { *os << c.name(QColor::HexArgb).toStdString(); }
