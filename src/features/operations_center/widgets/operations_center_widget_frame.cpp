/*
 * Draws the card around an operations center widget, with title, subtitle and state badge in its
 * header, and decides what fills the body: the hosted content, or a state view with icon, text and
 * perhaps a Retry button. A notice banner takes its height from the top of either. A new
 * description goes to the state view and the banner first; arrange() then places the children from
 * the current size. The frame paints the header itself through a kept picture, while the body is
 * made of child widgets. A click on Retry travels from the button through the state view to the
 * frame's own signal.
 */
#include "features/operations_center/widgets/operations_center_widget_frame.h"

#include "shared/theme/app_theme.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/busy_spinner.h"
#include "shared/widgets/elided_text.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/state_view.h"
#include "shared/widgets/ui_font.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <cmath>

namespace tovran {

namespace {

constexpr qreal cardRadius = 6;
// Used both by arrange(), to place the trailing control, and by paintChrome(), to end the badge
// and the text before it.
constexpr int headerPadding = 12;
constexpr int compactHeaderPadding = 8;
constexpr qreal badgeHeight = 22;

// Measuring and painting ask the same function for a font. If one side used another, lines would
// be broken for one width and drawn at a different one.
QFont titleFont() { return uiFont(14, QFont::Bold); }
QFont subtitleFont() { return uiFont(12); }
QFont badgeFont() { return uiFont(11, QFont::Bold); }
QFont stateLabelFont() { return uiFont(15, QFont::Bold); }
QFont stateMessageFont() { return uiFont(12); }

qreal badgeWidth(OperationsCenterWidgetState state) {
    // The label is centred in the pill, so the 18 leaves 9 on either side.
    return QFontMetricsF(badgeFont()).horizontalAdvance(operationsCenterStatePresentation(state).label) + 18;
}

QFont noticeFont() { return uiFont(11); }
// Enough for the longest reason at the narrowest tile.
constexpr int maxNoticeLines = 8;

} // namespace

// ---------------------------------------------------------------------------
// Notice

// A few sentences on the danger tone, inset in the body's top.
class OperationsCenterNoticeBanner : public QWidget {
public:
    explicit OperationsCenterNoticeBanner(QWidget *parent) : QWidget(parent) {
        // The banner has no controls of its own, so mouse events go past it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

    const QString &text() const { return text_; }
    void setText(const QString &text) {
        // The height is not settled here. The owner must run arrange() afterwards, as
        // setDescription() does, since a longer text may need more lines.
        if (text == text_) return;
        text_ = text;
        setAccessibleName(text_);
        update();
    }
    // Whole, however narrow the tile: the reason and the age at its end are
    // what the notice is for, so the body gives way to it.
    QStringList linesFor(int width) const {
        // The 32 is 8 of margin and 8 of padding on each side, the same width paintEvent() leaves
        // for the text: a banner 300 wide breaks its lines at 268.
        return elidedLines(text_, noticeFont(), std::max(0, width - 32), maxNoticeLines);
    }
    // With its margins: 8 around the box, 6 inside it.
    int heightFor(int width) const {
        // A height of 0 is what makes arrange() hide the banner.
        if (text_.isEmpty()) return 0;
        // Two lines at a spacing of 14.2 take 28.4, rounded up to 29, and 49 with the padding and
        // margin.
        return int(std::ceil(linesFor(width).size() * QFontMetricsF(noticeFont()).lineSpacing())) + 12 + 8;
    }

protected:
    void paintEvent(QPaintEvent *) override {
        if (text_.isEmpty()) return;
        const AppUiTheme theme = AppUiTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // There is no margin below: the box reaches the banner's lower edge, which is why
        // heightFor() adds the 8 once.
        const QRectF box(8, 8, std::max(0, width() - 16), std::max(0, height() - 8));
        p.setPen(Qt::NoPen);
        const FailureNoticeColors colors = failureNoticeColors(theme);
        p.setBrush(colors.band);
        p.drawRoundedRect(box, 4, 4);
        p.setPen(colors.text);
        p.setFont(noticeFont());
        const QFontMetricsF metrics(noticeFont());
        // The lines depend on the width alone. When arrange() has to cut the banner to the height
        // of the body, the last ones fall outside the widget and are clipped.
        const QStringList lines = linesFor(width());
        for (int i = 0; i < lines.size(); ++i)
            p.drawText(QRectF(box.left() + 8, box.top() + 6 + i * metrics.lineSpacing(), box.width() - 16,
                              metrics.lineSpacing()),
                       Qt::AlignLeft | Qt::AlignVCenter, lines.at(i));
    }

private:
    QString text_;
};

// ---------------------------------------------------------------------------
// State view

OperationsCenterWidgetStateView::OperationsCenterWidgetStateView(QWidget *parent)
    : QWidget(parent), spinner_(new BusySpinner(28, this)), compactSpinner_(new BusySpinner(20, this)),
      retry_(new QPushButton(QStringLiteral("Retry"), this)) {
    AppTheme::setRole(retry_, AppWidgetRole::outlinedButton);
    retry_->setCursor(Qt::PointingHandCursor);
    // The icon is made in the theme's text colour of this moment, so changeEvent() has to make it
    // again when the palette or style changes.
    retry_->setIcon(MaterialIcon::icon(QStringLiteral("refresh"), 18, AppUiTheme::of(this).text));
    connect(retry_, &QPushButton::clicked, this, &OperationsCenterWidgetStateView::retryRequested);
    // setState() returns early when it is given the initial values, so the first placement has to
    // happen here.
    arrange();
}

void OperationsCenterWidgetStateView::setState(OperationsCenterWidgetState state, const std::optional<QString> &message,
                                               bool hasRetry) {
    if (state == state_ && message == message_ && hasRetry == hasRetry_) return;
    state_ = state;
    message_ = message;
    hasRetry_ = hasRetry;
    arrange();
    update();
}

bool OperationsCenterWidgetStateView::isCompact() const { return operationsCenterStateViewIsCompact(QSizeF(size())); }

bool OperationsCenterWidgetStateView::isRetryOffered() const {
    // The compact layout has no place for the button, so a retry that is on offer appears only
    // once the view is large enough.
    return !isCompact() && operationsCenterStateViewOffersRetry(state_, hasRetry_);
}

// Worked out afresh by both arrange() and paintEvent(), so that the spinner and button, which are
// child widgets, line up with the painted text. For the ready state it stays empty.
OperationsCenterWidgetStateView::Placement OperationsCenterWidgetStateView::placement() const {
    Placement placed;
    if (state_ == OperationsCenterWidgetState::ready) return placed;
    const QFontMetricsF messageMetrics(stateMessageFont());
    const QString text = message();
    if (isCompact()) {
        const qreal iconSize = state_ == OperationsCenterWidgetState::loading ? 20 : 22;
        // Leaves 12 at each side and 8 between icon and text: a view 200 wide with the 22 icon has
        // 146 for the message.
        const qreal room = std::max<qreal>(0, width() - 24 - iconSize - 8);
        placed.messageLines = elidedLines(text, stateMessageFont(), room, 2);
        qreal textWidth = 0;
        for (const QString &line : placed.messageLines)
            textWidth = std::max(textWidth, messageMetrics.horizontalAdvance(line));
        // Rounded up with a pixel to spare, so that fractional text widths still fit the
        // rectangle.
        textWidth = std::ceil(textWidth) + 1;
        const qreal textHeight = placed.messageLines.size() * messageMetrics.lineSpacing();
        // Icon and text are centred as one group: in a width of 200, an icon of 22 and a text of
        // 70 make 100 with the gap, so the group starts at 50.
        const qreal left = (width() - (iconSize + 8 + textWidth)) / 2;
        placed.icon = QRectF(left, (height() - iconSize) / 2, iconSize, iconSize);
        placed.message = QRectF(left + iconSize + 8, (height() - textHeight) / 2, textWidth, textHeight);
        return placed;
    }
    const qreal columnWidth = std::min<qreal>(320, width() - 24);
    const qreal left = (width() - columnWidth) / 2;
    const qreal iconSize = state_ == OperationsCenterWidgetState::loading ? 28 : 34;
    const QFontMetricsF labelMetrics(stateLabelFont());
    placed.messageLines = elidedLines(text, stateMessageFont(), columnWidth, 4);
    const qreal labelHeight = labelMetrics.lineSpacing();
    const qreal messageHeight = placed.messageLines.size() * messageMetrics.lineSpacing();
    const bool retry = operationsCenterStateViewOffersRetry(state_, hasRetry_);
    const QSize retrySize = retry_->sizeHint();
    // Must add up the same gaps as the steps of y below, or the column is no longer centred. An
    // icon of 34, a label of 20 and a message of 30 make 100 without a button, so in a height of
    // 200 the column starts at 50.
    const qreal total = iconSize + 10 + labelHeight + 6 + messageHeight + (retry ? 14 + retrySize.height() : 0);
    // When the column is taller than the view it starts at 8 and runs over the lower edge, so the
    // icon and label stay in sight.
    qreal y = std::max<qreal>(8, (height() - total) / 2);
    placed.icon = QRectF((width() - iconSize) / 2, y, iconSize, iconSize);
    y += iconSize + 10;
    placed.label = QRectF(left, y, columnWidth, labelHeight);
    y += labelHeight + 6;
    placed.message = QRectF(left, y, columnWidth, messageHeight);
    y += messageHeight + 14;
    if (retry) placed.retry = QRectF((width() - retrySize.width()) / 2, y, retrySize.width(), retrySize.height());
    return placed;
}

void OperationsCenterWidgetStateView::arrange() {
    const Placement placed = placement();
    const bool loading = state_ == OperationsCenterWidgetState::loading;
    const bool compact = isCompact();
    spinner_->setVisible(loading && !compact);
    compactSpinner_->setVisible(loading && compact);
    // Each spinner gets its size when it is constructed, hence one for each layout. At most one is
    // visible, and only that one needs moving.
    BusySpinner *spinner = compact ? compactSpinner_ : spinner_;
    if (loading) spinner->move(placed.icon.topLeft().toPoint());
    retry_->setVisible(isRetryOffered());
    if (isRetryOffered()) retry_->setGeometry(placed.retry.toRect());
    // Screen readers get what is painted: the compact layout drops the label here too. As that
    // depends on the size, the name is set again on each resize.
    QStringList texts;
    if (state_ != OperationsCenterWidgetState::ready) {
        if (!compact) texts << operationsCenterStatePresentation(state_).label;
        texts << message();
    }
    setAccessibleName(texts.join(QLatin1Char('\n')));
}

void OperationsCenterWidgetStateView::resizeEvent(QResizeEvent *) { arrange(); }

void OperationsCenterWidgetStateView::changeEvent(QEvent *event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        retry_->setIcon(MaterialIcon::icon(QStringLiteral("refresh"), 18, AppUiTheme::of(this).text));
        update();
    }
    QWidget::changeEvent(event);
}

void OperationsCenterWidgetStateView::paintEvent(QPaintEvent *) {
    if (state_ == OperationsCenterWidgetState::ready) return;
    const AppUiTheme theme = AppUiTheme::of(this);
    // The form of arg() that takes several texts fills all places in one pass, so a message that
    // itself contains "%1" is left as it is.
    const QString look = QStringLiteral("%1|%2|%3|%4")
                             .arg(QString::number(int(state_)), message(), theme.key(),
                                  QString::number(int(isCompact())));
    QPainter painter(this);
    picture_.draw(painter, this, look, [&](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const Placement placed = placement();
        const auto presentation = operationsCenterStatePresentation(state_);
        // While loading, the spinner widget stands in the icon's place.
        if (state_ != OperationsCenterWidgetState::loading)
            MaterialIcon::paint(&p, placed.icon, presentation.icon, presentation.iconColor);
        if (!isCompact()) {
            p.setFont(stateLabelFont());
            p.setPen(theme.text);
            p.drawText(placed.label, Qt::AlignHCenter | Qt::AlignVCenter, presentation.label);
        }
        p.setFont(stateMessageFont());
        p.setPen(theme.textMuted);
        const qreal lineHeight = QFontMetricsF(stateMessageFont()).lineSpacing();
        // The compact rectangle is only as wide as its longest line and is already centred with
        // the icon, so its lines start at the left.
        const Qt::Alignment align = isCompact() ? Qt::AlignLeft : Qt::AlignHCenter;
        for (int i = 0; i < placed.messageLines.size(); ++i) {
            const QRectF line(placed.message.left(), placed.message.top() + i * lineHeight, placed.message.width(),
                              lineHeight);
            p.drawText(line, align | Qt::AlignVCenter, placed.messageLines.at(i));
        }
    });
}

// ---------------------------------------------------------------------------
// Frame

OperationsCenterWidgetFrame::OperationsCenterWidgetFrame(QWidget *parent)
    : QWidget(parent), stateView_(new OperationsCenterWidgetStateView(this)),
      notice_(new OperationsCenterNoticeBanner(this)) {
    // The rounded corners leave parts of the rectangle unpainted, so the frame must not claim to
    // fill it.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    connect(stateView_, &OperationsCenterWidgetStateView::retryRequested, this,
            &OperationsCenterWidgetFrame::retryRequested);
    // setDescription() ignores a description equal to the initial one, so that one has to reach
    // the state view here.
    stateView_->setState(description_.state, description_.message, description_.hasRetry);
    arrange();
    updateAccessibleText();
}

void OperationsCenterWidgetFrame::setDescription(const OperationsCenterWidgetFrameDescription &description) {
    if (description == description_) return;
    description_ = description;
    stateView_->setState(description_.state, description_.message, description_.hasRetry);
    // The banner needs its text before arrange() runs, because its height decides where the rest
    // of the body begins.
    notice_->setText(description_.notice.value_or(QString()));
    arrange();
    updateAccessibleText();
    // Only the header and the line under it are painted from the description; the extra 1 covers
    // that line. The children in the body ask for their own repaints.
    update(QRect(0, 0, width(), headerHeight + 1));
    // Sent last, so that a receiver finds the children already placed and the accessible text up
    // to date.
    emit descriptionChanged();
}

QString OperationsCenterWidgetFrame::noticeText() const { return notice_->text(); }

QStringList OperationsCenterWidgetFrame::noticeLines() const { return notice_->linesFor(notice_->width()); }

void OperationsCenterWidgetFrame::setContent(QWidget *content) {
    if (content_ == content) return;
    // The frame owns its content and disposes of the former one. Deleting later lets a content
    // widget be replaced from within one of its own signals. Null removes the content, and the
    // state view takes its place.
    if (content_) content_->deleteLater();
    content_ = content;
    // Qt hides a widget when it gets a new parent; arrange() decides whether it is shown again.
    if (content_) content_->setParent(this);
    arrange();
}

void OperationsCenterWidgetFrame::setTrailing(QWidget *trailing) {
    if (trailing_ == trailing) return;
    if (trailing_) {
        trailing_->removeEventFilter(this);
        trailing_->deleteLater();
    }
    trailing_ = trailing;
    if (trailing_) {
        trailing_->setParent(this);
        // Without the filter, eventFilter() would not learn that the control's size hint has
        // changed.
        trailing_->installEventFilter(this);
        trailing_->raise();
        // Needed because the new parent has hidden it; arrange() sets only the geometry of the
        // trailing control.
        trailing_->show();
    }
    arrange();
    // A trailing control can turn the header compact, which takes away the badge that the
    // accessible description reads out.
    updateAccessibleText();
    update();
}

bool OperationsCenterWidgetFrame::isShowingContent() const {
    return operationsCenterFrameShowsContent(description_.state, description_.keepChildWhenDegraded);
}

bool OperationsCenterWidgetFrame::isHeaderCompact() const {
    return operationsCenterHeaderIsCompact(trailing_ != nullptr, width());
}

QRect OperationsCenterWidgetFrame::bodyRect() const {
    // A frame 300 wide gives a body 298 wide. It ends 2 above the lower edge, where paintChrome()
    // draws the shadow. In a frame too small for a body, the sizes stop at 0.
    return QRect(1, headerHeight + 1, std::max(0, width() - 2), std::max(0, height() - headerHeight - 3));
}

bool OperationsCenterWidgetFrame::eventFilter(QObject *watched, QEvent *event) {
    // Host controls that change their size hint (a menu button gaining a
    // badge, say) are placed again.
    if (watched == trailing_ && event->type() == QEvent::LayoutRequest) arrange();
    return QWidget::eventFilter(watched, event);
}

void OperationsCenterWidgetFrame::arrange() {
    const bool showContent = isShowingContent() && content_;
    QRect body = bodyRect();
    // A long notice may take the whole body but does not reach beyond it.
    const int noticeHeight = std::min(notice_->heightFor(body.width()), body.height());
    notice_->setGeometry(body.left(), body.top(), body.width(), noticeHeight);
    notice_->setVisible(noticeHeight > 0);
    notice_->raise();
    // setTop() keeps the bottom edge, so the body shrinks instead of moving: a notice of 40 in a
    // body of 100 leaves 60 for the rest.
    body.setTop(body.top() + noticeHeight);
    if (content_) {
        // Hidden content is sized too, so it already fits when a later state shows it.
        content_->setGeometry(body);
        content_->setVisible(showContent);
    }
    stateView_->setGeometry(body);
    // Exactly one of the two fills the body. With no content set, the state view stands in even
    // when the state calls for content, and for the ready state it paints nothing.
    stateView_->setVisible(!showContent);
    if (trailing_) {
        const int padding = isHeaderCompact() ? compactHeaderPadding : headerPadding;
        const QSize hint = trailing_->sizeHint();
        trailing_->setGeometry(width() - padding - hint.width(), (headerHeight - hint.height()) / 2, hint.width(),
                               hint.height());
    }
}

void OperationsCenterWidgetFrame::resizeEvent(QResizeEvent *) {
    arrange();
    // The width decides whether the header is compact, and with it whether there is a badge to
    // read out.
    updateAccessibleText();
}

void OperationsCenterWidgetFrame::updateAccessibleText() {
    QStringList texts{description_.title};
    if (!description_.subtitle.trimmed().isEmpty()) texts << description_.subtitle.trimmed();
    setAccessibleName(texts.join(QLatin1Char('\n')));
    // The badge is told apart from the title: it reads the state.
    setAccessibleDescription(isBadgeShown() ? operationsCenterStatePresentation(badgeState()).label
                                            : QString());
}

void OperationsCenterWidgetFrame::paintEvent(QPaintEvent *) {
    const AppUiTheme theme = AppUiTheme::of(this);
    // The trailing control's position is part of the key because badge and text end to the left of
    // it, so a control that grows must bring a new picture. Without one, -1 stands in.
    const QString look = QStringLiteral("%1|%2|%3|%4|%5|%6")
                             .arg(description_.title, description_.subtitle, QString::number(int(badgeState())),
                                  QString::number(int(isHeaderCompact())),
                                  QString::number(trailing_ ? trailing_->x() : -1), theme.key());
    QPainter painter(this);
    chrome_.draw(painter, this, look, [this](QPainter &p) { paintChrome(p); });
}

void OperationsCenterWidgetFrame::paintChrome(QPainter &p) const {
    const AppUiTheme theme = AppUiTheme::of(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // A pen 1 wide on half coordinates covers whole pixels, which keeps the border sharp. The 2.5
    // at the bottom leaves two rows for the shadow.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -2.5);
    // A faint shadow: two soft steps under the card are enough at this size.
    p.setPen(Qt::NoPen);
    // The two steps overlap, so the row right under the card is darkened twice and the one below
    // it once. The panel is painted afterwards and covers the rest.
    for (int step = 2; step >= 1; --step) {
        p.setBrush(QColor(0, 0, 0, theme.isDark ? 40 : 14));
        p.drawRoundedRect(card.translated(0, step), cardRadius, cardRadius);
    }
    p.setBrush(theme.panel);
    p.setPen(QPen(theme.border, 1));
    p.drawRoundedRect(card, cardRadius, cardRadius);
    p.setPen(QPen(theme.border, 1));
    p.drawLine(QPointF(1, headerHeight + 0.5), QPointF(width() - 1, headerHeight + 0.5));

    const bool compact = isHeaderCompact();
    // The right limit moves left past the trailing control and then the badge; the text gets what
    // remains. In a width of 300 with no control and a badge of 60, the pill runs from 228 to 288,
    // the limit becomes 220 and the text has 206.
    qreal right = width() - headerPadding;
    // Reads the position arrange() gave the control, so that must have run before the header is
    // painted.
    if (trailing_) right = trailing_->x() - (compact ? compactHeaderPadding : headerPadding);
    if (!compact) {
        const OperationsCenterWidgetState state = badgeState();
        const OperationsCenterBadgeTone tone = operationsCenterBadgeTone(state);
        const qreal badge = badgeWidth(state);
        const QRectF pill(right - badge, (headerHeight - badgeHeight) / 2, badge, badgeHeight);
        p.setPen(QPen(tone.border, 1));
        p.setBrush(tone.fill);
        p.drawRoundedRect(pill, badgeHeight / 2, badgeHeight / 2);
        p.setPen(tone.text);
        p.setFont(badgeFont());
        p.drawText(pill, Qt::AlignCenter, operationsCenterStatePresentation(state).label);
        right = pill.left() - 8;
    }
    const qreal left = 14;
    const qreal room = std::max<qreal>(0, right - left);
    const QString subtitle = description_.subtitle.trimmed();
    const QFontMetricsF titleMetrics(titleFont());
    const QFontMetricsF subtitleMetrics(subtitleFont());
    // Title and subtitle are centred as one block, 2 apart: heights of 17 and 15 make 34. Without
    // a subtitle the gap goes too, and the title alone is centred.
    const qreal block = titleMetrics.height() + (subtitle.isEmpty() ? 0 : 2 + subtitleMetrics.height());
    const qreal top = (headerHeight - block) / 2;
    p.setFont(titleFont());
    p.setPen(theme.text);
    p.drawText(QRectF(left, top, room, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               titleMetrics.elidedText(description_.title, Qt::ElideRight, room));
    if (!subtitle.isEmpty()) {
        p.setFont(subtitleFont());
        p.setPen(theme.textMuted);
        p.drawText(QRectF(left, top + titleMetrics.height() + 2, room, subtitleMetrics.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, subtitleMetrics.elidedText(subtitle, Qt::ElideRight, room));
    }
}

} // namespace tovran
