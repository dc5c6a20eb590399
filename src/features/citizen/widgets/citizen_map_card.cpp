/*
 * Draws the card under the citizen map's overlays and builds the pieces its panels share: the
 * header, the close button, the accent icon and the scrolling body. A panel puts a column on
 * itself, adds the header, then the body, and fills the column the body call returns. An accent
 * icon keeps its name in a property of its label, where both the theme callback and the setter
 * find it.
 */
#include "features/citizen/widgets/citizen_map_card.h"

#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/theme_follower.h"

#include "features/citizen/widgets/citizen_map_colors.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>

namespace tovran {

namespace {

// Asks for its content's whole height at the width it is given, and scrolls
// when it gets less.
class PanelBody : public QScrollArea {
public:
    PanelBody() {
        setFrameShape(QFrame::NoFrame);
        // The content keeps to the viewport's width, so word-wrapped labels fold to fit instead of
        // running off to the side.
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Tab goes from control to control; the area scrolls to each itself.
        setFocusPolicy(Qt::NoFocus);
        viewport()->setAutoFillBackground(false);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        setWidget(new QWidget);
        // The panel's card shows through (setting the widget made it paint the window's colour).
        widget()->setAutoFillBackground(false);
    }

    bool hasHeightForWidth() const override { return true; }
    // Reads the content's layout, so that layout must be in place before anything asks for a size.
    // Wrapped text gets taller as the width shrinks; a column without any falls back to its plain
    // size hint.
    int heightForWidth(int width) const override {
        const QLayout *column = widget()->layout();
        return column->hasHeightForWidth() ? column->totalHeightForWidth(width) : column->totalSizeHint().height();
    }
    QSize sizeHint() const override {
        // The height is worked out for the width the area has now; at width zero the content's
        // preferred width stands in.
        const int width = widget()->layout()->totalSizeHint().width();
        return {width, heightForWidth(this->width() > 0 ? this->width() : width)};
    }
    // A zero minimum lets the panel's layout squeeze the body below its content's height, and only
    // then is there something to scroll.
    QSize minimumSizeHint() const override { return {0, 0}; }
};

} // namespace

CitizenMapCard::CitizenMapCard(int radius, QWidget *parent) : QWidget(parent), radius_(radius) {}

void CitizenMapCard::paintEvent(QPaintEvent *) {
    const AppUiTheme ui = AppUiTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The extra pixel at the bottom leaves room for the shadow: at a height of 100 the box ends at
    // 98 and its shadow, moved down 1.5, at 99.5.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(15, 23, 42, ui.isDark ? 90 : 30));
    p.drawRoundedRect(box.translated(0, 1.5), radius_, radius_);
    QColor fill = ui.panelRaised;
    fill.setAlpha(ui.isDark ? 245 : 250);
    p.setBrush(fill);
    p.setPen(QPen(ui.border, 1));
    p.drawRoundedRect(box, radius_, radius_);
}

QToolButton *citizenMapCloseButton(const QString &accessibleName, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setAccessibleName(accessibleName);
    button->setToolTip(accessibleName);
    button->setFixedSize(30, 30);
    button->setIconSize(QSize(18, 18));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::StrongFocus);
    followTheme(button, [button](const AppUiTheme &ui) {
        button->setIcon(MaterialIcon::icon(QStringLiteral("close"), 18, ui.textMuted));
        button->setStyleSheet(QStringLiteral("QToolButton{background:transparent;border:none;border-radius:15px;}"
                                             "QToolButton:hover{background:%1;}")
                                  .arg(ui.panelMuted.name()));
    });
    return button;
}

QLabel *citizenMapAccentIcon(const QString &icon, int size) {
    auto *label = new QLabel;
    label->setFixedSize(size, size);
    // The callback reads the name from here at each theme change; a captured name would bring back
    // the first icon after a later switch.
    label->setProperty("accentIcon", icon);
    followTheme(label, [label, size](const AppUiTheme &ui) {
        MaterialIcon::setOn(label, label->property("accentIcon").toString(), size, citizenMapAccent(ui));
    });
    return label;
}

void setCitizenMapAccentIcon(QLabel *label, const QString &icon) {
    if (label->property("accentIcon").toString() == icon) return;
    label->setProperty("accentIcon", icon);
    // The label's width is fixed at the size it was created with, so the new icon is drawn as
    // large as the old one.
    MaterialIcon::setOn(label, icon, label->width(), citizenMapAccent(AppUiTheme::of(label)));
}

QToolButton *addCitizenMapPanelHeader(QBoxLayout *column, QLabel *icon, QWidget *title, const QString &closeName,
                                      QWidget *panel) {
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(icon);
    header->addWidget(title, 1);
    QToolButton *close = citizenMapCloseButton(closeName, panel);
    header->addWidget(close);
    column->addLayout(header);
    return close;
}

QVBoxLayout *addCitizenMapPanelBody(QBoxLayout *column, int spacing) {
    auto *body = new PanelBody;
    // The layout goes onto the content before the body joins the column, since the body's size
    // hints read it.
    auto *content = new QVBoxLayout(body->widget());
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(spacing);
    column->addWidget(body, 1);
    return content;
}

} // namespace tovran
