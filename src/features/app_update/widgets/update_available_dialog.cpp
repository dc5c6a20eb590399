/*
 * Offers an optional update: it shows the installed and the available version with any release
 * notes, and asks the user to update now or later. The constructor builds the whole layout once
 * from the release. Both buttons lead to choose(), which closes the dialog with the choice as its
 * value and then emits the matching signal. Downloading is left to whoever receives
 * updateRequested().
 */
#include "features/app_update/widgets/update_available_dialog.h"

#include "features/app_update/widgets/update_screen_texts.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/ui_font.h"
#include "shared/widgets/form_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tovran {

namespace {

// Returns the label it was given, so it can wrap a constructor call inside addWidget() or an
// assignment.
QLabel *wrapped(QLabel *label) {
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// The system-update icon in the theme's primary colour.
class DialogIcon : public QWidget {
public:
    explicit DialogIcon(QWidget *parent = nullptr) : QWidget(parent) { setFixedSize(28, 28); }

protected:
    // The colour is looked up on each paint, so a changed theme shows with the next repaint.
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        MaterialIcon::paint(&painter, QRectF(rect()), QStringLiteral("system_update"), AppUiTheme::of(this).primary);
    }
};

} // namespace

UpdateAvailableDialog::UpdateAvailableDialog(const AppReleaseModel &release, const QString &installedVersion,
                                             int installedBuild, QWidget *parent)
    : ValueDialog(parent) {
    setObjectName(QStringLiteral("updateAvailableDialog"));
    setWindowTitle(QStringLiteral("TOVRAN AWS"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(0);
    // Ties the dialog to its size hint: it grows and shrinks with its content, and the user cannot
    // resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    layout->addWidget(new DialogIcon, 0, Qt::AlignHCenter);
    layout->addSpacing(14);
    auto *title = new ToneLabel(QStringLiteral("Update available"), uiFont(22, QFont::Bold), textTone());
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    layout->addSpacing(16);

    auto *content = new QWidget;
    // A fixed width gives the wrapped texts a known line length, which the height of the notes is
    // also computed from.
    content->setFixedWidth(contentWidth);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(wrapped(new ToneLabel(QStringLiteral("A newer version of the TOVRAN Zavadav Oderovaviz Evevod is "
                                                           "available. You may update now or continue using the "
                                                           "currently supported version."),
                                            uiFont(14), mutedTone())));
    column->addSpacing(14);
    installed_ = wrapped(new ToneLabel(QStringLiteral("Installed: ") +
                                           UpdateScreenTexts::versionWithBuild(installedVersion, installedBuild),
                                       uiFont(14), textTone()));
    column->addWidget(installed_);
    column->addSpacing(4);
    const QString available = UpdateScreenTexts::versionWithBuild(release.latestVersion(), release.latestBuild());
    available_ = wrapped(new ToneLabel(QStringLiteral("Available: ") + available, uiFont(14, QFont::Bold), textTone()));
    column->addWidget(available_);

    notesSection_ = new QWidget;
    auto *notesLayout = new QVBoxLayout(notesSection_);
    // The gap above the notes belongs to the section itself, so it disappears together with a
    // hidden section.
    notesLayout->setContentsMargins(0, 18, 0, 0);
    notesLayout->setSpacing(0);
    notesLayout->addWidget(new ToneLabel(QStringLiteral("What changed"), uiFont(14.5, QFont::Bold), textTone()));
    notesLayout->addSpacing(6);
    // The empty fallback is never seen, because the section is hidden when the release has no
    // notes.
    notes_ = wrapped(new ToneLabel(release.releaseNotes().value_or(QString()), uiFont(14), textTone()));
    notes_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Long notes scroll inside the dialog: its buttons, the only way out, stay on the screen.
    auto *notesScroll = new QScrollArea;
    notesScroll->setObjectName(QStringLiteral("notesScroll"));
    notesScroll->setFrameShape(QFrame::NoFrame);
    // Lets the label follow the width of the viewport, so its text wraps there; the horizontal
    // scroll bar can then stay off.
    notesScroll->setWidgetResizable(true);
    notesScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    notesScroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
    notesScroll->viewport()->setAutoFillBackground(false);
    notesScroll->setWidget(notes_);
    // Short notes get just the height their wrapped text needs, and longer ones stop at
    // maximumNotesHeight and scroll.
    notesScroll->setFixedHeight(qMin(notes_->heightForWidth(contentWidth), maximumNotesHeight));
    notesLayout->addWidget(notesScroll);
    // Depends on whether notes are present, not on their text: notes that are present but empty
    // still show the heading.
    notesSection_->setVisible(release.releaseNotes().has_value());
    column->addWidget(notesSection_);
    layout->addWidget(content);
    layout->addSpacing(24);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    later_ = new QPushButton(QStringLiteral("Later"));
    styleButton(later_, ButtonKind::text);
    update_ = new QPushButton(QStringLiteral("Update now"));
    styleButton(update_, ButtonKind::filled, QStringLiteral("download"));
    // Enter must not start a download the user did not choose: "Later" is
    // the default, and the dialog opens on it (not in the notes).
    later_->setAutoDefault(false);
    update_->setAutoDefault(false);
    later_->setDefault(true);
    actions->addWidget(later_);
    actions->addWidget(update_);
    layout->addLayout(actions);

    connect(later_, &QPushButton::clicked, this, [this] { choose(Choice::later); });
    connect(update_, &QPushButton::clicked, this, [this] { choose(Choice::update); });
}

// QDialog sends Escape and the window's close button through reject(). Doing nothing here keeps
// the dialog open until one of the two buttons is pressed.
void UpdateAvailableDialog::reject() {}

// The focus is set on each show and not once in the constructor, so a dialog that is hidden and
// shown again starts on "Later" too.
void UpdateAvailableDialog::showEvent(QShowEvent *event) {
    ValueDialog::showEvent(event);
    later_->setFocus(Qt::ActiveWindowFocusReason);
}

// The single way out for both buttons, so each press closes the dialog once and emits at most one
// signal.
void UpdateAvailableDialog::choose(Choice choice) {
    // Closed before the choice is announced, so an installation never starts under the open dialog.
    QPointer<UpdateAvailableDialog> self(this);
    closeWith(QVariant::fromValue(choice));
    // If closing has deleted the dialog, emitting would use a destroyed object, so no signal is
    // sent in that case.
    if (!self) return;
    if (choice == Choice::update) {
        emit updateRequested();
    } else {
        emit laterRequested();
    }
}

} // namespace tovran
