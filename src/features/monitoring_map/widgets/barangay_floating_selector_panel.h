#pragma once

#include "core/services/barangay_geo_json_service.h"

#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QStringListModel;
class QPushButton;
class QToolButton;

namespace tovran {

class BarangayEntryDelegate;
class BusySpinner;

// The barangay picker under the barangay button: a search field, "Clear
// selection" and the city's barangays, the chosen one marked. It loads the
// boundaries the first time it is shown and keeps its search text only as
// long as it lives.
class BarangayFloatingSelectorPanel : public QWidget {
    Q_OBJECT
public:
    using Loader = std::function<QCoro::Task<QList<BarangayMapPolygon>>()>;

    // `loader` empty reads the city's shipped boundaries.
    explicit BarangayFloatingSelectorPanel(const std::optional<QString> &chosen, Loader loader = {},
                                           QWidget *parent = nullptr);
    ~BarangayFloatingSelectorPanel() override;

    QLineEdit *searchField() const { return search_; }
    QToolButton *searchClearButton() const { return searchClear_; }
    QPushButton *clearSelectionButton() const { return clearSelection_; }
    QToolButton *closeButton() const { return close_; }
    QListView *listView() const { return list_; }
    // The names listed now, in order.
    QStringList shownNames() const;
    // What the list area shows instead of the list; empty while the list shows.
    QString listMessage() const;
    bool isLoading() const { return loading_; }
    // The entries marked as chosen.
    QStringList markedNames() const;

    std::function<void(const QString &)> onChosen;
    std::function<void()> onClear;
    std::function<void()> onClose;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<void> load();
    void refilter();
    void restyle();
    void choose(const QModelIndex &index);

    std::optional<QString> chosen_;
    Loader loader_;
    bool loadStarted_ = false;
    bool loading_ = true;
    bool failed_ = false;
    bool disposed_ = false;
    QList<BarangayMapPolygon> boundaries_;

    QLabel *titleIcon_;
    QLabel *title_;
    QToolButton *close_;
    QLineEdit *search_;
    QToolButton *searchClear_;
    QLabel *searchIcon_;
    QPushButton *clearSelection_;
    QStackedWidget *area_;
    BusySpinner *spinner_;
    QLabel *message_;
    QListView *list_;
    QStringListModel *model_;
    BarangayEntryDelegate *delegate_;
};

} // namespace tovran
