/*
 * Builds the card that reports on an applied AI edit: chips with its figures, notes, the cost, and
 * a scrolling list with one row per proposed cut. A report enters through the constructor or
 * setReport, is kept in report_, and showReport pushes it to the widgets. The list's callbacks
 * find their cut in report_ by id, so report_ must be current before the list is touched. Rows do
 * not change the report: a press goes to the store, and the card shows the outcome once it is
 * handed the next report.
 */
#include "Editor/Inspector/AIReportCard.h"

#include "Design/AccessibleControl.h"
#include "Design/CardIconButton.h"
#include "Design/DesignFonts.h"
#include "Design/KeyCap.h"
#include "Design/KeyedRowList.h"
#include "Design/Shapes.h"
#include "Design/Surfaces.h"
#include "Design/Theme.h"
#include "Design/ThemedLabel.h"
#include "Design/VBtn.h"
#include "Design/VChip.h"
#include "Design/WrapRow.h"
#include "Editor/Store/EditorStore.h"
#include "Editor/Inspector/CappedScrollArea.h"
#include "Editor/Inspector/DetailTile.h"
#include "Editor/Inspector/PanelText.h"
#include "Design/Paragraph.h"
#include "Editor/Inspector/ToolCard.h"
#include "Timeline/FormatClock.h"

#include <QtGui/QClipboard>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vantrel {

using PanelText::q;

namespace {

bool contains(const std::vector<std::string>& list, const std::string& id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

// A chip whose text colour follows a token of the current look.
VChip* tintedChip(ChipStyle style, std::function<QColor(const Tokens&)> tint) {
    auto* chip = new VChip(style);
    if (tint)
        followTheme(chip, [chip, tint] {
            // Starts from the chip's present style, so a change made to it in the meantime
            // survives a change of look; the tint alone is replaced.
            ChipStyle s = chip->chipStyle();
            s.tint = tint(tokensFor(chip));
            chip->setStyle(s);
        });
    return chip;
}

// The times of a cut over its note (at most two lines). The times are never
// cut short: where the column is too narrow for them on one line, the length
// goes on a line of its own under the start and end.
class CutText : public QWidget, public AccessibleControl {
public:
    // A narrow column breaks the text into more lines, so the size policy has to announce
    // heightForWidth() for layouts to ask for it.
    CutText() {
        QSizePolicy sp(QSizePolicy::Expanding, QSizePolicy::Preferred);
        sp.setHeightForWidth(true);
        setSizePolicy(sp);
        repaintOnThemeChange(this);
    }
    void display(const QString& times, const QString& note, bool muted, bool struck) {
        times_ = times;
        note_ = note;
        muted_ = muted;
        struck_ = struck;
        updateGeometry();
        update();
        Accessible::nameChanged(this);
    }
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    QString accessibleText() const override { return note_.isEmpty() ? times_ : times_ + QStringLiteral(", ") + note_; }
    bool hasHeightForWidth() const override { return true; }
    // Must add up the same lines, line heights and gap of 2 as paintEvent(), or the note is
    // clipped. Two lines of times and one of note make twice the times height, plus 2, plus one
    // note line spacing, rounded up.
    int heightForWidth(int w) const override {
        double h = timesLines(w).size() * QFontMetricsF(timesFont()).height();
        const auto lines = DetailTile::wrap(note_, noteFont(), w, 2);
        if (!lines.isEmpty()) h += 2 + lines.size() * QFontMetricsF(noteFont()).lineSpacing();
        return int(std::ceil(h));
    }
    // Asks for the times on one line. The height is that for the present width, or before there is
    // one, for the width asked for here.
    QSize sizeHint() const override {
        const QFontMetricsF fm(timesFont());
        const int w = int(std::ceil(fm.horizontalAdvance(times_))) + 1;
        return {w, heightForWidth(width() > 0 ? width() : w)};
    }
    QSize minimumSizeHint() const override {
        // The widest of the times' lines when they are broken.
        double w = 0;
        const QFontMetricsF fm(timesFont());
        // No text fits a width of 0, so this yields the broken form: for "1:02 – 1:05 · 2.8s" the
        // minimum is the wider of "1:02 – 1:05" and "2.8s".
        for (const QString& line : timesLines(0)) w = std::max(w, fm.horizontalAdvance(line));
        return {int(std::ceil(w)) + 1, sizeHint().height()};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Tokens t = tokensFor(this);
        QFont f = timesFont();
        f.setStrikeOut(struck_);
        const QFontMetricsF fm(f);
        p.setFont(f);
        p.setPen(muted_ ? t.muted : t.ink);
        double y = 0;
        for (const QString& line : timesLines(width())) {
            p.drawText(QPointF(0, y + fm.ascent()), line);
            y += fm.height();
        }
        const auto lines = DetailTile::wrap(note_, noteFont(), width(), 2);
        const QFontMetricsF nm(noteFont());
        y += 2;
        p.setFont(noteFont());
        p.setPen(t.muted);
        for (const QString& line : lines) {
            p.drawText(QPointF(0, y + nm.ascent()), line);
            y += nm.lineSpacing();
        }
    }

private:
    static QFont timesFont() { return DesignFonts::geistMono(11, QFont::Normal); }
    static QFont noteFont() { return DesignFonts::manrope(10.5, QFont::Normal); }
    // The times on one line where `width` holds them, else broken before the length.
    QStringList timesLines(int width) const {
        // cutTimes() puts the length last, so the last dot is the place to break; the dot itself
        // appears on neither line. Text without a dot stays whole however narrow the width.
        const int dot = times_.lastIndexOf(PanelText::dot());
        if (dot < 0 || QFontMetricsF(timesFont()).horizontalAdvance(times_) <= width) return {times_};
        return {times_.left(dot), times_.mid(dot + PanelText::dot().size())};
    }
    QString times_, note_;
    bool muted_ = false, struck_ = false;
};

// One proposed cut: its reason, times and note, play from just before it,
// and put it back or cut it (again).
class CutRow : public QWidget {
public:
    CutRow(EditorStore& store, const CutRange& cut) : store_(&store), cut_(cut) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        repaintOnThemeChange(this);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 8, 8, 8);
        row->setSpacing(8);
        chip_ = new VChip({QString(), std::nullopt, std::nullopt, false, 22, std::nullopt});
        row->addWidget(chip_, 0, Qt::AlignTop);
        text_ = new CutText;
        row->addWidget(text_, 1, Qt::AlignTop);
        play_ = new CardIconButton(
            {QStringLiteral("play.fill"), false, false, QStringLiteral("Play from just before this cut")}, [this] {
                // Goes 1.5 s before the cut, but not below zero: a cut at 12.0 seeks to 10.5, one
                // at 0.8 to 0.
                if (store_) store_->seek(std::max(0.0, cut_.start - 1.5));
            });
        row->addWidget(play_, 0, Qt::AlignTop);
        toggle_ = new CardIconButton({QStringLiteral("arrow.uturn.backward"), false, false, QString()}, [this] {
            if (!store_) return;
            // The cut goes to the store as JSON. cut_ and state_ are read at the press, so one
            // handler serves both directions.
            Json j = cut_;
            // An applied cut is put back; a restored cut or open suggestion is cut.
            store_->setAICut(j, state_ == CutState::applied);
        });
        row->addWidget(toggle_, 0, Qt::AlignTop);
        followTheme(this, [this] { restyle(); });
    }

    void display(const CutRange& cut, CutState state) {
        cut_ = cut;
        state_ = state;
        restyle();
    }
    CardIconButton* play() const { return play_; }
    CardIconButton* toggle() const { return toggle_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Tokens t = tokensFor(this);
        const QRectF r(rect());
        p.setPen(Qt::NoPen);
        p.setBrush(t.card);
        p.drawPath(continuousRoundedRect(r, 6));
        paintInkBorder(p, t, r, 6, withOpacity(t.line, 0.6), 1);
    }
    bool event(QEvent* e) override {
        // The chip's tint is a stored colour and has to be set anew here; the painted ground reads
        // its tokens at each paint.
        if (e->type() == studioChromeChangeEvent()) restyle();
        return QWidget::event(e);
    }

private:
    // Derives what the row shows from cut_ and state_. An applied cut has its reason in accent,
    // plain times and the put-back button; an open suggestion has "Your call" in accent, muted
    // times and scissors; a restored cut has a muted reason, struck-out times and scissors.
    void restyle() {
        const Tokens t = tokensFor(this);
        const bool restored = state_ != CutState::applied;
        ChipStyle s = chip_->chipStyle();
        s.text =
            state_ == CutState::openSuggestion ? QStringLiteral("Your call") : AIReportCard::reasonLabel(cut_.reason);
        s.tint = state_ == CutState::restored ? t.muted : t.accent;
        chip_->setStyle(s);
        text_->display(AIReportCard::cutTimes(cut_), q(cut_.note), restored, state_ == CutState::restored);
        CardIconButton::Options o = toggle_->options();
        o.symbol = restored ? QStringLiteral("scissors") : QStringLiteral("arrow.uturn.backward");
        o.help = state_ == CutState::applied          ? QStringLiteral("Put this part back")
                 : state_ == CutState::openSuggestion ? QStringLiteral("Cut this")
                                                      : QStringLiteral("Cut it again");
        if (o.symbol != toggle_->options().symbol || o.help != toggle_->options().help) toggle_->setOptions(o);
    }

    // Becomes null if the store is destroyed first; both button handlers check it.
    QPointer<EditorStore> store_;
    CutRange cut_;
    CutState state_ = CutState::applied;
    VChip* chip_;
    CutText* text_;
    CardIconButton* play_;
    CardIconButton* toggle_;
};

// The pointer leads into r.cuts and holds until that report is replaced or changed, so use it at
// once and do not keep it. Null for an unknown id.
const CutRange* findCut(const AIEditReport& r, const std::string& id) {
    for (const CutRange& c : r.cuts)
        if (c.id == id) return &c;
    return nullptr;
}

}  // namespace

// The restored list decides first: a cut absent from it is applied, even if it was suggested. With
// c1 and c2 in restored and c2 in suggested, c1 is restored, c2 an open suggestion and c3 applied.
CutState cutState(const AIEditReport& report, const std::string& cutID) {
    if (!contains(report.restored, cutID)) return CutState::applied;
    if (report.suggested && contains(*report.suggested, cutID)) return CutState::openSuggestion;
    return CutState::restored;
}

QString AIReportCard::reasonLabel(CutRange::Reason reason) {
    switch (reason) {
        case CutRange::Reason::silence: return QStringLiteral("Silence");
        case CutRange::Reason::filler: return QStringLiteral("Filler");
        case CutRange::Reason::retake: return QStringLiteral("Retake");
        case CutRange::Reason::mistake: return QStringLiteral("Mistake");
        case CutRange::Reason::tangent: return QStringLiteral("Off-topic");
        case CutRange::Reason::repeated: return QStringLiteral("Repeat");
        case CutRange::Reason::tighten: return QStringLiteral("Tightened");
    }
    return {};
}

QString AIReportCard::modeName(EditMode mode) {
    switch (mode) {
        case EditMode::auto_: return QStringLiteral("Auto");
        case EditMode::maxTrim: return QStringLiteral("Max trim");
        case EditMode::balanced: return QStringLiteral("Balanced");
        case EditMode::long_: return QStringLiteral("Keep it long");
        case EditMode::gameplay: return QStringLiteral("Gameplay");
    }
    return {};
}

// Counts the suggested ids that are also in restored, the same test cutState() makes for an open
// suggestion.
int AIReportCard::pendingCount(const AIEditReport& report) {
    if (!report.suggested) return 0;
    return int(std::count_if(report.suggested->begin(), report.suggested->end(),
                             [&](const std::string& id) { return contains(report.restored, id); }));
}

// The order matters to showReport(), which gives the first text the scissors and takes the third
// for the one to check. With 12 s cut, 5 active cuts, 2 pending, 4 animations and 3 zooms: "−12s",
// "5 cuts", "2 to check", "4 animations", "3 zooms".
QStringList AIReportCard::chipTexts(const AIEditReport& report) {
    QStringList texts;
    texts << QStringLiteral("\u2212") + PanelText::fixed(report.secondsCut(), 0) + QLatin1Char('s');
    texts << QString::number(report.activeCuts().size()) + QStringLiteral(" cuts");
    // Left out at zero, as are the speed-ups, while cuts, animations and zooms show a 0.
    if (const int pending = pendingCount(report); pending > 0)
        texts << QString::number(pending) + QStringLiteral(" to check");
    texts << QString::number(report.overlayIDs.size()) + QStringLiteral(" animations");
    texts << QString::number(report.zoomIDs.size()) + QStringLiteral(" zooms");
    if (report.speedIDs && !report.speedIDs->empty())
        texts << QString::number(report.speedIDs->size()) + QStringLiteral(" speed-ups");
    return texts;
}

// A run without the model is called free; a model run that used no credits gives an empty line,
// which hides the label. Otherwise 3 used with 47 left gives "Used 3 credits · 47 left", and the
// balance is dropped when the report has none.
QString AIReportCard::costLine(const AIEditReport& report) {
    if (!report.usedModel) return QStringLiteral("Free quick clean on this computer");
    if (report.creditsUsed < 1) return {};
    QString line = QStringLiteral("Used ") + QString::number(report.creditsUsed) + QStringLiteral(" credit");
    if (report.creditsUsed != 1) line += QLatin1Char('s');
    if (report.creditsLeft) line += PanelText::dot() + QString::number(*report.creditsLeft) + QStringLiteral(" left");
    return line;
}

// The length comes from the exact seconds, not from the two clock texts: 62.3 to 65.1 shows as
// "1:02 – 1:05 · 2.8s". Keep it behind the last dot, as CutText breaks the line there.
QString AIReportCard::cutTimes(const CutRange& cut) {
    return q(formatClock(cut.start)) + PanelText::dash() + q(formatClock(cut.end)) + PanelText::dot() +
           PanelText::fixed(cut.end - cut.start, 1) + QLatin1Char('s');
}

AIReportCard::AIReportCard(EditorStore& store, const AIEditReport& report, QWidget* parent)
    : VCard(QStringLiteral("What changed"), std::nullopt, 10, parent), store_(&store), report_(report) {
    followTheme(this, [this] { setBand(tint(EditorTool::ai, Theme::shared())); });

    summary_ =
        new Paragraph(QString(), DesignFonts::manrope(12.5, QFont::Medium), [](const Tokens& t) { return t.ink; });
    addWidget(summary_);
    chips_ = new WrapRow(6);
    addWidget(chips_);
    notes_ = new QWidget;
    auto* notes = new QVBoxLayout(notes_);
    notes->setContentsMargins(0, 0, 0, 0);
    notes->setSpacing(10);
    addWidget(notes_);
    autoPicked_ = new VHint(QString(), 10);
    addWidget(autoPicked_);
    cost_ = new VHint(QString(), 10);
    addWidget(cost_);

    KeyedRowList::Rows rows;
    // Looks the id up when the list asks, not when the callback is made. Returns null when the
    // report has no such cut or the store is gone.
    rows.make = [this](const std::string& id) -> QWidget* {
        const CutRange* c = findCut(report_, id);
        if (!c || !store_) return nullptr;
        auto* row = new CutRow(*store_, *c);
        row->display(*c, cutState(report_, id));
        return row;
    };
    rows.update = [this](QWidget* row, const std::string& id) {
        if (const CutRange* c = findCut(report_, id)) static_cast<CutRow*>(row)->display(*c, cutState(report_, id));
    };
    rows.estimatedHeight = 40;
    cuts_ = new KeyedRowList(rows, 6);
    area_ = new CappedScrollArea(cuts_, listCap);
    addWidget(area_);

    auto* actions = plainRow(8);
    VBtn::Options copy;
    copy.title = QStringLiteral("Copy YouTube text");
    copy.systemImage = QStringLiteral("doc.on.doc");
    copy.size = VButtonSize::xs;
    copy.help = QStringLiteral("Title, description, chapters on the edited clock, tags");
    // The this-> is needed: the local options named copy hide the method.
    copy_ = new VBtn(copy, [this] { this->copy(); });
    actions->addWidget(copy_);
    actions->addStretch(1);
    VBtn::Options undo;
    undo.title = QStringLiteral("Undo AI edit");
    undo.systemImage = QStringLiteral("arrow.uturn.backward");
    undo.size = VButtonSize::xs;
    undo.help = QStringLiteral("Remove the AI's cuts, zooms and animations (captions stay)");
    undo_ = new VBtn(undo, [this] {
        if (store_) store_->clearAIEdit();
    });
    actions->addWidget(undo_);
    contentLayout()->addLayout(actions);

    // The copy button depends on the store's text rather than on the report, so it is checked
    // again when the settings change.
    connect(&store, &EditorStore::settingsChanged, this, [this] { followVideoText(); });
    showReport();
}

void AIReportCard::setReport(const AIEditReport& report) {
    if (report == report_) return;
    report_ = report;
    showReport();
}

CardIconButton* AIReportCard::playButton(const std::string& cutID) const {
    // The list holds its rows as plain widgets, and its make callback builds nothing but CutRow,
    // so the cast holds; a null row gives a null button.
    auto* row = static_cast<CutRow*>(cuts_->row(cutID));
    return row ? row->play() : nullptr;
}

CardIconButton* AIReportCard::toggleButton(const std::string& cutID) const {
    auto* row = static_cast<CutRow*>(cuts_->row(cutID));
    return row ? row->toggle() : nullptr;
}

// Brings the widgets in line with report_, for the first report and later ones alike. Labels
// without text are hidden, so that they take no room in the card.
void AIReportCard::showReport() {
    const AIEditReport& r = report_;
    summary_->setText(q(r.summary));
    summary_->setVisible(!r.summary.empty());

    // The chips are few and plain: made afresh.
    for (QWidget* old : chips_->findChildren<VChip*>(Qt::FindDirectChildrenOnly)) delete old;
    const QStringList texts = chipTexts(r);
    const bool pending = pendingCount(r) > 0;
    for (int i = 0; i < texts.size(); ++i) {
        // chipTexts() puts the pending count third when there is one; with nothing pending, index
        // 2 is the animations and keeps the plain style.
        const bool toCheck = pending && i == 2;
        ChipStyle s{texts[i],     i == 0 ? std::optional<QString>(QStringLiteral("scissors")) : std::nullopt,
                    std::nullopt, !toCheck,
                    26,           std::nullopt};
        chips_->addWidget(toCheck ? tintedChip(s, [](const Tokens& t) { return t.accent; }) : new VChip(s));
    }

    // findChildren() returns a list of its own, so the loop can delete as it goes; a deleted
    // widget also leaves its layout.
    for (QWidget* old : notes_->findChildren<VHint*>(Qt::FindDirectChildrenOnly)) delete old;
    if (r.reviewNotes)
        for (const std::string& note : *r.reviewNotes)
            notes_->layout()->addWidget(new VHint(QStringLiteral("Checked its own cut: ") + q(note), 10));
    notes_->setVisible(r.reviewNotes && !r.reviewNotes->empty());

    // Shown when the option was auto and the report names what it became; a mode set by the user
    // gives no line.
    const bool picked = r.modeUsed && r.options.mode == EditMode::auto_;
    autoPicked_->setText(picked ? QStringLiteral("Auto picked: ") + modeName(*r.modeUsed) : QString());
    autoPicked_->setVisible(picked);
    const QString cost = costLine(r);
    cost_->setText(cost);
    cost_->setVisible(!cost.isEmpty());

    std::vector<std::string> ids;
    for (const CutRange& c : r.cuts) ids.push_back(c.id);
    area_->setVisible(!ids.empty());
    // The same ids can still stand for cuts with another state, for instance after one was put
    // back, so the rows are refreshed in that case too.
    if (ids != cuts_->ids()) cuts_->setIds(std::move(ids));
    else cuts_->refresh();
    followVideoText();
}

void AIReportCard::followVideoText() { copy_->setVisible(store_ && !store_->youtubeText().empty()); }

// A press copies the store's text as it is then. The label changes at the first press and stays at
// "Copied" for the life of the card, also when another report is shown.
void AIReportCard::copy() {
    if (!store_) return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(q(store_->youtubeText()));
    if (copied_) return;
    copied_ = true;
    VBtn::Options o = copy_->options();
    o.title = QStringLiteral("Copied");
    o.systemImage = QStringLiteral("checkmark");
    copy_->setOptions(o);
}

}  // namespace vantrel
