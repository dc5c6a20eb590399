#pragma once

#include "shared/widgets/tone_widgets.h"

#include <QWidget>

class QBoxLayout;
class QLabel;
class QPainter;
class QScrollArea;
class QVBoxLayout;

namespace tovran {

// The rounded card the citizen app is built of: a fill (or a top-to-bottom
// gradient) and an optional border, in colours looked up at paint time so a
// theme switch needs no rebuild.
class CitizenCard : public QWidget {
    Q_OBJECT
public:
    CitizenCard(Tone fill, Tone border, qreal radius = 18, QWidget *parent = nullptr);

    void setTones(Tone fill, Tone border);
    // A diagonal gradient in place of the fill.
    void setGradient(Tone topLeft, Tone bottomRight);
    void setBorderWidth(qreal width);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Tone fill_;
    Tone border_;
    Tone gradientEnd_;
    qreal radius_;
    qreal borderWidth_ = 1;
};

// White plain text for the blue cards, whatever the theme.
QLabel *citizenWhiteLabel(const QString &text, const QFont &font);

// The app's light page background, or the theme's in dark mode.
QColor citizenPageColor(const AppUiTheme &ui);
// The plain white card and its thin light border.
Tone citizenCardFill();
Tone citizenCardBorder();
// A pale tint of a colour-coded block: the light surface as drawn in the
// light theme, the accent faintly over the panel in the dark one.
QColor citizenTint(const QColor &lightSurface, const QColor &accent, const AppUiTheme &ui);
// The accent darkened or lightened just enough to read on `background`.
QColor citizenReadable(const QColor &accent, const QColor &background);

// The blue gradient behind the weather card and the profile's header card.
void paintCitizenBlueCard(QPainter &painter, const QRectF &box, const AppUiTheme &ui);

// A scrolling page of the citizen app: a column at most `maxWidth` wide,
// centred on a wide window, inside `margins` (the bottom one keeps the last
// block clear of the floating navigation bar). Returns the scroll area and
// puts the column's layout in `column`.
QScrollArea *citizenScrollingColumn(const QMargins &margins, int maxWidth, QVBoxLayout **column);

// An icon, a bold title and a muted subtitle over a section's cards.
QWidget *citizenSectionTitle(const QString &icon, const QString &title, const QString &subtitle);

} // namespace tovran
