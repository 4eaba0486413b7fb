/*
 * Connects three rows to two stores: the frame rate and countdown read and write the recorder's
 * options, while the tray icon's choice is kept in the settings. A change of the options, from
 * here or elsewhere, comes back through optionsChanged and refreshes the first two rows.
 */
#include "Settings/RecordingSettingsCard.h"

#include "Design/Theme.h"
#include "Design/VSegmented.h"
#include "Design/ThemedLabel.h"
#include "Home/ToggleRow.h"
#include "Platform/Core/NotificationCenter.h"
#include "Platform/Core/SettingsStore.h"
#include "Recording/RecorderStore.h"

#include <QtWidgets/QHBoxLayout>

namespace vantrel {

namespace {
const QString kShowStatusItem = QStringLiteral("showStatusItem");
}

bool RecordingSettingsCard::statusItemWanted(const SettingsStore& settings) {
    // Anything but a stored false (absent, a text, true) means wanted.
    return settings.boolean(kShowStatusItem).value_or(true);
}

RecordingSettingsCard::RecordingSettingsCard(RecorderStore& recorder, SettingsStore& settings, QWidget* parent)
    : VCard(QStringLiteral("Recording"), std::nullopt, 10, parent) {
    followTheme(this, [this] { setBand(Theme::shared().accentSoft()); });
    // The callbacks copy these pointers and run long after the constructor, so both stores must
    // outlive the card's rows.
    RecorderStore* r = &recorder;
    SettingsStore* s = &settings;

    auto* fpsRow = new QHBoxLayout;
    fpsRow->addWidget(fieldHeading(QStringLiteral("Frame rate")));
    fpsRow->addStretch(1);
    fps_ = new VSegmented({{30, QStringLiteral("30 fps")}, {60, QStringLiteral("60 fps")}}, recorder.options().fps, 30);
    fps_->setAccessibleName(QStringLiteral("Frame rate"));
    fps_->setOnSelect([r](const QVariant& v) { r->setFps(v.toInt()); });
    fpsRow->addWidget(fps_);
    contentLayout()->addLayout(fpsRow);

    countdown_ = new ToggleRow(
        QStringLiteral("3-second countdown"), QStringLiteral("timer"), [r] { return r->options().countdown; },
        [r] { r->setCountdown(!r->options().countdown); });
    addWidget(countdown_);
    tray_ = new ToggleRow(
        QStringLiteral("Tray icon"), QStringLiteral("menubar.rectangle"), [s] { return statusItemWanted(*s); },
        [s] {
            // Stored before posting, so that a listener reading statusItemWanted() gets the new
            // choice. With nothing stored the icon counts as wanted, and the first click stores
            // false.
            s->setValue(kShowStatusItem, !statusItemWanted(*s));
            NotificationCenter::shared().post(Notifications::statusItemChanged);
        });
    addWidget(tray_);

    // The tray row's value isn't among these options.
    connect(&recorder, &RecorderStore::optionsChanged, this, [this, r] {
        fps_->setSelection(r->options().fps);
        countdown_->sync();
    });
}

}  // namespace vantrel
