/*
 * Mirrors a value held elsewhere: sync() reads it and derives the note, the symbol and the on
 * state, and clicks and setUnavailable() both end there.
 */
#include "Home/ToggleRow.h"

namespace vantrel {

ToggleRow::ToggleRow(const QString& title, Symbols symbols, std::function<bool()> read, std::function<void()> flip,
                     const QString& help, QWidget* parent)
    : VToggleButton({title, symbols.off, {}, false, help.isEmpty() ? std::nullopt : std::optional<QString>(help)},
                    false, {}, parent),
      symbols_(std::move(symbols)),
      read_(std::move(read)) {
    setAccessibleName(title);
    // The value is read again after the flip, so a flip that changes nothing leaves the row as it
    // was.
    setAction([this, flip = std::move(flip)] {
        flip();
        sync();
    });
    // Calls `read` during construction, so it must already work by then.
    sync();
}

void ToggleRow::sync() {
    const bool on = read_();
    Options o = options();
    o.trailing = !on ? QStringLiteral("Off") : unavailable_.isEmpty() ? QStringLiteral("On") : unavailable_;
    o.systemImage = on ? symbols_.on : symbols_.off;
    if (o.trailing != options().trailing || o.systemImage != options().systemImage) setOptions(o);
    setOn(on);
}

void ToggleRow::setUnavailable(const QString& note, const QString& why) {
    // `why` falls back to the note, and an empty note clears the description even if `why` is
    // given.
    const QString description = note.isEmpty() ? QString() : why.isEmpty() ? note : why;
    if (note == unavailable_ && description == accessibleDescription()) return;
    unavailable_ = note;
    setAccessibleDescription(description);
    sync();
}

}  // namespace vantrel
