#pragma once

#include <QColor>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace tovran {

// The flat bordered block the sign-in screens lay their content on: panel
// fill, a 1-pixel border all round, corner radius 6, no shadow.
class AppPanel : public QWidget {
    Q_OBJECT

public:
    explicit AppPanel(QWidget *child, QMargins padding, QWidget *parent = nullptr);

    QWidget *child() const { return child_; }
    QMargins padding() const;

    // Unset means the theme's panel and border colours.
    void setBackgroundColor(std::optional<QColor> color);
    void setBorderColor(std::optional<QColor> color);
    QColor effectiveBackgroundColor() const;
    QColor effectiveBorderColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *layout_;
    QPointer<QWidget> child_;
    std::optional<QColor> backgroundColor_;
    std::optional<QColor> borderColor_;
};

} // namespace tovran
