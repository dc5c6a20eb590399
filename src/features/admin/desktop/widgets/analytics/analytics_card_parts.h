#pragma once

#include "features/admin/desktop/widgets/dashboard/dashboard_card_parts.h"

#include <QAbstractButton>
#include <QToolButton>

namespace tovran {

// `color` made darker (on a light background) or lighter (on a dark one)
// until text in it reads at 4.5:1 against `background`.
QColor readableOn(QColor color, const QColor &background);

// One line of text that shows its whole text as a tooltip when it is cut.
class AnalyticsLine : public DashboardText {
    Q_OBJECT
public:
    AnalyticsLine(const QString &text, qreal size, int weight, DashboardColor color, QWidget *parent = nullptr);
    void setLineText(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateToolTip();
};

// A small rounded chip that is either selected (filled) or not (outlined).
class AnalyticsChip : public QAbstractButton {
    Q_OBJECT
public:
    AnalyticsChip(const QString &text, QWidget *parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool selected_ = false;
    bool hovered_ = false;
};

// A round icon button whose icon follows the theme of its window.
class AnalyticsIconButton : public QToolButton {
    Q_OBJECT
public:
    AnalyticsIconButton(const QString &icon, const QString &toolTip, QWidget *parent = nullptr);
    QString iconName() const { return icon_; }
    QSize sizeHint() const override { return {36, 36}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString icon_;
};

} // namespace tovran
