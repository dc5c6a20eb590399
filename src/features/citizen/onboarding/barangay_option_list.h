#pragma once

#include "core/services/public_barangay_api_service.h"

#include <QScrollArea>

#include <optional>

class QVBoxLayout;

namespace tovran {

// One tappable barangay of the onboarding list.
class BarangayOptionRow : public QWidget {
    Q_OBJECT
public:
    BarangayOptionRow(CitizenBarangayOption option, bool selected, QWidget *parent = nullptr);

    const CitizenBarangayOption &option() const { return option_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    QSize sizeHint() const override;

signals:
    void chosen(const tovran::CitizenBarangayOption &option);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    CitizenBarangayOption option_;
    bool selected_;
};

// The scrolling list of the barangays that match the search, the chosen
// one marked.
class BarangayOptionList : public QScrollArea {
    Q_OBJECT
public:
    explicit BarangayOptionList(QWidget *parent = nullptr);

    // Rebuilds the rows; the row whose id is `selectedId` is marked.
    void setOptions(const QList<CitizenBarangayOption> &options, std::optional<qint64> selectedId);
    // Marks the row whose id is `selectedId`, keeping the rows and the scroll position.
    void setSelectedId(std::optional<qint64> selectedId);
    QList<BarangayOptionRow *> rows() const { return rows_; }

signals:
    void chosen(const tovran::CitizenBarangayOption &option);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void styleScrollBar();

    QWidget *page_;
    QVBoxLayout *column_;
    QList<BarangayOptionRow *> rows_;
};

} // namespace tovran
