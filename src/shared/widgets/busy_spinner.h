#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace tovran {

// A small indeterminate progress ring, in the theme's primary colour unless
// told otherwise. It turns only while visible.
class BusySpinner : public QWidget {
public:
    explicit BusySpinner(int size, QWidget *parent = nullptr);

    void setColor(std::optional<QColor> color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer timer_;
    int angle_ = 0;
    std::optional<QColor> color_;
};

} // namespace tovran
