/*
 * Shows a placeholder page with a header and one card saying that the incident workspace is ready.
 * The constructor builds the fixed content and renders once with a general subtitle. When the page
 * later gets a parent or is shown, event() fetches the AuthController and render() puts the
 * barangay's name into the header. render() is also the callback handed to AuthScope.
 */
#include "features/bdrrm/pages/bdrrm_incident_reports_page.h"

#include "features/bdrrm/pages/bdrrm_page_scope.h"
#include "features/bdrrm/widgets/bdrrm_page_blocks.h"
#include "shared/auth/auth_scope.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/ui_font.h"

#include "core/auth/auth_controller.h"

#include <QEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tovran {

BdrrmIncidentReportsPage::BdrrmIncidentReportsPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("bdrrmIncidentReportsPage"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 22, 24, 24);
    column->setSpacing(16);
    header_ = new BdrrmPageHeader(QStringLiteral("assignment"), QStringLiteral("Incident Reports"), QString());
    column->addWidget(header_);

    auto *ready = new QWidget;
    auto *readyColumn = new QVBoxLayout(ready);
    readyColumn->setContentsMargins(0, 18, 0, 18);
    readyColumn->setSpacing(8);
    auto *icon = new QLabel;
    icon->setPixmap(MaterialIcon::pixmap(QStringLiteral("assignment_turned_in"), 56, AppUiTheme::of(this).primary));
    readyColumn->addWidget(icon, 0, Qt::AlignHCenter);
    auto *title = new ToneLabel(QStringLiteral("Incident workspace ready"), uiFont(16, QFont::Bold),
                                [](const AppUiTheme &ui) { return ui.text; });
    title->setAlignment(Qt::AlignCenter);
    readyColumn->addWidget(title);
    auto *text = new ToneLabel(
        QStringLiteral("Incident history, submission, and permitted response-status actions will be connected here next."),
        uiFont(13), [](const AppUiTheme &ui) { return ui.textMuted; });
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    readyColumn->addWidget(text);
    column->addWidget(new BdrrmSectionCard(
        ready, QStringLiteral("Incident Response Workspace"),
        QStringLiteral("Incident authority remains restricted to the authenticated BDRRM barangay."),
        QStringLiteral("assignment")));
    // Keeps the header and card at the top when the page is taller than they need.
    column->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bdrrmScrollingPage(content));
    // auth_ is still null here, so the subtitle ends in "your assigned barangay" until event()
    // finds a controller.
    render();
}

// The lookup is repeated on these two events until it succeeds, since the page may be built before
// it has a parent to search from. The event still goes on to QWidget in either case.
bool BdrrmIncidentReportsPage::event(QEvent *event) {
    if ((event->type() == QEvent::ParentChange || event->type() == QEvent::Show) && !auth_) {
        auth_ = AuthScope::of(this, [this] { render(); });
        render();
    }
    return QWidget::event(event);
}

// Needs header_, so it must not run before the constructor has made it; auth_ may be null.
void BdrrmIncidentReportsPage::render() {
    header_->setSubtitle(QStringLiteral("Barangay incident reporting and response tracking for ") +
                         bdrrmBarangayName(auth_).value_or(QStringLiteral("your assigned barangay")) +
                         QStringLiteral("."));
}

} // namespace tovran
