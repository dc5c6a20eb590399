#pragma once

#include <QWidget>

class QScrollArea;
class QSpacerItem;
class QVBoxLayout;

namespace tovran {

class AnimatedMapBackground;

// The common frame of the sign-in flow's screens: the city map, a dark-blue
// tint and a vignette, and the content centred in a vertical scroll view.
class AuthMapBackgroundShell : public QWidget {
    Q_OBJECT
public:
    static constexpr int padding = 24;

    explicit AuthMapBackgroundShell(QWidget *content, QWidget *parent = nullptr);

    QWidget *content() const { return content_; }
    QScrollArea *scrollArea() const { return scroll_; }
    // The width the content may take: the shell less its padding (with or
    // without a scroll bar, so that the layout never flips on its own).
    int availableWidth() const;

    // Pure: the content's available width in a shell `shellWidth` wide.
    static int availableWidthFor(int shellWidth) { return qMax(0, shellWidth - 2 * padding); }

signals:
    void availableWidthChanged(int width);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Centres the content for the shell's present size. Only a new size
    // centres again: a message that makes the content taller grows it
    // downwards instead of moving it.
    void centre();

    AnimatedMapBackground *background_;
    QWidget *overlay_;
    QScrollArea *scroll_;
    QWidget *content_;
    QVBoxLayout *column_;
    QSpacerItem *topSpace_;
    int lastWidth_ = -1;
};

} // namespace tovran
