/*
 * Assembles a sign-in screen: the content goes into the map shell, the shell fills the screen, and
 * the columns switch whenever the shell reports a new available width.
 */
#include "shared/auth/auth_screen_frame.h"

#include "shared/auth/auth_map_background_shell.h"

#include <QVBoxLayout>

namespace tovran {

AuthScreenFrame::AuthScreenFrame(QWidget *screen, QWidget *context, QWidget *form, ContextColumns::Sizes sizes,
                                 ShowsContext showsContext, int entranceMs)
    : QObject(screen), content_(new QWidget), showsContext_(showsContext) {
    content_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    shell_ = new AuthMapBackgroundShell(content_, screen);
    auto *root = new QVBoxLayout(screen);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(shell_);
    columns_ = std::make_unique<ContextColumns>(content_, context, form, sizes);
    connect(shell_, &AuthMapBackgroundShell::availableWidthChanged, this, &AuthScreenFrame::applyLayout);
    // Sets a first arrangement from the present width, before any resize has been reported.
    applyLayout(AuthMapBackgroundShell::availableWidthFor(screen->width()));
    entrance_ = new FormEntrance(content_, entranceMs, this);
}

AuthScreenFrame::~AuthScreenFrame() = default;

void AuthScreenFrame::applyLayout(int availableWidth) { columns_->apply(showsContext_(availableWidth)); }

} // namespace tovran
