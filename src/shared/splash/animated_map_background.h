#pragma once

#include <QPixmap>
#include <QVariantAnimation>
#include <QWidget>

namespace tovran {

// The city map behind the splash and the sign-in flow: it settles from a
// slight zoom to rest once, when first shown, under a darkening shade.
class AnimatedMapBackground : public QWidget {
    Q_OBJECT
public:
    static constexpr int durationMs = 5000;
    static const QString defaultImagePath;

    explicit AnimatedMapBackground(QWidget *parent = nullptr, const QString &imagePath = defaultImagePath);

    qreal scale() const { return scale_; }
    bool hasImage() const { return !image_.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void rebuildCover();

    QPixmap image_;
    QPixmap cover_;
    QVariantAnimation animation_;
    qreal scale_ = 1.05;
    bool started_ = false;
};

} // namespace tovran
