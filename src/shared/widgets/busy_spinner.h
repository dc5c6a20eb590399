#pragma once

#include "shared/widgets/kept_picture.h"

#include <QColor>
#include <QTimer>
#include <QWidget>

#include <array>
#include <optional>
#include <utility>

namespace tovran {

// A small indeterminate progress ring, in the theme's primary colour unless
// told otherwise. It turns only while visible.
class BusySpinner : public QWidget {
public:
    explicit BusySpinner(int size, QWidget *parent = nullptr);

    void setColor(std::optional<QColor> color);
    // The plain colour the spinner sits on, when its whole box lies on one:
    // painting it itself, each turn repaints the spinner alone rather than
    // every widget beneath it (a map, say). Only an opaque colour counts.
    void setBackground(std::optional<QColor> color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    static constexpr int angleStep = 8;
    void paintTurn(QPainter &painter, const QColor &color) const;

    QTimer timer_;
    int angle_ = 0;
    std::optional<QColor> color_;
    std::optional<QColor> background_;
    // On a plain colour each turn is drawn once and kept: a turn of a
    // spinner that keeps turning through a refresh is then a copy.
    std::array<KeptPicture, 360 / angleStep> turns_;
    // The kept turns' look, named afresh only when a colour changes.
    std::optional<std::pair<QRgb, QRgb>> lookColors_;
    QString look_;
};

} // namespace tovran
