#pragma once
// An option row that shows a value it does not own: its "On"/"Off" note and
// symbol come from `read`, a click runs `flip`, and sync() shows a change made
// elsewhere. A row that is on but cannot have its way (no sound server for the
// sound rows) says so in place of "On", and tells screen readers why.
#include "Design/VOption.h"

#include <functional>

namespace vantrel {

class ToggleRow : public VToggleButton {
    Q_OBJECT
public:
    struct Symbols {
        QString on, off;
    };
    ToggleRow(const QString& title, Symbols symbols, std::function<bool()> read, std::function<void()> flip,
              const QString& help = {}, QWidget* parent = nullptr);
    ToggleRow(const QString& title, const QString& symbol, std::function<bool()> read, std::function<void()> flip,
              const QString& help = {}, QWidget* parent = nullptr)
        : ToggleRow(title, Symbols{symbol, symbol}, std::move(read), std::move(flip), help, parent) {}

    void sync();
    QString trailingText() const { return options().trailing.value_or(QString()); }
    // `note` replaces "On" while the row is on, `why` is read out with it;
    // an empty note ends it.
    void setUnavailable(const QString& note, const QString& why = {});

private:
    Symbols symbols_;
    std::function<bool()> read_;
    QString unavailable_;
};

}  // namespace vantrel
