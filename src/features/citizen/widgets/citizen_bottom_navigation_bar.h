#pragma once

#include <QImage>
#include <QList>
#include <QToolButton>
#include <QVariantAnimation>
#include <QWidget>

namespace tovran {

// One tab of the citizen app's bar: its label and its two icons.
struct CitizenNavItem {
    QString label;
    QString icon;
    QString selectedIcon;
};

// One button of the bar: the filled icon and the bold label on a highlight
// when selected, the plain icon alone (its label as tooltip) otherwise.
class CitizenNavButton : public QToolButton {
    Q_OBJECT
public:
    CitizenNavButton(const CitizenNavItem &item, QWidget *parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    const CitizenNavItem &item() const { return item_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CitizenNavItem item_;
    bool selected_ = false;
    QVariantAnimation highlight_;
    QVariantAnimation scale_;
};

// The floating bar of the citizen app's four tabs. It holds no state of its
// own: the shell tells it which tab is selected and hears of every press.
class CitizenBottomNavigationBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 62;
    // Between the drawn bar and the window's bottom edge.
    static constexpr int bottomGap = 10;
    // How far above the window's bottom edge a control must end to be clear of the bar.
    static constexpr int clearance = barHeight + bottomGap + 14;

    CitizenBottomNavigationBar(const QList<CitizenNavItem> &items, QWidget *parent = nullptr);
    void setSelectedIndex(int index);
    CitizenNavButton *button(int index) const { return buttons_.value(index); }

signals:
    void selected(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<CitizenNavButton *> buttons_;
    QImage shadow_;
    QString shadowKey_;
};

} // namespace tovran
