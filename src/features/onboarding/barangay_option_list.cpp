/*
 * Offers barangays as a scrolling column of rows that can be chosen by mouse or keyboard. Two
 * marks are kept apart: the selected row is the choice already made, and the current row is where
 * the keyboard stands. Clicks and keys both end in the list's chosen() signal, which changes no
 * mark by itself; the owner answers with setSelectedId(). Keys reach handleKey() from the list's
 * own focus or, through an event filter, from a search field.
 */
#include "features/onboarding/barangay_option_list.h"

#include "shared/theme/app_theme.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/ui_font.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tovran {

namespace {

// Together with the column spacing of 4 this gives the step of 44 that handleKey() uses for
// paging, so the three values change together.
constexpr int rowHeight = 40;

QFont rowFont(bool selected) { return uiFont(13.5, selected ? QFont::Bold : QFont::Normal); }

} // namespace

BarangayOptionRow::BarangayOptionRow(CitizenBarangayOption option, bool selected, QWidget *parent)
    : QWidget(parent), option_(std::move(option)), selected_(selected) {
    setFixedHeight(rowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setToolTip(option_.name);
}

void BarangayOptionRow::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    update();
}

void BarangayOptionRow::setCurrent(bool current) {
    if (current == current_) return;
    current_ = current;
    update();
}

QSize BarangayOptionRow::sizeHint() const { return QSize(200, rowHeight); }

void BarangayOptionRow::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppThemeData &theme = AppTheme::of(this);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(shape, selected_ ? theme.scheme.primaryContainer : theme.scheme.surfaceContainerLow);
    if (current_) {
        painter.setPen(QPen(theme.ui.primary, 2));
        // The inset of 1 keeps the 2 pixel pen wholly inside the row.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
    const QRectF icon(12, (height() - 18) / 2.0, 18, 18);
    MaterialIcon::paint(&painter, icon, selected_ ? QStringLiteral("check_circle") : QStringLiteral("location_city"),
                        selected_ ? theme.ui.primary : theme.ui.textMuted);
    const QFont font = rowFont(selected_);
    painter.setFont(font);
    painter.setPen(selected_ ? theme.scheme.onPrimaryContainer : theme.ui.text);
    // The icon ends at 30, so in a row 200 wide the text runs from 42 to 188, leaving 12 free at
    // the right.
    const QRectF textBox(icon.right() + 12, 0, width() - icon.right() - 24, height());
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetricsF(font).elidedText(option_.name, Qt::ElideRight, textBox.width()));
}

void BarangayOptionRow::mouseReleaseEvent(QMouseEvent *event) {
    // Choosing on release lets the user cancel by dragging off the row first.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit chosen(option_);
}

BarangayOptionList::BarangayOptionList(QWidget *parent) : QScrollArea(parent), page_(new QWidget) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    page_->setAutoFillBackground(false);
    column_ = new QVBoxLayout(page_);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(4);
    // This stretch stays the last item and keeps a short list at the top; setOptions() inserts
    // rows in front of it.
    column_->addStretch(1);
    setWidget(page_);
    setFocusPolicy(Qt::StrongFocus);
}

void BarangayOptionList::setOptions(const QList<CitizenBarangayOption> &options, std::optional<qint64> selectedId) {
    for (BarangayOptionRow *row : std::as_const(rows_)) {
        // A row may be emitting the choice that led here.
        row->hide();
        row->deleteLater();
    }
    // The old rows are still in the layout until the event loop deletes them, but being hidden
    // they take no space.
    rows_.clear();
    current_ = -1;
    for (const auto &option : options) {
        const bool selected = selectedId && option.id == *selectedId;
        auto *row = new BarangayOptionRow(option, selected);
        connect(row, &BarangayOptionRow::chosen, this, &BarangayOptionList::chosen);
        column_->insertWidget(column_->count() - 1, row);
        // Read before the row is appended, so the size is the index this row is about to get.
        if (selected) current_ = rows_.size();
        rows_ << row;
    }
    // Marks the row directly instead of through setCurrentIndex(), so a rebuild does not scroll.
    if (current_ >= 0) rows_[current_]->setCurrent(true);
}

// Moves the keyboard mark and scrolls it into view. Out of range values stop at the ends: with 10
// rows, 12 becomes 9 and -3 becomes 0.
void BarangayOptionList::setCurrentIndex(int index) {
    if (rows_.isEmpty()) return;
    index = qBound(0, index, int(rows_.size()) - 1);
    if (current_ >= 0 && current_ < rows_.size()) rows_[current_]->setCurrent(false);
    current_ = index;
    rows_[current_]->setCurrent(true);
    ensureWidgetVisible(rows_[current_], 0, 4);
}

bool BarangayOptionList::chooseCurrent() {
    if (current_ >= 0 && current_ < rows_.size()) {
        emit chosen(rows_[current_]->option());
        return true;
    }
    // With no current row, a search narrowed to a single match can be chosen straight away; with
    // several matches nothing is emitted.
    if (rows_.size() == 1) {
        emit chosen(rows_.first()->option());
        return true;
    }
    return false;
}

void BarangayOptionList::takeKeysFrom(QLineEdit *searchField) { searchField->installEventFilter(this); }

bool BarangayOptionList::handleKey(const QKeyEvent *event, bool spaceChooses) {
    // One page is the number of whole rows in view, so a viewport of 190 moves by 4. The minimum
    // of 1 keeps the keys working in a very low viewport.
    const int page = qMax(1, viewport()->height() / 44);
    switch (event->key()) {
    case Qt::Key_Down: setCurrentIndex(current_ < 0 ? 0 : current_ + 1); return true;
    case Qt::Key_Up: setCurrentIndex(current_ < 0 ? 0 : current_ - 1); return true;
    case Qt::Key_PageDown: setCurrentIndex(current_ + page); return true;
    case Qt::Key_PageUp: setCurrentIndex(current_ - page); return true;
    case Qt::Key_Return:
    // Counts as handled even when nothing was chosen, so Enter goes no further.
    case Qt::Key_Enter: chooseCurrent(); return true;
    case Qt::Key_Space:
        // In the search field Space must type a blank, and Home and End below must move the text
        // cursor, so these keys are left to it.
        if (!spaceChooses) return false;
        chooseCurrent();
        return true;
    case Qt::Key_Home:
        if (!spaceChooses) return false;
        setCurrentIndex(0);
        return true;
    case Qt::Key_End:
        if (!spaceChooses) return false;
        setCurrentIndex(int(rows_.size()) - 1);
        return true;
    default: return false;
    }
}

void BarangayOptionList::keyPressEvent(QKeyEvent *event) {
    if (!handleKey(event, true)) QScrollArea::keyPressEvent(event);
}

bool BarangayOptionList::eventFilter(QObject *watched, QEvent *event) {
    // Returning true keeps a handled key from the search field; other keys carry on to it, so
    // typing is unaffected.
    if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit *>(watched) &&
        handleKey(static_cast<QKeyEvent *>(event), false)) {
        return true;
    }
    return QScrollArea::eventFilter(watched, event);
}

void BarangayOptionList::showEvent(QShowEvent *event) {
    QScrollArea::showEvent(event);
    styleScrollBar();
}

void BarangayOptionList::styleScrollBar() {
    // The map shell's light scroll bar would vanish on a light panel.
    const QColor muted = AppUiTheme::of(this).textMuted;
    const QString handle =
        QStringLiteral("rgba(%1, %2, %3, 115)").arg(muted.red()).arg(muted.green()).arg(muted.blue());
    const QString sheet =
        QStringLiteral("QScrollBar:vertical { background: transparent; width: 8px; margin: 0px 0px 0px 2px; }"
                       "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 30px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
            .arg(handle);
    // Setting a style sheet restyles the widget and its children, so an unchanged one is skipped
    // on later shows.
    if (styleSheet() != sheet) setStyleSheet(sheet);
}

// Visits all rows so that the former choice loses its mark. The keyboard mark follows the new
// choice, but without an id, or when no row has it, it stays where it was.
void BarangayOptionList::setSelectedId(std::optional<qint64> selectedId) {
    for (int i = 0; i < rows_.size(); ++i) {
        const bool selected = selectedId && rows_[i]->option().id == *selectedId;
        rows_[i]->setSelected(selected);
        if (selected && i != current_) setCurrentIndex(i);
    }
}

} // namespace tovran
