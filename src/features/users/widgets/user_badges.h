#pragma once

#include "features/users/models/admin_user_model.h"

#include <QColor>
#include <QWidget>

class QLabel;

namespace tovran {

// Pill colours are fixed and opaque, the same in light and dark theme.
struct UserBadgeColors {
    QColor text;
    QColor fill;
    QColor border;

    bool operator==(const UserBadgeColors &) const = default;
};

UserBadgeColors userRoleChipColors(AppRole role);
UserBadgeColors userApprovalBadgeColors(UserApprovalStatus status);
UserBadgeColors userStatusBadgeColors(bool isActive);

// A small pill: 1-px border and bold 11-px text.
class UserPillBadge : public QWidget {
public:
    UserPillBadge(const QString &text, const UserBadgeColors &colors, QWidget *parent = nullptr);

    const QString &text() const { return text_; }
    const UserBadgeColors &colors() const { return colors_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString text_;
    UserBadgeColors colors_;
};

// Shows the label given, or the role's own label when that is blank.
class UserRoleChip : public UserPillBadge {
public:
    UserRoleChip(AppRole role, const QString &label, QWidget *parent = nullptr);
};

class UserApprovalStatusBadge : public UserPillBadge {
public:
    UserApprovalStatusBadge(UserApprovalStatus status, const QString &label, QWidget *parent = nullptr);
};

// "Active" or "Inactive".
class UserStatusBadge : public UserPillBadge {
public:
    explicit UserStatusBadge(bool isActive, QWidget *parent = nullptr);
};

// A user's first letter ("?" for no name) on a small rounded tile; an invalid
// border colour draws none.
QLabel *userInitialTile(const QString &name, int size, qreal pointSize, const UserBadgeColors &colors,
                        QWidget *parent = nullptr);

} // namespace tovran
