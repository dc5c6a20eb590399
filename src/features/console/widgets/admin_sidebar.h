#pragma once

#include "features/console/models/system_status_view.h"
#include "features/console/widgets/admin_sidebar_destinations.h"
#include "features/console/widgets/shell_popup_menu.h"

#include <QAbstractButton>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

class QGraphicsOpacityEffect;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tovran {

class BackendStatusCheck;



// One clickable entry of the sidebar, in either form.
class AdminSidebarItem : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { entry, groupHeader, groupEntry, tile, groupTile, manageApis, manageApisTile, toggle };

    AdminSidebarItem(Kind kind, const QString &icon, const QString &label, QWidget *parent = nullptr);

    Kind kind() const { return kind_; }
    QString label() const { return label_; }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    // The group tile's dot.
    QColor dotColor() const;
    // The group header's chevron, in turns (0 closed, 0.5 open).
    void setChevronTurns(qreal turns);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The label's horizontal room in a row of `width`.
    QRectF labelBox(int width, int iconSize) const;
    int rowIconSize() const;
    void paintRow(QPainter &painter, int iconSize, const QColor &fill, const QColor &iconColor,
                  const QColor &labelColor);

    Kind kind_;
    QString icon_;
    QString label_;
    bool highlighted_ = false;
    bool hovered_ = false;
    qreal chevronTurns_ = 0;
    QTimer tooltipDelay_;
};

// The console's left-hand navigation. Always dark. It changes no page itself:
// every choice goes to `onSelect`, which may refuse it.
class AdminSidebar : public QWidget {
    Q_OBJECT
public:
    struct Config {
        int selectedIndex = 0;
        bool isCollapsed = false;
        bool showMonitoringWorkspace = false;
        bool showManageApis = false;
    };

    AdminSidebar(Config config, std::function<void(int)> onSelect, std::function<void()> onToggleCollapsed,
                 QWidget *parent = nullptr);

    // The console rebuilds the sidebar with its current state.
    void rebuild(const Config &config);
    const Config &config() const { return config_; }

    bool showsCollapsedForm() const { return showsCollapsed_; }
    bool isAnalyticsExpanded() const { return isAnalyticsExpanded_; }
    bool isAnalyticsSelected() const { return isAdminAnalyticsPage(config_.selectedIndex); }
    // The group header's tap in the expanded form.
    void toggleAnalyticsGroup();

    // The open pop-up of the collapsed Analytics tile, if any.
    ShellPopupMenu *openGroupMenu() const { return groupMenu_; }
    // What the "System Status" block and badge show now.
    const std::optional<SystemStatusView> &shownSystemStatus() const { return shownStatus_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildExpandedForm();
    QWidget *buildCollapsedForm();
    QWidget *buildStatusBlock();
    QWidget *buildStatusBadge();
    // Follows the outcome of the client's latest requests.
    void showSystemStatus();
    AdminSidebarItem *addEntry(QVBoxLayout *column, AdminSidebarItem::Kind kind, const AdminSidebarDestination &entry);
    void openGroupMenu(AdminSidebarItem *tile, const AdminSidebarDestination &group);
    void render();
    void chooseForm();
    void animateGroup(bool open);
    void applyGroupProgress(qreal progress);

    Config config_;
    std::function<void(int)> onSelect_;
    std::function<void()> onToggleCollapsed_;
    bool isAnalyticsExpanded_ = false;
    bool showsCollapsed_ = false;

    QWidget *expandedForm_ = nullptr;
    QWidget *collapsedForm_ = nullptr;
    QList<QPair<AdminSidebarItem *, int>> pageItems_;
    AdminSidebarItem *groupHeader_ = nullptr;
    AdminSidebarItem *groupTile_ = nullptr;
    QWidget *groupEntries_ = nullptr;
    QGraphicsOpacityEffect *groupFade_ = nullptr;
    QList<AdminSidebarItem *> workspaceItems_;
    QList<AdminSidebarItem *> manageApisItems_;
    QVariantAnimation chevron_;
    QVariantAnimation groupReveal_;
    qreal groupProgress_ = 0;
    QPointer<ShellPopupMenu> groupMenu_;
    QLabel *statusText_ = nullptr;
    QWidget *statusPill_ = nullptr;
    QLabel *statusPillIcon_ = nullptr;
    QLabel *statusPillText_ = nullptr;
    QWidget *statusBadge_ = nullptr;
    QLabel *statusBadgeIcon_ = nullptr;
    std::optional<SystemStatusView> shownStatus_;
    // What the block shows is asked again while no page asks.
    BackendStatusCheck *statusCheck_ = nullptr;
};

} // namespace tovran
