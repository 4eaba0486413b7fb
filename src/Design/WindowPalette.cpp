/*
 * Maps the design tokens onto the palette roles of Qt's own widgets, setting the colours for all
 * states first and then overriding the disabled text.
 */
#include "Design/WindowPalette.h"

#include "Design/ColorText.h"

namespace vantrel {

QPalette windowPalette(const Tokens& t) {
    QPalette p;
    p.setColor(QPalette::Window, t.paper);
    p.setColor(QPalette::WindowText, t.ink);
    p.setColor(QPalette::Base, t.card);
    p.setColor(QPalette::AlternateBase, t.cream);
    p.setColor(QPalette::Text, t.ink);
    p.setColor(QPalette::Button, t.card);
    p.setColor(QPalette::ButtonText, t.ink);
    p.setColor(QPalette::BrightText, t.onAccent);
    p.setColor(QPalette::Highlight, t.accent);
    p.setColor(QPalette::HighlightedText, t.onAccent);
    p.setColor(QPalette::ToolTipBase, t.card);
    p.setColor(QPalette::ToolTipText, t.ink);
    p.setColor(QPalette::PlaceholderText, t.muted);
    p.setColor(QPalette::Link, t.accent);
    // The bevel shades of scroll bars, frames and menus, mixed from the
    // surfaces so that a dark window gets dark scroll bars.
    p.setColor(QPalette::Light, mixed(t.card, t.ink, 0.06));
    p.setColor(QPalette::Midlight, mixed(t.card, t.ink, 0.12));
    p.setColor(QPalette::Mid, mixed(t.paper, t.ink, 0.25));
    p.setColor(QPalette::Dark, mixed(t.paper, t.ink, 0.40));
    // A dark theme takes plain black here, since its ink would not serve as a shadow.
    p.setColor(QPalette::Shadow, t.isDark ? QColor(0, 0, 0) : mixed(t.paper, t.ink, 0.55));
    // Must stay after the calls above: setColor without a group writes the disabled group too and
    // would overwrite these. Disabled text then looks the same as placeholder text, which is also
    // muted.
    for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, t.muted);
    return p;
}

}  // namespace vantrel
