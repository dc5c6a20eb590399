#pragma once

#include "shared/widgets/tone_widgets.h"

#include <QToolButton>

namespace tovran {

// The small square icon button of the workspace's tiles and panels; its icon
// follows the theme of its window and it shows keyboard focus itself.
class OperationsCenterIconButton : public QToolButton {
    Q_OBJECT
public:
    OperationsCenterIconButton(const QString &icon, Tone iconTone, int size = 30, int iconSize = 17,
                               QWidget *parent = nullptr);

    void setIcon(const QString &icon, Tone iconTone);
    QString iconName() const { return icon_; }
    // Tooltip and accessible name at once.
    void setLabel(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString icon_;
    Tone iconTone_;
    int iconSize_;
};

// An icon alone, in a colour that follows the theme of its window.
QWidget *operationsCenterIcon(const QString &icon, int size, Tone tone, QWidget *parent = nullptr);

} // namespace tovran
