#pragma once
// The right-hand column of the Studio layout, 319 points wide: a bar of four
// tabs over a scrolling stack of the inspector panels of the open tab. The
// open tab is the tab of the editor's tool; a tap on another tab opens its
// first tool. When the tool changes, its panel scrolls to the top. The Style
// tab begins with the output aspect, chosen from five tiles.
#include "Editor/Studio/StudioTab.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <map>
#include <vector>

class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;

namespace vantrel {

class EditorStore;
class StudioTabButton;
class VOption;

// The aspect tiles: choosing another ratio is one undo step; the same one, none.
class AspectSection : public QWidget {
    Q_OBJECT
public:
    explicit AspectSection(EditorStore& store, QWidget* parent = nullptr);
    const std::vector<VOption*>& tiles() const { return tiles_; }

private:
    void follow();
    EditorStore& store_;
    std::vector<VOption*> tiles_;
};

class StudioProperties : public QWidget {
    Q_OBJECT
public:
    static constexpr int columnWidth = 319;
    using PanelMaker = std::function<QWidget*(EditorTool)>;

    StudioProperties(EditorStore& store, PanelMaker panels, QWidget* parent = nullptr);

    StudioTab currentTab() const { return tab_; }
    const std::vector<StudioTabButton*>& tabButtons() const { return tabs_; }
    StudioTabButton* tabButton(StudioTab tab) const;
    QScrollArea* scrollArea() const { return scroll_; }
    // The panel of `tool` while its tab is open, else null.
    QWidget* panel(EditorTool tool) const;
    AspectSection* aspectSection() const { return aspect_; }
    // How many times the panels were made (a tab change makes them anew).
    int panelSetsMade() const { return made_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void showTab(StudioTab tab);
    void toolChanged();
    void fitBody();
    void scrollTo(EditorTool tool);

    EditorStore& store_;
    PanelMaker panels_;
    StudioTab tab_ = StudioTab::ai;
    std::vector<StudioTabButton*> tabs_;
    QScrollArea* scroll_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* content_ = nullptr;
    std::map<EditorTool, QPointer<QWidget>> shown_;
    QPointer<AspectSection> aspect_;
    QPointer<QVariantAnimation> scrolling_;
    int made_ = 0;
};

}  // namespace vantrel
