/*
 * Declares the landing page widget, which keeps pointers to its two panels and to the parts it
 * changes later. The panels are built once and live as long as the page, while the layout around
 * them is replaced when the available width calls for the other arrangement.
 */
#pragma once

#include <QPointer>
#include <QWidget>

class QBoxLayout;
class QPushButton;

namespace tovran {

class AccessGatewayCard;
class AuthMapBackgroundShell;
class CapabilityGrid;
class EntranceAnimation;
class EntranceEffect;

// What a signed-out user sees: the platform presented on the left, the two
// ways in on the right (or one above the other in narrow windows).
class LandingScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int entranceMs = 760;

    explicit LandingScreen(QWidget *parent = nullptr);

    // Gives the arrangement applyLayout last chose; it does not measure the window again.
    bool isSideBySide() const { return sideBySide_; }
    CapabilityGrid *capabilityGrid() const { return grid_; }
    AccessGatewayCard *personnelCard() const { return personnelCard_; }
    AccessGatewayCard *citizenCard() const { return citizenCard_; }
    AuthMapBackgroundShell *shell() const { return shell_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildHeroPanel();
    QWidget *buildAccessPanel();
    void applyLayout(int availableWidth);
    void applyEntrance(qreal t);
    void openSignIn();
    void openCitizenOnboarding();

    AuthMapBackgroundShell *shell_;
    QWidget *content_;
    QWidget *hero_;
    QWidget *access_;
    CapabilityGrid *grid_ = nullptr;
    AccessGatewayCard *personnelCard_ = nullptr;
    AccessGatewayCard *citizenCard_ = nullptr;
    QBoxLayout *layout_ = nullptr;
    bool sideBySide_ = false;
    bool layoutSet_ = false;
    // These turn null by themselves when an effect is deleted, so code that uses them tests them
    // first.
    QPointer<EntranceEffect> heroEffect_;
    QPointer<EntranceEffect> accessEffect_;
    EntranceAnimation *entrance_;
    bool started_ = false;
};

} // namespace tovran
