#pragma once

#include "features/alerts/models/alert_center_models.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>

class QListView;
class QStackedWidget;

namespace tovran {

class AlertStatusChip;
class ToneLabel;

// The chip text and leading icon of an entry: its type's label and symbol.
QString alertCategoryLabel(const AlertCenterItem &item);
QString alertLeadingIcon(const AlertCenterItem &item);

// The entries of one alert list, in the order the host gives.
class AlertItemListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // "5 min ago": an entry's age as of the model's now.
    static constexpr int ageTextRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;
    // Keeps the rows (and so the scroll position and current row) when the
    // same records come back in the same order, as after a refresh.
    void setItems(QList<AlertCenterItemPtr> items);
    const QList<AlertCenterItemPtr> &items() const { return items_; }
    AlertCenterItemPtr item(int row) const;
    int rowOf(const QString &id) const;
    // The moment the ages are counted to (the device's clock until set): the
    // rows are drawn again with their new ages.
    void setNow(const QDateTime &now);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<AlertCenterItemPtr> items_;
    QDateTime now_;
};

// Paints one entry as a card: severity tile, three chips, title, description
// and a line of place, value and age.
class AlertItemCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int cardHeight = 110;
    static constexpr int cardGap = 5;

    AlertItemCardDelegate(const AlertItemListModel *model, QObject *parent = nullptr);
    void setSelectedId(std::optional<QString> id) { selectedId_ = std::move(id); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    const AlertItemListModel *model_;
    std::optional<QString> selectedId_;
};

// The titled list of alert-center entries that a page shows for its current
// tab. It keeps no state of its own: the host gives the entries, the chosen
// one, and hears which one the user picks (click, arrow keys or Enter).
class AlertItemsSection : public QWidget {
    Q_OBJECT
public:
    explicit AlertItemsSection(QWidget *parent = nullptr);

    void setHeader(const QString &title, const QString &subtitle);
    void setItems(const QList<AlertCenterItemPtr> &items, const AlertCenterItemPtr &selected);
    // Counts the entries' ages to `now`; the host calls it on its clock, so
    // that they keep counting while no new entries arrive.
    void setNow(const QDateTime &now);

    QListView *listView() const { return view_; }
    AlertItemListModel *model() const { return model_; }
    AlertItemCardDelegate *delegate() const { return delegate_; }
    QString countText() const;
    bool isShowingEmptyState() const;
    // Whether filters narrow the list: the empty state then suggests adjusting them.
    void setFiltered(bool filtered);
    QString emptyText() const;
    static QString emptySentence(bool filtered);

    static QString countLabel(int count);
    // The subtitle as shown (cut with an ellipsis when narrow) and in full.
    QString shownSubtitle() const;
    QString subtitle() const { return subtitleText_; }

signals:
    void itemSelected(tovran::AlertCenterItemPtr item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void choose(const QModelIndex &index);
    void elideSubtitle();

    ToneLabel *title_;
    ToneLabel *subtitle_;
    ToneLabel *emptyText_ = nullptr;
    AlertStatusChip *count_;
    QStackedWidget *body_;
    QListView *view_;
    AlertItemListModel *model_;
    AlertItemCardDelegate *delegate_;
    bool updating_ = false;
    QString subtitleText_;
};

} // namespace tovran
