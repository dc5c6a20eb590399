/*
 * Small parts for the analytics cards: lines and paragraphs of text, chips, icon buttons, pills
 * and an error strip, with two helpers that fill combo boxes. The custom painting looks up theme
 * colours at paint time, so a repaint is enough to follow a theme switch. Setters that affect size
 * also tell the layout, and measuring and painting use the same fonts so that they agree. Text
 * that is cut keeps its full wording in the tooltip, which is refreshed once the width is known.
 * The combo helpers block signals while they write, so showing a stored selection is not mistaken
 * for a user's choice.
 */
#include "features/analytics/widgets/analytics_card_parts.h"

#include "features/analytics/models/analytics_station_choices.h"
#include "shared/widgets/load_state.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/ui_font.h"
#include "shared/theme/readable_color.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QSignalBlocker>

#include <cmath>
#include <QPainter>
#include <QPainterPath>

namespace tovran {

AnalyticsLine::AnalyticsLine(const QString &text, qreal size, int weight, DashboardColor color, QWidget *parent)
    : DashboardText(text, size, weight, std::move(color), parent) {
    setExpanding(true);
}

// The tooltip depends on the text as well as the width, so change the text through this method;
// setText alone would leave the old tooltip in place until the next resize.
void AnalyticsLine::setLineText(const QString &text) {
    setText(text);
    updateToolTip();
}

void AnalyticsLine::resizeEvent(QResizeEvent *event) {
    DashboardText::resizeEvent(event);
    updateToolTip();
}

void AnalyticsLine::updateToolTip() {
    // The comparison keeps fractions: text 180.4 wide in a 180 pixel line counts as cut, while
    // text of exactly 180 does not.
    const bool cut = QFontMetricsF(textFont()).horizontalAdvance(text()) > width();
    setToolTip(cut ? text() : QString());
}

AnalyticsChip::AnalyticsChip(const QString &text, QWidget *parent) : QAbstractButton(parent) {
    setText(text);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Both sizeHint and paintEvent read this font back through font(), so the measured width fits
    // the drawn text.
    setFont(uiFont(12.5, QFont::DemiBold));
}

// A click does not change the look by itself: whoever handles the click must call this on the
// chips concerned.
void AnalyticsChip::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

QSize AnalyticsChip::sizeHint() const {
    // The cast drops the fraction before the padding is added: text 60.7 wide gives 60 + 28 = 88,
    // about 14 pixels on each side.
    return {int(QFontMetricsF(font()).horizontalAdvance(text())) + 28, 32};
}

void AnalyticsChip::enterEvent(QEnterEvent *event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void AnalyticsChip::leaveEvent(QEvent *event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void AnalyticsChip::paintEvent(QPaintEvent *) {
    const AppUiTheme ui = AppUiTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half pixel inset puts the 1 pixel border on pixel centres; without it the line would
    // blur over two rows and lose its outer half at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 8, 8);
    QColor fill = selected_ ? ui.selected : ui.panel;
    // Selection wins over hover, so a selected chip keeps its fill under the pointer.
    if (hovered_ && !selected_) fill = ui.panelRaised;
    painter.fillPath(shape, fill);
    // The border stays as it is under focus: the application's shared ring
    // shows it, and a primary border would be a second ring inside that one.
    painter.setPen(QPen(selected_ ? ui.selected : ui.borderStrong, 1));
    painter.drawPath(shape);
    painter.setPen(selected_ ? ui.onSelected : ui.text);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

AnalyticsIconButton::AnalyticsIconButton(const QString &icon, const QString &toolTip, QWidget *parent)
    : QToolButton(parent), icon_(icon) {
    setToolTip(toolTip);
    // The button shows only an icon, so a screen reader needs the tooltip text as its name.
    setAccessibleName(toolTip);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Tied to the icon's place in paintEvent: a 20 pixel icon at offset 8 is centred because (36 -
    // 20) / 2 = 8. Change both together.
    setFixedSize(36, 36);
    // Makes Qt repaint when the pointer enters or leaves, which the underMouse() test in
    // paintEvent relies on.
    setAttribute(Qt::WA_Hover);
}

void AnalyticsIconButton::paintEvent(QPaintEvent *) {
    const AppUiTheme ui = AppUiTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (isDown() || underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ui.panelStrong);
        painter.drawEllipse(box);
    }
    // Focus is the application's shared ring's to show: a circle of the
    // button's own would be a second ring inside it.
    MaterialIcon::paint(&painter, QRectF(8, 8, 20, 20), icon_, ui.textMuted);
}

AnalyticsPill::AnalyticsPill(qreal fontSize, QWidget *parent) : QWidget(parent), fontSize_(fontSize) {
    // A fixed policy gives the pill exactly its sizeHint, so a change of text or width must call
    // updateGeometry to take effect.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void AnalyticsPill::setPill(const QString &text, const QColor &color, qreal tint) {
    if (text == text_ && color == color_ && tint == tint_) return;
    text_ = text;
    color_ = color;
    tint_ = tint;
    // The new text may fit where the old one did not. paintEvent only ever sets a tooltip, so the
    // old one is cleared here.
    setToolTip(QString());
    updateGeometry();
    update();
}

// A width of 0 or less goes back to sizing by the text.
void AnalyticsPill::setFixedPillWidth(int width) {
    fixedWidth_ = width;
    updateGeometry();
}

QSize AnalyticsPill::sizeHint() const {
    const QFontMetrics metrics(uiFont(fontSize_, QFont::Bold));
    // Text 40 wide gives a 60 pixel pill. Painting takes off 1 for the border inset and 16 for the
    // sides, which leaves 43, so the text is not elided. A fixed width has no such margin and may
    // cut it.
    const int width = fixedWidth_ > 0 ? fixedWidth_ : metrics.horizontalAdvance(text_) + 20;
    return {width, metrics.height() + 8};
}

void AnalyticsPill::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor under = dashboardThemeColor(this, DashboardThemeColor::surface);
    QColor fill = color_;
    fill.setAlphaF(tint_);
    // A set background replaces the tinted fill entirely, alpha included; color_ then serves only
    // as the wanted text colour.
    if (background_) fill = background_->resolve(this);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(path, fill);
    // The tint lies over the card's surface: read the text against both together.
    const QColor shown = QColor::fromRgbF(under.redF() * (1 - fill.alphaF()) + fill.redF() * fill.alphaF(),
                                          under.greenF() * (1 - fill.alphaF()) + fill.greenF() * fill.alphaF(),
                                          under.blueF() * (1 - fill.alphaF()) + fill.blueF() * fill.alphaF());
    const QFont font = uiFont(fontSize_, QFont::Bold);
    painter.setFont(font);
    // The mix is made per channel: a surface of 1.0 under a fill of 0.2 at alpha 0.25 gives 0.75 +
    // 0.05 = 0.80, and the text must be readable on that.
    painter.setPen(readableOn(color_, shown));
    const QRectF textBox = box.adjusted(8, 0, -8, 0);
    const QString shownText = QFontMetricsF(font).elidedText(text_, Qt::ElideRight, textBox.width());
    painter.drawText(textBox, Qt::AlignCenter, shownText);
    if (shownText != text_ && toolTip() != text_) setToolTip(text_);
}

AnalyticsParagraph::AnalyticsParagraph(qreal size, int weight, DashboardColor color, int maxLines, QWidget *parent)
    : QWidget(parent), font_(uiFont(size, weight)), color_(std::move(color)), maxLines_(maxLines) {
    // Ignoring the width hint keeps long text from widening its card. The layout picks the width
    // and then asks heightForWidth, which it does only because the policy carries the flag.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void AnalyticsParagraph::setText(const QString &text) {
    if (text == text_) return;
    text_ = text;
    updateGeometry();
    update();
}

void AnalyticsParagraph::setColor(DashboardColor color) {
    color_ = std::move(color);
    update();
}

// Measuring and painting both break lines here, so the height reserved matches the lines drawn.
QStringList AnalyticsParagraph::linesFor(int width) const { return lines_.lines(text_, font_, width, maxLines_); }

int AnalyticsParagraph::heightForWidth(int width) const {
    // Empty text still takes one line, so the paragraph does not collapse to zero height.
    const int count = std::max<int>(1, linesFor(width).size());
    // Rounded up: two lines of 17.3 need 34.6, so 35 pixels; rounding down would clip the last
    // line.
    return int(std::ceil(QFontMetricsF(font_).lineSpacing() * count));
}

// Before the first layout the width may be tiny, and wrapping to it would ask for a very tall
// widget, so the height is measured at 200 or wider.
QSize AnalyticsParagraph::sizeHint() const { return {200, heightForWidth(std::max(width(), 200))}; }

QSize AnalyticsParagraph::minimumSizeHint() const { return {20, heightForWidth(std::max(width(), 200))}; }

void AnalyticsParagraph::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setFont(font_);
    painter.setPen(color_.resolve(this));
    const QStringList lines = linesFor(width());
    const qreal step = QFontMetricsF(font_).lineSpacing();
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(QRectF(0, i * step, width(), step), Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
    // An ellipsis ending the last line is taken as the sign of a cut, so text that itself ends in
    // one gets the tooltip too.
    const bool cut = !lines.isEmpty() && lines.last().endsWith(QChar(0x2026));
    setToolTip(cut ? text_ : QString());
}

// The parameter is moved into look_ before the body runs, so the body must read look_ and not
// look.
AnalyticsErrorStrip::AnalyticsErrorStrip(Look look, QWidget *parent) : QWidget(parent), look_(std::move(look)) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 2, 6, 2);
    row->setSpacing(8);
    icon_ = new DashboardIcon(look_.icon, 18, DashboardThemeColor::onSurface);
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    icon_->setVisible(!look_.icon.isEmpty());
    text_ = new AnalyticsLine(QString(), 13, QFont::DemiBold, DashboardThemeColor::onSurface);
    row->addWidget(text_, 1);
    // Without this option there is no Retry button, which is why setMessage tests the pointer. The
    // strip only emits retryRequested; reloading is up to its owner.
    if (look_.retry) {
        retry_ = new QPushButton(QStringLiteral("Retry"));
        styleButton(retry_, ButtonKind::text, QStringLiteral("refresh"));
        connect(retry_, &QPushButton::clicked, this, &AnalyticsErrorStrip::retryRequested);
        row->addWidget(retry_);
    }
    signInAgain_ = new QPushButton;
    styleButton(signInAgain_, ButtonKind::text);
    connect(signInAgain_, &QPushButton::clicked, this, [this] { SignInAgain::run(this); });
    row->addWidget(signInAgain_);
    signInAgain_->hide();
}

void AnalyticsErrorStrip::setMessage(const QString &message) {
    text_->setLineText(look_.prefix + message + look_.suffix);
    // The rule is worked out from the bare message, since the prefix and suffix are only for
    // display.
    const LoadPresentation rule = presentLoad(loadFacts(false, true, message));
    signInAgain_->setText(rule.actionText);
    signInAgain_->setVisible(rule.signInAgain);
    // The two buttons exclude each other: when signing in again is called for, Retry is hidden.
    if (retry_) retry_->setVisible(!rule.signInAgain);
    update();
}

QString AnalyticsErrorStrip::text() const { return text_->text(); }

void AnalyticsErrorStrip::paintEvent(QPaintEvent *) {
    const AppUiTheme ui = AppUiTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    const QColor fill = look_.fill(ui);
    painter.fillPath(path, fill);
    painter.setPen(QPen(look_.border(ui), 1));
    painter.drawPath(path);
    // Colours are looked up here, so a theme switch needs no rebuild.
    const QColor foreground = readableOn(look_.foreground(ui), fill);
    // Changing child widgets while painting can cause another paint, so they are touched only when
    // the colour differs, which lets the repaints settle.
    if (text_->color() != foreground) {
        text_->setColor(foreground);
        icon_->setIcon(look_.icon, foreground);
    }
}

void selectComboValue(QComboBox *field, const QString &value) {
    const QSignalBlocker block(field);
    // A value that is not in the list gives index -1, which leaves the field with no selection.
    field->setCurrentIndex(field->findData(value));
}

void fillAnalyticsStationField(QComboBox *field, const QList<StationManagementModel> &choices, const QString &viewBy,
                               const std::optional<QString> &stationId, const QString &stationHint,
                               const QString &citywideHint) {
    // Clearing, adding and selecting would each be able to signal a change of station while the
    // list is only half built.
    const QSignalBlocker block(field);
    field->clear();
    // The id travels as item data, so later lookups do not depend on how the label is worded.
    for (const StationManagementModel &choice : choices)
        field->addItem(analyticsStationChoiceLabel(choice, false), choice.stationId);
    const bool stationView = viewBy == AnalyticsQuery::station;
    field->setEnabled(stationView);
    field->setPlaceholderText(stationView ? stationHint : citywideHint);
    // Index -1 brings up the placeholder. It applies outside the station view even if a station is
    // stored, when none is chosen, and when the stored id is no longer among the choices.
    field->setCurrentIndex(stationView && stationId ? field->findData(*stationId) : -1);
    // A long station name is cut by the field; its whole label stays one hover away.
    field->setToolTip(field->currentText());
}

} // namespace tovran
