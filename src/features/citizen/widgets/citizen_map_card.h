#pragma once

#include <QWidget>

class QBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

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

// An icon in the map's accent colour, redrawn when the theme changes.
QLabel *citizenMapAccentIcon(const QString &icon, int size);
void setCitizenMapAccentIcon(QLabel *label, const QString &icon);

// A panel's first line: its icon, its title and its close button, which is returned.
QToolButton *addCitizenMapPanelHeader(QBoxLayout *column, QLabel *icon, QWidget *title, const QString &closeName,
                                      QWidget *panel);

// A panel's body under its header, as a column of `spacing`: the panel asks
// for the height of all of it, and the body scrolls where the page gives the
// panel less (in the smallest windows), so that none of it is out of reach.
QVBoxLayout *addCitizenMapPanelBody(QBoxLayout *column, int spacing);

} // namespace tovran
