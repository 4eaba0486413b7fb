#pragma once
// The named system symbols the views show ("record.circle", "mic.fill", …),
// drawn from the SVGs compiled into the program and tinted in any colour.
// A name the table does not know draws a striking placeholder and is remembered,
// so a test can name every unknown symbol a view asked for.
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QImage>

class QPainter;

namespace vantrel::SymbolIcons {

bool has(const QString& name);

// Every symbol name in the table, sorted.
QStringList names();

// Draws `name` in `color`, fitted into `box` (aspect kept, centred).
void paint(QPainter& painter, const QRectF& box, const QString& name, const QColor& color);

// The symbol as an image of `size` device pixels.
QImage image(const QString& name, const QColor& color, QSize size);

// Names asked for so far that the table does not know, sorted.
QStringList unknownRequested();

}  // namespace vantrel::SymbolIcons
