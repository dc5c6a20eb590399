/*
 * Draws the rounded cards, blue gradient, section titles and scrolling column that the citizen
 * pages are put together from. Colours are passed as Tone functions and called with the current
 * theme inside paintEvent, so a card stores no finished colour. The free functions hand back
 * either such tones, a colour worked out for a given theme, or a newly built widget without a
 * parent that the caller must place. The scrolling column also listens to the application's focus
 * changes and moves its own scroll bar when the focus lands inside it.
 */
#include "features/citizen/widgets/citizen_card.h"

#include "features/citizen/widgets/citizen_bottom_navigation_bar.h"
#include "shared/theme/readable_color.h"
#include "shared/widgets/form_widgets.h"
#include "shared/widgets/ui_font.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tovran {

CitizenCard::CitizenCard(Tone fill, Tone border, qreal radius, QWidget *parent)
    : QWidget(parent), fill_(std::move(fill)), border_(std::move(border)), radius_(radius) {}

void CitizenCard::setTones(Tone fill, Tone border) {
    fill_ = std::move(fill);
    border_ = std::move(border);
    update();
}

// The top left colour takes the place of the plain fill; paintEvent draws a gradient once both
// ends are set. The border is left alone.
void CitizenCard::setGradient(Tone topLeft, Tone bottomRight) {
    fill_ = std::move(topLeft);
    gradientEnd_ = std::move(bottomRight);
    update();
}

void CitizenCard::setBorderWidth(qreal width) {
    borderWidth_ = width;
    update();
}

void CitizenCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppUiTheme ui = AppUiTheme::of(this);
    // A pen is centred on its path, so half its width would fall outside the widget and be cut
    // off. A 1.4 border moves the shape in by 0.7 on each side; without a border the fill reaches
    // the edges.
    const qreal inset = border_ ? borderWidth_ / 2 : 0;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath shape;
    shape.addRoundedRect(box, radius_, radius_);
    if (fill_ && gradientEnd_) {
        QLinearGradient gradient(box.topLeft(), box.bottomRight());
        gradient.setColorAt(0, fill_(ui));
        gradient.setColorAt(1, gradientEnd_(ui));
        painter.fillPath(shape, gradient);
    } else if (fill_) {
        painter.fillPath(shape, fill_(ui));
    }
    if (border_) {
        painter.setPen(QPen(border_(ui), borderWidth_));
        painter.drawPath(shape);
    }
}

QColor citizenPageColor(const AppUiTheme &ui) { return ui.isDark ? ui.panelMuted : QColor::fromRgba(0xFFF4F7FB); }

Tone citizenCardFill() {
    return [](const AppUiTheme &ui) { return ui.isDark ? ui.panel : QColor(Qt::white); };
}

Tone citizenCardBorder() {
    return [](const AppUiTheme &ui) { return ui.isDark ? ui.border : QColor::fromRgba(0xFFE2E8F0); };
}

// In the dark theme each channel is 84% panel and 16% accent: a panel channel of 0.2 under an
// accent of 0.8 gives 0.168 + 0.128 = 0.296. The result is opaque, so text colours can be checked
// against it.
QColor citizenTint(const QColor &lightSurface, const QColor &accent, const AppUiTheme &ui) {
    if (!ui.isDark) return lightSurface;
    const qreal share = 0.16;
    const QColor base = ui.panel;
    return QColor::fromRgbF(base.redF() * (1 - share) + accent.redF() * share,
                            base.greenF() * (1 - share) + accent.greenF() * share,
                            base.blueF() * (1 - share) + accent.blueF() * share);
}

QColor citizenReadable(const QColor &accent, const QColor &background) { return readableOn(accent, background); }

// Antialiasing is left to the caller's painter. The radius of 22 has to match the clip in
// CitizenCurrentWeatherCard::paintEvent, or the icon there would be cut along a different corner.
void paintCitizenBlueCard(QPainter &painter, const QRectF &box, const AppUiTheme &ui) {
    QPainterPath shape;
    shape.addRoundedRect(box, 22, 22);
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, QColor::fromRgba(ui.isDark ? 0xFF1E3A8A : 0xFF1D4ED8));
    gradient.setColorAt(1, QColor::fromRgba(ui.isDark ? 0xFF0C4A6E : 0xFF0284C7));
    painter.fillPath(shape, gradient);
}

namespace {

// The tab pages run behind the floating bottom bar: a control that takes the
// focus is scrolled clear of it, not only into the viewport, however the
// focus came (Tab from the page or from the bar, or given back after an
// action).
class CitizenScrollArea : public QScrollArea {
public:
    static constexpr int topRoom = 16;

    CitizenScrollArea() {
        // The signal reports focus changes in the whole application, hence the test that the
        // control sits inside this page. Passing this as context ends the connection with the
        // scroll area.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
            if (now && widget() && widget()->isAncestorOf(now)) keepClearOfTheBar(now);
        });
    }

protected:
    // The focus change above has placed the control already; the scroll
    // area's own margins would put it back under the bar.
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }

private:
    void keepClearOfTheBar(QWidget *focused) {
        const QRect box(focused->mapTo(widget(), QPoint(0, 0)), focused->size());
        QScrollBar *bar = verticalScrollBar();
        // The height left for a control between the gap at the top and the bar: a viewport of 600
        // leaves 600 - 86 - 16 = 498.
        const int room = viewport()->height() - CitizenBottomNavigationBar::clearance - topRoom;
        int value = bar->value();
        const int end = box.y() + box.height();
        // With a viewport of 600 at scroll value 0, a control from 700 to 740 ends below 514, so
        // the value becomes 740 + 86 - 600 = 226. A control already between the two limits leaves
        // the value unchanged.
        if (end > value + viewport()->height() - CitizenBottomNavigationBar::clearance)
            value = end + CitizenBottomNavigationBar::clearance - viewport()->height();
        // A control taller than the room left shows its top.
        if (box.top() < value + topRoom || box.height() > room) value = box.top() - topRoom;
        // The scroll bar clamps the value to its range, so a control near either end of the page
        // needs no check here.
        bar->setValue(value);
    }
};

} // namespace

// The scroll area owns the content and the column inside it; the caller owns the scroll area.
// `column` is written without a check and must not be null.
QScrollArea *citizenScrollingColumn(const QMargins &margins, int maxWidth, QVBoxLayout **column) {
    auto *scroll = new CitizenScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page paints the app's background behind the scrolling column.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *content = new QWidget;
    auto *centring = new QHBoxLayout(content);
    centring->setContentsMargins(margins);
    auto *columnBox = new QWidget;
    columnBox->setMaximumWidth(maxWidth);
    // Stretches on both sides centre it; an aligned item would lose the
    // height its wrapped texts need at the width it gets.
    centring->addStretch(1);
    // The large stretch gives the column nearly the full width until it meets maxWidth; the rest
    // is then shared by the sides. With 1000 available and a maximum of 720, each side gets 140.
    centring->addWidget(columnBox, 1000);
    centring->addStretch(1);
    *column = new QVBoxLayout(columnBox);
    (*column)->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(content);
    return scroll;
}

QWidget *citizenSectionTitle(const QString &icon, const QString &title, const QString &subtitle) {
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(10);
    layout->addWidget(new IconTile(icon, 36, 20, [](const AppUiTheme &ui) { return ui.selected; }, nullptr,
                                   [](const AppUiTheme &ui) { return ui.onSelected; }),
                      0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto *heading = new ToneLabel(title, uiFont(16, QFont::Bold), textTone());
    heading->setWordWrap(true);
    texts->addWidget(heading);
    if (!subtitle.isEmpty()) {
        auto *caption = new ToneLabel(subtitle, uiFont(12.5), mutedTone());
        caption->setWordWrap(true);
        texts->addWidget(caption);
    }
    layout->addLayout(texts, 1);
    // A lone title is centred against the 36 high icon tile. The alignment can be set only once
    // the texts are in the layout.
    if (subtitle.isEmpty()) layout->setAlignment(texts, Qt::AlignVCenter);
    return row;
}

QLabel *citizenWhiteLabel(const QString &text, const QFont &font) {
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    // The transparent background lets the card painted behind the label show through.
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    return label;
}

} // namespace tovran
