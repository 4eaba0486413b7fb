/*
 * Shows by a short text and a small mark whether the store holds a save error. The store's signal
 * leads to follow(), which reads the error, keeps only a flag and hands the reason to the tooltip
 * and the accessible description. Text, mark size, size hint and painting all derive from that
 * flag and the fixed look, so the flag is set before a new layout is asked for.
 */
#include "Editor/Views/SaveBadge.h"

#include "Design/DesignFonts.h"
#include "Design/Tokens.h"
#include "Editor/Store/EditorStore.h"
#include "Platform/Icons/SymbolIcons.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <cmath>

namespace vantrel {

namespace {
constexpr double kClassicLead = 4;  // the classic note's padding before the dot
}  // namespace

SaveBadge::SaveBadge(EditorStore& store, Look look, QWidget* parent) : QWidget(parent), store_(store), look_(look) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (look_ == Look::classic) repaintOnThemeChange(this);
    connect(&store_, &EditorStore::saveErrorChanged, this, [this] { follow(); });
    // Reads the state once now: an error set before the connection sends no signal here.
    follow();
}

QString SaveBadge::text() const { return warns_ ? QStringLiteral("Not saved") : QStringLiteral("Auto-saved"); }

QFont SaveBadge::textFont() const {
    return look_ == Look::classic ? DesignFonts::manrope(12, QFont::DemiBold) : DesignFonts::manrope(10, QFont::Normal);
}

// The dot, or the warning triangle in its place.
double SaveBadge::markSize() const {
    if (look_ == Look::classic) return warns_ ? 11 : 8;
    return warns_ ? 9 : 6;
}

void SaveBadge::follow() {
    const auto& error = store_.saveError();
    const bool warns = error.has_value();
    const QString reason =
        warns ? QStringLiteral("Vantrel couldn't save this edit: %1. It tries again at your next change.")
                    .arg(QString::fromStdString(*error))
              : QString();
    // Compared before warns_ is overwritten. A second failure with another reason keeps the words,
    // so it renews the tooltip but asks for no layout and emits nothing.
    const bool changedWords = warns != warns_;
    warns_ = warns;
    setToolTip(reason);
    setAccessibleDescription(reason);
    if (changedWords) {
        updateGeometry();
        Accessible::nameChanged(this);
        emit changed();
    }
    update();
}

QSize SaveBadge::sizeHint() const {
    const QFontMetricsF fm(textFont());
    const double lead = look_ == Look::classic ? kClassicLead : 0;
    const double gap = look_ == Look::classic ? 6 : 5;
    // Lead, mark and gap must match paintEvent(): a classic note without a warning takes 4 + 8 + 6
    // = 18 points plus its text.
    const double w = lead + markSize() + gap + fm.horizontalAdvance(text());
    return {int(std::ceil(w)) + 1, int(std::ceil(std::max(fm.height(), markSize())))};
}

void SaveBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool classic = look_ == Look::classic;
    const Tokens t = classic ? Tokens::live() : Tokens::studioPalette();
    const double lead = classic ? kClassicLead : 0, gap = classic ? 6 : 5, mark = markSize();
    const QRectF markRect(lead, (height() - mark) / 2.0, mark, mark);
    QColor textColor;
    if (warns_) {
        SymbolIcons::paint(p, markRect, QStringLiteral("exclamationmark.triangle.fill"), t.danger);
        textColor = t.danger;
    } else if (classic) {
        p.setBrush(t.mint);
        p.setPen(QPen(t.ink, 1));
        // Half a point in on each side, so the outline, centred on the path, stays inside the
        // mark.
        p.drawEllipse(markRect.adjusted(0.5, 0.5, -0.5, -0.5));
        textColor = t.muted;
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(t.success, 0.7));
        p.drawEllipse(markRect);
        textColor = withOpacity(t.muted, 0.6);
    }
    p.setFont(textFont());
    p.setPen(textColor);
    const double x = lead + mark + gap;
    p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

}  // namespace vantrel
