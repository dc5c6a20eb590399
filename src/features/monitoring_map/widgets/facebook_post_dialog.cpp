/*
 * Builds the dialog that presents a prepared advisory caption with its map context and copies that
 * caption to the clipboard, and the button that asks for such a dialog. The dialog's constructor
 * assembles the whole card once: a header, a divider, and a scrolling body with context chips, a
 * preview area, the caption and the action buttons. A click on the copy button runs copyCaption,
 * which writes the stored caption and confirms it through the snack bar installed on the card. The
 * control button knows nothing of the dialog: a click only calls onPressed, which its owner
 * supplies.
 */
#include "features/monitoring_map/widgets/facebook_post_dialog.h"

#include "core/platform/clipboard.h"
#include "core/utils/app_time_formatter.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/ui_font.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace tovran {

namespace {

// Shared by the chip icons, the logo tile and the control button on a light theme, so a change
// here shows in all three.
const QColor kFacebookBlue = QColor::fromRgba(0xFF1877F2);
// The font carries no brand logos: a rounded "f"-like public symbol stands in.
const QString kFacebookIcon = QStringLiteral("facebook");

// Asks the icon font on every call. The dialog's logo and the control button both go through here,
// so they fall back to the same symbol together.
QString facebookIcon() { return MaterialIcon::has(kFacebookIcon) ? kFacebookIcon : QStringLiteral("public"); }

// The label is created without a parent. It gets one when the layout it is added to belongs to a
// widget, so a label that is never added would leak.
ToneLabel *toneLabel(const QString &text, const QFont &font, Tone tone) {
    auto *label = new ToneLabel(text, font, std::move(tone));
    return label;
}

// One rounded fact in the row above the preview: a blue icon and a short text. The box and the
// text take their colours as functions of the theme, while the icon's blue is the same on every
// theme.
QWidget *contextChip(const QString &icon, const QString &text) {
    auto *chip = new ToneBox([](const AppUiTheme &ui) { return ui.panelMuted; },
                             [](const AppUiTheme &ui) { return ui.border; });
    chip->setFixedHeight(34);
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(12, 0, 14, 0);
    row->setSpacing(6);
    row->addWidget(MaterialIcon::label(icon, 16, kFacebookBlue));
    row->addWidget(toneLabel(text, uiFont(11.5, QFont::Bold), [](const AppUiTheme &ui) { return ui.text; }));
    // Fixed in both directions, the chip stays as wide as its icon and text, and spare room in the
    // row goes to the stretch after the last chip.
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return chip;
}

} // namespace

// Converts to city time once and takes both the date and the time from that result, so they cannot
// fall on different sides of midnight. The C locale keeps the digits and AM/PM the same whatever
// the user's language. With "AP" the hour runs from 1 to 12: a city time of 14:05 reads "2:05 PM"
// and 00:07 reads "12:07 AM".
QString facebookPostDateTimeLabel(const QDateTime &time) {
    const QLocale c = QLocale::c();
    const QDateTime city = AppTimeFormatter::inCity(time);
    return c.toString(city.date(), QStringLiteral("MM/dd/yyyy")) + QStringLiteral(" • ") +
           c.toString(city.time(), QStringLiteral("h:mm AP"));
}

// The layer, live flag and time are only turned into labels here and not kept, so a dialog shows
// the moment it was built for. The caption alone is stored, because copyCaption needs it later.
FacebookPostDialog::FacebookPostDialog(const QString &layerLabel, bool isLive, const QDateTime &timelineTime,
                                       const QString &caption, QWidget *parent)
    : CardDialog(parent), caption_(caption) {
    setObjectName(QStringLiteral("facebookPostDialog"));
    setWindowTitle(QStringLiteral("Prepare Facebook Post"));
    QSize cardSize(760, 680);
    // Keeps the card inside the parent's window with 48 pixels to spare in each direction: in a
    // 1024 x 600 window the limit is 976 x 552, so the card becomes 760 x 552. Without a parent it
    // stays 760 x 680.
    if (parent) cardSize = cardSize.boundedTo(parent->window()->size() - QSize(48, 48));
    const int margin = shadowMargin();
    // The dialog is larger than its card by the shadow margin on all four sides. The bound above
    // applies to the card alone.
    resize(cardSize + QSize(2 * margin, 2 * margin));

    // The card's own edge stays in sight around what fills it.
    auto *column = new QVBoxLayout(card());
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    // The column's margin adds one pixel to each of these, so the header's content starts 24
    // pixels from the card's left edge and 20 from its top.
    header->setContentsMargins(23, 19, 15, 16);
    header->setSpacing(14);
    auto *logo = new IconTile(facebookIcon(), 46, 24, fixedTone(QColor::fromRgba(0xFFE7F0FF)),
                              fixedTone(QColor::fromRgba(0xFFE7F0FF)), fixedTone(kFacebookBlue));
    header->addWidget(logo);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(toneLabel(QStringLiteral("Prepare Facebook Post"), uiFont(19, QFont::Black),
                                [](const AppUiTheme &ui) { return ui.text; }));
    titles->addWidget(toneLabel(QStringLiteral("Active monitoring layer: ") + layerLabel, uiFont(12.5, QFont::DemiBold),
                                [](const AppUiTheme &ui) { return ui.textMuted; }));
    header->addLayout(titles, 1);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("facebookPostClose"));
    close->setToolTip(QStringLiteral("Close"));
    close->setAccessibleName(QStringLiteral("Close"));
    close->setAutoRaise(true);
    close->setIconSize(QSize(20, 20));
    close->setIcon(MaterialIcon::icon(QStringLiteral("close"), 20, AppUiTheme::of(this).text));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(close, 0, Qt::AlignTop);
    // Until this call the header layout has no parent widget, and neither do the widgets in it.
    // Adding it to the column hands them to the card.
    column->addLayout(header);

    // A line made of a box: filled with the border colour, given no outline tone, and held one
    // pixel high.
    auto *divider = new ToneBox([](const AppUiTheme &ui) { return ui.border; }, {});
    divider->setFixedHeight(1);
    column->addWidget(divider);

    auto *scroll = new QScrollArea;
    // The body follows the viewport's width, so with the horizontal bar switched off the content
    // has to wrap or fit, and only the height scrolls.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget;
    scroll->viewport()->setAutoFillBackground(false);
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(24, 24, 24, 24);
    bodyColumn->setSpacing(16);

    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    chips->addWidget(contextChip(QStringLiteral("layers"), layerLabel));
    // Exactly one of the two chips is built. The choice is made once, from the flag the dialog was
    // opened with.
    chips->addWidget(isLive ? contextChip(QStringLiteral("sensors"), QStringLiteral("Live Monitoring"))
                            : contextChip(QStringLiteral("history"), QStringLiteral("Historical View")));
    auto *timeChip = contextChip(QStringLiteral("schedule"), facebookPostDateTimeLabel(timelineTime));
    timeChip->setObjectName(QStringLiteral("facebookPostTimeChip"));
    chips->addWidget(timeChip);
    chips->addStretch(1);
    bodyColumn->addLayout(chips);

    auto *preview = new ToneBox([](const AppUiTheme &ui) { return ui.panelMuted; },
                                [](const AppUiTheme &ui) { return ui.border; });
    preview->setFixedHeight(260);
    auto *previewColumn = new QVBoxLayout(preview);
    previewColumn->setAlignment(Qt::AlignCenter);
    previewColumn->setSpacing(6);
    previewColumn->addWidget(MaterialIcon::label(QStringLiteral("map"), 40, AppUiTheme::of(this).textMuted), 0,
                             Qt::AlignHCenter);
    previewColumn->addWidget(toneLabel(QStringLiteral("Map image preview will appear here"), uiFont(15, QFont::ExtraBold),
                                       [](const AppUiTheme &ui) { return ui.text; }),
                             0, Qt::AlignHCenter);
    previewColumn->addWidget(toneLabel(QStringLiteral("Screenshot capture will be added in the next stage."),
                                       uiFont(12), [](const AppUiTheme &ui) { return ui.textMuted; }),
                             0, Qt::AlignHCenter);
    bodyColumn->addWidget(preview);

    bodyColumn->addWidget(toneLabel(QStringLiteral("Facebook Caption"), uiFont(14, QFont::Black),
                                    [](const AppUiTheme &ui) { return ui.text; }));
    auto *captionBox = new ToneBox([](const AppUiTheme &ui) { return ui.panel; },
                                   [](const AppUiTheme &ui) { return ui.border; });
    auto *captionColumn = new QVBoxLayout(captionBox);
    captionColumn->setContentsMargins(16, 16, 16, 16);
    captionLabel_ = toneLabel(caption, uiFont(13), [](const AppUiTheme &ui) { return ui.text; });
    captionLabel_->setObjectName(QStringLiteral("facebookPostCaption"));
    // Without wrapping, a long caption line would run past the viewport, where no horizontal bar
    // could reach it.
    captionLabel_->setWordWrap(true);
    // Lets part of the caption be selected in the label itself, while the copy button takes the
    // whole text.
    captionLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    captionColumn->addWidget(captionLabel_);
    bodyColumn->addWidget(captionBox);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    copy_ = new QPushButton(QStringLiteral("Copy Caption"));
    copy_->setObjectName(QStringLiteral("facebookPostCopy"));
    styleButton(copy_, ButtonKind::outlined, QStringLiteral("content_copy"));
    // As the dialog's default button it answers Enter, so the caption can be copied without the
    // mouse.
    copy_->setDefault(true);
    connect(copy_, &QPushButton::clicked, this, &FacebookPostDialog::copyCaption);
    download_ = new QPushButton(QStringLiteral("Download Image"));
    styleButton(download_, ButtonKind::filled, QStringLiteral("download"));
    // Image capture does not exist yet.
    download_->setEnabled(false);
    buttons->addWidget(copy_);
    buttons->addWidget(download_);
    bodyColumn->addLayout(buttons);
    bodyColumn->addStretch(1);
    // Called once the body has its layout and content, since a layout added after this would leave
    // the body unseen. The call also turns on the body's background filling, so the flag has to be
    // cleared after it and not before.
    scroll->setWidget(body);
    // The scroll area paints its page by default: here the card shows through.
    body->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    snackBar_ = SnackBarHost::install(card());
    snackBar_->setDurationMs(2000);
}

// Copies the stored caption and not the label's selection, so a partly selected text still yields
// the whole caption.
void FacebookPostDialog::copyCaption() {
    // A refused write says nothing: the user sees the copy did not happen.
    if (!Clipboard::shared()->writeText(caption_)) return;
    // Dismisses the notice of an earlier copy first, so a quick second click gets its own
    // confirmation.
    snackBar_->hideCurrent();
    snackBar_->show(QStringLiteral("Facebook caption copied to the clipboard."));
}

// The label is painted and not set as the button's text, so the accessible name has to carry it
// separately.
FacebookPostControlButton::FacebookPostControlButton(QWidget *parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("facebookPostButton"));
    setToolTip(QStringLiteral("Prepare Facebook Post"));
    setAccessibleName(QStringLiteral("Post Advisory"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Looked up at the moment of the click, so the owner may set or replace the callback after
        // construction. While it is empty a click does nothing.
        if (onPressed) onPressed();
    });
}

// Adds up left inset, icon, gap, text and right inset, the same numbers paintEvent draws with. A
// text 85.3 pixels wide gives 133.3, rounded up to 134. Rounding down would leave the text less
// room than it needs.
QSize FacebookPostControlButton::sizeHint() const {
    const qreal text = QFontMetricsF(uiFont(12, QFont::ExtraBold)).horizontalAdvance(QStringLiteral("Post Advisory"));
    return {int(std::ceil(12 + 18 + 6 + text + 12)), 36};
}

// The icon and label never change, so the theme's key is enough to tell one picture from another.
// Anything drawn here that can vary on its own has to become part of the key.
void FacebookPostControlButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const AppUiTheme ui = AppUiTheme::of(this);
    // Focus is the application's shared ring's to show: a focused outline of
    // the button's own would draw a second ring inside it.
    picture_.draw(painter, this, ui.key(), [&](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel inwards on each side, the one-pixel outline falls on whole pixels and stays
        // inside the widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(ui.borderStrong, 1));
        p.setBrush(ui.panelMuted);
        p.drawRoundedRect(box, 4, 4);
        // Brand blue is too dark on the dark theme's muted panel: lighten it there.
        const QColor ink = ui.isDark ? QColor::fromRgba(0xFF6AA6F8) : kFacebookBlue;
        MaterialIcon::paint(&p, QRectF(12, (height() - 18) / 2.0, 18, 18), facebookIcon(), ink);
        p.setPen(ink);
        p.setFont(uiFont(12, QFont::ExtraBold));
        // Starts at 36, after inset, icon and gap, and leaves 12 on the right. At a width of 134
        // that is 86 pixels, enough for the 85.3 of the example in sizeHint.
        p.drawText(QRectF(12 + 18 + 6, 0, width() - 36 - 12, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   QStringLiteral("Post Advisory"));
    });
}

} // namespace tovran
