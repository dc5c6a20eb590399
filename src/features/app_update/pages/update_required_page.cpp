/*
 * Builds the screen shown when the program must be updated: a centred card in a scroll area with
 * version rows, release notes, install progress, a message and two buttons. The constructor
 * creates all widgets once through buildCard(), and from then on setRelease() fills in the release
 * while setState() switches between waiting and installing. Both setters work by rewriting texts
 * and showing or hiding whole sections, so the layout is never rebuilt. The page does no
 * installing here; it passes the button clicks on.
 */
#include "features/app_update/pages/update_required_page.h"

#include "features/app_update/widgets/update_badge.h"
#include "features/app_update/widgets/update_message_panel.h"
#include "features/app_update/widgets/update_progress_bar.h"
#include "features/app_update/widgets/update_screen_texts.h"
#include "features/app_update/widgets/version_row.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/widgets/ui_font.h"
#include "shared/widgets/form_widgets.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tovran {

namespace {

// Returns its argument so that a label can be created, set to wrap and added to a layout in one
// expression.
QLabel *wrapped(QLabel *label, Qt::Alignment alignment) {
    label->setWordWrap(true);
    label->setAlignment(alignment);
    return label;
}

// A block that can disappear without leaving its gap behind: the space above
// it belongs to it.
QWidget *section(int gapAbove, QVBoxLayout **layout) {
    // Created without a parent; the card's layout takes ownership when the section is added. The
    // inner layout is handed out through the pointer for the caller to fill.
    auto *widget = new QWidget;
    *layout = new QVBoxLayout(widget);
    (*layout)->setContentsMargins(0, gapAbove, 0, 0);
    (*layout)->setSpacing(0);
    return widget;
}

} // namespace

UpdateRequiredPage::UpdateRequiredPage(const AppReleaseModel &release, const QString &installedVersion,
                                       int installedBuild, QWidget *parent)
    : QWidget(parent), installedVersion_(installedVersion), installedBuild_(installedBuild) {
    setObjectName(QStringLiteral("updateRequiredPage"));
    // A plain QWidget does not fill its own background unless told to.
    setAutoFillBackground(true);

    scroll_ = new QScrollArea;
    scroll_->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's size, which lets the labels wrap to the width and gives
    // the stretches height to share. Without it the content would keep its size hint.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
    scroll_->viewport()->setAutoFillBackground(false);

    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 32, 24, 32);
    // This stretch and the equal one below centre the card vertically. When the card is taller
    // than the viewport both shrink to nothing and the area scrolls.
    column->addStretch(1);
    // The card takes the width first, up to its maximum; only then do the
    // side spacers share what is left, which keeps it centred.
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    // Preferred gives way to the card's Expanding policy, so the spacers stay at zero width until
    // the card has reached its maximum.
    row->addSpacerItem(new QSpacerItem(0, 0, QSizePolicy::Preferred, QSizePolicy::Minimum));
    card_ = buildCard();
    row->addWidget(card_);
    row->addSpacerItem(new QSpacerItem(0, 0, QSizePolicy::Preferred, QSizePolicy::Minimum));
    column->addLayout(row);
    column->addStretch(1);
    // The scroll area takes ownership of the content here, after its layout has been filled.
    scroll_->setWidget(content);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(scroll_);

    // Both setters write to widgets that buildCard() creates, so they must come after it.
    setRelease(release);
    // Starts out waiting: progress and message are hidden and both buttons can be used.
    setState(false, std::nullopt, std::nullopt);
}

// Assembles the card from top to bottom and keeps pointers to the parts that change later. The
// texts of those parts stay empty until the setters run, so the card is not ready to show on its
// own.
QWidget *UpdateRequiredPage::buildCard() {
    auto *card = new ToneBox([](const AppUiTheme &ui) { return ui.panel; },
                             [](const AppUiTheme &ui) { return ui.border; });
    card->setObjectName(QStringLiteral("updateRequiredCard"));
    card->setMaximumWidth(maximumCardWidth);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(28, 32, 28, 28);
    // No automatic spacing: each gap is either added explicitly or belongs to a section. A general
    // spacing would add to both.
    layout->setSpacing(0);

    layout->addWidget(new UpdateBadge(72, 36), 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    auto *title = new ToneLabel(QStringLiteral("Update required"), uiFont(24, QFont::Bold), textTone());
    layout->addWidget(wrapped(title, Qt::AlignCenter));
    layout->addSpacing(10);
    layout->addWidget(wrapped(new ToneLabel(QStringLiteral("A newer version of the TOVRAN Zavadav Oderovaviz Evevod is "
                                                           "required before this application can continue."),
                                            uiFont(14.5), mutedTone()),
                              Qt::AlignCenter));
    layout->addSpacing(24);

    auto *rows = new QVBoxLayout;
    rows->setSpacing(10);
    // The order of the three rows here is the one versionRows() reports.
    installedRow_ = new VersionRow(QStringLiteral("Installed"), QString());
    availableRow_ = new VersionRow(QStringLiteral("Available"), QString());
    minimumRow_ = new VersionRow(QStringLiteral("Minimum build"), QString());
    rows->addWidget(installedRow_);
    rows->addWidget(availableRow_);
    rows->addWidget(minimumRow_);
    layout->addLayout(rows);

    QVBoxLayout *notesLayout = nullptr;
    notesSection_ = section(24, &notesLayout);
    notesLayout->addWidget(new ToneLabel(QStringLiteral("What changed"), uiFont(15, QFont::Bold), textTone()));
    notesLayout->addSpacing(8);
    notes_ = wrapped(new ToneLabel(QString(), uiFont(14), textTone()), Qt::AlignLeft | Qt::AlignTop);
    // Lets the user select the notes with the mouse and copy them.
    notes_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    notesLayout->addWidget(notes_);
    layout->addWidget(notesSection_);

    QVBoxLayout *progressLayout = nullptr;
    progressSection_ = section(24, &progressLayout);
    progressBar_ = new UpdateProgressBar;
    progressLayout->addWidget(progressBar_);
    progressLayout->addSpacing(10);
    progressLabel_ = new ToneLabel(QString(), uiFont(13.5), mutedTone());
    progressLayout->addWidget(progressLabel_);
    layout->addWidget(progressSection_);

    QVBoxLayout *messageLayout = nullptr;
    messageSection_ = section(20, &messageLayout);
    message_ = new UpdateMessagePanel;
    messageLayout->addWidget(message_);
    layout->addWidget(messageSection_);

    // With all three sections hidden, these 24 pixels are the whole gap between the version rows
    // and the button. A visible message section adds its own 20 above its panel.
    layout->addSpacing(24);
    update_ = new QPushButton(QStringLiteral("Update now"));
    styleButton(update_, ButtonKind::filled, QStringLiteral("download"));
    update_->setMinimumHeight(42);
    layout->addWidget(update_);
    layout->addSpacing(10);
    retry_ = new QPushButton(QStringLiteral("Check again"));
    styleButton(retry_, ButtonKind::outlined, QStringLiteral("refresh"));
    retry_->setMinimumHeight(42);
    layout->addWidget(retry_);
    layout->addSpacing(20);
    layout->addWidget(wrapped(new ToneLabel(QStringLiteral("The application will remain unavailable until a supported "
                                                           "version is installed."),
                                            uiFont(12.5), mutedTone()),
                              Qt::AlignCenter));

    // A disabled button emits no clicks, so setState() can block both requests just by disabling
    // the buttons.
    connect(update_, &QPushButton::clicked, this, &UpdateRequiredPage::updateRequested);
    connect(retry_, &QPushButton::clicked, this, &UpdateRequiredPage::retryRequested);
    return card;
}

// Rewrites all three rows and the notes, so a later release fully replaces an earlier one. The
// installed version and build come from the constructor and do not change.
void UpdateRequiredPage::setRelease(const AppReleaseModel &release) {
    installedRow_->setValue(UpdateScreenTexts::versionWithBuild(installedVersion_, installedBuild_));
    availableRow_->setValue(UpdateScreenTexts::versionWithBuild(release.latestVersion(), release.latestBuild()));
    minimumRow_->setValue(QString::number(release.minimumSupportedBuild()));
    const auto &notes = release.releaseNotes();
    // Absent notes clear the text of an earlier release; the section, with its heading and gap, is
    // then hidden.
    notes_->setText(notes.value_or(QString()));
    notesSection_->setVisible(notes.has_value());
}

// Sets the complete state on each call and keeps nothing from the one before: leaving out the
// message removes an earlier one, and leaving out the progress passes an empty value to the bar
// and its label.
void UpdateRequiredPage::setState(bool isInstalling, std::optional<double> progress,
                                  const std::optional<QString> &message) {
    isInstalling_ = isInstalling;
    progressBar_->setFraction(progress);
    progressLabel_->setText(UpdateScreenTexts::progressLabel(progress));
    // Visibility depends on isInstalling alone. An installation without a known fraction still
    // shows the section, and a fraction given while nothing is installing stays hidden.
    progressSection_->setVisible(isInstalling);

    const bool hasMessage = UpdateScreenTexts::hasMessage(message);
    // The optional is dereferenced only after hasMessage() has accepted it; otherwise the panel's
    // old text is cleared.
    message_->setText(hasMessage ? *message : QString());
    messageSection_->setVisible(hasMessage);

    // Both buttons are off during an installation, so neither a second one nor a new check can be
    // started from this page. Calling again with false turns them back on.
    update_->setEnabled(!isInstalling);
    retry_->setEnabled(!isInstalling);
}

// The rows remain owned by the page; the pointers are valid only as long as it lives.
QList<VersionRow *> UpdateRequiredPage::versionRows() const { return {installedRow_, availableRow_, minimumRow_}; }

} // namespace tovran
