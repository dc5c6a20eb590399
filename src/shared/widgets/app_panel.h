#pragma once

#include <QColor>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace tovran {

// The flat bordered block the admin and sign-in pages lay their content on:
// panel fill, a 1-pixel border all round, corner radius 6, no shadow and no
// clipping of the content.
class AppPanel : public QWidget {
    Q_OBJECT

public:
    explicit AppPanel(QWidget *child, QMargins padding, QWidget *parent = nullptr);

    QWidget *child() const { return child_; }
    // Replaces (and deletes) the current child.
    void setChild(QWidget *child);

    QMargins padding() const;
    void setPadding(QMargins padding);

    // Unset means the theme's panel and border colours.
    void setBackgroundColor(std::optional<QColor> color);
    void setBorderColor(std::optional<QColor> color);
    QColor effectiveBackgroundColor() const;
    QColor effectiveBorderColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QVBoxLayout *layout_;
    QPointer<QWidget> child_;
    std::optional<QColor> backgroundColor_;
    std::optional<QColor> borderColor_;
};

} // namespace tovran
