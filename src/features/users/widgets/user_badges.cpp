/*
 * Paints the small pills that mark a user's role, approval and active state, and builds the
 * initial tile shown for a user. The colour functions turn an enum or flag into a fixed text, fill
 * and border set, and the chip classes pass that set with a label to the base pill, which does the
 * measuring and painting. Measuring and painting share one font and one horizontal padding, so a
 * change to either moves both together.
 */
#include "features/users/widgets/user_badges.h"

#include "shared/theme/app_text_theme.h"
#include "shared/widgets/plain_text.h"

#include <QFontMetricsF>
#include <QtMath>
#include <QPainter>
#include <QPainterPath>

namespace tovran {

namespace {
constexpr int horizontalPadding = 8;
constexpr int verticalPadding = 3;

QFont badgeFont() { return appFont(11, QFont::Bold); }

const UserBadgeColors slate{QColor(0x475569), QColor(0xF1F5F9), QColor(0xCBD5E1)};
const UserBadgeColors green{QColor(0x15803D), QColor(0xDCFCE7), QColor(0x86EFAC)};
const UserBadgeColors red{QColor(0xB91C1C), QColor(0xFEE2E2), QColor(0xFCA5A5)};

// A label of spaces only counts as blank, so "  " gives the fallback and " Staff " gives "Staff".
QString orFallback(const QString &label, const QString &fallback) {
    const QString trimmed = label.trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}
} // namespace

// The switch has no default, so a compiler that checks enum switches can point out a newly added
// role. Until it gets a case, such a role leaves the switch and shows in slate.
UserBadgeColors userRoleChipColors(AppRole role) {
    switch (role) {
    case AppRole::tovranAdmin: return {QColor(0x1D4ED8), QColor(0xDBEAFE), QColor(0x93C5FD)};
    case AppRole::tovranStaff: return {QColor(0x0369A1), QColor(0xE0F2FE), QColor(0x7DD3FC)};
    case AppRole::bdrrm: return {QColor(0x7C2D12), QColor(0xFFEDD5), QColor(0xFDBA74)};
    case AppRole::citizen: return green;
    case AppRole::unknown: break;
    }
    return slate;
}

UserBadgeColors userApprovalBadgeColors(UserApprovalStatus status) {
    switch (status) {
    case UserApprovalStatus::pending: return {QColor(0xB45309), QColor(0xFEF3C7), QColor(0xFCD34D)};
    case UserApprovalStatus::approved: return green;
    case UserApprovalStatus::rejected: return red;
    case UserApprovalStatus::unknown: break;
    }
    return slate;
}

UserBadgeColors userStatusBadgeColors(bool isActive) { return isActive ? green : red; }

// The fixed policy makes layouts keep the pill at its size hint. The tooltip holds the whole text
// for a pill that was squeezed and elided.
UserPillBadge::UserPillBadge(const QString &text, const UserBadgeColors &colors, QWidget *parent)
    : QWidget(parent), text_(text), colors_(colors) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(text_);
}

// A text measured at 40.3 px gives 41 + 16 + 2 = 59 px of width.
QSize UserPillBadge::sizeHint() const {
    const QFontMetricsF metrics(badgeFont(), this);
    // A pixel of slack each side: painting may measure a fraction wider.
    return {qCeil(metrics.horizontalAdvance(text_)) + 2 * horizontalPadding + 2,
            qCeil(metrics.height()) + 2 * verticalPadding};
}

void UserPillBadge::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 1-px pen is centred on its path, so the half-pixel inset puts the stroke on whole pixels
    // and inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(path, colors_.fill);
    painter.setPen(QPen(colors_.border, 1));
    painter.drawPath(path);
    painter.setFont(badgeFont());
    painter.setPen(colors_.text);
    // At the hinted 59 px, 43 px are left for the 40.3 px text, so eliding starts only when the
    // pill is made narrower.
    const QString shown =
        painter.fontMetrics().elidedText(text_, Qt::ElideRight, width() - 2 * horizontalPadding);
    painter.drawText(rect().adjusted(horizontalPadding, 0, -horizontalPadding, 0), Qt::AlignCenter, shown);
}

UserRoleChip::UserRoleChip(AppRole role, const QString &label, QWidget *parent)
    : UserPillBadge(orFallback(label, appRoleLabel(role)), userRoleChipColors(role), parent) {}

UserApprovalStatusBadge::UserApprovalStatusBadge(UserApprovalStatus status, const QString &label, QWidget *parent)
    : UserPillBadge(orFallback(label, userApprovalStatusLabel(status)), userApprovalBadgeColors(status), parent) {}

UserStatusBadge::UserStatusBadge(bool isActive, QWidget *parent)
    : UserPillBadge(isActive ? QStringLiteral("Active") : QStringLiteral("Inactive"), userStatusBadgeColors(isActive),
                    parent) {}

QLabel *userInitialTile(const QString &name, int size, qreal pointSize, const UserBadgeColors &colors,
                        QWidget *parent) {
    const QString trimmed = name.trimmed();
    auto *tile = new PlainLabel(trimmed.isEmpty() ? QStringLiteral("?") : trimmed.left(1).toUpper(), parent);
    tile->setAlignment(Qt::AlignCenter);
    tile->setFixedSize(size, size);
    tile->setFont(appFont(pointSize, QFont::Bold));
    // Without a valid border colour the third placeholder is filled with nothing and the rest of
    // the sheet stays valid.
    const QString border =
        colors.border.isValid() ? QStringLiteral("border: 1px solid %1; ").arg(colors.border.name()) : QString();
    tile->setStyleSheet(QStringLiteral("QLabel { color: %1; background-color: %2; %3border-radius: 6px; }")
                            .arg(colors.text.name(), colors.fill.name(), border));
    return tile;
}

} // namespace tovran
