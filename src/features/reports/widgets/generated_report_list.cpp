/*
 * Draws the generated reports as a list of cards and turns clicks and keys on them into archive
 * and download requests. The model holds the reports and the ids being worked on. The delegate
 * computes a row's rectangles in one geometry function that measuring, painting and hit testing
 * all share, so what is drawn is what can be pressed. The buttons are painted, not widgets, so the
 * view itself tracks the row, the part in focus, the pointer and the spinner step. Busy ids enter
 * through the view's setActivity, which updates the model and then starts or stops the spinner;
 * presses leave as archiveRequested and downloadRequested with a copy of the report.
 */
#include "features/reports/widgets/generated_report_list.h"

#include "shared/theme/app_theme.h"
#include "shared/widgets/form_widgets.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/plain_text.h"
#include "shared/widgets/ui_font.h"

#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace tovran {

namespace {

constexpr int cardPadX = 12;
constexpr int cardPadY = 10;
constexpr int iconSize = 36;
// One distance serves between icon and texts, texts and tags, tags, and buttons; geometry also
// subtracts it when it decides whether a row fits on one line.
constexpr int gap = 12;
constexpr int textSpacing = 3;
constexpr int lineGap = 8;
// Room between the cards and the scroll bar.
constexpr int rightGap = 6;
constexpr int tagPadX = 8;
constexpr int tagPadY = 5;
// Longer tags are elided inside this width, so a long format or status cannot push the texts and
// buttons away.
constexpr int tagMaxWidth = 150;
constexpr int buttonHeight = 32;
constexpr int buttonPadX = 13;
constexpr int buttonIconSize = 18;
constexpr int buttonIconGap = 6;
// Below this the texts would be cut to a word or two: tags and buttons go under them.
constexpr int minTextWidth = 140;
// With the 12 steps the view counts through, one turn of the spinner takes 960 ms.
constexpr int spinnerStepMs = 80;

// Replaces the alpha the colour had, it does not multiply it. The colour comes in by value, so the
// theme's own stays as it is.
QColor withAlphaF(QColor color, qreal alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

// The fonts and fixed sizes of a row, taken once.
struct RowMetrics {
    // Members are initialized in the order they are declared: the fonts must stay above the
    // heights and the button widths that are measured with them.
    QFont title = uiFont(13, QFont::Bold);
    QFont number = uiFont(12.5);
    QFont purge = uiFont(12);
    QFont tag = uiFont(12, QFont::DemiBold);
    QFont button = uiFont(13, QFont::DemiBold);
    int titleHeight = QFontMetrics(title).height();
    int numberHeight = QFontMetrics(number).height();
    int purgeHeight = QFontMetrics(purge).height();
    // The padding is counted above and below: a text line of 16 pixels gives a tag of 26.
    int tagHeight = QFontMetrics(tag).height() + 2 * tagPadY;
    // A button keeps its width whatever it reads, so that a row does not move
    // when "Download" becomes "Saving...".
    int archiveWidth = buttonWidth({QStringLiteral("Archive"), QStringLiteral("Archiving..."), QStringLiteral("Restore"),
                                    QStringLiteral("Restoring...")});
    int downloadWidth =
        buttonWidth({QStringLiteral("Download"), QStringLiteral("Unavailable"), QStringLiteral("Saving...")});

    // Fits the widest label plus icon and padding: with a widest label of 70 pixels, 2 * 13 + 18 +
    // 6 + 70 = 120.
    int buttonWidth(const QStringList &labels) const {
        int widest = 0;
        for (const QString &label : labels) widest = std::max(widest, textWidth(button, label));
        return 2 * buttonPadX + buttonIconSize + buttonIconGap + widest;
    }
    // Whole pixels that hold the text: eliding measures it to the fraction.
    static int textWidth(const QFont &font, const QString &text) {
        return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
    }
    // Built at the first call and kept for the whole run. Measuring fonts needs the application
    // object, so nothing may call this from a static initializer.
    static const RowMetrics &get() {
        static const RowMetrics metrics;
        return metrics;
    }
};

// Guards purgeText, which reads purgeAt without a check. A report that is not archived shows no
// removal line even when it carries a date.
bool hasPurgeLine(const GeneratedReportModel &report) { return report.isArchived && report.purgeAt.has_value(); }

QString purgeText(const GeneratedReportModel &report) {
    return QStringLiteral("Scheduled removal: ") + formatLifecycleTimestamp(*report.purgeAt);
}

QString numberLine(const GeneratedReportModel &report) { return report.reportNumber + QStringLiteral(" | ") + report.scope(); }

// Lays `widths` left to right from `left`, `spacing` apart, centred on `middle`.
QList<QRect> row(int left, int middle, int height, const QList<int> &widths, int spacing) {
    // Each rectangle starts where the one before ended plus the spacing: widths 50 and 70 from
    // left 12 with spacing 12 start at 12 and 74.
    QList<QRect> rects;
    int x = left;
    for (int width : widths) {
        rects << QRect(x, middle - height / 2, width, height);
        x += width + spacing;
    }
    return rects;
}

// The width that row() takes for the same input, with spacing only between items: 50 and 70 with
// spacing 12 make 132. An empty list gives 0, not a negative spacing.
int span(const QList<int> &widths, int spacing) {
    int total = 0;
    for (int width : widths) total += width;
    return widths.isEmpty() ? 0 : total + spacing * int(widths.size() - 1);
}

void paintChip(QPainter *painter, const QRect &rect, const QString &text, const AppThemeData &theme) {
    const RowMetrics &m = RowMetrics::get();
    QPainterPath shape;
    // The half pixel inset puts the one pixel outline on pixel centres, so that antialiasing does
    // not smear it over two pixels.
    shape.addRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), AppTheme::controlRadius, AppTheme::controlRadius);
    painter->fillPath(shape, theme.inputs.inputFill);
    painter->setPen(QPen(theme.inputs.outlineVariant, 1));
    painter->drawPath(shape);
    painter->setFont(m.tag);
    painter->setPen(theme.inputs.mutedText);
    const QRect inside = rect.adjusted(tagPadX, 0, -tagPadX, 0);
    // Elided here because geometry may have capped the tag at tagMaxWidth, or narrowed it further
    // to share a short line.
    painter->drawText(inside, Qt::AlignCenter, QFontMetrics(m.tag).elidedText(text, Qt::ElideRight, inside.width()));
}

// What paintButton needs to know of one button, so that archive and download are drawn by the same
// code. Hover shows only while the button is enabled; the focus ring does not depend on that.
struct ButtonLook {
    QString label;
    QString icon;
    bool enabled = false;
    bool busy = false;
    bool hovered = false;
    bool focused = false;
};

void paintButton(QPainter *painter, const QRect &rect, const ButtonLook &look, const AppThemeData &theme,
                 int spinnerStep) {
    const RowMetrics &m = RowMetrics::get();
    const QColor text = look.enabled ? theme.inputs.text : withAlphaF(theme.inputs.text, 0.38);
    const QColor border = look.enabled ? theme.inputs.outline : withAlphaF(theme.inputs.text, 0.12);
    QPainterPath shape;
    const QRectF box = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    shape.addRoundedRect(box, AppTheme::controlRadius, AppTheme::controlRadius);
    if (look.hovered && look.enabled) painter->fillPath(shape, withAlphaF(theme.inputs.text, 0.08));
    painter->setPen(QPen(border, 1));
    painter->drawPath(shape);
    if (look.focused) {
        painter->setPen(QPen(theme.ui.primary, 2));
        painter->setBrush(Qt::NoBrush);
        // The ring lies 3 pixels outside the button, within the 12 pixel gap to its neighbour, so
        // geometry needs no extra room for it.
        painter->drawRoundedRect(QRectF(rect).adjusted(-3, -3, 3, 3), 6, 6);
    }
    const QFontMetrics metrics(m.button);
    // The reverse of RowMetrics::buttonWidth: at its full width a button has room for its widest
    // label, and the text is cut only where geometry narrowed the button. The clamp below covers
    // buttons too narrow even for the icon.
    const int room = rect.width() - 2 * buttonPadX - buttonIconSize - buttonIconGap;
    const QString label = metrics.elidedText(look.label, Qt::ElideRight, std::max(0, room));
    const int labelWidth = RowMetrics::textWidth(m.button, label);
    const int content = buttonIconSize + buttonIconGap + labelWidth;
    // Icon and label are centred as one block: in a button 120 wide with a label of 50, the block
    // is 74 and starts 23 from the left.
    const int left = rect.left() + (rect.width() - content) / 2;
    // QRect's centre rounds down for even heights, which the added pixel makes good: in a button
    // 32 high the centre is 15, the icon starts at 7 and leaves 7 pixels on both sides.
    const QRect icon(left, rect.center().y() - buttonIconSize / 2 + 1, buttonIconSize, buttonIconSize);
    if (look.busy) {
        // The spinner is 16 pixels in an 18 pixel icon place: one pixel off each side keeps it
        // centred, and the label does not shift when work starts.
        spinnerIcon(spinnerStep, text, 16).paint(painter, icon.adjusted(1, 1, -1, -1));
    } else {
        MaterialIcon::paint(painter, QRectF(icon), look.icon, text);
    }
    painter->setFont(m.button);
    painter->setPen(text);
    painter->drawText(QRect(icon.right() + 1 + buttonIconGap, rect.top(), labelWidth + 2, rect.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, label);
}

} // namespace

// ---- Model ----

void GeneratedReportListModel::setReports(const QList<GeneratedReportModel> &reports) {
    // The page hands over the same list at every change of its state.
    if (reports_.isSharedWith(reports)) return;
    // Rows are matched by report id: a report archived, restored or made is
    // one row gone or come, and the others keep their place.
    QHash<qint64, qsizetype> newRow;
    // Maps each id to its place in the new list. The loop stops at the first repeated id, since
    // matching by id means nothing from there on.
    newRow.reserve(reports.size());
    bool unique = true;
    for (qsizetype row = 0; row < reports.size() && unique; ++row) {
        unique = !newRow.contains(reports.at(row).id);
        newRow.insert(reports.at(row).id, row);
    }
    // The rows already held are checked too: a list with repeated ids may have come in by an
    // earlier reset.
    QSet<qint64> oldIds;
    for (const auto &report : std::as_const(reports_)) {
        if (oldIds.contains(report.id)) unique = false;
        oldIds.insert(report.id);
    }
    // Rows that stay, in an order the new list keeps; the others go.
    QList<bool> stays(reports_.size(), false);
    qsizetype kept = 0;
    qsizetype lastPlace = -1;
    for (qsizetype row = 0; row < reports_.size() && unique; ++row) {
        const auto place = newRow.constFind(reports_.at(row).id);
        // A row stays only if its new place comes after that of the last row kept. From A B C to B
        // A C, A takes place 1, B at place 0 is dropped, and C stays; B is then inserted again
        // above A. A move is thus a removal and an insertion.
        if (place == newRow.constEnd() || *place < lastPlace) continue;
        stays[row] = true;
        lastPlace = *place;
        ++kept;
    }
    // The first filling of an empty model also ends here, as no row can be kept.
    if (!unique || kept == 0) {
        // Nothing in common (the other view), or rows the server could not
        // tell apart: one reset.
        beginResetModel();
        reports_ = reports;
        endResetModel();
        return;
    }
    // Goes from the bottom up, so that the rows still to be looked at keep their numbers and still
    // match their entries in stays.
    for (qsizetype row = reports_.size() - 1; row >= 0;) {
        if (stays[row]) {
            --row;
            continue;
        }
        qsizetype first = row;
        while (first > 0 && !stays[first - 1]) --first;
        // One notice covers a whole run of neighbours: with rows 1 and 2 of four leaving, it names
        // 1 to 2 and the loop goes on at row 0. The list may change only between the begin and end
        // calls.
        beginRemoveRows(QModelIndex(), int(first), int(row));
        reports_.remove(first, row - first + 1);
        endRemoveRows();
        row = first - 1;
    }
    // Rows whose report changed are announced a run at a time.
    qsizetype changedFrom = -1;
    // A changedFrom of -1 means that no run is open, so announcing then emits nothing.
    qsizetype changedTo = -1;
    const auto announceChanged = [&] {
        if (changedFrom >= 0) emit dataChanged(index(int(changedFrom)), index(int(changedTo)));
        changedFrom = changedTo = -1;
    };
    // What is left of the old rows stands in the new list's order, so one walk over both is
    // enough. Before `at` the two lists are already equal, and both positions move on by the same
    // number of rows.
    qsizetype at = 0;
    for (qsizetype next = 0; next < reports.size();) {
        if (at < reports_.size() && reports_.at(at).id == reports.at(next).id) {
            if (!(reports_.at(at) == reports.at(next))) {
                // The new report is stored before the notice goes out, so a view that answers by
                // reading the row gets the new data.
                reports_[at] = reports.at(next);
                if (changedFrom < 0) changedFrom = at;
                changedTo = at;
            } else {
                // An unchanged row ends the run, so that a notice covers changed rows only.
                announceChanged();
            }
            ++at;
            ++next;
            continue;
        }
        // The open run is closed before rows come in, as otherwise it could stretch over the
        // inserted ones.
        announceChanged();
        // New rows up to the next one that stays.
        qsizetype last = next;
        while (last + 1 < reports.size() && !(at < reports_.size() && reports_.at(at).id == reports.at(last + 1).id))
            ++last;
        beginInsertRows(QModelIndex(), int(at), int(at + last - next));
        // Makes room for the run in one step, then fills it. The empty reports are never seen by a
        // view, because the insertion is announced as done only after the loop.
        reports_.insert(at, last - next + 1, GeneratedReportModel());
        for (qsizetype i = next; i <= last; ++i) reports_[at + i - next] = reports.at(i);
        endInsertRows();
        at += last - next + 1;
        next = last + 1;
    }
    // A run that reaches the last row has nothing after it to close it.
    announceChanged();
    // The same rows now: holding the page's own list lets its next hand-over
    // be known at once.
    reports_ = reports;
}

void GeneratedReportListModel::setActivity(std::optional<qint64> downloadingId, std::optional<qint64> archivingId) {
    if (downloadingId == downloadingId_ && archivingId == archivingId_) return;
    const bool wasBusy = downloadingId_ || archivingId_;
    const bool busy = downloadingId || archivingId;
    // The old ids are kept because the rows whose work ended must be painted again too. When the
    // download passes from report 5 to report 9, the list is busy before and after, and both rows
    // are announced.
    const auto before = std::pair(downloadingId_, archivingId_);
    // Set before any notice is sent, since views answer a notice by asking buttonsAt, which reads
    // these ids.
    downloadingId_ = downloadingId;
    archivingId_ = archivingId;
    // Every row's buttons wait while anything runs: all rows change (only
    // the ones on screen are painted again). Otherwise only the rows whose
    // own work started or ended.
    if (wasBusy != busy) {
        announceAll();
        return;
    }
    for (const auto &id : {before.first, before.second, downloadingId_, archivingId_}) announce(id);
}

void GeneratedReportListModel::announce(std::optional<qint64> reportId) {
    if (!reportId) return;
    // A report may be worked on while it is not in this list, for example after the other view was
    // chosen; then there is no row to announce.
    if (const int row = rowOf(*reportId); row >= 0) emit dataChanged(index(row), index(row));
}

void GeneratedReportListModel::announceAll() {
    if (!reports_.isEmpty()) emit dataChanged(index(0), index(int(reports_.size() - 1)));
}

// Takes any number: -1, as an invalid index has it, gives null, and callers rely on that in place
// of checks of their own. The pointer goes into the list and must not be held across a change of
// the reports.
const GeneratedReportModel *GeneratedReportListModel::reportAt(int row) const {
    return row >= 0 && row < reports_.size() ? &reports_.at(row) : nullptr;
}

int GeneratedReportListModel::rowOf(qint64 reportId) const {
    for (qsizetype row = 0; row < reports_.size(); ++row)
        if (reports_.at(row).id == reportId) return int(row);
    return -1;
}

// Gathers what is known of the row and leaves the labels and enabled states to
// generatedReportButtons. Painting, tooltips, keyboard stops and presses all ask here, so they
// agree on what can be pressed.
GeneratedReportButtons GeneratedReportListModel::buttonsAt(int row) const {
    const GeneratedReportModel *report = reportAt(row);
    if (!report) return {};
    GeneratedReportRowFacts facts;
    facts.isArchived = report->isArchived;
    facts.canArchive = report->archiveAvailable();
    facts.downloadReady = report->downloadAvailable();
    // An empty id equals no report id, so with nothing running this is false for every row.
    facts.downloading = downloadingId_ == report->id;
    facts.archiving = archivingId_ == report->id;
    // The same for every row: work on one report is also a fact for the buttons of all the others.
    facts.pageBusy = downloadingId_.has_value() || archivingId_.has_value();
    return generatedReportButtons(facts);
}

// Finds the rows the spinner has to repaint. An id without a row is left out, and a report named
// by both ids is listed once.
QList<int> GeneratedReportListModel::busyRows() const {
    QList<int> rows;
    for (const auto &id : {downloadingId_, archivingId_})
        if (id)
            if (const int row = rowOf(*id); row >= 0 && !rows.contains(row)) rows << row;
    return rows;
}

int GeneratedReportListModel::rowCount(const QModelIndex &parent) const {
    // A flat list: rows have no children, so any valid parent gets 0.
    return parent.isValid() ? 0 : int(reports_.size());
}

QVariant GeneratedReportListModel::data(const QModelIndex &index, int role) const {
    const GeneratedReportModel *report = reportAt(index.row());
    if (!report) return {};
    switch (role) {
    case Qt::DisplayRole: return report->title;
    case reportIdRole: return report->id;
    case Qt::ToolTipRole: {
        QString tip = report->title + QLatin1Char('\n') + numberLine(*report);
        if (hasPurgeLine(*report)) tip += QLatin1Char('\n') + purgeText(*report);
        return tip;
    }
    case Qt::AccessibleTextRole: {
        QStringList parts{report->title, numberLine(*report)};
        // Screen readers get the tags in words here, because the delegate only paints them.
        parts << GeneratedReportRowDelegate::tagTexts(*report);
        if (hasPurgeLine(*report)) parts << purgeText(*report);
        return parts.join(QStringLiteral(", "));
    }
    // The painted buttons are no widgets and would go unnoticed by a screen reader; this names
    // them and the key that reaches them.
    case Qt::AccessibleDescriptionRole: {
        const GeneratedReportButtons buttons = buttonsAt(index.row());
        QStringList actions;
        if (buttons.showsArchive) actions << buttons.archiveLabel;
        actions << buttons.downloadLabel;
        return QStringLiteral("Tab to the buttons: ") + actions.join(QStringLiteral(", "));
    }
    default: return {};
    }
}

// ---- Delegate ----

GeneratedReportRowDelegate::GeneratedReportRowDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

// The order is part of the contract: geometry makes one rectangle per text, and paint pairs the
// two lists by position. There are at least two tags, so dividing by their number is sound.
QStringList GeneratedReportRowDelegate::tagTexts(const GeneratedReportModel &report) {
    QStringList tags{report.format.toUpper(), generatedReportStatusLabel(report.status)};
    if (report.isArchived) tags << QStringLiteral("Archived");
    return tags;
}

int GeneratedReportRowDelegate::tagWidth(const QString &text) const {
    auto known = tagWidths_.constFind(text);
    if (known != tagWidths_.constEnd()) return *known;
    // Texts come from the server: the cache stays small whatever it sends.
    if (tagWidths_.size() > 256) tagWidths_.clear();
    // A text of 40 pixels gives 40 + 2 * 8 = 56, one of 200 gives 216 and is held to 150.
    const int width = std::min(tagMaxWidth, RowMetrics::textWidth(RowMetrics::get().tag, text) + 2 * tagPadX);
    tagWidths_.insert(text, width);
    return width;
}

// Heights are remembered by what shapes a row, not by report, since many rows share a shape. Title
// and number do not count, as each takes one line whatever its length. Anything new that changes
// the height in geometry must also go into the key.
int GeneratedReportRowDelegate::rowHeight(int width, const GeneratedReportModel &report) const {
    // Heights hold for one width only, because the width decides how many lines a row takes.
    if (width != heightsWidth_) {
        heights_.clear();
        heightsWidth_ = width;
    }
    QString key = report.format;
    key += QChar(0x1f);
    key += report.status;
    key += QChar(u'0' + (int(report.isArchived) | int(hasPurgeLine(report)) << 1 | int(report.archiveAvailable()) << 2));
    auto known = heights_.constFind(key);
    if (known != heights_.constEnd()) return *known;
    if (heights_.size() > 256) heights_.clear();
    // The height of the rectangle passed in may be 0, since geometry reads only its position and
    // width. rowGap is added below the card, so the item is taller than what is painted.
    const int height = geometry(QRect(0, 0, width, 0), report).card.height() + rowGap;
    heights_.insert(key, height);
    return height;
}

// Places everything in a row, in the coordinates of itemRect. It tries three forms in turn: all on
// one line; texts above a line of tags and buttons; texts, tags and buttons on lines of their own.
// The result must depend only on the width and on what rowHeight puts in its key, or rows would
// overlap.
GeneratedReportRowGeometry GeneratedReportRowDelegate::geometry(const QRect &itemRect,
                                                                const GeneratedReportModel &report) const {
    const RowMetrics &m = RowMetrics::get();
    GeneratedReportRowGeometry g;
    const int cardWidth = std::max(0, itemRect.width() - rightGap);
    const int innerLeft = itemRect.left() + cardPadX;
    const int innerRight = itemRect.left() + cardWidth - cardPadX;  // one past
    const int top = itemRect.top() + cardPadY;
    g.icon = QRect(innerLeft, top, iconSize, iconSize);
    // QRect::right() is the last pixel inside, hence the + 1 here and after bottom() below. For an
    // item at 0 the icon covers 12 to 47 and the texts start at 60.
    const int textLeft = g.icon.right() + 1 + gap;
    const bool purge = hasPurgeLine(report);
    const int textHeight = m.titleHeight + textSpacing + m.numberHeight + (purge ? textSpacing + m.purgeHeight : 0);

    QList<int> tagWidthsList;
    for (const QString &tag : tagTexts(report)) tagWidthsList << tagWidth(tag);
    // The archive or restore button shows whenever the report may be
    // archived, busy or not: the row keeps its shape while work runs.
    const bool showsArchive = report.archiveAvailable();
    QList<int> buttonWidths;
    if (showsArchive) buttonWidths << m.archiveWidth;
    buttonWidths << m.downloadWidth;
    const int tagsSpan = span(tagWidthsList, gap);
    const int buttonsSpan = span(buttonWidths, gap);
    // The width of tags and buttons together. Example with 300: in an item 600 wide the texts get
    // 582 - 60 - 12 - 300 = 210 and one line is enough; in one 400 wide only 10 would be left, so
    // the narrow form is used.
    const int trailing = tagsSpan + gap + buttonsSpan;

    const auto placeTexts = [&](int width, int lineTop) {
        g.title = QRect(textLeft, lineTop, width, m.titleHeight);
        g.number = QRect(textLeft, g.title.bottom() + 1 + textSpacing, width, m.numberHeight);
        if (purge) g.purge = QRect(textLeft, g.number.bottom() + 1 + textSpacing, width, m.purgeHeight);
    };
    const auto placeButtons = [&](const QList<QRect> &rects) {
        // Download is last in the list whether or not the archive button is there. Without that
        // button g.archive is not set, which partAt tests with isNull.
        if (showsArchive) g.archive = rects.value(0);
        g.download = rects.last();
    };

    int bottom;  // one past the content
    if (innerRight - textLeft - gap - trailing >= minTextWidth) {
        // One line, as wide rows have it: texts, then tags and buttons at the right.
        const int height = std::max({iconSize, textHeight, buttonHeight, m.tagHeight});
        const int middle = top + height / 2;
        // Texts lower than the icon are centred on it; higher ones start at the top and set the
        // height of the line themselves.
        placeTexts(innerRight - trailing - gap - textLeft, textHeight >= iconSize ? top : top + (iconSize - textHeight) / 2);
        g.tags = row(innerRight - trailing, middle, m.tagHeight, tagWidthsList, gap);
        placeButtons(row(innerRight - buttonsSpan, middle, buttonHeight, buttonWidths, gap));
        bottom = top + height;
    } else {
        // Narrow: the texts take the whole line, the tags and buttons the next.
        const int textsHeight = std::max(iconSize, textHeight);
        placeTexts(std::max(0, innerRight - textLeft), top);
        const int innerWidth = std::max(0, innerRight - innerLeft);
        int lineTop = top + textsHeight + lineGap;
        // In an item 400 wide the inner width is 382 - 12 = 370, so 300 pixels of tags and buttons
        // still share one line, tags at the left and buttons at the right.
        if (trailing <= innerWidth) {
            const int height = std::max(buttonHeight, m.tagHeight);
            g.tags = row(innerLeft, lineTop + height / 2, m.tagHeight, tagWidthsList, gap);
            placeButtons(row(innerRight - buttonsSpan, lineTop + height / 2, buttonHeight, buttonWidths, gap));
            bottom = lineTop + height;
        } else {
            // Tags on one line (each narrowed to fit), the buttons on the next.
            QList<int> narrowed = tagWidthsList;
            // An equal part for each tag after the gaps: three tags in 200 pixels get (200 - 24) /
            // 3 = 58. Tags already narrower keep their width. In a very small window the share can
            // fall below 0, which the clamp in the loop catches.
            const int share = (innerWidth - gap * int(narrowed.size() - 1)) / int(narrowed.size());
            if (tagsSpan > innerWidth)
                for (int &width : narrowed) width = std::max(0, std::min(width, share));
            g.tags = row(innerLeft, lineTop + m.tagHeight / 2, m.tagHeight, narrowed, gap);
            lineTop += m.tagHeight + lineGap;
            QList<int> widths = buttonWidths;
            if (buttonsSpan > innerWidth) {
                // Unlike the tags, the buttons all take the same width: two in 200 pixels get (200
                // - 12) / 2 = 94 each, and their labels are elided.
                const int each = std::max(0, (innerWidth - gap * int(widths.size() - 1)) / int(widths.size()));
                for (int &width : widths) width = each;
            }
            // The span is taken again from the widths in use, so that narrowed buttons still end
            // at the right edge.
            placeButtons(row(innerRight - span(widths, gap), lineTop + buttonHeight / 2, buttonHeight, widths, gap));
            bottom = lineTop + buttonHeight;
        }
    }
    g.card = QRect(itemRect.left(), itemRect.top(), cardWidth, bottom + cardPadY - itemRect.top());
    return g;
}

// The point and itemRect must share one coordinate system, here the viewport's. The space below a
// card and the strip beside the scroll bar belong to the item but not to the card, and give none;
// tags and texts count as the row.
GeneratedReportRowDelegate::Part GeneratedReportRowDelegate::partAt(const QRect &itemRect,
                                                                    const GeneratedReportModel &report,
                                                                    const QPoint &point) const {
    const GeneratedReportRowGeometry g = geometry(itemRect, report);
    if (!g.card.contains(point)) return Part::none;
    if (g.download.contains(point)) return Part::download;
    if (!g.archive.isNull() && g.archive.contains(point)) return Part::archive;
    return Part::row;
}

QSize GeneratedReportRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
    const auto *model = qobject_cast<const GeneratedReportListModel *>(index.model());
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    const GeneratedReportModel *report = model ? model->reportAt(index.row()) : nullptr;
    if (!report) return {0, 0};
    // Takes the viewport's width, not the option's, as that is the width the rows are laid out in.
    // Without a view there is none to ask, and 600 stands in.
    const int width = view ? view->viewport()->width() : 600;
    return {width, rowHeight(width, *report)};
}

void GeneratedReportRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const {
    const auto *model = qobject_cast<const GeneratedReportListModel *>(index.model());
    const GeneratedReportModel *report = model ? model->reportAt(index.row()) : nullptr;
    if (!report) return;
    const RowMetrics &m = RowMetrics::get();
    const AppThemeData &theme = AppTheme::of(option.widget);
    const AppUiTheme &ui = theme.ui;
    const GeneratedReportButtons buttons = model->buttonsAt(index.row());
    const GeneratedReportRowGeometry g = geometry(option.rect, *report);
    const auto *list = qobject_cast<const GeneratedReportList *>(option.widget);
    const bool current = list && list->currentIndex() == index;
    // The ring needs both the current row and the list's word that focus is to be shown; otherwise
    // the focused part is none and neither card nor buttons get one.
    const bool focused = current && list->showsFocus();
    const Part focusedPart = focused ? list->focusedPart() : Part::none;
    // The list keeps one pointer position for all rows. Rows not under the pointer get a point
    // outside their buttons, so none of theirs lights up.
    const QPoint hover = list && (option.state & QStyle::State_MouseOver) ? list->hoverPoint() : QPoint(-1, -1);

    // The view paints all rows with the same painter: pen, font and antialiasing must be put back
    // before the next one.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(g.card).adjusted(0.5, 0.5, -0.5, -0.5), AppTheme::panelRadius, AppTheme::panelRadius);
    painter->fillPath(card, ui.panelMuted);
    painter->setPen(QPen(ui.border, 1));
    painter->drawPath(card);
    if (focusedPart == Part::row) {
        painter->setPen(QPen(ui.primary, 2));
        painter->drawRoundedRect(QRectF(g.card).adjusted(1.5, 1.5, -1.5, -1.5), 5, 5);
    }

    QPainterPath tile;
    tile.addRoundedRect(QRectF(g.icon).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter->fillPath(tile, ui.panel);
    painter->setPen(QPen(ui.border, 1));
    painter->drawPath(tile);
    MaterialIcon::paint(painter, QRectF(g.icon).adjusted(8, 8, -8, -8), QStringLiteral("description"), ui.primary);

    const auto text = [&](const QRect &rect, const QFont &font, const QColor &color, const QString &value) {
        painter->setFont(font);
        painter->setPen(color);
        // Each text has a single line of fixed height; what does not fit is elided, and the row's
        // tooltip gives it in full.
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(font).elidedText(value, Qt::ElideRight, rect.width()));
    };
    text(g.title, m.title, ui.text, report->title);
    text(g.number, m.number, ui.textMuted, numberLine(*report));
    if (!g.purge.isNull()) text(g.purge, m.purge, ui.textMuted, purgeText(*report));

    const QStringList tags = tagTexts(*report);
    // The rectangles were made from the same tag texts, so equal positions belong together.
    for (qsizetype i = 0; i < tags.size() && i < g.tags.size(); ++i) paintChip(painter, g.tags.at(i), tags.at(i), theme);

    const int step = list ? list->spinnerStep() : 0;
    if (buttons.showsArchive) {
        paintButton(painter, g.archive,
                    {buttons.archiveLabel, report->isArchived ? QStringLiteral("restore") : QStringLiteral("inventory"),
                     buttons.archiveEnabled, buttons.archiveBusy, g.archive.contains(hover),
                     focusedPart == Part::archive},
                    theme, step);
    }
    paintButton(painter, g.download,
                {buttons.downloadLabel, buttons.downloadIcon, buttons.downloadEnabled, buttons.downloadBusy,
                 g.download.contains(hover), focusedPart == Part::download},
                theme, step);
    painter->restore();
}

bool GeneratedReportRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                           const QStyleOptionViewItem &option, const QModelIndex &index) {
    const auto *model = qobject_cast<const GeneratedReportListModel *>(index.model());
    const GeneratedReportModel *report = model ? model->reportAt(index.row()) : nullptr;
    if (!report) return false;
    const GeneratedReportButtons buttons = model->buttonsAt(index.row());
    // Shows the tip for the part under the pointer: a button explains itself, and the rest of the
    // card gives the whole title and number, which may be cut on screen.
    QString tip;
    switch (partAt(option.rect, *report, event->pos())) {
    case Part::download: tip = buttons.downloadToolTip; break;
    case Part::archive: tip = buttons.archiveLabel; break;
    case Part::row: tip = index.data(Qt::ToolTipRole).toString(); break;
    case Part::none: return false;
    }
    showPlainToolTip(event->globalPos(), tip, view);
    return true;
}

// ---- View ----

GeneratedReportList::GeneratedReportList(QWidget *parent)
    : QListView(parent), model_(new GeneratedReportListModel(this)), delegate_(new GeneratedReportRowDelegate(this)) {
    setModel(model_);
    setItemDelegate(delegate_);
    // Rows are not selected; the current index alone says which row the keyboard is on, and it
    // works without selection.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // Without tracking, move events would come only while a button is held, and neither hover nor
    // the hand cursor would follow the pointer.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    QPalette clear = palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    setPalette(clear);
    // The focused row or button shows its own ring; one around the whole list would say nothing.
    setProperty("ownFocusIndicator", true);
    setAccessibleName(QStringLiteral("Generated reports"));
    // Scrolling is by pixel, so one step of the bar or of an arrow on it is 24 pixels, not a row.
    verticalScrollBar()->setSingleStep(24);
    spinner_.setInterval(spinnerStepMs);
    connect(&spinner_, &QTimer::timeout, this, [this] {
        spinnerStep_ = (spinnerStep_ + 1) % 12;
        // Only rows with work running are repainted at a tick, and updateRow skips those scrolled
        // out of sight.
        for (int row : model_->busyRows()) updateRow(row);
    });
    // Moving to another row starts on the row, not on its buttons.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { setFocusedPart(Part::row); });
}

void GeneratedReportList::setActivity(std::optional<qint64> downloadingId, std::optional<qint64> archivingId) {
    // The model goes first, because followBusyRows asks it whether anything runs.
    model_->setActivity(downloadingId, archivingId);
    followBusyRows();
}

void GeneratedReportList::followBusyRows() {
    const bool busy = model_->isBusy();
    // A running timer is left alone: starting it again at every change would reset its interval
    // and make the spinner stutter.
    if (busy && !spinner_.isActive()) spinner_.start();
    if (!busy) spinner_.stop();
}

void GeneratedReportList::updateRow(int row) {
    // Row -1 gives an invalid index and an empty rectangle, so callers may pass the current or
    // hovered row without checking that there is one.
    const QRect rect = visualRect(model_->index(row));
    if (rect.isValid() && rect.intersects(viewport()->rect())) viewport()->update(rect);
}

// The places the Tab key can stop at, in their order on screen. Disabled buttons are left out, and
// without a report at the row the list is empty.
QList<GeneratedReportList::Part> GeneratedReportList::stops(int row) const {
    QList<Part> parts;
    if (!model_->reportAt(row)) return parts;
    parts << Part::row;
    const GeneratedReportButtons buttons = model_->buttonsAt(row);
    if (buttons.showsArchive && buttons.archiveEnabled) parts << Part::archive;
    if (buttons.downloadEnabled) parts << Part::download;
    return parts;
}

void GeneratedReportList::setFocusedPart(Part part) {
    if (part == focusedPart_) return;
    focusedPart_ = part;
    // Repaints the row because the ring moves within it, of which the base class knows nothing.
    updateRow(currentIndex().row());
}

bool GeneratedReportList::focusReport(qint64 reportId, Part part) {
    const int row = model_->rowOf(reportId);
    if (row < 0) return false;
    // Placed by the screen: the focus shows, as it does for a control.
    keyboardFocus_ = true;
    // The order matters: a change of the current row sets the focused part back to the row, so the
    // wanted part is set only after this and after the focus has come.
    setCurrentIndex(model_->index(row));
    scrollTo(model_->index(row), QAbstractItemView::EnsureVisible);
    setFocus(Qt::OtherFocusReason);
    setFocusedPart(part);
    // Needed when row and part were already the current ones: the calls above then change nothing,
    // yet the ring may have to appear.
    updateRow(row);
    return true;
}

// In viewport coordinates and following the scrolling. Empty for a row that does not exist; for an
// archive button that is not shown it is the unset rectangle.
QRect GeneratedReportList::partRect(int row, Part part) const {
    const GeneratedReportModel *report = model_->reportAt(row);
    if (!report) return {};
    const GeneratedReportRowGeometry g = delegate_->geometry(visualRect(model_->index(row)), *report);
    switch (part) {
    case Part::archive: return g.archive;
    case Part::download: return g.download;
    case Part::row: return g.card;
    case Part::none: break;
    }
    return {};
}

// The one way out for pointer and keyboard alike. The enabled state is read at this moment, so a
// button that was disabled since it was painted or focused does nothing, and the row itself has no
// action.
void GeneratedReportList::press(int row, Part part) {
    const GeneratedReportModel *report = model_->reportAt(row);
    if (!report) return;
    const GeneratedReportButtons buttons = model_->buttonsAt(row);
    // The page may change the list while it handles the press: it gets its own copy.
    const GeneratedReportModel pressed = *report;
    if (part == Part::archive && buttons.showsArchive && buttons.archiveEnabled) emit archiveRequested(pressed);
    if (part == Part::download && buttons.downloadEnabled) emit downloadRequested(pressed);
}

void GeneratedReportList::mousePressEvent(QMouseEvent *event) {
    keyboardFocus_ = false;
    const QModelIndex index = indexAt(event->position().toPoint());
    const GeneratedReportModel *report = model_->reportAt(index.row());
    // Remembered for the release, which counts as a click only on the same row and part. Away from
    // any row this is -1 and none.
    pressedRow_ = index.row();
    pressedPart_ = report ? delegate_->partAt(visualRect(index), *report, event->position().toPoint()) : Part::none;
    QListView::mousePressEvent(event);
    if (report && event->button() == Qt::LeftButton) {
        // Moving to another row puts the focused part back on the row, so the pressed part has to
        // be set after this.
        setCurrentIndex(index);
        // The keyboard goes on from the control the pointer used.
        setFocusedPart(pressedPart_ == Part::none ? Part::row : pressedPart_);
    }
}

void GeneratedReportList::mouseReleaseEvent(QMouseEvent *event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    const GeneratedReportModel *report = model_->reportAt(index.row());
    const Part released = report ? delegate_->partAt(visualRect(index), *report, event->position().toPoint()) : Part::none;
    const bool same = index.row() == pressedRow_ && released == pressedPart_;
    // Cleared before press() sends its signal, so that a handler which changes the list finds no
    // press still pending.
    pressedPart_ = Part::none;
    pressedRow_ = -1;
    QListView::mouseReleaseEvent(event);
    // Pressing Archive and letting go over Download in the same row does nothing, as with real
    // buttons. Two misses outside the rows also count as the same, but press() finds no report at
    // row -1.
    if (same && event->button() == Qt::LeftButton) press(index.row(), released);
}

void GeneratedReportList::mouseMoveEvent(QMouseEvent *event) {
    QListView::mouseMoveEvent(event);
    hover_ = event->position().toPoint();
    const QModelIndex index = indexAt(hover_);
    // The row left behind must lose its hover. The current one is repainted at every move, because
    // the pointer may have gone from one button to another inside it.
    if (hoverRow_ != index.row()) updateRow(hoverRow_);
    hoverRow_ = index.row();
    updateRow(hoverRow_);
    const GeneratedReportModel *report = model_->reportAt(index.row());
    const Part part = report ? delegate_->partAt(visualRect(index), *report, hover_) : Part::none;
    // Outside the rows this gives the default buttons; the part is none there, so the cursor
    // becomes the arrow.
    const GeneratedReportButtons buttons = model_->buttonsAt(index.row());
    const bool pressable = (part == Part::download && buttons.downloadEnabled) ||
                           (part == Part::archive && buttons.showsArchive && buttons.archiveEnabled);
    viewport()->setCursor(pressable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void GeneratedReportList::leaveEvent(QEvent *event) {
    QListView::leaveEvent(event);
    // Reset before the repaint, so that the row is drawn without a lit button.
    hover_ = QPoint(-1, -1);
    updateRow(hoverRow_);
    hoverRow_ = -1;
}

void GeneratedReportList::focusInEvent(QFocusEvent *event) {
    const Qt::FocusReason reason = event->reason();
    // Focus by mouse or by return to the window leaves keyboardFocus_ as it was: switching windows
    // neither brings up the ring nor takes it away.
    if (reason != Qt::MouseFocusReason && reason != Qt::ActiveWindowFocusReason) keyboardFocus_ = true;
    QListView::focusInEvent(event);
    // Coming back with Shift+Tab lands on the last stop of the row, as the
    // order in is row, archive or restore, download.
    if (reason == Qt::BacktabFocusReason) {
        const QList<Part> parts = stops(currentIndex().row());
        if (!parts.isEmpty()) setFocusedPart(parts.last());
    } else if (reason == Qt::TabFocusReason) {
        setFocusedPart(Part::row);
    }
    // setFocusedPart repaints only when the part changes, but the ring must also appear when focus
    // returns to the same part.
    updateRow(currentIndex().row());
}

void GeneratedReportList::focusOutEvent(QFocusEvent *event) {
    QListView::focusOutEvent(event);
    // The focused part is kept, only the ring has to go from the screen.
    updateRow(currentIndex().row());
}

bool GeneratedReportList::focusNextPrevChild(bool next) {
    // Tab first walks through the stops of the current row and leaves the list only after the last
    // one, or before the first with Shift+Tab. Without a current row the list is one plain stop.
    if (hasFocus() && model_->reportAt(currentIndex().row())) {
        const QList<Part> parts = stops(currentIndex().row());
        // A button that waits (its work runs) keeps its place in the order.
        const QList<Part> order{Part::row, Part::archive, Part::download};
        const qsizetype at = order.indexOf(focusedPart_);
        // Starts from the place in the full order, not among the enabled stops. With Archive
        // disabled, Tab on the row skips it and goes to Download; from there nothing follows and
        // the base class moves on to the next widget.
        for (qsizetype i = at + (next ? 1 : -1); i >= 0 && i < order.size(); i += next ? 1 : -1) {
            if (parts.contains(order.at(i))) {
                keyboardFocus_ = true;
                setFocusedPart(order.at(i));
                return true;
            }
        }
    }
    return QListView::focusNextPrevChild(next);
}

void GeneratedReportList::keyPressEvent(QKeyEvent *event) {
    keyboardFocus_ = true;
    const int row = currentIndex().row();
    if (model_->reportAt(row)) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (focusedPart_ == Part::archive || focusedPart_ == Part::download) {
                // The key is used up even when the button is disabled, so it does not reach the
                // base class as a key for the whole row.
                press(row, focusedPart_);
                return;
            }
            break;
        default: break;
        }
    }
    // Arrow and page keys are left to the base class; when they change the current row, the
    // connection made in the constructor puts the focus on the new row as a whole.
    QListView::keyPressEvent(event);
    updateRow(currentIndex().row());
}

bool GeneratedReportList::viewportEvent(QEvent *event) {
    if (event->type() == QEvent::Resize) {
        const auto *resize = static_cast<QResizeEvent *>(event);
        // Row heights follow the width (tags and buttons go under the texts
        // when narrow), also when the scroll bar comes or goes.
        if (resize->size().width() != resize->oldSize().width()) scheduleDelayedItemsLayout();
    }
    return QListView::viewportEvent(event);
}

} // namespace tovran
