#pragma once

#include <QList>
#include <QPixmap>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

namespace tovran {

// One credited logo. Widths and heights are logical pixels before scaling;
// times are parts of the credits' run; the slide is a fraction of the
// logo's own box.
struct PartnerLogoDefinition {
    QString assetPath;
    QString label;
    qreal slotWidth;
    qreal logoWidth;
    qreal logoHeight;
    qreal glowStrength;
    qreal intervalStart;
    qreal intervalEnd;
    qreal slideOffset;

    static const QList<PartnerLogoDefinition> &all();
};

// "POWERED BY" and the partners' logos, entering one after another. The
// splash tells it the window's width, which sets the scale.
class SplashPartnerCredits : public QWidget {
    Q_OBJECT
public:
    static constexpr int durationMs = 2100;
    static constexpr qreal logoBoxHeight = 76;

    explicit SplashPartnerCredits(QWidget *parent = nullptr);

    void setWindowWidth(qreal width);
    qreal scale() const;
    // Rows of logos at the credits' current width.
    int rowCount() const;
    // Whether the logo at `index` shows its label for want of its image.
    bool showsLabel(int index) const { return logos_.value(index).isNull(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    qreal headingHeight() const;
    void paintLogo(QPainter &painter, int index, const QRectF &box, qreal scale);

    QList<QPixmap> logos_;
    QVariantAnimation animation_;
    qreal progress_ = 0.0;
    qreal windowWidth_ = 1280;
    bool started_ = false;
};

} // namespace tovran
