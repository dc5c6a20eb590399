#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

namespace tovran {

// The flat bordered panel the screens lay their blocks out on: radius 6, a
// 1-pixel border, no shadow. Padding is the panel's contents margins; give it
// a layout for its content.
class AppPanel : public QWidget {
    Q_OBJECT
public:
    explicit AppPanel(int padding, QWidget *parent = nullptr);

    void setBackgroundColor(std::optional<QColor> color);
    void setBorderColor(std::optional<QColor> color);
    QColor backgroundColor() const;
    QColor borderColor() const;

    static constexpr qreal radius = 6;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QColor> background_;
    std::optional<QColor> border_;
};

} // namespace tovran
