#pragma once
// Drawing pieces shared by the overlay templates (not part of the interface).
#include "Overlays/DrawContext.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>
#include <string>

namespace vantrel::TemplateKit {

inline double clamp01(double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); }
inline double cube(double v) { return v * v * v; }
inline QString qs(const std::string& s) { return QString::fromStdString(s); }

// Draws the blurred shadow of `path` (in the painter's current coordinates):
// black at `alpha` times the painter's opacity, Gaussian blur `blur` (the
// platform's shadow blur, about twice the standard deviation), moved by
// `offsetUp` pixels towards the top of the picture. Shadows keep that visual
// direction whatever transform the painter carries.
void drawShadow(QPainter& p, const QPainterPath& path, double blur, double alpha, double offsetUp,
                double offsetRight = 0);

// A panel: the rounded rectangle filled with `fill` over the panel shadow
// (black 35 %, blur b, 0.35 b upwards), then its outline stroked 1 px wide.
void drawPanel(QPainter& p, const QRectF& rect, double radius, const QColor& fill, const QColor& outline, double blur);

// Rounded rectangle path; the radius is limited to half the shorter side.
QPainterPath roundedRect(const QRectF& rect, double radius);

// An OverlayText in the context's typeface.
OverlayText text(const DrawContext& ctx, const QString& s, double size, QFont::Weight weight, const QColor& color,
                 double kern = 0);

}  // namespace vantrel::TemplateKit
