#include "Editor/Studio/StudioProperties.h"

#include "Design/DesignFonts.h"
#include "Design/Shapes.h"
#include "Design/Springs.h"
#include "Design/ThemedLabel.h"
#include "Design/Tokens.h"
#include "Design/VCard.h"
#include "Design/VOption.h"
#include "Editor/Store/EditorStore.h"
#include "Editor/Inspector/StylePanelParts.h"
#include "Editor/Studio/StudioButtons.h"

#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace vantrel {

namespace {

// The tab bar: the four tabs on a faint rounded well, a hairline beneath.
class TabBar final : public QWidget {
public:
    explicit TabBar(QWidget* parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF well = QRectF(rect()).adjusted(12, 12, -12, -13);
        p.fillPath(continuousRoundedRect(well, 12), withOpacity(Qt::white, 0.07));
        p.fillRect(QRectF(0, height() - 1, width(), 1), withOpacity(Tokens::studioPalette().line, 0.4));
    }
};

}  // namespace

// ---- aspect ---------------------------------------------------------------------------

AspectSection::AspectSection(EditorStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new VCard(QStringLiteral("Aspect Ratio"), std::nullopt, 10, this);
    outer->addWidget(card);
    auto* row = new QWidget(card);
    auto* tiles = new QHBoxLayout(row);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(6);
    EditorStore* s = &store_;
    for (AspectRatio ratio : allCases<AspectRatio>()) {
        // A plain label: the tile gives it its own foreground, the accent when chosen.
        QLabel* text = optionText(QString::fromUtf8(std::string(label(ratio)).c_str()),
                                  DesignFonts::geistMono(11, QFont::DemiBold), QMargins(0, 7, 0, 7));
        auto* tile = new VOption(
            store.settings().aspectRatio == ratio, 6,
            [s, ratio] {
                // One undo step, and none when the ratio is already chosen.
                s->edit([ratio](EditorSettings& e) { e.aspectRatio = ratio; });
            },
            text, row);
        tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        tiles->addWidget(tile);
        tiles_.push_back(tile);
    }
    card->addWidget(row);
    connect(&store_, &EditorStore::settingsChanged, this, [this] { follow(); });
}

void AspectSection::follow() {
    const auto all = allCases<AspectRatio>();
    for (size_t i = 0; i < tiles_.size(); ++i) tiles_[i]->setOn(store_.settings().aspectRatio == all[i]);
}

// ---- column ---------------------------------------------------------------------------

StudioProperties::StudioProperties(EditorStore& store, PanelMaker panels, QWidget* parent)
    : QWidget(parent), store_(store), panels_(std::move(panels)) {
    setFixedWidth(columnWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    auto* column = new QVBoxLayout(this);
    // The leading hairline takes the first point of the width.
    column->setContentsMargins(1, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new TabBar(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 16, 16, 17);
    row->setSpacing(2);
    EditorStore* s = &store_;
    for (StudioTab tab : allCases<StudioTab>()) {
        auto* b = new StudioTabButton(
            tab,
            [this, s, tab] {
                if (tab != tab_) s->setTool(StudioTabs::firstTool(tab));
            },
            bar);
        row->addWidget(b, 1);
        tabs_.push_back(b);
    }
    column->addWidget(bar);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->viewport()->setAutoFillBackground(false);
    body_ = new QWidget;
    content_ = new QVBoxLayout(body_);
    content_->setContentsMargins(20, 20, 20, 20);
    content_->setSpacing(24);
    content_->addStretch(1);
    scroll_->setWidget(body_);
    body_->setAutoFillBackground(false);
    column->addWidget(scroll_, 1);

    connect(&store_, &EditorStore::toolChanged, this, [this] { toolChanged(); });
    showTab(StudioTabs::tabOf(store_.tool()));
}

StudioTabButton* StudioProperties::tabButton(StudioTab tab) const {
    for (auto* b : tabs_)
        if (b->tab() == tab) return b;
    return nullptr;
}

QWidget* StudioProperties::panel(EditorTool tool) const {
    const auto it = shown_.find(tool);
    return it == shown_.end() ? nullptr : it->second.data();
}

void StudioProperties::showTab(StudioTab tab) {
    tab_ = tab;
    for (auto* b : tabs_) b->setSelected(b->tab() == tab);
    // The other tabs' panels are not kept: they start afresh when their tab returns.
    if (aspect_) delete aspect_.data();
    for (auto& [tool, w] : shown_)
        if (w) delete w.data();
    shown_.clear();
    int at = 0;
    if (tab == StudioTab::style) {
        aspect_ = new AspectSection(store_, body_);
        content_->insertWidget(at++, aspect_);
        aspect_->show();
    }
    for (EditorTool tool : StudioTabs::tools(tab)) {
        QWidget* w = panels_ ? panels_(tool) : nullptr;
        if (!w) continue;
        w->setParent(body_);
        // Made without a parent, the panel measured itself in the live look;
        // told of the Studio's, its widgets measure again (a button's title
        // is wider in the Studio's font and would be cut).
        setStudioChrome(w, true);
        content_->insertWidget(at++, w);
        // Shown now, not on the layout's later pass, so that it takes its
        // place in the stack before the scroll target is read.
        w->show();
        shown_[tool] = w;
    }
    ++made_;
}

void StudioProperties::toolChanged() {
    const EditorTool tool = store_.tool();
    const StudioTab tab = StudioTabs::tabOf(tool);
    if (tab != tab_) {
        showTab(tab);
        scroll_->verticalScrollBar()->setValue(0);
    }
    // The new panels get their places first; then the tool's panel goes to the top.
    fitBody();
    scrollTo(tool);
}

void StudioProperties::fitBody() {
    // The scroll area would grow the body to what its panels need only on a
    // later pass; laid out at the old height now, the panels would be squeezed
    // into it and the scroll target read from that squeezed stack.
    const int width = scroll_->viewport()->width();
    const int need = body_->hasHeightForWidth() ? body_->heightForWidth(width) : body_->sizeHint().height();
    body_->resize(width, std::max(need, scroll_->viewport()->height()));
    body_->layout()->activate();
}

void StudioProperties::scrollTo(EditorTool tool) {
    QWidget* w = panel(tool);
    if (!w) return;
    QScrollBar* bar = scroll_->verticalScrollBar();
    const int target = std::min(w->y(), bar->maximum());
    if (scrolling_) scrolling_->stop();
    if (!Springs::animationsEnabled()) {
        bar->setValue(target);
        return;
    }
    auto* a = new QVariantAnimation(this);
    a->setDuration(200);
    a->setEasingCurve(QEasingCurve::OutCubic);
    a->setStartValue(bar->value());
    a->setEndValue(target);
    connect(a, &QVariantAnimation::valueChanged, bar, [bar](const QVariant& v) { bar->setValue(v.toInt()); });
    scrolling_ = a;
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

void StudioProperties::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const Tokens& t = Tokens::studioPalette();
    p.fillRect(rect(), t.card);
    p.fillRect(QRectF(0, 0, 1, height()), withOpacity(t.line, 0.6));
}

}  // namespace vantrel
