#pragma once
// What the panel tests share: a store over a generated recording (from the
// editor tests), a panel shown as the inspector column holds it, and
// pictures of it in build/test-artifacts/panels for a person to look at.
#include "Design/Theme.h"
#include "Design/Tokens.h"
#include "Editor/EditorTestSupport.h"
#include "Views/ViewsTestSupport.h"

#include <QtGui/QPainter>
#include <QtWidgets/QLayout>

#include <memory>

namespace vantrel::test {

// The inspector column's content area: 286 points of panel inside 16-point
// margins, over the look's paper.
class PanelHost : public QWidget {
public:
    static constexpr int panelWidth = 286;

    explicit PanelHost(QWidget* panel, bool studio = false) {
        if (studio) setStudioChrome(this, true);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 16, 16, 16);
        column->addWidget(panel);
        column->addStretch(1);
        fit();
        show();
        activateWindow();
        settleLayout();
    }
    // Lays the panel out again at its width and takes the height it needs.
    void settleLayout() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            fit();
        }
        QCoreApplication::processEvents();
    }
    QImage shot() {
        settleLayout();
        QImage image(size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        render(&image, QPoint(), QRegion(), QWidget::DrawChildren | QWidget::DrawWindowBackground);
        return image;
    }
    // Saves the picture under `name` (no extension) and returns it.
    QImage save(const QString& name) {
        QImage image = shot();
        QDir().mkpath(VANTREL_TEST_ARTIFACTS "/panels");
        image.save(QStringLiteral(VANTREL_TEST_ARTIFACTS "/panels/") + name + QStringLiteral(".png"));
        return image;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), tokensFor(this).paper);
    }

private:
    void fit() {
        const int w = panelWidth + 32;
        const int h = std::max(40, layout()->totalHeightForWidth(w));
        if (size() != QSize(w, h)) resize(w, h);
    }
};

// A store on a generated recording of `duration` seconds, in the live look of `preset`.
struct PanelFixture : ::testing::Test, Fixture {
    void SetUp() override { Theme::shared().apply(Theme::Preset::vezar); }
    void TearDown() override {
        if (store) settle(*store);
        Theme::shared().apply(Theme::Preset::vezar);
    }
    EditorStore& open(double duration = 30, bool hasAudio = true, EditorServices services = {}) {
        meta = sampleMeta(duration);
        meta.hasAudio = hasAudio;
        store = Fixture::open(std::move(services));
        return *store;
    }
    std::unique_ptr<EditorStore> store;
};

}  // namespace vantrel::test
