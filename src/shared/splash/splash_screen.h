#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QScrollArea;

namespace tovran {

class AnimatedMapBackground;
class EntranceAnimation;
class EntranceEffect;
class SplashPartnerCredits;

// The office logo, the system's name and an endless loading bar, as one
// centred column; compact in narrow windows.
class SplashBranding : public QWidget {
    Q_OBJECT
public:
    static const QString logoPath;
    // Room around the column for the logo's glow and the title's shadow.
    static constexpr int glowReach = 34;

    explicit SplashBranding(QWidget *parent = nullptr, const QString &logoImagePath = logoPath);

    void setCompact(bool compact);
    bool isCompact() const { return compact_; }
    bool hasLogo() const { return !logo_.isNull(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Metrics;
    Metrics metrics() const;
    void paintLogo(QPainter &painter, const QRectF &circle, qreal logoSize);
    void paintLoadingBar(QPainter &painter, const QRectF &track);
    const QImage &glow(qreal circleSize);

    bool compact_ = false;
    QPixmap logo_;
    QImage glow_;
    qreal glowFor_ = -1;
    QTimer ticker_;
    QElapsedTimer clock_;
};

// The first screen of the main window. It only animates: whoever shows it
// decides when it goes.
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int entranceMs = 1300;

    explicit SplashScreen(QWidget *parent = nullptr);

    SplashBranding *branding() const { return branding_; }
    SplashPartnerCredits *credits() const { return credits_; }
    AnimatedMapBackground *background() const { return background_; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void placeChildren();

    AnimatedMapBackground *background_;
    QWidget *overlay_;
    QScrollArea *scroll_;
    SplashBranding *branding_;
    SplashPartnerCredits *credits_;
    QPointer<EntranceEffect> entranceEffect_;
    EntranceAnimation *entrance_;
    bool started_ = false;
};

} // namespace tovran
