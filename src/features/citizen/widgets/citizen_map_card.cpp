#include "features/citizen/widgets/citizen_map_card.h"

#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/theme_follower.h"

#include "features/citizen/widgets/citizen_map_colors.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace tovran {

CitizenMapCard::CitizenMapCard(int radius, QWidget *parent) : QWidget(parent), radius_(radius) {}

void CitizenMapCard::paintEvent(QPaintEvent *) {
    const AppUiTheme ui = AppUiTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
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
    label->setProperty("accentIcon", icon);
    followTheme(label, [label, size](const AppUiTheme &ui) {
        MaterialIcon::setOn(label, label->property("accentIcon").toString(), size, citizenMapAccent(ui));
    });
    return label;
}

void setCitizenMapAccentIcon(QLabel *label, const QString &icon) {
    if (label->property("accentIcon").toString() == icon) return;
    label->setProperty("accentIcon", icon);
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

} // namespace tovran
