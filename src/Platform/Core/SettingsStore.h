#pragma once
// The user's preferences, one key per setting, exactly as the rest of the
// system names them ("fps", "themePreset", "vantrel-style-presets", ...).
// Backed by QSettings in the user's config folder; tests point it at a file.
#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QSettings>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>
#include <optional>

namespace vantrel {

class SettingsStore : public QObject {
    Q_OBJECT
public:
    // The application-wide store (~/.config/Vantrel/Vantrel.conf).
    static SettingsStore& shared();

    // A store over its own INI file, for tests and tools.
    explicit SettingsStore(const QString& iniFile, QObject* parent = nullptr);

    bool contains(const QString& key) const;
    QVariant value(const QString& key) const;
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);

    std::optional<QString> string(const QString& key) const;
    std::optional<bool> boolean(const QString& key) const;
    std::optional<double> number(const QString& key) const;
    std::optional<QByteArray> data(const QString& key) const;

    // Re-reads what other processes wrote since the last access.
    void sync();

signals:
    // Emitted when a key's stored value really changed.
    void changed(const QString& key);

private:
    SettingsStore();
    std::unique_ptr<QSettings> settings_;
};

}  // namespace vantrel
