#pragma once
// The right-hand column of the classic editor: a header in the open tool's
// colour naming it, over a scroll area that holds that tool's panel. The
// panel is made by the window's panel maker each time the tool changes (and
// only then), so its local state starts afresh when the tool is opened again.
// Colours follow the Studio flag (the header band keeps the live theme's).
#include "Design/AccessibleControl.h"
#include "Editor/Store/EditorTool.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace vantrel {

class EditorStore;

// Makes the panel of a tool; the column owns what it returns.
using PanelMaker = std::function<QWidget*(EditorTool)>;

// "Motion" for zoom and cursor, and so on: the group a tool belongs to.
QString toolGroupTitle(EditorTool tool);

class InspectorHeader : public QWidget, public AccessibleControl {
    Q_OBJECT
public:
    static constexpr int headerHeight = 47;
    explicit InspectorHeader(EditorTool tool, QWidget* parent = nullptr);
    void setTool(EditorTool tool);
    EditorTool tool() const { return tool_; }
    QSize sizeHint() const override;
    // A heading to screen readers: the tool's name.
    QAccessible::Role accessibleRole() const override { return QAccessible::Heading; }
    QString accessibleText() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    EditorTool tool_;
};

class InspectorView : public QWidget {
    Q_OBJECT
public:
    static constexpr int columnWidth = 319;

    InspectorView(EditorStore& store, PanelMaker panels, QWidget* parent = nullptr);

    InspectorHeader* header() const { return header_; }
    QScrollArea* scrollArea() const { return scroll_; }
    // The panel of the open tool (null when the maker gave none).
    QWidget* panel() const { return panel_; }
    // How many panels were made so far.
    int panelsMade() const { return made_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void showTool();

    EditorStore& store_;
    PanelMaker panels_;
    InspectorHeader* header_;
    QScrollArea* scroll_;
    QVBoxLayout* content_;
    QPointer<QWidget> panel_;
    int made_ = 0;
};

}  // namespace vantrel
