#include "shared/widgets/form_failure_note.h"

#include "core/auth/session_refusal.h"
#include "core/network/api_client.h"
#include "core/network/api_exception.h"
#include "shared/widgets/form_widgets.h"
#include "shared/widgets/load_state.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/widgets/ui_font.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

namespace tovran {

FormFailure FormFailure::from(const std::exception_ptr &failure) {
    FormFailure shown{failureDescription(failure), {}};
    try {
        if (failure) std::rethrow_exception(failure);
    } catch (const ApiException &error) {
        shown.fieldErrors = error.fieldErrors();
    } catch (...) {
    }
    return shown;
}

FormFailureNote::FormFailureNote(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("formFailureNote"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *box = new ToneBox(dangerSurfaceTone(), dangerBorderTone());
    outer->addWidget(box);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(10);
    row->addWidget(new IconTile(QStringLiteral("error_outline"), 18, 18, fixedTone(Qt::transparent), nullptr,
                                dangerTone()),
                   0, Qt::AlignTop);
    text_ = new ToneLabel(QString(), uiFont(13, QFont::DemiBold), dangerTone());
    text_->setObjectName(QStringLiteral("formFailureText"));
    text_->setWordWrap(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(text_, 1);
    signIn_ = new QPushButton(QStringLiteral("Sign in again"));
    signIn_->setObjectName(QStringLiteral("formSignInAgain"));
    styleButton(signIn_, ButtonKind::outlined, QStringLiteral("login"));
    signIn_->setAutoDefault(false);
    connect(signIn_, &QPushButton::clicked, this, &FormFailureNote::signInAgain);
    row->addWidget(signIn_, 0, Qt::AlignVCenter);
    // The session may be accepted again (another call went through) while the note shows.
    connect(&SessionRefusal::instance(), &SessionRefusal::changed, this, &FormFailureNote::sessionChanged);
    signIn_->hide();
    hide();
}

void FormFailureNote::showFailure(const QString &sentence) {
    text_->setText(sentence);
    failing_ = true;
    holdsRefusal_ = SessionRefusal::isRefused();
    onlyRefusal_ = false;
    renderSignIn();
    // Laid into its form first: without a parent it would open as a window of its own.
    if (!parentWidget()) return;
    show();
    // At the end of a long form the note would sit below what the dialog
    // shows, with the button the user needs: brought into view once laid out.
    QTimer::singleShot(0, this, [this] {
        for (QWidget *at = parentWidget(); at && !at->isWindow(); at = at->parentWidget())
            if (auto *scroll = qobject_cast<QScrollArea *>(at)) scroll->ensureWidgetVisible(this, 0, 12);
    });
}

void FormFailureNote::clear() {
    if (holdsRefusal_ && SessionRefusal::isRefused()) {
        // What the form said may no longer hold; the refusal does. It stays
        // where it is: the form is about to show the user what to mend.
        text_->setText(refusalText());
        onlyRefusal_ = true;
        renderSignIn();
        return;
    }
    text_->clear();
    failing_ = false;
    holdsRefusal_ = false;
    onlyRefusal_ = false;
    renderSignIn();
    hide();
}

QString FormFailureNote::text() const { return failing_ ? text_->text() : QString(); }

QString FormFailureNote::refusalText() const {
    return refusalText_.isEmpty() ? ApiClient::statusMessage(401) : refusalText_;
}

void FormFailureNote::measureWith(const QString &sample, const std::function<void()> &measure) {
    const QString shown = text_->text();
    const bool wasHidden = isHidden();
    const bool signInWasHidden = signIn_->isHidden();
    text_->setText(sample);
    signIn_->setVisible(SessionRefusal::isRefused());
    if (parentWidget()) show();
    measure();
    text_->setText(shown);
    signIn_->setHidden(signInWasHidden);
    setHidden(wasHidden);
}

void FormFailureNote::sessionChanged() {
    // A failure on show when the session is refused offers "Sign in again" from then on.
    if (failing_ && SessionRefusal::isRefused()) holdsRefusal_ = true;
    // Accepted again: a refusal kept only for its "Sign in again" has nothing left to say.
    if (holdsRefusal_ && !SessionRefusal::isRefused()) {
        holdsRefusal_ = false;
        if (onlyRefusal_) {
            clear();
            return;
        }
    }
    renderSignIn();
}

bool FormFailureNote::offersSignInAgain() const { return failing_ && !signIn_->isHidden(); }

void FormFailureNote::renderSignIn() { signIn_->setVisible(failing_ && SessionRefusal::isRefused()); }

void FormFailureNote::signInAgain() {
    if (keep_) keep_();
    QWidget *window = this->window();
    QPointer<QWidget> owner = window->parentWidget() ? window->parentWidget()->window() : window;
    // The form's own dialog closes first; signing in again then rebuilds the
    // screens behind it, after this click has finished.
    if (auto *dialog = qobject_cast<QDialog *>(window)) dialog->done(QDialog::Rejected);
    QMetaObject::invokeMethod(
        qApp, [owner] { SignInAgain::run(owner); }, Qt::QueuedConnection);
}

} // namespace tovran
