#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>

namespace tovran {

// An on/off switch of the account pages: a checkable button drawn as a
// rounded track with a sliding thumb, in the theme's colours.
class PreferenceSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit PreferenceSwitch(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {40, 22}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVariantAnimation slide_;
    qreal position_ = 0;
};

} // namespace tovran
