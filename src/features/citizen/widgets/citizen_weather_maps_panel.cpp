/*
 * Shows the weather layers as a column of checkable rows under a header with a close button. A
 * click on a row goes out as layerChosen and changes nothing here: the check mark moves when
 * setChosenLayer is called, so the panel's user decides what counts as chosen. The rows stand in
 * the order of CitizenMapLayerTypeX::all(), and both rowFor and setChosenLayer match a row to its
 * layer by that position.
 */
#include "features/citizen/widgets/citizen_weather_maps_panel.h"

#include "features/citizen/widgets/citizen_map_colors.h"
#include "shared/widgets/form_widgets.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/widgets/ui_font.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace tovran {

namespace {

// A layer row: icon and name, highlighted with a check mark when chosen.
class LayerRow : public QAbstractButton {
public:
    LayerRow(CitizenMapLayerType layer, QWidget *parent) : QAbstractButton(parent), layer_(layer) {
        setText(CitizenMapLayerTypeX::name(layer));
        setAccessibleName(text());
        setCheckable(true);
        // Rows do not uncheck one another; setChosenLayer sets the check of each row itself.
        setAutoExclusive(false);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // Makes Qt repaint the row as the pointer enters and leaves, which the underMouse() test
        // in paintEvent relies on.
        setAttribute(Qt::WA_Hover);
        setFixedHeight(40);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const AppUiTheme ui = AppUiTheme::of(this);
        const QColor accent = citizenMapAccent(ui);
        const bool chosen = isChecked();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the one-pixel border on pixel centres, so it stays sharp: a
        // 40-high row gets a box from 0.5 to 39.5.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (chosen || underMouse()) {
            p.setPen(chosen ? QPen(QColor(accent.red(), accent.green(), accent.blue(), 90), 1) : Qt::NoPen);
            p.setBrush(chosen ? citizenMapAccentSurface(ui) : ui.panelMuted);
            p.drawRoundedRect(box, 10, 10);
        }
        const QColor ink = chosen ? accent : ui.text;
        MaterialIcon::paint(&p, QRectF(box.left() + 10, box.center().y() - 10, 20, 20),
                            CitizenMapLayerTypeX::icon(layer_), ink);
        p.setFont(uiFont(13, chosen ? QFont::Bold : QFont::Normal));
        p.setPen(ink);
        // The 76 is 40 on the left for the icon and 36 on the right for the check mark. In a row
        // 216 wide the text runs from 40.5 to 179.5 and the mark starts at 185.5. The room is kept
        // in unchosen rows too, so the name does not shift.
        p.drawText(QRectF(box.left() + 40, box.top(), box.width() - 76, box.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, text());
        if (chosen)
            MaterialIcon::paint(&p, QRectF(box.right() - 30, box.center().y() - 9, 18, 18),
                                QStringLiteral("check_circle"), accent);
    }

private:
    CitizenMapLayerType layer_;
};

} // namespace

CitizenWeatherMapsPanel::CitizenWeatherMapsPanel(QWidget *parent) : CitizenMapCard(16, parent) {
    setObjectName(QStringLiteral("citizenWeatherMapsPanel"));
    setFixedWidth(panelWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 10, 14);
    column->setSpacing(4);

    close_ = addCitizenMapPanelHeader(column, citizenMapAccentIcon(QStringLiteral("layers"), 20),
                                      new ToneLabel(QStringLiteral("Weather Layers"), uiFont(14, QFont::Bold), textTone()),
                                      QStringLiteral("Close weather layers"), this);
    column->addSpacing(2);
    connect(close_, &QAbstractButton::clicked, this, &CitizenWeatherMapsPanel::closeRequested);
    QVBoxLayout *body = addCitizenMapPanelBody(column, 4);

    for (const CitizenMapLayerType layer : CitizenMapLayerTypeX::all()) {
        auto *row = new LayerRow(layer, this);
        // Qt toggles a checkable button before it emits clicked, so the check has to be put back
        // first. With rainfall chosen, a click on another row checks and then unchecks that row,
        // and a click on rainfall leaves it checked.
        connect(row, &QAbstractButton::clicked, this, [this, row, layer] {
            // The row shows the chosen layer, not the click's toggle.
            row->setChecked(layer == chosen_);
            // Sent for the layer already chosen as well, so a receiver must cope with a repeat.
            emit layerChosen(layer);
        });
        rows_.append(row);
        body->addWidget(row);
    }

    auto *note = new ToneLabel(
        QStringLiteral("Barangay-level visualization only. Exact station locations are hidden."), uiFont(11),
        mutedTone());
    note->setWordWrap(true);
    body->addSpacing(6);
    body->addWidget(note);

    // Checks the row of the initial layer, which needs the rows to be in place.
    setChosenLayer(chosen_);
}

// A layer that is not in all() has index -1, for which value() returns null instead of failing.
QAbstractButton *CitizenWeatherMapsPanel::rowFor(CitizenMapLayerType layer) const {
    return rows_.value(CitizenMapLayerTypeX::all().indexOf(layer));
}

// Emits nothing, so a slot on layerChosen can call it without starting a loop. The index into
// layers holds because rows_ was filled from the same list.
void CitizenWeatherMapsPanel::setChosenLayer(CitizenMapLayerType layer) {
    chosen_ = layer;
    const auto layers = CitizenMapLayerTypeX::all();
    for (qsizetype i = 0; i < rows_.size(); ++i) rows_[i]->setChecked(layers[i] == layer);
}

} // namespace tovran
