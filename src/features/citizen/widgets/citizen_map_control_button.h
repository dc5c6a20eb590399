#pragma once

#include <QAbstractButton>

namespace tovran {

// One tile of the map's control column: an icon over a short label, blue
// while what it controls is on.
class CitizenMapControlButton : public QAbstractButton {
    Q_OBJECT
public:
    CitizenMapControlButton(const QString &icon, const QString &label, QWidget *parent = nullptr);

    void setActive(bool active);
    bool isActive() const { return active_; }
    void setIconName(const QString &icon);
    QString iconName() const { return icon_; }
    QString label() const { return text(); }

    static QSize fixedSize() { return {58, 56}; }
    QSize sizeHint() const override { return fixedSize(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString icon_;
    bool active_ = false;
};

} // namespace tovran
