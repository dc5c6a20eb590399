/*
 * Builds the shared widgets in two ways: small functions return styled controls ready to be
 * placed, and three classes put together a heading, a summary panel and a dialog with a scrolling
 * middle. The structure is fixed on construction, and callers fill it in later through setters or
 * through the layouts that the dialog hands out. Scrolled content goes through setScrolledContent,
 * which reportScrollArea calls and the dialog reaches through it. The question at the end is a
 * coroutine that resumes with a plain yes or no once its modal dialog has been answered.
 */
#include "features/reports/widgets/reports_workspace_parts.h"

#include "shared/theme/app_theme.h"
#include "shared/widgets/account_confirm_dialog.h"
#include "shared/widgets/app_panel.h"
#include "shared/widgets/form_widgets.h"
#include "shared/widgets/plain_text.h"
#include "shared/widgets/ui_font.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tovran {

QLabel *reportSmallTag(const QString &text, QWidget *parent) {
    auto *tag = new PlainLabel(text, parent);
    AppTheme::setRole(tag, AppWidgetRole::chip);
    // Fixed in both directions keeps the tag at its size hint, so a layout with room to spare does
    // not stretch it.
    tag->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return tag;
}

QPushButton *reportChip(const QString &label, const QString &key) {
    auto *chip = new QPushButton(label);
    chip->setObjectName(key);
    chip->setCheckable(true);
    // Inside a dialog a push button becomes auto-default, and Enter could then toggle a chip
    // instead of pressing the dialog's own default button.
    chip->setAutoDefault(false);
    AppTheme::setRole(chip, AppWidgetRole::chip);
    return chip;
}

// The area has no parent yet, so the caller owns it until a layout or parent takes it. Its content
// follows the viewport's width, and with the horizontal bar off anything whose minimum width is
// larger is cut off, so the content has to wrap or shrink.
QScrollArea *reportScrollArea(QWidget *content) {
    auto *area = new QScrollArea;
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->viewport()->setAutoFillBackground(false);
    if (content) setScrolledContent(area, content);
    return area;
}

// The scroll area takes ownership of `content` and deletes the widget it held before, so pointers
// into the old content must not be used afterwards. `content` must not be null here;
// reportScrollArea tests for that before it calls.
void setScrolledContent(QScrollArea *area, QWidget *content) {
    area->setWidget(content);
    // The area fills its widget's background when it takes it.
    content->setAutoFillBackground(false);
}

namespace {
// Below this the control goes under the texts: beside them it would leave
// the title a word or two a line.
constexpr int headingSideBySideWidth = 480;
} // namespace

ReportPanelHeading::ReportPanelHeading(const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent) {
    // A plain QBoxLayout, because resizeEvent turns it between a row and a column; QHBoxLayout is
    // meant for one direction.
    row_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(8);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    title_ = new ToneLabel(title, uiFont(15, QFont::Bold), textTone());
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    column->addWidget(title_);
    subtitle_ = new ToneLabel(subtitle, uiFont(12.5), mutedTone());
    subtitle_->setTextFormat(Qt::PlainText);
    subtitle_->setWordWrap(true);
    column->addWidget(subtitle_);
    // The stretch of 1 gives the texts the spare width, while a trailing control is added with 0
    // and keeps to its own size.
    row_->addLayout(column, 1);
}

// Adding the control to the row makes it a child of the heading. The pointer is kept because
// resizeEvent has to realign the control whenever the row turns.
void ReportPanelHeading::setTrailing(QWidget *control) {
    trailing_ = control;
    row_->addWidget(control, 0, Qt::AlignTop | Qt::AlignRight);
}

// At a width of 479 the control goes under the texts, at 480 it stands beside them. The row is
// touched just when the direction really changes, so ordinary resizing does not invalidate the
// layout each time. Without a control there is a single item and the direction makes no
// difference.
void ReportPanelHeading::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const auto direction =
        event->size().width() < headingSideBySideWidth ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    if (trailing_ && row_->direction() != direction) {
        row_->setDirection(direction);
        // The alignment has to turn with the row: stacked, the control starts at the left edge
        // like the texts; side by side, it stays level with the title at the right.
        row_->setAlignment(trailing_, direction == QBoxLayout::TopToBottom ? Qt::AlignLeft : Qt::AlignTop | Qt::AlignRight);
    }
}

void ReportPanelHeading::setTexts(const QString &title, const QString &subtitle) {
    title_->setText(title);
    subtitle_->setText(subtitle);
}

QString ReportPanelHeading::title() const { return title_->text(); }

// The column is built on a separate `body`, which an AppPanel then wraps with its margins; the
// panel itself holds nothing but that AppPanel. Colours are passed as functions of the theme, so
// none is fixed while the panel is being built.
ReportOverviewPanel::ReportOverviewPanel(const QString &icon, const QString &title, const QString &description,
                                         const QStringList &metricLabels, QWidget *parent)
    : QWidget(parent) {
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(new IconTile(icon, 38, 20, [](const AppUiTheme &ui) { return ui.selected; },
                                [](const AppUiTheme &ui) { return ui.selected; },
                                [](const AppUiTheme &ui) { return ui.onSelected; }));
    auto *titleLabel = new ToneLabel(title, uiFont(15, QFont::Bold), textTone());
    top->addWidget(titleLabel, 1);
    column->addLayout(top);
    auto *text = new ToneLabel(description, uiFont(12.5), mutedTone());
    text->setWordWrap(true);
    column->addWidget(text);
    column->addSpacing(4);
    for (const QString &label : metricLabels) {
        auto *tile = new ToneBox([](const AppUiTheme &ui) { return ui.panelMuted; },
                                 [](const AppUiTheme &ui) { return ui.panelMuted; });
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(12, 8, 12, 8);
        row->addWidget(new ToneLabel(label, uiFont(12.5), mutedTone()));
        auto *value = new ToneLabel(QString(), uiFont(13, QFont::Bold), textTone());
        // Values come later from the caller, and plain text keeps one that looks like markup from
        // being rendered as such.
        value->setTextFormat(Qt::PlainText);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(value, 1);
        // One label is added for each entry of `metricLabels`, in the same order, so an index in
        // setMetricValues and metricValue is the position in that list.
        values_ << value;
        column->addWidget(tile);
    }
    column->addSpacing(4);
    build_ = new QPushButton(QStringLiteral("Build New Report"));
    styleButton(build_, ButtonKind::filled, QStringLiteral("add"));
    build_->setFixedHeight(36);
    // The click is passed on as the panel's own signal, so what building a report means is left to
    // whoever connects to it.
    connect(build_, &QPushButton::clicked, this, &ReportOverviewPanel::buildNewReport);
    column->addWidget(build_);
    column->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppPanel(body, QMargins(16, 16, 16, 16)));
}

// Matches values to rows by position. With three rows and the values "12" and "4", the third row
// becomes blank, because value() returns an empty string past the end; values beyond the last row
// are ignored.
void ReportOverviewPanel::setMetricValues(const QStringList &values) {
    for (int i = 0; i < values_.size(); ++i) values_[i]->setText(values.value(i));
}

// An index out of range gives an empty string, the same as a row whose value has not been set.
QString ReportOverviewPanel::metricValue(int index) const {
    return index >= 0 && index < values_.size() ? values_[index]->text() : QString();
}

// Leaves two empty layouts for the caller to fill: `header_` lies outside the scroll area and
// stays in view, `body_` lies inside it.
ReportChoicesDialog::ReportChoicesDialog(const QString &title, QWidget *parent) : ValueDialog(parent) {
    setWindowTitle(title);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(22, 20, 22, 16);
    outer->setSpacing(12);
    outer->addWidget(new ToneLabel(title, uiFont(18, QFont::Bold), textTone()));
    header_ = new QVBoxLayout;
    header_->setSpacing(8);
    outer->addLayout(header_);
    auto *content = new QWidget;
    body_ = new QVBoxLayout(content);
    body_->setContentsMargins(0, 0, 8, 0);
    body_->setSpacing(10);
    // `content` already has its layout when the area takes it, which QScrollArea needs in order to
    // size it; rows added to `body_` later are then picked up. The stretch gives the list the
    // spare height.
    outer->addWidget(reportScrollArea(content), 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *done = new QPushButton(QStringLiteral("Done"));
    styleButton(done, ButtonKind::filled);
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, [this] { closeWith(true); });
    buttons->addWidget(done);
    outer->addLayout(buttons);
}

// `question` is taken by value, so the coroutine has its own copy and does not depend on the
// caller's object.
QCoro::Task<bool> askReportQuestion(QWidget *parent, ReportQuestion question) {
    auto *dialog = new AccountConfirmDialog({question.title, question.text, question.confirmLabel,
                                             question.confirmIcon, question.destructive},
                                            parent);
    dialog->confirmButton()->setObjectName(question.confirmKey);
    auto task = showModalAsync<bool>(dialog);
    const auto answer = co_await std::move(task);
    // An answer without a value counts as no, so the action goes ahead on an explicit true alone.
    co_return answer.value_or(false);
}

} // namespace tovran
