#include "shared/auth/auth_routes.h"

#include "shared/auth/auth_map_background_shell.h"
#include "shared/auth/auth_widgets.h"
#include "shared/navigation/navigator.h"
#include "shared/widgets/app_panel.h"
#include "shared/widgets/ui_font.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace tovran {

namespace {

// Stand-in for the citizen registration screens until they land: the
// onboarding and registration pages replace it in AuthRoutes.
class PendingCitizenScreen : public QWidget {
public:
    explicit PendingCitizenScreen(const QString &detail) {
        setObjectName(QStringLiteral("pendingCitizenScreen"));
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        column->addWidget(new IconTile(QStringLiteral("person_add"), 42, 22,
                                       [](const AppUiTheme &ui) { return ui.selected; }, nullptr,
                                       [](const AppUiTheme &ui) { return ui.primary; }));
        column->addSpacing(6);
        column->addWidget(new ToneLabel(QStringLiteral("Citizen access"), uiFont(20, QFont::Bold),
                                        [](const AppUiTheme &ui) { return ui.text; }));
        auto *text = new ToneLabel(detail, uiFont(13), [](const AppUiTheme &ui) { return ui.textMuted; });
        text->setWordWrap(true);
        column->addWidget(text);
        column->addSpacing(10);
        auto *back = new QPushButton(QStringLiteral("Back"));
        back->setFixedHeight(40);
        styleButton(back, ButtonKind::outlined, QStringLiteral("arrow_back"));
        connect(back, &QPushButton::clicked, this, [this] {
            if (auto *navigator = Navigator::of(this)) navigator->pop();
        });
        column->addWidget(back);
        auto *panel = new AppPanel(body, QMargins(22, 22, 22, 22));
        panel->setMaximumWidth(460);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new AuthMapBackgroundShell(panel));
    }
};

} // namespace

QWidget *AuthRoutes::registrationOnboardingScreen() {
    return new PendingCitizenScreen(QStringLiteral("Citizen registration with your barangay is not available in "
                                                   "this version yet."));
}

QWidget *AuthRoutes::registerScreen(const CitizenOnboardingSelection &selection) {
    return new PendingCitizenScreen(
        QStringLiteral("Citizen registration for %1 is not available in this version yet.").arg(selection.barangayName));
}

} // namespace tovran
