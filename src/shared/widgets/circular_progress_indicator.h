#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace tovran {

// The indeterminate Material spinner: an arc that grows, shrinks and turns
// while something loads. Its colour is the theme's primary unless set.
class CircularProgressIndicator : public QWidget {
    Q_OBJECT

public:
    explicit CircularProgressIndicator(QWidget *parent = nullptr);

    void setColor(std::optional<QColor> color);
    QSize sizeHint() const override { return {36, 36}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer tick_;
    int frame_ = 0;
    std::optional<QColor> color_;
};

} // namespace tovran
