#pragma once

#include "features/monitoring_map/models/weather_layer_option_model.h"
#include "shared/widgets/kept_picture.h"

#include <QAbstractButton>
#include <QColor>
#include <QMap>
#include <QWidget>

#include <functional>

namespace tovran {

// A raised pill over the map: a tinted circle with a symbol and an optional
// label. A blank label makes it a 40 × 40 square.
class FloatingMapActionButton : public QAbstractButton {
    Q_OBJECT
public:
    FloatingMapActionButton(const QString &icon, const QString &label, const QString &tooltip, QColor foreground,
                            QColor background, QWidget *parent = nullptr);

    void setLook(const QString &icon, const QString &label, QColor foreground, QColor background);
    QString label() const { return label_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString icon_;
    QString label_;
    QColor foreground_;
    QColor background_;
    QSize sizeHint_;
    KeptPicture picture_;
};

// One weather layer's switch: its symbol and colour, the label or the "on" text.
class FloatingWeatherLayerButton : public QAbstractButton {
    Q_OBJECT
public:
    FloatingWeatherLayerButton(const WeatherLayerOptionModel &layer, QWidget *parent = nullptr);

    void setActive(bool active);
    bool isActive() const { return active_; }
    QString shownText() const;
    const KeptPicture &picture() const { return picture_; }
    QSize sizeHint() const override { return {156, 40}; }

    // The text of an active layer's button.
    static QString activeLabel(const WeatherLayerOptionModel &layer);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    WeatherLayerOptionModel layer_;
    bool active_ = false;
    KeptPicture picture_;
};

// The right-hand column of the ten layer switches, in the layer order.
class WeatherLayerFloatingButtons : public QWidget {
    Q_OBJECT
public:
    explicit WeatherLayerFloatingButtons(const QList<WeatherLayerOptionModel> &layers, QWidget *parent = nullptr);

    void setLayers(const QList<WeatherLayerOptionModel> &layers);
    FloatingWeatherLayerButton *button(const QString &id) const { return buttons_.value(id); }

    std::function<void(const QString &id)> onToggle;

private:
    QMap<QString, FloatingWeatherLayerButton *> buttons_;
};

} // namespace tovran
