#pragma once

#include "shared/widgets/tone_widgets.h"

#include <QList>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace tovran {

class HoverAnimator;
class IconTile;

// The still network picture behind the hero's graphic.
void paintWeatherNetwork(QPainter &painter, const QSizeF &size);

// A 164-high picture of the station network with its captions.
class WeatherIntelligenceGraphic : public QWidget {
    Q_OBJECT
public:
    explicit WeatherIntelligenceGraphic(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {480, 164}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *leftPill_;
    QWidget *rightPill_;
};

// Four capability tiles: two by two from 620 wide, else one column. Only
// informative: the tiles light up under the pointer and do nothing else.
class CapabilityGrid : public QWidget {
    Q_OBJECT
public:
    struct Tile {
        QString icon;
        QString title;
        QString description;
    };

    explicit CapabilityGrid(QWidget *parent = nullptr);
    int columns() const;
    int hoveredTile() const { return hovered_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<QRectF> tileRects(int width) const;
    int tileHeight(qreal tileWidth) const;
    void setHovered(int index);
    void paintTile(QPainter &painter, int index, const QRectF &rest);

    QList<Tile> tiles_;
    QList<qreal> hover_;
    QList<QVariantAnimation *> animations_;
    int hovered_ = -1;
};

// Three short facts side by side, divided by thin lines.
class PlatformSummaryStrip : public QWidget {
    Q_OBJECT
public:
    explicit PlatformSummaryStrip(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {480, 60}; }
    QSize minimumSizeHint() const override { return {240, 60}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Wrapped check-mark chips.
class FeatureChips : public QWidget {
    Q_OBJECT
public:
    explicit FeatureChips(QStringList features, QWidget *parent = nullptr);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QRectF> chipRects(qreal width) const;
    QStringList features_;
};

// One way into the platform. The card reacts to the pointer; only its button acts.
class AccessGatewayCard : public QWidget {
    Q_OBJECT
public:
    struct Definition {
        QString icon;
        QString title;
        QString badge;
        QString description;
        QStringList features;
        bool primary;
        QString actionLabel;
        QString actionIcon;
    };

    AccessGatewayCard(const Definition &definition, std::function<void()> action, QWidget *parent = nullptr);
    QPushButton *button() const { return button_; }
    qreal hoverValue() const;
    static constexpr int rise = 2;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyHover(qreal t);

    QPushButton *button_;
    IconTile *iconTile_;
    HoverAnimator *hover_;
    int padding_ = 14;
};

// The cards' column, which paints their hover shadows.
class AccessCardColumn : public QWidget {
    Q_OBJECT
public:
    static constexpr int shadowRoom = 10;

    explicit AccessCardColumn(QWidget *parent = nullptr);
    void addCard(AccessGatewayCard *card);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<AccessGatewayCard *> cards_;
};

} // namespace tovran
