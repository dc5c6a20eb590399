#pragma once

#include "features/reports/models/generated_report_model.h"
#include "features/reports/widgets/reports_view_rules.h"

#include <QAbstractListModel>
#include <QHash>
#include <QListView>
#include <QStyledItemDelegate>
#include <QTimer>

#include <optional>

namespace tovran {

// The generated reports of one view of the library, in the server's order,
// with the download and the archive or restore that run on the page.
class GeneratedReportListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { reportIdRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    // Only the rows that came, went or changed are announced: the other rows,
    // the scroll position and the current row stay as they were.
    void setReports(const QList<GeneratedReportModel> &reports);
    // The download and the archive or restore running on the page (none when
    // idle). While either runs every row's buttons wait.
    void setActivity(std::optional<qint64> downloadingId, std::optional<qint64> archivingId);

    const QList<GeneratedReportModel> &reports() const { return reports_; }
    const GeneratedReportModel *reportAt(int row) const;
    int rowOf(qint64 reportId) const;
    // The row's two buttons as they stand now.
    GeneratedReportButtons buttonsAt(int row) const;
    // Rows whose download or change runs: their spinners turn.
    QList<int> busyRows() const;
    bool isBusy() const { return downloadingId_.has_value() || archivingId_.has_value(); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    void announce(std::optional<qint64> reportId);
    void announceAll();

    QList<GeneratedReportModel> reports_;
    std::optional<qint64> downloadingId_;
    std::optional<qint64> archivingId_;
};

// Where the parts of one row lie: the card, its icon, texts, tags and buttons.
struct GeneratedReportRowGeometry {
    QRect card;
    QRect icon;
    QRect title;
    QRect number;
    QRect purge;  // empty without a removal line
    QList<QRect> tags;
    QRect archive;  // empty when the row offers none
    QRect download;
};

// Paints a report row as a card: document tile, title over number and scope
// (and the scheduled removal of an archived report), the format, status and
// "Archived" tags, and the archive or restore and download buttons. Where the
// row is narrow, the tags and buttons go on a line of their own under the
// texts.
class GeneratedReportRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Part { none, row, archive, download };
    static constexpr int rowGap = 8;

    explicit GeneratedReportRowDelegate(QObject *parent = nullptr);

    // The row's parts in an item rectangle of the view.
    GeneratedReportRowGeometry geometry(const QRect &itemRect, const GeneratedReportModel &report) const;
    Part partAt(const QRect &itemRect, const GeneratedReportModel &report, const QPoint &point) const;
    // The tag texts of a row, in their order.
    static QStringList tagTexts(const GeneratedReportModel &report);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    int tagWidth(const QString &text) const;
    // The height of a row at a width. Rows of the same format, status and
    // kind are as tall: thousands of rows are measured for a few.
    int rowHeight(int width, const GeneratedReportModel &report) const;

    // Tag widths by text, and row heights by kind at `heightsWidth_`.
    mutable QHash<QString, int> tagWidths_;
    mutable QHash<QString, int> heights_;
    mutable int heightsWidth_ = -1;
};

// The list of one view of the Generated Reports tab. Up and Down (and the
// other moving keys) go from row to row; Tab goes from the current row to its
// archive or restore button and its download button before leaving the list,
// and Enter or Space presses the button with the focus; a click presses the
// button under the pointer. The keyboard's place stays where it was while a
// download or change runs and its buttons wait.
class GeneratedReportList : public QListView {
    Q_OBJECT
public:
    using Part = GeneratedReportRowDelegate::Part;

    explicit GeneratedReportList(QWidget *parent = nullptr);

    GeneratedReportListModel *reportModel() const { return model_; }
    GeneratedReportRowDelegate *rowDelegate() const { return delegate_; }
    void setReports(const QList<GeneratedReportModel> &reports) { model_->setReports(reports); }
    void setActivity(std::optional<qint64> downloadingId, std::optional<qint64> archivingId);

    // Puts the keyboard on this report's row (or one of its buttons), scrolled
    // into view; false when the list does not hold it.
    bool focusReport(qint64 reportId, Part part = Part::row);
    // The part of the current row that has the keyboard focus.
    Part focusedPart() const { return focusedPart_; }
    // Where a part of a row lies in the viewport, for tests and the bench.
    QRect partRect(int row, Part part) const;
    // The step of the turning arc of a busy button.
    int spinnerStep() const { return spinnerStep_; }
    // Whether the focus shows: it came from the keyboard or a screen, not a click.
    bool showsFocus() const { return hasFocus() && keyboardFocus_; }
    QPoint hoverPoint() const { return hover_; }

signals:
    // Archive for an active report, restore for an archived one.
    void archiveRequested(const tovran::GeneratedReportModel &report);
    void downloadRequested(const tovran::GeneratedReportModel &report);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    bool viewportEvent(QEvent *event) override;

private:
    QList<Part> stops(int row) const;
    void setFocusedPart(Part part);
    void press(int row, Part part);
    void updateRow(int row);
    void followBusyRows();

    GeneratedReportListModel *model_;
    GeneratedReportRowDelegate *delegate_;
    Part focusedPart_ = Part::row;
    Part pressedPart_ = Part::none;
    int pressedRow_ = -1;
    bool keyboardFocus_ = false;
    QPoint hover_{-1, -1};
    int hoverRow_ = -1;
    QTimer spinner_;
    int spinnerStep_ = 0;
};

} // namespace tovran
