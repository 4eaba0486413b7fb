// Every tool's panel in its column at the editor's smallest window, in the
// classic editor in each of the three themes and in the Studio editor:
// nothing reaches past the column, and every widget the layouts place has at
// least the room its content asks for (so no text is cut where room could be
// made; only labels made to give way, item names, may shorten). A picture of
// each panel in each look is written under test-artifacts/panel-fit.
#include "AI/AIEditReport.h"
#include "Design/DesignFonts.h"
#include "Design/Theme.h"
#include "Design/Tokens.h"
#include "Design/AccessibleControl.h"
#include "Editor/EditorTestSupport.h"
#include "Editor/Inspector/AIReportCard.h"
#include "Editor/Services/AIEditorService.h"
#include "Editor/Inspector/PanelFactory.h"
#include "Editor/Studio/StudioEditorView.h"
#include "Editor/Studio/StudioProperties.h"
#include "Editor/Views/EditorRootView.h"
#include "Editor/Views/InspectorView.h"

#include <QtCore/QDir>
#include <QtGui/QFontMetricsF>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QLayout>
#include <QtWidgets/QScrollArea>
#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

// The editor window's smallest content size.
constexpr QSize kMinimumWindow(1120, 700);

QString artifact(const QString& name) {
    QDir().mkpath(VANTREL_TEST_ARTIFACTS "/panel-fit");
    return QStringLiteral(VANTREL_TEST_ARTIFACTS "/panel-fit/") + name + QStringLiteral(".png");
}

std::string describe(const QWidget* w) {
    std::string s = w->metaObject()->className();
    if (!w->accessibleName().isEmpty()) s += " \"" + w->accessibleName().toStdString() + "\"";
    else if (auto* control = dynamic_cast<const AccessibleControl*>(w))
        s += " \"" + control->accessibleText().toStdString() + "\"";
    return s;
}

// The layout item that places `w` in its parent's layouts, if any.
QLayoutItem* itemOf(QLayout* layout, const QWidget* w) {
    if (!layout) return nullptr;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == w) return item;
        if (QLayoutItem* inner = itemOf(item->layout(), w)) return inner;
    }
    return nullptr;
}

// Inside a scroller that moves sideways, where running past is the point.
bool scrollsSideways(const QWidget* w, const QWidget* stop) {
    for (const QWidget* p = w->parentWidget(); p && p != stop; p = p->parentWidget())
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(p))
            if (area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) return true;
    return false;
}

void expectFits(QWidget* panel, QWidget* column) {
    const QRect room = column->rect();
    for (QWidget* w : panel->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(panel) || w->isWindow() || scrollsSideways(w, panel)) continue;
        const QRect r(w->mapTo(column, QPoint()), w->size());
        EXPECT_TRUE(r.left() >= room.left() && r.right() <= room.right())
            << describe(w) << " spans " << r.left() << ".." << r.right() << ", the column " << room.left() << ".."
            << room.right();
        // What it is given against the least its layout cell needs (room a
        // control keeps outside its cell for a lift or a ring not counted).
        if (QLayoutItem* item = itemOf(w->parentWidget()->layout(), w)) {
            const int given = w->width(), least = item->minimumSize().width();
            EXPECT_GE(given, least) << describe(w) << " is given " << given << " of the " << least
                                    << " points it needs";
        }
    }
}

struct Look {
    const char* name;
    Theme::Preset preset;
    bool studio;
};

struct PanelFit : ::testing::Test, Fixture {
    std::unique_ptr<EditorStore> store;

    void SetUp() override {
        // A camera track (the webcam tool shows), captions, overlays, zooms
        // and a music track: the panels with their rows.
        meta.webcam = "webcam.mov";
        ASSERT_TRUE(tryWriteFileAtomically(folder / "webcam.mov", "not a movie"));
        meta.duration = 600;
        store = open();
        store->edit([](EditorSettings& s) {
            s.captions = {CaptionSegment{"c1", 0.5, 2.5, "Welcome to the quarterly review of everything we shipped",
                                         std::nullopt},
                          CaptionSegment{"c2", 6.0, 8.0, "Thanks", std::nullopt}};
            s.zoomMarkers = {ZoomMarker{"z1", 3, 2, 2, 0.5, 0.5}};
            s.musicTrack = allCases<MusicTrack>()[1];
        });
        store->addOverlay(OverlayKind::lowerThird);
        store->addOverlay(OverlayKind::checklist);
    }
    void TearDown() override {
        settle(*store);
        Theme::shared().apply(Theme::Preset::vezar);
    }

    PanelMaker panels() {
        return [this](EditorTool tool) { return makeInspectorPanel(tool, PanelContext{*store, {}}); };
    }
    static void settleLayout() {
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    }
};

TEST_F(PanelFit, EveryPanelFitsItsColumnAtTheSmallestWindowInEveryLook) {
    const Look looks[] = {{"vezar", Theme::Preset::vezar, false},
                          {"violet", Theme::Preset::violet, false},
                          {"dark", Theme::Preset::vezarDark, false},
                          {"studio", Theme::Preset::vezar, true}};
    for (const Look& look : looks) {
        Theme::shared().apply(look.preset);
        std::unique_ptr<QWidget> root;
        std::function<std::pair<QWidget*, QWidget*>(EditorTool)> shown;  // the panel and its column
        if (look.studio) {
            StudioEditorView::Actions a;
            a.stillPreview = true;
            a.panels = panels();
            auto* studio = new StudioEditorView(*store, std::move(a));
            root.reset(studio);
            shown = [studio](EditorTool tool) {
                QScrollArea* area = studio->properties()->scrollArea();
                return std::pair<QWidget*, QWidget*>(studio->properties()->panel(tool), area->viewport());
            };
        } else {
            EditorRootView::Actions a;
            a.stillPreview = true;
            a.panels = panels();
            auto* classic = new EditorRootView(*store, std::move(a));
            root.reset(classic);
            shown = [classic](EditorTool) {
                return std::pair<QWidget*, QWidget*>(classic->inspector()->panel(),
                                                     classic->inspector()->scrollArea()->viewport());
            };
        }
        root->resize(kMinimumWindow);
        root->show();
        for (EditorTool tool : store->availableTools()) {
            const std::string where = std::string(look.name) + " " + std::string(rawValue(tool));
            SCOPED_TRACE(where);
            store->setTool(tool);
            settleLayout();
            auto [panel, column] = shown(tool);
            ASSERT_TRUE(panel && column);
            expectFits(panel, column);
            // The whole panel, however tall, where the column shows it.
            QImage picture(QSize(column->width(), panel->height() + 32) * 2, QImage::Format_ARGB32_Premultiplied);
            picture.setDevicePixelRatio(2);
            picture.fill(look.studio ? QColor(0x2C2C2C) : tokensFor(root.get()).paper);
            panel->render(&picture, QPoint(panel->mapTo(column, QPoint()).x(), 16), QRegion(), QWidget::DrawChildren);
            EXPECT_TRUE(picture.save(artifact(QString::fromStdString(where).replace(' ', '-'))));
        }
        root.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(PanelFit, TheAIReportKeepsEveryCutsTimesWholeInTheNarrowestClassicColumn) {
    // Cuts whose times run long: minutes of two figures and lengths of three.
    AIEditReport report;
    report.summary = "Took out the pauses.";
    for (auto [id, start, end] : {std::tuple{"a", 0.0, 9.0}, std::tuple{"b", 62.0, 64.8}, std::tuple{"c", 595.0, 599.5},
                                  std::tuple{"d", 300.0, 421.0}})
        report.cuts.push_back(CutRange{id, start, end, CutRange::Reason::silence, "A pause"});
    report.restored = {"b"};
    report.save(folder);
    settle(*store);
    EditorServices services;
    services.aiEditor = std::make_shared<AIEditorService>();
    store = open(std::move(services));
    ASSERT_TRUE(store->aiReport());

    EditorRootView::Actions a;
    a.stillPreview = true;
    a.panels = panels();
    auto root = std::make_unique<EditorRootView>(*store, std::move(a));
    root->resize(kMinimumWindow);
    root->show();
    store->setTool(EditorTool::ai);
    settleLayout();
    QWidget* panel = root->inspector()->panel();
    QWidget* column = root->inspector()->scrollArea()->viewport();
    ASSERT_TRUE(panel && column);
    expectFits(panel, column);

    // Each cut's times: on one line where the row holds them, else the
    // length on a line of its own; never cut short.
    const QFontMetricsF times(DesignFonts::geistMono(11, QFont::Normal));
    int found = 0;
    for (const CutRange& cut : report.cuts) {
        const QString text = AIReportCard::cutTimes(cut);
        SCOPED_TRACE(text.toStdString());
        for (QWidget* w : panel->findChildren<QWidget*>()) {
            auto* control = dynamic_cast<AccessibleControl*>(w);
            if (!control || !w->isVisibleTo(panel) || !control->accessibleText().startsWith(text)) continue;
            ++found;
            const QStringList parts = text.split(QStringLiteral(" \u00b7 "));
            ASSERT_EQ(parts.size(), 2);
            if (times.horizontalAdvance(text) <= w->width()) continue;
            for (const QString& part : parts)
                EXPECT_LE(times.horizontalAdvance(part), w->width()) << part.toStdString();
            EXPECT_GE(w->height(), 2 * times.height()) << "the length has no line of its own";
        }
    }
    EXPECT_EQ(found, int(report.cuts.size()));
    QImage picture(QSize(column->width(), panel->height() + 32) * 2, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(2);
    picture.fill(tokensFor(root.get()).paper);
    panel->render(&picture, QPoint(panel->mapTo(column, QPoint()).x(), 16), QRegion(), QWidget::DrawChildren);
    EXPECT_TRUE(picture.save(artifact(QStringLiteral("ai-report-narrowest"))));
}

}  // namespace
}  // namespace vantrel::test
