#pragma once

#include "features/monitoring_map/models/monitoring_map_alert_policy.h"

#include <QColor>
#include <QWidget>

#include <functional>

class QLayout;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace tovran {

class IconTile;
class ToneLabel;

// How a map alert's severity looks: its label, symbol and colours.
struct MapAlertSeverityStyle {
    QString label;
    QString icon;
    QColor color;
    QColor background;

    static MapAlertSeverityStyle of(const QString &severity);
};

// The items that need attention: every alert not "normal".
int countActiveMapAlerts(const QList<AlertItemModel> &alerts);
bool hasCriticalMapAlert(const QList<AlertItemModel> &alerts);

// The floating card of the map's operational alerts, in the order given.
class MapAlertsPanel : public QWidget {
    Q_OBJECT
public:
    explicit MapAlertsPanel(QWidget *parent = nullptr);

    void setAlerts(const QList<AlertItemModel> &alerts);
    QString subtitleText() const;
    int tileCount();
    // The panel's height at a width: wrapped texts grow with a narrower panel.
    int heightAt(int width);

    std::function<void()> onClose;
    QToolButton *closeButton() const { return close_; }

    void setVisible(bool visible) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void rebuildTiles();

    static int listHeight(QLayout *list, int panelWidth);

    QList<AlertItemModel> alerts_;
    IconTile *badge_ = nullptr;
    IconTile *warningBadge_ = nullptr;
    ToneLabel *subtitle_;
    QToolButton *close_;
    QScrollArea *scroll_;
    QWidget *list_;
    QVBoxLayout *listColumn_;
    bool tilesStale_ = true;
};

} // namespace tovran
