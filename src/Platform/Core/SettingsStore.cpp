/*
 * Keeps settings in an INI file through one QSettings object that the methods share. Changes go
 * through setValue and remove, which return early when there is nothing to change, otherwise sync
 * the file and only then emit changed. The typed readers return nullopt for a missing key, so
 * callers choose their own defaults.
 */
#include "Platform/Core/SettingsStore.h"

#include <QtCore/QStandardPaths>
#include <cmath>

namespace vantrel {

SettingsStore& SettingsStore::shared() {
    static SettingsStore* store = new SettingsStore();  // lives for the whole process
    return *store;
}

SettingsStore::SettingsStore()
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "Vantrel", "Vantrel")) {}

SettingsStore::SettingsStore(const QString& iniFile, QObject* parent)
    : QObject(parent), settings_(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

bool SettingsStore::contains(const QString& key) const { return settings_->contains(key); }

QVariant SettingsStore::value(const QString& key) const { return settings_->value(key); }

void SettingsStore::setValue(const QString& key, const QVariant& value) {
    // The contains test matters for an invalid QVariant: an absent key reads back as one too, so
    // comparing values alone would drop the write.
    if (settings_->contains(key) && settings_->value(key) == value) return;
    settings_->setValue(key, value);
    settings_->sync();
    emit changed(key);
}

void SettingsStore::remove(const QString& key) {
    if (!settings_->contains(key)) return;
    settings_->remove(key);
    settings_->sync();
    emit changed(key);
}

std::optional<QString> SettingsStore::string(const QString& key) const {
    QVariant v = settings_->value(key);
    if (!v.isValid() || !v.canConvert<QString>()) return std::nullopt;
    return v.toString();
}

std::optional<bool> SettingsStore::boolean(const QString& key) const {
    QVariant v = settings_->value(key);
    if (!v.isValid()) return std::nullopt;
    // INI files hand values back as text.
    if (v.typeId() == QMetaType::QString) {
        // After this clean-up " True " reads as true, while "yes" gives nullopt.
        const QString s = v.toString().trimmed().toLower();
        if (s == "true" || s == "1") return true;
        if (s == "false" || s == "0") return false;
        return std::nullopt;
    }
    return v.toBool();
}

std::optional<double> SettingsStore::number(const QString& key) const {
    QVariant v = settings_->value(key);
    if (!v.isValid()) return std::nullopt;
    bool ok = false;
    double d = v.toDouble(&ok);  // QVariant converts in the C locale
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

std::optional<QByteArray> SettingsStore::data(const QString& key) const {
    QVariant v = settings_->value(key);
    if (!v.isValid()) return std::nullopt;
    return v.toByteArray();
}

// Emits nothing itself: values another process changed show up on the next read without a changed
// signal.
void SettingsStore::sync() { settings_->sync(); }

}  // namespace vantrel
