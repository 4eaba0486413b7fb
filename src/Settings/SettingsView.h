#pragma once
// The content of the settings window: a fixed header, then one scrolling column
// of cards — appearance, editor layout, the Vantrel account, recording,
// shortcuts and about. Every change is stored at once; there is no apply step.
#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

namespace vantrel {

class AISettingsCard;
class ColorWell;
class SettingsStore;
class Theme;
class ThemeTile;
class VantrelAccount;
class VBtn;
class ToggleRow;

class SettingsView : public QWidget {
    Q_OBJECT
public:
    struct Parts {
        Theme* theme = nullptr;
        SettingsStore* settings = nullptr;
        VantrelAccount* account = nullptr;
        // The recording card (frame rate, countdown, tray icon), made by the caller.
        QWidget* recordingCard = nullptr;
    };
    explicit SettingsView(Parts parts, QWidget* parent = nullptr);

    // "editorLayout": "studio" or "classic"; Studio unless "classic" is stored.
    static bool studioEditorStored(const SettingsStore& settings);
    // The About card's note on what leaves this computer.
    static QString aboutNote();
    // "Version " and this build's version, or "dev" when it has none.
    static QString versionText();

    const std::vector<ThemeTile*>& themeTiles() const { return tiles_; }
    ColorWell* accentWell() const { return well_; }
    VBtn* resetButton() const { return reset_; }
    ToggleRow* studioToggle() const { return studio_; }
    AISettingsCard* accountCard() const { return account_; }
    bool studioEditor() const { return studioEditor_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* header();
    QWidget* appearanceCard();
    QWidget* editorCard();
    QWidget* shortcutsCard();
    QWidget* aboutCard();
    void themeChanged();

    Theme& theme_;
    SettingsStore& settings_;
    std::vector<ThemeTile*> tiles_;
    ColorWell* well_ = nullptr;
    VBtn* reset_ = nullptr;
    ToggleRow* studio_ = nullptr;
    AISettingsCard* account_ = nullptr;
    bool studioEditor_;
};

}  // namespace vantrel
