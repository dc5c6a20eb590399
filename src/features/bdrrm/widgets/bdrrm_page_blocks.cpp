/*
 * Supplies the blocks responder pages are put together from: a header, framed section cards, a
 * scrolling container and the initials for an avatar. Header and card both paint their background
 * through paintBdrrmFrame(), so they share one frame, and both take their icon tile from
 * primaryTile(). Colours are passed to the labels and tiles as functions of the theme rather than
 * as fixed values.
 */
#include "features/bdrrm/widgets/bdrrm_page_blocks.h"

#include "shared/widgets/tone_widgets.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/ui_font.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tovran {

QString bdrrmInitials(const QString &name) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Only the first and last words count: " juan dela cruz " splits into three and gives "JC". A
    // single one-letter word gives just that letter.
    const QStringList words = name.trimmed().split(blanks, Qt::SkipEmptyParts);
    if (words.isEmpty()) return QStringLiteral("BR");
    if (words.size() == 1) return words.first().left(2).toUpper();
    return (words.first().left(1) + words.last().left(1)).toUpper();
}

// Opens a painter on the widget itself, so it may be called only from that widget's paintEvent.
void paintBdrrmFrame(QWidget *widget) {
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppUiTheme ui = AppUiTheme::of(widget);
    painter.setPen(QPen(ui.border, 1));
    painter.setBrush(ui.panelRaised);
    // A 1 pixel pen is centred on its path, so the half pixel inset keeps the whole line inside
    // the widget. At 200 pixels wide the path runs from 0.5 to 199.5 and the stroke covers 0 to
    // 200.
    painter.drawRoundedRect(QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

namespace {

IconTile *primaryTile(const QString &icon, int size, int iconSize) {
    return new IconTile(icon, size, iconSize, [](const AppUiTheme &ui) { return ui.selected; }, nullptr,
                        [](const AppUiTheme &ui) { return ui.onSelected; });
}

} // namespace

BdrrmPageHeader::BdrrmPageHeader(const QString &icon, const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(18, 16, 18, 16);
    row->setSpacing(14);
    row->addWidget(primaryTile(icon, 46, 24), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    title_ = new ToneLabel(title, uiFont(20, QFont::Bold), [](const AppUiTheme &ui) { return ui.text; });
    title_->setObjectName(QStringLiteral("pageTitle"));
    subtitle_ = new ToneLabel(subtitle, uiFont(13), [](const AppUiTheme &ui) { return ui.textMuted; });
    subtitle_->setObjectName(QStringLiteral("pageSubtitle"));
    subtitle_->setWordWrap(true);
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    row->addLayout(texts, 1);
}

void BdrrmPageHeader::setSubtitle(const QString &subtitle) { subtitle_->setText(subtitle); }
QString BdrrmPageHeader::title() const { return title_->text(); }
QString BdrrmPageHeader::subtitle() const { return subtitle_->text(); }
void BdrrmPageHeader::paintEvent(QPaintEvent *) { paintBdrrmFrame(this); }

BdrrmSectionCard::BdrrmSectionCard(QWidget *child, const QString &title, const QString &subtitle, const QString &icon,
                                   QWidget *parent)
    : QWidget(parent) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(14);
    // Any one of the three texts brings the heading row. With an icon alone the title label is
    // still made, empty, so setTitle() can fill it later; with none of them title_ stays null.
    if (!title.isEmpty() || !subtitle.isEmpty() || !icon.isEmpty()) {
        auto *heading = new QHBoxLayout;
        heading->setSpacing(12);
        if (!icon.isEmpty()) heading->addWidget(primaryTile(icon, 36, 20), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        title_ = new ToneLabel(title, uiFont(15, QFont::Bold), [](const AppUiTheme &ui) { return ui.text; });
        title_->setObjectName(QStringLiteral("cardTitle"));
        title_->setWordWrap(true);
        texts->addWidget(title_);
        // A subtitle of blanks alone gets no label, which would otherwise take up an empty line.
        if (!subtitle.trimmed().isEmpty()) {
            auto *sub = new ToneLabel(subtitle, uiFont(12), [](const AppUiTheme &ui) { return ui.textMuted; });
            sub->setWordWrap(true);
            texts->addWidget(sub);
        }
        heading->addLayout(texts, 1);
        column->addLayout(heading);
    }
    // The layout makes the child part of the card, which then owns it. Null is allowed and leaves
    // a card with its heading at most.
    if (child) column->addWidget(child);
}

// Does nothing on a card built without a heading; no heading is added afterwards, and title()
// stays empty.
void BdrrmSectionCard::setTitle(const QString &title) {
    if (title_) title_->setText(title);
}
QString BdrrmSectionCard::title() const { return title_ ? title_->text() : QString(); }
void BdrrmSectionCard::paintEvent(QPaintEvent *) { paintBdrrmFrame(this); }

// The scroll area takes ownership of the content but has no parent itself, so the caller must
// place it in a layout or stack.
QWidget *bdrrmScrollingPage(QWidget *content) {
    auto *scroll = new QScrollArea;
    // Lets the content follow the viewport's width, so wrapped labels reflow; without it the
    // content would keep its own size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    return scroll;
}

} // namespace tovran
