#pragma once
// The one application-wide description of the look: the active preset and the
// colour tokens every window draws with. Views take a snapshot of it through
// Tokens::live() and repaint on changed().
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <array>
#include <optional>

namespace vantrel {

class SettingsStore;

class Theme final : public QObject {
    Q_OBJECT
public:
    enum class Preset { vezar, violet, vezarDark };
    static constexpr std::array<Preset, 3> allPresets{Preset::vezar, Preset::violet, Preset::vezarDark};
    static QString rawValue(Preset preset);
    static std::optional<Preset> presetFromRawValue(const QString& raw);

    // The five preview colours of a preset: paper, card, ink, accent, shadow.
    struct Palette {
        QColor paper, card, ink, accent, shadow;
        bool operator==(const Palette&) const = default;
    };
    static Palette palette(Preset preset);

    // The application's theme over the application's settings store.
    static Theme& shared();

    // A theme over its own store; for tests and tools. The application uses shared().
    explicit Theme(SettingsStore& store, QObject* parent = nullptr);

    // Switches to `preset`: stores "themePreset", assigns the preset's palette,
    // re-applies a stored "accentOverride", then announces "VantrelThemeChanged".
    void apply(Preset preset);

    // Replaces the accent and the colours derived from it; with `persist` also
    // stores it under "accentOverride" and announces the change.
    void setAccent(const QColor& color, bool persist);

    Preset preset() const { return preset_; }
    bool ready() const { return ready_; }

    const QColor& ink() const { return ink_; }
    const QColor& paper() const { return paper_; }
    const QColor& card() const { return card_; }
    const QColor& cream() const { return cream_; }
    const QColor& muted() const { return muted_; }
    const QColor& shadow() const { return shadow_; }
    const QColor& onAccent() const { return onAccent_; }
    const QColor& accent() const { return accent_; }
    const QColor& accentDeep() const { return accentDeep_; }
    const QColor& accentSoft() const { return accentSoft_; }
    const QColor& lilac() const { return lilac_; }
    const QColor& lilacSoft() const { return lilacSoft_; }
    const QColor& mint() const { return mint_; }
    const QColor& mintSoft() const { return mintSoft_; }
    const QColor& rose() const { return rose_; }
    const QColor& roseSoft() const { return roseSoft_; }
    const QColor& indigo() const { return indigo_; }
    const QColor& indigoSoft() const { return indigoSoft_; }
    const QColor& amberSoft() const { return amberSoft_; }
    const QColor& danger() const { return danger_; }
    const QColor& success() const { return success_; }
    const QColor& record() const { return record_; }

signals:
    // The preset or at least one token really changed.
    void changed();

private:
    void assign(QColor& field, const QColor& value);
    void assignPreset(Preset preset);
    void flush();

    SettingsStore& store_;
    Preset preset_ = Preset::vezar;
    QColor ink_, paper_, card_, cream_, muted_, shadow_, onAccent_, accent_, accentDeep_, accentSoft_, lilac_,
        lilacSoft_, mint_, mintSoft_, rose_, roseSoft_, indigo_, indigoSoft_, amberSoft_, danger_, success_, record_;
    bool ready_ = false;
    bool dirty_ = false;
    bool inApply_ = false;
};

}  // namespace vantrel
