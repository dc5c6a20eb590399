#pragma once

#include "core/services/public_barangay_api_service.h"

#include <QScrollArea>

#include <optional>

class QLineEdit;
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
    // The row the keyboard is on: outlined, and what Enter chooses.
    bool isCurrent() const { return current_; }
    void setCurrent(bool current);
    QSize sizeHint() const override;

signals:
    void chosen(const tovran::CitizenBarangayOption &option);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    CitizenBarangayOption option_;
    bool selected_;
    bool current_ = false;
};

// The scrolling list of the barangays that match the search, the chosen
// one marked. From the keyboard the arrows move along the rows and Enter or
// Space chooses; the search field above it passes on the arrows, and Enter
// there chooses the row the arrows reached or the only match.
class BarangayOptionList : public QScrollArea {
    Q_OBJECT
public:
    explicit BarangayOptionList(QWidget *parent = nullptr);

    // Rebuilds the rows; the row whose id is `selectedId` is marked.
    void setOptions(const QList<CitizenBarangayOption> &options, std::optional<qint64> selectedId);
    // Marks the row whose id is `selectedId`, keeping the rows and the scroll position.
    void setSelectedId(std::optional<qint64> selectedId);
    QList<BarangayOptionRow *> rows() const { return rows_; }

    int currentIndex() const { return current_; }
    void setCurrentIndex(int index);
    // Chooses the current row, or the only one; returns whether it chose.
    bool chooseCurrent();
    void takeKeysFrom(QLineEdit *searchField);

signals:
    void chosen(const tovran::CitizenBarangayOption &option);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void styleScrollBar();
    // Handles the list's keys for the list or the search field; false for other keys.
    bool handleKey(const QKeyEvent *event, bool spaceChooses);

    QWidget *page_;
    QVBoxLayout *column_;
    QList<BarangayOptionRow *> rows_;
    int current_ = -1;
};

} // namespace tovran
