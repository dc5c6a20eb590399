#pragma once

#include <QWidget>

class QToolButton;

namespace tovran {

// The rounded, lightly shadowed card every overlay of the citizen map sits on,
// so that each reads against any street tile underneath.
class CitizenMapCard : public QWidget {
    Q_OBJECT
public:
    explicit CitizenMapCard(int radius = 16, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int radius_;
};

// A close button of a map panel: a round icon button reachable by Tab.
QToolButton *citizenMapCloseButton(const QString &accessibleName, QWidget *parent);

} // namespace tovran
