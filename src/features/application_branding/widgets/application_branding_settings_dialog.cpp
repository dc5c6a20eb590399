/*
 * Edits the application's names, subtitle and logo as a draft with a live preview, and sends them
 * only on saving. The constructor keeps the trimmed original values; handlers change the draft and
 * then call render(), which derives labels, buttons and error texts from the current state.
 * Picking a logo, confirming its removal and saving are coroutines that check, after each wait,
 * that the dialog still exists. selectedLogo_ and removeCurrentLogo_ exclude each other: setting
 * one clears the other. While the settings controller is saving, the fields are locked and the
 * dialog refuses to close.
 */
#include "features/application_branding/widgets/application_branding_settings_dialog.h"

#include "shared/widgets/account_confirm_dialog.h"
#include "shared/widgets/account_widgets.h"
#include "features/application_branding/controllers/application_branding_controller.h"
#include "features/application_branding/widgets/application_branding_logo_tile.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/form_keyboard.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/plain_text.h"
#include "shared/widgets/ui_font.h"

#include <QCloseEvent>
#include <QDebug>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tovran {

namespace {

// The preview is the sidebar as it will look: dark in both themes.
namespace Preview {
const QColor background = QColor(0x0f, 0x17, 0x2a);
const QColor border = QColor(0x1e, 0x29, 0x3b);
const QColor caption = QColor(0x94, 0xa3, 0xb8);
const QColor title = QColor(0xff, 0xff, 0xff);
const QColor body = QColor(0xcb, 0xd5, 0xe1);
const QColor tile = QColor(0x25, 0x63, 0xeb);
// White with an alpha of 15 and 31 out of 255 gives about 6% and 12% opacity, a slight lightening
// of the dark panel behind it.
const QColor boxFill = QColor(255, 255, 255, 15);
const QColor boxBorder = QColor(255, 255, 255, 31);
const QColor buttonText = QColor(0xe2, 0xe8, 0xf0);
const QColor buttonBorder = QColor(255, 255, 255, 71);
const QColor disabled = QColor(0x64, 0x74, 0x8b);
const QColor amber = QColor(0xfb, 0xbf, 0x24);
const QColor lightRed = QColor(0xfc, 0xa5, 0xa5);
} // namespace Preview


QLabel *fixedLabel(const QString &text, const QFont &font, const QColor &color) {
    auto *label = new ToneLabel(text, font, fixedTone(color));
    return label;
}

QLabel *caption(const QString &text) { return fixedLabel(text, uiFont(10.5, QFont::Bold, 1.0), Preview::caption); }

// A full-width strip with an error icon and one message, in the theme's error colours.
class FeedbackBanner : public ToneBox {
public:
    FeedbackBanner()
        : ToneBox([](const AppUiTheme &ui) { return ui.dangerSurface; },
                  [](const AppUiTheme &ui) { return ui.danger; }) {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(8);
        icon_ = new PlainLabel;
        icon_->setFixedSize(18, 18);
        row->addWidget(icon_, 0, Qt::AlignTop);
        // The dark theme's error surface is a deep red: its text takes the scheme's colour for it.
        text_ = new ToneLabel(QString(), uiFont(12.5, QFont::DemiBold), [](const AppUiTheme &ui) {
            return ui.isDark ? AppTheme::darkTheme().scheme.onErrorContainer : ui.danger;
        });
        text_->setWordWrap(true);
        row->addWidget(text_, 1);
        // Starts hidden so that an empty strip never shows before the first message; setMessage()
        // controls the visibility from then on.
        hide();
    }
    QLabel *text() const { return text_; }
    // An absent message and a blank one both hide the banner, so callers can pass their state
    // without testing it. The icon's colour is read from the theme again on each call.
    void setMessage(const std::optional<QString> &message) {
        const bool shown = message && !message->trimmed().isEmpty();
        text_->setText(shown ? *message : QString());
        MaterialIcon::setOn(icon_, QStringLiteral("error"), 18, AppUiTheme::of(this).danger);
        setVisible(shown);
    }

private:
    QLabel *icon_;
    QLabel *text_;
};

QLabel *helpLabel(const QString &text) {
    auto *label = new ToneLabel(text, uiFont(12), mutedTone());
    label->setWordWrap(true);
    return label;
}

QLabel *counterLabel() {
    auto *label = new ToneLabel(QString(), uiFont(11.5), mutedTone());
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    return label;
}

// Stacks a label, the input and a line with help and counter. The help text gets all the stretch,
// so it wraps in the free width while the counter keeps its natural width at the right. The block
// has no parent until the caller adds it to a layout.
QWidget *fieldBlock(const QString &label, QWidget *input, QLabel *help, QLabel *counter) {
    auto *block = new QWidget;
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(new ToneLabel(label, uiFont(12.5, QFont::DemiBold), textTone()));
    column->addWidget(input);
    auto *under = new QHBoxLayout;
    under->setSpacing(12);
    under->addWidget(help, 1);
    under->addWidget(counter, 0, Qt::AlignTop);
    column->addLayout(under);
    return block;
}

// An error takes the place of the help text instead of adding a line. The label must be a
// ToneLabel, as helpLabel() creates, because the static_cast is not checked at run time.
void showHelpOrError(QLabel *help, const QString &helpText, const QString &error) {
    help->setText(error.isEmpty() ? helpText : error);
    static_cast<ToneLabel *>(help)->setTone(error.isEmpty() ? mutedTone() : [](const AppUiTheme &ui) {
        return ui.danger;
    });
}

const QString appNameHelp = QStringLiteral("Used for the complete official name of the application.");
const QString shortNameHelp = QStringLiteral("A compact name displayed in the expanded admin sidebar.");
const QString subtitleHelp =
    QStringLiteral("Leave blank to display the default \u201CAdmin Control Panel\u201D subtitle.");

} // namespace

ApplicationBrandingSettingsDialog::ApplicationBrandingSettingsDialog(ApplicationBrandingController *branding,
                                                                     QWidget *parent,
                                                                     std::shared_ptr<FileOpenDialog> filePicker)
    : ValueDialog(parent), branding_(branding), filePicker_(std::move(filePicker)) {
    setWindowTitle(QStringLiteral("Application Branding"));
    // Without a branding controller the dialog starts from the built-in texts and no custom logo.
    const ApplicationBrandingModel current =
        branding_ ? branding_->branding() : ApplicationBrandingModel::builtIn();
    // Trimmed because hasChanges() compares with trimmed field text; a stored name with outer
    // spaces would otherwise count as edited as soon as the dialog opens.
    originalAppName_ = current.appName.trimmed();
    originalShortName_ = current.shortName.trimmed();
    // Reads the raw subtitle, not effectiveSubtitle(), so an unset one gives an empty field and
    // the default appears only as its placeholder.
    originalSubtitle_ = current.subtitle.value_or(QString()).trimmed();
    settings_ = new ApplicationBrandingSettingsController(new ApplicationBrandingAdminApiService, branding_, this);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(buildHeader());
    auto *rule = new QFrame;
    AppTheme::setRole(rule, AppWidgetRole::divider);
    root->addWidget(rule);

    scroll_ = new QScrollArea;
    // Tab goes from control to control, and the area scrolls to each by itself.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget;
    body->setAutoFillBackground(false);
    bodyLayout_ = new QBoxLayout(QBoxLayout::LeftToRight, body);
    bodyLayout_->setContentsMargins(24, 20, 24, 20);
    bodyLayout_->setSpacing(20);
    // The columns take the row's height and keep their content at the top: an aligned item would
    // be given its size hint, which is too short once wrapped texts need more lines.
    preview_ = new QWidget;
    preview_->setFixedWidth(250);
    auto *previewColumn = new QVBoxLayout(preview_);
    previewColumn->setContentsMargins(0, 0, 0, 0);
    previewColumn->addWidget(buildPreview());
    previewColumn->addStretch(1);
    fields_ = buildFields();
    bodyLayout_->addWidget(preview_, 0);
    bodyLayout_->addWidget(fields_, 1);
    scroll_->setWidget(body);
    scroll_->viewport()->setAutoFillBackground(false);
    // The viewport's width decides between one and two columns, not the dialog's, because a
    // vertical scroll bar can take part of it. eventFilter() picks up its resizes.
    scroll_->viewport()->installEventFilter(this);
    root->addWidget(scroll_, 1);

    auto *footerRule = new QFrame;
    AppTheme::setRole(footerRule, AppWidgetRole::divider);
    root->addWidget(footerRule);
    // Must come after buildPreview(), because the footer's loop over the buttons also touches the
    // logo buttons created there.
    root->addWidget(buildFooter());

    // Uses the parent's screen, so that the dialog fits where it opens, then the primary screen,
    // and assumes 1280×800 when there is no screen at all.
    const QScreen *screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    const QSize size = dialogSizeFor(screen ? screen->availableGeometry().size() : QSize(1280, 800));
    resize(size);
    // On a very narrow screen the computed width is already below 360, and the minimum follows it:
    // a screen 400 wide gives 352 for both.
    setMinimumWidth(qMin(size.width(), 360));

    connect(settings_, &ApplicationBrandingSettingsController::changed, this, &ApplicationBrandingSettingsDialog::render);
    // The subtitle takes line breaks, so Enter submits from the short name.
    chainEnter({appName_, shortName_}, pressing(save_));
    focusOnFirstShow(this, appName_);
    connect(appName_, &QLineEdit::textChanged, this, &ApplicationBrandingSettingsDialog::handleDraftChanged);
    connect(shortName_, &QLineEdit::textChanged, this, &ApplicationBrandingSettingsDialog::handleDraftChanged);
    connect(subtitle_, &QPlainTextEdit::textChanged, this, [this] {
        // Typing stops at the limit, as in the one-line fields.
        const QString text = subtitle_->toPlainText();
        // QPlainTextEdit has no length limit of its own, so the excess is cut after it was
        // entered. The start of the text is kept: typing in the middle of a full field pushes out
        // its last characters.
        if (text.size() > subtitleMaxLength) {
            QTextCursor cursor = subtitle_->textCursor();
            // The cursor may lie behind the cut. With a limit of 160 and a paste that ends at 165,
            // it is moved to 160; a position further left stays as it was.
            const int position = qMin(cursor.position(), subtitleMaxLength);
            // setPlainText() emits textChanged and would run this handler again from within
            // itself. It also puts the cursor at the start and clears the undo history, which is
            // why the position is restored by hand.
            const QSignalBlocker blocker(subtitle_);
            subtitle_->setPlainText(text.left(subtitleMaxLength));
            cursor = subtitle_->textCursor();
            cursor.setPosition(position);
            subtitle_->setTextCursor(cursor);
        }
        handleDraftChanged();
    });
    // The viewport has not been laid out yet, so the dialog's width stands in for it until the
    // first resize event arrives.
    applyBodyWidth(size.width());
    // Fills the labels that the build methods left empty and sets which buttons are visible and
    // enabled.
    render();
}

ApplicationBrandingSettingsDialog::~ApplicationBrandingSettingsDialog() {
    // Set before anything else, so that render() and handleDraftChanged() return early if they are
    // still reached during destruction. The connections are cut before dispose() for the same
    // reason: a change announced from there must not reach a dialog that is being torn down.
    disposed_ = true;
    disconnect(settings_, nullptr, this, nullptr);
    settings_->dispose();
}

// Takes 88% of the screen's height, held between 440 and 760, then keeps 48 pixels free in both
// directions. A 1920×1080 screen gives 780×760, since 950 is over the maximum; 1280×720 gives
// 780×634; 400×450 gives 352×402, where the free margin wins over the minimum of 440.
QSize ApplicationBrandingSettingsDialog::dialogSizeFor(const QSize &screen) {
    const int height = qBound(440, qRound(screen.height() * 0.88), 760);
    return QSize(qMin(780, screen.width() - 48), qMin(height, screen.height() - 48));
}

// Measures the trimmed text because that is what saveBranding() sends. The number in the message
// is fixed text, so a change of appNameMaxLength needs the message changed too; the same goes for
// the two checks below.
std::optional<QString> ApplicationBrandingSettingsDialog::appNameError(const QString &text) {
    const QString value = text.trimmed();
    if (value.isEmpty()) return QStringLiteral("Full application name is required.");
    if (value.size() > appNameMaxLength) return QStringLiteral("Use no more than 120 characters.");
    return std::nullopt;
}

std::optional<QString> ApplicationBrandingSettingsDialog::shortNameError(const QString &text) {
    const QString value = text.trimmed();
    if (value.isEmpty()) return QStringLiteral("Sidebar short name is required.");
    if (value.size() > shortNameMaxLength) return QStringLiteral("Use no more than 40 characters.");
    return std::nullopt;
}

// Unlike the two names, an empty subtitle is valid: it stands for the default one.
std::optional<QString> ApplicationBrandingSettingsDialog::subtitleError(const QString &text) {
    if (text.trimmed().size() > subtitleMaxLength) return QStringLiteral("Use no more than 160 characters.");
    return std::nullopt;
}

QWidget *ApplicationBrandingSettingsDialog::buildHeader() {
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(24, 18, 16, 16);
    row->setSpacing(14);
    row->addWidget(new IconTile(QStringLiteral("branding_watermark"), 44, 24,
                                [](const AppUiTheme &ui) { return ui.selected; }, Tone(),
                                [](const AppUiTheme &ui) { return ui.primary; }),
                   0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(new ToneLabel(QStringLiteral("Application Branding"), uiFont(18, QFont::Bold), textTone()));
    auto *subtitle = new ToneLabel(QStringLiteral("Update the official application identity and sidebar text."),
                                   uiFont(13), mutedTone());
    subtitle->setWordWrap(true);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    close_ = new QToolButton;
    close_->setObjectName(QStringLiteral("closeButton"));
    close_->setIcon(MaterialIcon::icon(QStringLiteral("close"), 20, AppUiTheme::of(this).textMuted));
    close_->setIconSize(QSize(20, 20));
    close_->setCursor(Qt::PointingHandCursor);
    connect(close_, &QToolButton::clicked, this, &ApplicationBrandingSettingsDialog::closeDialog);
    row->addWidget(close_, 0, Qt::AlignTop);
    return header;
}

// Creates the preview and the logo controls without content that depends on the draft; render()
// supplies the texts and decides which of the buttons are shown. The caller takes the panel into
// its layout.
QWidget *ApplicationBrandingSettingsDialog::buildPreview() {
    auto *panel = new ToneBox(fixedTone(Preview::background), fixedTone(Preview::border));
    panel->setObjectName(QStringLiteral("brandingPreview"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(0);
    column->addWidget(caption(QStringLiteral("SIDEBAR PREVIEW")));
    column->addSpacing(14);

    ApplicationBrandingLogoTile::Style tileStyle;
    tileStyle.size = 84;
    tileStyle.iconSize = 44;
    tileStyle.radius = 14;
    // The style's border tone is left unset, so the tile draws its fill without an outline.
    tileStyle.fill = fixedTone(Preview::tile);
    tileStyle.icon = fixedTone(Qt::white);
    logoTile_ = new ApplicationBrandingLogoTile(tileStyle);
    column->addWidget(logoTile_, 0, Qt::AlignLeft);
    column->addSpacing(14);

    previewShortName_ = new ElidedLabel(2, uiFont(21, QFont::Bold), fixedTone(Preview::title));
    column->addWidget(previewShortName_);
    column->addSpacing(6);
    previewSubtitle_ = new ElidedLabel(3, uiFont(13), fixedTone(Preview::body));
    column->addWidget(previewSubtitle_);
    column->addSpacing(16);
    auto *rule = new QFrame;
    rule->setFixedHeight(1);
    // Repeats Preview::border as style sheet text, so the two have to be changed together.
    rule->setStyleSheet(QStringLiteral("background-color: #1e293b; border: none;"));
    column->addWidget(rule);
    column->addSpacing(14);
    column->addWidget(caption(QStringLiteral("FULL APPLICATION NAME")));
    column->addSpacing(6);
    previewAppName_ = fixedLabel(QString(), uiFont(13, QFont::DemiBold), Preview::body);
    previewAppName_->setWordWrap(true);
    column->addWidget(previewAppName_);
    column->addSpacing(18);

    // What happens to the logo on saving.
    auto *info = new ToneBox(fixedTone(Preview::boxFill), fixedTone(Preview::boxBorder));
    auto *infoColumn = new QVBoxLayout(info);
    infoColumn->setContentsMargins(12, 10, 12, 10);
    infoColumn->setSpacing(4);
    logoTitle_ = fixedLabel(QString(), uiFont(13, QFont::Bold), Preview::title);
    logoTitle_->setWordWrap(true);
    infoColumn->addWidget(logoTitle_);
    logoDetail_ = fixedLabel(QString(), uiFont(12), Preview::caption);
    logoDetail_->setWordWrap(true);
    infoColumn->addWidget(logoDetail_);
    column->addWidget(info);
    column->addSpacing(10);

    chooseLogo_ = new QPushButton(QStringLiteral("Choose Logo"));
    styleToneButton(chooseLogo_, ButtonKind::outlined, QStringLiteral("image"),
                    {fixedTone(Preview::buttonText), fixedTone(Preview::buttonBorder), Tone(),
                     fixedTone(Preview::disabled)});
    chooseBusy_ = new ButtonBusyIndicator(chooseLogo_);
    // The lambda drops the returned task. A QCoro coroutine starts at once and runs on without its
    // Task object, so nobody needs to await it here.
    connect(chooseLogo_, &QPushButton::clicked, this, [this] { selectLogo(); });
    column->addWidget(chooseLogo_);
    column->addSpacing(4);

    const ButtonTones amber{fixedTone(Preview::amber), Tone(), Tone(), fixedTone(Preview::disabled)};
    discardLogo_ = new QPushButton(QStringLiteral("Discard Selected Logo"));
    styleToneButton(discardLogo_, ButtonKind::text, QStringLiteral("undo"), amber);
    connect(discardLogo_, &QPushButton::clicked, this, &ApplicationBrandingSettingsDialog::discardSelectedLogo);
    column->addWidget(discardLogo_, 0, Qt::AlignLeft);
    removeLogo_ = new QPushButton(QStringLiteral("Remove Current Logo"));
    styleToneButton(removeLogo_, ButtonKind::text, QStringLiteral("delete"),
                    {fixedTone(Preview::lightRed), Tone(), Tone(), fixedTone(Preview::disabled)});
    connect(removeLogo_, &QPushButton::clicked, this, [this] { confirmRemoveCurrentLogo(); });
    column->addWidget(removeLogo_, 0, Qt::AlignLeft);
    keepLogo_ = new QPushButton(QStringLiteral("Keep Current Logo"));
    styleToneButton(keepLogo_, ButtonKind::text, QStringLiteral("undo"), amber);
    connect(keepLogo_, &QPushButton::clicked, this, &ApplicationBrandingSettingsDialog::keepCurrentLogo);
    column->addWidget(keepLogo_, 0, Qt::AlignLeft);

    auto *logoError = new FeedbackBanner;
    // FeedbackBanner is local to this source file, so render() gets back to it from the member
    // with a static_cast. Storing another kind of widget here would make that cast invalid. The
    // same holds for feedbackBanner_.
    logoErrorBanner_ = logoError;
    logoErrorText_ = logoError->text();
    column->addSpacing(6);
    column->addWidget(logoErrorBanner_);
    column->addSpacing(10);
    // The figures repeat the limits of ApplicationBrandingLogoCheck, where 2097152 bytes are 2 MB,
    // and must be kept in step with them by hand.
    auto *note = fixedLabel(QStringLiteral("PNG, JPEG, or WebP \u2022 Maximum 2 MB\nDimensions: 32\u00D732 to "
                                           "2048\u00D72048 pixels"),
                            uiFont(11.5), Preview::caption);
    note->setWordWrap(true);
    column->addWidget(note);
    return panel;
}

QWidget *ApplicationBrandingSettingsDialog::buildFields() {
    auto *fields = new QWidget;
    auto *column = new QVBoxLayout(fields);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);

    appName_ = new QLineEdit(originalAppName_);
    appName_->setObjectName(QStringLiteral("appNameField"));
    // Stops typing at the limit and also shortens text already in the field, so a stored name that
    // is too long is shown cut and then differs from originalAppName_.
    appName_->setMaxLength(appNameMaxLength);
    appName_->setPlaceholderText(ApplicationBrandingModel::defaultAppName);
    appNameHelp_ = helpLabel(appNameHelp);
    appNameCounter_ = counterLabel();
    column->addWidget(fieldBlock(QStringLiteral("Full Application Name"), appName_, appNameHelp_, appNameCounter_));

    shortName_ = new QLineEdit(originalShortName_);
    shortName_->setObjectName(QStringLiteral("shortNameField"));
    shortName_->setMaxLength(shortNameMaxLength);
    shortName_->setPlaceholderText(ApplicationBrandingModel::defaultShortName);
    shortNameHelp_ = helpLabel(shortNameHelp);
    shortNameCounter_ = counterLabel();
    column->addWidget(fieldBlock(QStringLiteral("Sidebar Short Name"), shortName_, shortNameHelp_, shortNameCounter_));

    subtitle_ = new QPlainTextEdit(originalSubtitle_);
    subtitle_->setObjectName(QStringLiteral("subtitleField"));
    subtitle_->setPlaceholderText(ApplicationBrandingModel::defaultSubtitle);
    // Tab moves on to the next control, as it does from the one-line fields, instead of inserting
    // a tab character.
    subtitle_->setTabChangesFocus(true);
    subtitle_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Two lines of text, rounded up to whole pixels, plus 24: a line spacing of 17.3 gives 35 + 24
    // = 59. Longer subtitles scroll inside the field.
    subtitle_->setFixedHeight(qCeil(QFontMetricsF(appFont(13)).lineSpacing() * 2) + 24);
    subtitleHelp_ = helpLabel(subtitleHelp);
    subtitleCounter_ = counterLabel();
    column->addWidget(fieldBlock(QStringLiteral("Subtitle"), subtitle_, subtitleHelp_, subtitleCounter_));

    auto *banner = new FeedbackBanner;
    feedbackBanner_ = banner;
    feedbackText_ = banner->text();
    column->addWidget(feedbackBanner_);
    column->addStretch(1);
    return fields;
}

QWidget *ApplicationBrandingSettingsDialog::buildFooter() {
    auto *footer = new QWidget;
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(24, 14, 24, 16);
    row->setSpacing(8);

    unsavedNote_ = new QWidget;
    auto *noteRow = new QHBoxLayout(unsavedNote_);
    noteRow->setContentsMargins(0, 0, 0, 0);
    noteRow->setSpacing(6);
    const Tone amber = [](const AppUiTheme &ui) { return ui.warning; };
    noteRow->addWidget(new IconTile(QStringLiteral("edit"), 18, 16, Tone(), Tone(), amber));
    auto *noteText = new ToneLabel(QStringLiteral("You have unsaved branding changes."),
                                   uiFont(12.5, QFont::DemiBold), amber);
    noteText->setWordWrap(true);
    noteRow->addWidget(noteText, 1);
    row->addWidget(unsavedNote_, 1);

    auto *actions = new QWidget;
    // The buttons keep their own width, so a narrow footer makes the note on the left wrap instead
    // of squeezing them.
    actions->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto *buttons = new QHBoxLayout(actions);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    row->addWidget(actions, 0, Qt::AlignRight);
    reset_ = new QPushButton(QStringLiteral("Reset Changes"));
    styleButton(reset_, ButtonKind::text);
    connect(reset_, &QPushButton::clicked, this, &ApplicationBrandingSettingsDialog::resetChanges);
    buttons->addWidget(reset_);
    cancel_ = new QPushButton(QStringLiteral("Cancel"));
    styleButton(cancel_, ButtonKind::outlined);
    connect(cancel_, &QPushButton::clicked, this, &ApplicationBrandingSettingsDialog::closeDialog);
    buttons->addWidget(cancel_);
    save_ = new QPushButton(QStringLiteral("Save Branding"));
    styleButton(save_, ButtonKind::filled, QStringLiteral("save"));
    save_->setDefault(false);
    save_->setAutoDefault(false);
    saveBusy_ = new ButtonBusyIndicator(save_);
    connect(save_, &QPushButton::clicked, this, [this] { saveBranding(); });
    buttons->addWidget(save_);
    // Push buttons in a dialog are auto-default, which lets Enter press one of them from a text
    // field. With that off for these buttons and for save_, Enter is left to the chain set up in
    // the constructor.
    for (QPushButton *button : {reset_, cancel_, chooseLogo_, discardLogo_, removeLogo_, keepLogo_}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    return footer;
}

bool ApplicationBrandingSettingsDialog::eventFilter(QObject *watched, QEvent *event) {
    // The resize is only observed; it is still passed on below, so the scroll area handles it as
    // usual.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize) applyBodyWidth(scroll_->viewport()->width());
    return ValueDialog::eventFilter(watched, event);
}

void ApplicationBrandingSettingsDialog::applyBodyWidth(int width) {
    const bool sideBySide = width >= sideBySideMinWidth;
    // Runs on every viewport resize, so it leaves early when the arrangement stays the same. The
    // layout's real direction is tested along with the flag, so a flag that does not match the
    // layout yet cannot cause a needed switch to be skipped.
    if (sideBySide == sideBySide_ && bodyLayout_->direction() == (sideBySide ? QBoxLayout::LeftToRight
                                                                             : QBoxLayout::TopToBottom)) {
        return;
    }
    sideBySide_ = sideBySide;
    bodyLayout_->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (sideBySide) {
        preview_->setFixedWidth(250);
    } else {
        // setFixedWidth() set both the minimum and the maximum width, so both must be released
        // before the stacked preview can span the full width.
        preview_->setMinimumWidth(0);
        preview_->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

bool ApplicationBrandingSettingsDialog::isSaving() const { return settings_->isSaving(); }

// Bytes and name are both required, because saveBranding() sends them as a pair.
bool ApplicationBrandingSettingsDialog::hasSelectedLogo() const {
    return selectedLogo_ && !selectedLogo_->bytes.isEmpty() && !selectedLogo_->name.trimmed().isEmpty();
}

// Compares with the originals instead of remembering that something was touched: typing a letter
// and deleting it again leaves no change, and neither do spaces around the text. A planned logo
// removal counts as a change by itself.
bool ApplicationBrandingSettingsDialog::hasChanges() const {
    return appName_->text().trimmed() != originalAppName_ || shortName_->text().trimmed() != originalShortName_ ||
           subtitle_->toPlainText().trimmed() != originalSubtitle_ ||
           (selectedLogo_ && !selectedLogo_->bytes.isEmpty()) || removeCurrentLogo_;
}

// An empty field previews the default name, although validateFields() refuses to save it; the same
// applies to the short name.
QString ApplicationBrandingSettingsDialog::previewAppName() const {
    const QString value = appName_->text().trimmed();
    return value.isEmpty() ? ApplicationBrandingModel::defaultAppName : value;
}

QString ApplicationBrandingSettingsDialog::previewShortName() const {
    const QString value = shortName_->text().trimmed();
    return value.isEmpty() ? ApplicationBrandingModel::defaultShortName : value;
}

QString ApplicationBrandingSettingsDialog::previewSubtitle() const {
    const QString value = subtitle_->toPlainText().trimmed();
    return value.isEmpty() ? ApplicationBrandingModel::defaultSubtitle : value;
}

QString ApplicationBrandingSettingsDialog::appNameFieldError() const { return appNameError_; }
QString ApplicationBrandingSettingsDialog::shortNameFieldError() const { return shortNameError_; }
QString ApplicationBrandingSettingsDialog::subtitleFieldError() const { return subtitleError_; }
QString ApplicationBrandingSettingsDialog::logoInfoTitle() const { return logoTitle_->text(); }
QString ApplicationBrandingSettingsDialog::logoInfoDetail() const { return logoDetail_->text(); }

QString ApplicationBrandingSettingsDialog::feedbackBannerText() const {
    // isVisibleTo() tells whether the banner would show if the dialog were shown, so the answer is
    // also right before the dialog opens, when isVisible() is false for every child.
    return feedbackBanner_->isVisibleTo(this) ? feedbackText_->text() : QString();
}

QString ApplicationBrandingSettingsDialog::logoErrorBannerText() const {
    return logoErrorBanner_->isVisibleTo(this) ? logoErrorText_->text() : QString();
}

bool ApplicationBrandingSettingsDialog::showsUnsavedNote() const { return unsavedNote_->isVisibleTo(this); }

// Any edit takes back the feedback of the last save attempt. The field errors stay until
// validateFields() runs again or resetChanges() clears them.
void ApplicationBrandingSettingsDialog::handleDraftChanged() {
    if (disposed_) return;
    settings_->clearFeedback();
    render();
}

void ApplicationBrandingSettingsDialog::clearSelectedLogo() { selectedLogo_.reset(); }

void ApplicationBrandingSettingsDialog::renderLogoTile() {
    // The built-in branch yields a temporary; binding it to a const reference keeps it alive to
    // the end of the function.
    const ApplicationBrandingModel &current =
        branding_ ? branding_->branding() : ApplicationBrandingModel::builtIn();
    if (hasSelectedLogo()) {
        // render() runs on every keystroke, so the key prevents the same picture from being
        // decoded each time. Size and content hash are part of it because another file may carry
        // the same name.
        const QString source = QStringLiteral("bytes:") + selectedLogo_->name + QString::number(selectedLogo_->bytes.size()) +
                               QString::number(qHash(selectedLogo_->bytes));
        if (source != tileSource_) logoTile_->showBytes(selectedLogo_->bytes);
        tileSource_ = source;
    } else if (!removeCurrentLogo_ && current.hasUsableLogo()) {
        tileSource_ = QStringLiteral("url:") + *current.logoUrl;
        // Called without comparing keys, as the tile itself ignores an address that it already
        // shows or is loading. tileSource_ is still updated, so that a later return to the chosen
        // bytes or to the default is seen as a change.
        logoTile_->showUrl(*current.logoUrl);
    } else {
        if (tileSource_ != QLatin1String("default")) logoTile_->showDefault();
        tileSource_ = QStringLiteral("default");
    }
}

// Brings every widget in line with the draft, the stored branding and the controller's state. It
// never writes to the three input fields, so it cannot set off textChanged and call itself, and it
// can be called again at any time.
void ApplicationBrandingSettingsDialog::render() {
    if (disposed_) return;
    const ApplicationBrandingModel current =
        branding_ ? branding_->branding() : ApplicationBrandingModel::builtIn();
    const bool saving = settings_->isSaving();
    const bool changed = hasChanges();
    const bool selected = hasSelectedLogo();

    previewShortName_->setText(previewShortName());
    previewSubtitle_->setText(previewSubtitle());
    previewAppName_->setText(previewAppName());
    renderLogoTile();

    // The order sets the priority: a newly chosen file comes before a planned removal, and that
    // before the stored logo.
    if (selected) {
        logoTitle_->setText(selectedLogo_->name);
        // A file of 500 bytes with 64×64 pixels reads "500 B • 64×64 px".
        logoDetail_->setText(QStringLiteral("%1 \u2022 %2\u00D7%3 px")
                                 .arg(ApplicationBrandingLogoCheck::formatFileSize(selectedLogo_->bytes.size()))
                                 .arg(selectedLogo_->width)
                                 .arg(selectedLogo_->height));
    } else if (removeCurrentLogo_) {
        logoTitle_->setText(QStringLiteral("Custom logo will be removed"));
        logoDetail_->setText(QStringLiteral("The default weather icon will be used after saving."));
    } else if (current.hasCustomLogo) {
        // Tests hasCustomLogo, not hasUsableLogo(): a stored logo without an address is still
        // named here and can be removed, while the tile shows the default icon.
        logoTitle_->setText(current.logoOriginalName.value_or(QStringLiteral("Current custom logo")));
        logoDetail_->setText(current.logoSizeBytes
                                 ? ApplicationBrandingLogoCheck::formatFileSize(*current.logoSizeBytes) +
                                       QStringLiteral(" \u2022 Stored custom logo")
                                 : QStringLiteral("Stored custom application logo"));
    } else {
        logoTitle_->setText(QStringLiteral("Default application icon"));
        logoDetail_->setText(QStringLiteral("No custom logo is currently configured."));
    }

    chooseLogo_->setText(selected                ? QStringLiteral("Choose Another Logo")
                         : current.hasCustomLogo ? QStringLiteral("Replace Logo")
                                                 : QStringLiteral("Choose Logo"));
    // Also disabled while the picker is open, which prevents a second one from being started over
    // it.
    chooseLogo_->setEnabled(!saving && !isPickingLogo_);
    chooseBusy_->setBusy(isPickingLogo_);
    // At most one of these three buttons is visible, because a selected logo and a planned removal
    // exclude each other. With neither of them and no stored logo, all three are hidden.
    discardLogo_->setVisible(selected);
    removeLogo_->setVisible(!selected && current.hasCustomLogo && !removeCurrentLogo_);
    keepLogo_->setVisible(removeCurrentLogo_);
    for (QPushButton *button : {discardLogo_, removeLogo_, keepLogo_}) button->setEnabled(!saving);
    static_cast<FeedbackBanner *>(logoErrorBanner_)->setMessage(logoSelectionError_);

    // The counters show the untrimmed length, which is what the input limits work on;
    // validateFields() counts without outer spaces, so the two can differ.
    appNameCounter_->setText(QStringLiteral("%1/%2").arg(appName_->text().size()).arg(appNameMaxLength));
    shortNameCounter_->setText(QStringLiteral("%1/%2").arg(shortName_->text().size()).arg(shortNameMaxLength));
    subtitleCounter_->setText(QStringLiteral("%1/%2").arg(subtitle_->toPlainText().size()).arg(subtitleMaxLength));
    showHelpOrError(appNameHelp_, appNameHelp, appNameError_);
    showHelpOrError(shortNameHelp_, shortNameHelp, shortNameError_);
    showHelpOrError(subtitleHelp_, subtitleHelp, subtitleError_);
    AppTheme::setFieldError(appName_, !appNameError_.isEmpty());
    AppTheme::setFieldError(shortName_, !shortNameError_.isEmpty());
    AppTheme::setFieldError(subtitle_, !subtitleError_.isEmpty());
    // saveBranding() copies the values before it waits, so an edit made during the save would not
    // be sent and would be lost when the dialog closes.
    appName_->setEnabled(!saving);
    shortName_->setEnabled(!saving);
    subtitle_->setEnabled(!saving);
    // The controller's message is passed on only when it reports an error, so other feedback does
    // not appear in the red banner.
    static_cast<FeedbackBanner *>(feedbackBanner_)
        ->setMessage(settings_->hasError() ? settings_->errorMessage() : std::nullopt);

    unsavedNote_->setVisible(changed);
    // Reset and save need a difference from the originals, while cancelling is possible whenever
    // no save is running.
    reset_->setEnabled(!saving && changed);
    cancel_->setEnabled(!saving);
    save_->setEnabled(!saving && changed);
    save_->setText(saving ? QStringLiteral("Saving...") : QStringLiteral("Save Branding"));
    saveBusy_->setBusy(saving);
    close_->setEnabled(!saving);
    close_->setToolTip(saving ? QStringLiteral("Saving branding") : QStringLiteral("Close"));
}

bool ApplicationBrandingSettingsDialog::validateFields() {
    // All three fields are checked before render(), so the user sees every error at once instead
    // of one per attempt. An empty string stands for no error.
    appNameError_ = appNameError(appName_->text()).value_or(QString());
    shortNameError_ = shortNameError(shortName_->text()).value_or(QString());
    subtitleError_ = subtitleError(subtitle_->toPlainText()).value_or(QString());
    render();
    return appNameError_.isEmpty() && shortNameError_.isEmpty() && subtitleError_.isEmpty();
}

void ApplicationBrandingSettingsDialog::clearFieldErrors() {
    appNameError_.clear();
    shortNameError_.clear();
    subtitleError_.clear();
}

// Lets the user pick a file and makes it the draft logo if it passes the check. isPickingLogo_
// stays set across the wait and is cleared on each path that continues with a living dialog; if it
// stayed set, the button would remain disabled.
QCoro::Task<void> ApplicationBrandingSettingsDialog::selectLogo() {
    if (settings_->isSaving() || isPickingLogo_) co_return;
    // The dialog may be deleted while the picker is open. The pointer then becomes null, and it
    // must be tested before any member is used after the co_await.
    QPointer<ApplicationBrandingSettingsDialog> self(this);
    isPickingLogo_ = true;
    logoSelectionError_.reset();
    render();

    std::unique_ptr<ChosenFile> file;
    // Exceptions are turned into a message here, as the coroutine's task is dropped by the button
    // handler and nobody would catch them.
    std::optional<QString> failure;
    try {
        auto task = filePicker_->pickFile(this, ApplicationBrandingLogoCheck::fileTypeGroup());
        file = co_await std::move(task);
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Application branding file picker failed: %1\n")
                                  .arg(QString::fromUtf8(error.what()));
        failure = QStringLiteral("The logo file picker could not be opened. Please try again.");
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Application branding file picker failed: unknown failure\n");
        failure = QStringLiteral("The logo file picker could not be opened. Please try again.");
    }
    if (!self || self->disposed_) co_return;

    // No file and no failure means that nothing was chosen: the earlier selection, or a planned
    // removal, stays as it was.
    if (!failure && file) {
        auto outcome = ApplicationBrandingLogoCheck::check(*file);
        if (outcome.selection) {
            selectedLogo_ = std::move(outcome.selection);
            // A new logo replaces the stored one, so a removal planned earlier no longer applies.
            removeCurrentLogo_ = false;
            logoSelectionError_.reset();
            settings_->clearFeedback();
        } else {
            // A refused file only adds a message; a logo accepted before stays selected.
            failure = outcome.errorMessage;
        }
    }
    if (failure) logoSelectionError_ = failure;
    isPickingLogo_ = false;
    render();
}

QCoro::Task<void> ApplicationBrandingSettingsDialog::saveBranding() {
    if (QWidget *focused = focusWidget()) focused->clearFocus();
    // Runs first so that its messages are shown even when the save then goes no further.
    if (!validateFields()) co_return;
    if (!hasChanges() || settings_->isSaving()) co_return;
    QPointer<ApplicationBrandingSettingsDialog> self(this);
    // Bytes and name are either both sent or both absent. Everything is copied before the wait, so
    // the request does not depend on the widgets or on selectedLogo_ while it runs.
    const bool withLogo = hasSelectedLogo();
    std::optional<QByteArray> bytes = withLogo ? std::optional<QByteArray>(selectedLogo_->bytes) : std::nullopt;
    std::optional<QString> name = withLogo ? std::optional<QString>(selectedLogo_->name) : std::nullopt;
    QString appName = appName_->text().trimmed();
    QString shortName = shortName_->text().trimmed();
    QString subtitle = subtitle_->toPlainText().trimmed();
    auto task = settings_->saveBranding(std::move(appName), std::move(bytes), std::move(name), removeCurrentLogo_,
                                        std::move(shortName), std::move(subtitle));
    const bool saved = co_await std::move(task);
    if (!self || self->disposed_) co_return;
    // Success closes the dialog with true, which tells the opener that the branding was saved. On
    // failure the draft stays as it is and render() shows the controller's error, so the user can
    // try again.
    if (saved) {
        closeWith(true);
        co_return;
    }
    render();
}

// Only marks the logo for removal in the draft; nothing is sent before saveBranding(), and
// keepCurrentLogo() can take it back.
QCoro::Task<void> ApplicationBrandingSettingsDialog::confirmRemoveCurrentLogo() {
    const bool hasCurrentCustomLogo = branding_ && branding_->branding().hasCustomLogo;
    if (settings_->isSaving() || !hasCurrentCustomLogo) co_return;
    QPointer<ApplicationBrandingSettingsDialog> self(this);
    AccountConfirmDialog::Options options;
    options.title = QStringLiteral("Remove application logo?");
    options.text = QStringLiteral("The custom logo will be removed after you click Save Branding. The default "
                                  "weather icon will be used instead.");
    options.confirmLabel = QStringLiteral("Remove Logo");
    options.confirmIcon = QStringLiteral("delete");
    options.destructive = true;
    auto task = AccountConfirmDialog::ask(this, std::move(options));
    const bool confirmed = co_await std::move(task);
    // The dialog's existence is tested before the answer, and a refusal leaves the draft
    // untouched.
    if (!self || self->disposed_ || !confirmed) co_return;
    // A chosen file and a removal cannot both be saved, so confirming the removal drops the file.
    clearSelectedLogo();
    removeCurrentLogo_ = true;
    logoSelectionError_.reset();
    settings_->clearFeedback();
    render();
}

void ApplicationBrandingSettingsDialog::resetChanges() {
    if (settings_->isSaving()) return;
    {
        // Each setter would otherwise set off a render of a half-restored draft. The inner scope
        // ends the blocking before the single render() below, so later typing is noticed again.
        const QSignalBlocker appName(appName_), shortName(shortName_), subtitle(subtitle_);
        appName_->setText(originalAppName_);
        shortName_->setText(originalShortName_);
        subtitle_->setPlainText(originalSubtitle_);
    }
    clearSelectedLogo();
    removeCurrentLogo_ = false;
    logoSelectionError_.reset();
    clearFieldErrors();
    settings_->clearFeedback();
    render();
}

// Returns to the stored logo, or to the default icon, because setting a selection had already
// cleared any planned removal.
void ApplicationBrandingSettingsDialog::discardSelectedLogo() {
    if (settings_->isSaving()) return;
    clearSelectedLogo();
    logoSelectionError_.reset();
    settings_->clearFeedback();
    render();
}

void ApplicationBrandingSettingsDialog::keepCurrentLogo() {
    // confirmRemoveCurrentLogo() had dropped any chosen file, so the stored logo is what the
    // preview returns to.
    removeCurrentLogo_ = false;
    logoSelectionError_.reset();
    render();
}

void ApplicationBrandingSettingsDialog::closeDialog() {
    if (settings_->isSaving()) return;
    // Gives the opener an explicit false, unlike reject(), which ends without a value.
    closeWith(false);
}

void ApplicationBrandingSettingsDialog::reject() {
    // Escape and the window's close button give no value, and wait for a save to end.
    if (settings_->isSaving()) return;
    ValueDialog::reject();
}

void ApplicationBrandingSettingsDialog::closeEvent(QCloseEvent *event) {
    if (settings_->isSaving()) {
        // Ignoring the event keeps the window open, so the dialog is still there to report how the
        // save ended.
        event->ignore();
        return;
    }
    ValueDialog::closeEvent(event);
}

} // namespace tovran
