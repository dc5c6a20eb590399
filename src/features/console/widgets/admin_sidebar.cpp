/*
 * Draws the console's sidebar in two complete forms, a wide list and a narrow column of tiles,
 * both built once and stacked so that only one shows. Clicks leave through the onSelect and
 * onToggleCollapsed callbacks; the selection itself changes only when the owner passes a new
 * Config to rebuild, after which render and chooseForm bring both forms up to date. The Analytics
 * group unfolds in place in the wide form and opens as a pop-up in the narrow one. The system
 * status is fed separately, by change signals, and is written into both forms at once.
 */
#include "features/console/widgets/admin_sidebar.h"

#include "core/auth/backend_status_check.h"
#include "core/auth/session_refusal.h"
#include "features/console/models/admin_dashboard_page_index.h"
#include "features/console/models/system_status_view.h"
#include "features/console/widgets/shell_popup_menu.h"
#include "shared/theme/app_theme.h"
#include "shared/theme/console_palette.h"
#include "shared/widgets/elided_text.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/motion.h"
#include "shared/widgets/plain_text.h"
#include "shared/widgets/ui_font.h"

#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedLayout>
#include <QtMath>
#include <QVBoxLayout>

namespace tovran {

namespace {

// The sidebar keeps its own dark palette in both themes.
using namespace console_palette;
const QColor sidebarBackground = QColor::fromRgb(slate950);
const QColor selectedFill = QColor::fromRgb(blue700);
const QColor selectedChildFill = QColor::fromRgb(blue600);
const QColor idleText = QColor::fromRgb(slate300);
const QColor idleChildIcon = QColor::fromRgb(slate400);
const QColor idleDot = QColor::fromRgb(slate500);
const QColor manageApisFill = QColor::fromRgb(slate900);
const QColor manageApisBorder = QColor::fromRgb(slate700);
const QColor manageApisSelectedBorder = QColor::fromRgb(blue500);
// White at 15 of 255, about 6 percent opacity, so it lightens whatever lies beneath instead of
// replacing it.
const QColor hoverWash = QColor(255, 255, 255, 15);
const QColor toggleHover = QColor::fromRgb(slate800);
const QColor statusBorder = QColor::fromRgb(slate800);
const QColor statusFill = QColor::fromRgb(0x13, 0x1D, 0x33);
const QColor monitoringGreen = QColor::fromRgb(0x16, 0xA3, 0x4A);

constexpr int tooltipDelayMs = 300;

// Wraps a form or a list so that it scrolls vertically without a background of its own; the dark
// fill painted by AdminSidebar shows through. The scroll area takes ownership of `content`, and
// the layout it is added to then takes ownership of the scroll area. chooseForm relies on this
// nesting to get from a form back to its scroll area.
QScrollArea *transparentScrollArea(QWidget *content) {
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The sidebar's own width is the width.
    scroll->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    // Tab goes from entry to entry; the list scrolls to each by itself.
    scroll->setFocusPolicy(Qt::NoFocus);
    // A thin slate scroll bar that suits the dark sidebar in either theme.
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea { background: transparent; border: none; }"
        "QScrollBar:vertical { background: transparent; width: 6px; margin: 0px; }"
        "QScrollBar::handle:vertical { background: #334155; border-radius: 3px; min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    return scroll;
}

// A rounded box of fixed colours holding other widgets.
class StatusFrame : public QWidget {
public:
    StatusFrame(QColor fill, QColor border, qreal radius) : fill_(fill), border_(border), radius_(radius) {}

    // Equal colours return early, so a repeated call costs no repaint.
    void setColors(const QColor &fill, const QColor &border) {
        if (fill == fill_ && border == border_) return;
        fill_ = fill;
        border_ = border;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the centre of the 1-pixel border on pixel centres; without it
        // half of the line would fall outside the widget and be clipped.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(box, radius_, radius_);
        painter.fillPath(path, fill_);
        // A fully transparent border means no outline at all, which is how the collapsed status
        // badge is drawn.
        if (border_.alpha() > 0) {
            painter.setPen(QPen(border_, 1));
            painter.drawPath(path);
        }
    }

private:
    QColor fill_;
    QColor border_;
    qreal radius_;
};

void setFixedColor(QLabel *label, const QColor &color) {
    // A style sheet rule wins over the window's, whatever its theme.
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }").arg(color.name()));
}

// The font and colour are fixed here and the text is shown as plain text, so markup in a status
// sentence would appear literally.
QLabel *fixedLabel(const QString &text, const QFont &font, const QColor &color) {
    auto *label = new PlainLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    setFixedColor(label, color);
    return label;
}

// The status pill's and badge's colours for a tone: green while requests are
// answered, the error colours when they fail, slate while nothing is known.
struct StatusColors {
    QColor pillFill;
    QColor pillBorder;
    QColor pillIcon;
    QColor pillText;
    QColor badgeFill;
};

StatusColors statusColors(SystemStatusView::Tone tone) {
    switch (tone) {
    case SystemStatusView::Tone::good:
        return {QColor(34, 197, 94, 36), QColor(34, 197, 94, 90), QColor::fromRgb(0x4A, 0xDE, 0x80),
                QColor::fromRgb(0xBB, 0xF7, 0xD0), monitoringGreen};
    case SystemStatusView::Tone::failure:
        return {QColor(239, 68, 68, 40), QColor(239, 68, 68, 120), QColor::fromRgb(0xF8, 0x71, 0x71),
                QColor::fromRgb(0xFE, 0xCA, 0xCA), QColor::fromRgb(0xDC, 0x26, 0x26)};
    // Pending leaves the switch and shares the final return, so the function also has a value to
    // return for a tone outside the enumeration.
    case SystemStatusView::Tone::pending: break;
    }
    return {QColor(148, 163, 184, 30), QColor(148, 163, 184, 90), QColor::fromRgb(slate400), QColor::fromRgb(slate300),
            QColor::fromRgb(slate700)};
}

// A choice of the collapsed Analytics pop-up.
class GroupMenuItem : public ShellPopupItem {
public:
    // The -1 in the object name stands for an entry without a page. openGroupMenu skips such
    // children, so the items it creates carry real indexes.
    GroupMenuItem(const AdminSidebarDestination &entry, bool selected)
        : ShellPopupItem(48), icon_(entry.icon), label_(entry.label), selected_(selected) {
        setObjectName(QStringLiteral("admin-sidebar-menu-%1").arg(entry.index.value_or(-1)));
        setText(entry.label);
        setAccessibleName(entry.label);
    }

protected:
    // Paints an icon tile, the label and, for the current page, a check mark. This uses the
    // theme's colours and not the sidebar's fixed palette.
    void paintContent(QPainter &painter) override {
        const AppThemeData &theme = AppTheme::of(this);
        const QColor primary = theme.scheme.primary;
        QColor tileFill = primary;
        tileFill.setAlphaF(0.12f);
        if (!selected_) tileFill = theme.scheme.surfaceContainerHigh;
        const QColor iconColor = selected_ ? primary : theme.scheme.onSurfaceVariant;
        const QRectF tile(14, (height() - 36) / 2.0, 36, 36);
        QPainterPath path;
        path.addRoundedRect(tile, 8, 8);
        painter.fillPath(path, tileFill);
        MaterialIcon::paint(&painter, tile.adjusted(8, 8, -8, -8), icon_, iconColor);
        // A selected row gives up 42 pixels on the right (14 margin, 20 check mark, 8 gap), any
        // other row 14. The text starts at 14 + 36 + 12 = 62, so at a width of 250 the label has
        // 146 pixels when selected and 174 otherwise, and is elided beyond that.
        const int right = selected_ ? width() - 14 - 20 - 8 : width() - 14;
        const QFont font = uiFont(13, selected_ ? QFont::ExtraBold : QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(theme.ui.text);
        const QRectF textBox(tile.right() + 12, 0, right - tile.right() - 12, height());
        painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                         elideWithToolTip(this, label_, QFontMetricsF(font), textBox.width()));
        if (selected_) {
            MaterialIcon::paint(&painter, QRectF(width() - 14 - 20, (height() - 20) / 2.0, 20, 20),
                                QStringLiteral("check"), primary);
        }
    }

private:
    QString icon_;
    QString label_;
    bool selected_;
};

} // namespace

// The kind settles the size and the painting for good. Entries and group entries start at their
// one-line height, which resizeEvent may raise later; a toggle gets no size here, so whoever
// creates one must set it, as both form builders do.
AdminSidebarItem::AdminSidebarItem(Kind kind, const QString &icon, const QString &label, QWidget *parent)
    : QAbstractButton(parent), kind_(kind), icon_(icon), label_(label) {
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    switch (kind) {
    case Kind::entry:
    case Kind::groupHeader: setFixedHeight(40); break;
    case Kind::groupEntry: setFixedHeight(36); break;
    case Kind::tile:
    case Kind::groupTile: setFixedHeight(40); break;
    case Kind::manageApis: setFixedHeight(42); break;
    case Kind::manageApisTile: setFixedSize(44, 44); break;
    case Kind::toggle: break;
    }
    tooltipDelay_.setSingleShot(true);
    tooltipDelay_.setInterval(tooltipDelayMs);
    // The pointer may have gone or the tooltip may have been cleared during the delay, so both are
    // checked again before anything is shown.
    connect(&tooltipDelay_, &QTimer::timeout, this, [this] {
        if (!underMouse() || toolTip().isEmpty()) return;
        // Above the tile, not under the pointer.
        showPlainToolTipAbove(this, toolTip());
    });
}

void AdminSidebarItem::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    update();
}

QColor AdminSidebarItem::dotColor() const { return highlighted_ ? QColor(Qt::white) : idleDot; }

// `turns` is a fraction of a full turn: 0 leaves the chevron as drawn and 0.5 turns it by 180
// degrees for an open group. It sets the angle at once; any motion comes from the caller feeding
// it a series of values.
void AdminSidebarItem::setChevronTurns(qreal turns) {
    chevronTurns_ = turns;
    update();
}

// Tracks hovering for the painting and runs the tiles' own tooltip delay. Enter and Leave still go
// on to QAbstractButton; only the ToolTip event of a collapsed tile is swallowed, because
// otherwise Qt would show its own tooltip on top of the delayed one. The other kinds keep Qt's
// usual tooltip.
bool AdminSidebarItem::event(QEvent *event) {
    const bool delayedTooltip = kind_ == Kind::tile || kind_ == Kind::groupTile || kind_ == Kind::manageApisTile;
    switch (event->type()) {
    case QEvent::Enter:
        hovered_ = true;
        if (delayedTooltip) tooltipDelay_.start();
        update();
        break;
    case QEvent::Leave:
        hovered_ = false;
        tooltipDelay_.stop();
        update();
        break;
    case QEvent::ToolTip:
        // Collapsed tiles show their label after their own, shorter delay.
        if (delayedTooltip) return true;
        break;
    default: break;
    }
    return QAbstractButton::event(event);
}

namespace {
constexpr qreal rowLeft = 12;
constexpr qreal rowIconGap = 12;
constexpr qreal rowRight = 10;
constexpr qreal chevronRoom = 22;
constexpr int wrappedRowPadding = 8;
QFont rowFont() { return uiFont(13, QFont::DemiBold); }

// `text` split at a blank so that its first line fits `width`; one line when it fits whole or has no blank to
// break at.
QStringList wrapOnce(const QString &text, const QFontMetricsF &metrics, qreal width) {
    if (metrics.horizontalAdvance(text) <= width) return {text};
    int cut = -1;
    for (int at = text.indexOf(QLatin1Char(' ')); at > 0; at = text.indexOf(QLatin1Char(' '), at + 1)) {
        if (metrics.horizontalAdvance(text.left(at)) > width) break;
        cut = at;
    }
    if (cut < 0) return {text};
    return {text.left(cut), text.mid(cut + 1)};
}
} // namespace

// Must agree with the icon sizes paintEvent hands to paintRow, 18 for group entries and 20 for the
// other rows: resizeEvent measures the label with this value, and a difference would make the
// measured and the painted line breaks disagree.
int AdminSidebarItem::rowIconSize() const { return kind_ == Kind::groupEntry ? 18 : 20; }

// The one place that says where a row's label may go, used both for measuring and for painting.
// With a 20-pixel icon in a row 200 wide the text runs from 12 + 20 + 12 = 44 to 190, so 146
// pixels; a group header loses another 22 to its chevron and keeps 124. The width is held at zero
// or more for rows squeezed very narrow.
QRectF AdminSidebarItem::labelBox(int width, int iconSize) const {
    const qreal textLeft = rowLeft + iconSize + rowIconGap;
    qreal textRight = width - rowRight;
    if (kind_ == Kind::groupHeader) textRight -= chevronRoom;
    return QRectF(textLeft, 0, qMax<qreal>(0, textRight - textLeft), height());
}

void AdminSidebarItem::resizeEvent(QResizeEvent *event) {
    QAbstractButton::resizeEvent(event);
    // A label too long for the fixed sidebar width takes a second line
    // rather than losing its end.
    if (kind_ != Kind::entry && kind_ != Kind::groupEntry) return;
    const QFontMetricsF metrics(rowFont());
    const int lines = int(wrapOnce(label_, metrics, labelBox(width(), rowIconSize()).width()).size());
    const int oneLine = kind_ == Kind::groupEntry ? 36 : 40;
    // With a line spacing of 16 two lines want 32 + 2 * 8 = 48 pixels, more than the 40 of one
    // line. The one-line height stays the lower bound, and a row that grows wide enough again
    // returns to it.
    const int wanted = lines > 1 ? qMax(oneLine, qCeil(metrics.lineSpacing() * 2) + 2 * wrappedRowPadding) : oneLine;
    // Setting the height causes another resize event. The wanted height depends on the width
    // alone, so the second pass finds it already met and the recursion ends there.
    if (height() != wanted) setFixedHeight(wanted);
}

// Shared by the wide form's entries, group header and group entries. The hover wash appears only
// when `fill` is transparent, so a highlighted row looks the same with or without the pointer on
// it.
void AdminSidebarItem::paintRow(QPainter &painter, int iconSize, const QColor &fill, const QColor &iconColor,
                                const QColor &labelColor) {
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    if (fill.alpha() > 0) painter.fillPath(path, fill);
    else if (hovered_) painter.fillPath(path, hoverWash);
    const qreal left = rowLeft;
    MaterialIcon::paint(&painter, QRectF(left, (height() - iconSize) / 2.0, iconSize, iconSize), icon_, iconColor);
    if (kind_ == Kind::groupHeader) {
        // The chevron turns about its own centre, 19 pixels from the right edge: the origin moves
        // there and the icon is drawn around it. The saved state must come back before the label
        // is painted, or the label would be shifted and rotated as well.
        painter.save();
        const QPointF centre(width() - 10 - 9, height() / 2.0);
        painter.translate(centre);
        painter.rotate(chevronTurns_ * 360.0);
        MaterialIcon::paint(&painter, QRectF(-9, -9, 18, 18), QStringLiteral("expand_more"), iconColor);
        painter.restore();
    }
    const QFont font = rowFont();
    painter.setFont(font);
    painter.setPen(labelColor);
    const QRectF textBox = labelBox(width(), iconSize);
    const QFontMetricsF metrics(font);
    const QStringList lines = kind_ == Kind::groupHeader ? QStringList{label_} : wrapOnce(label_, metrics, textBox.width());
    // A wrapped label is drawn on one elided line as long as the row is lower than two lines of
    // text, for instance before resizeEvent has raised it. Group headers always take this path,
    // since their height stays at 40.
    if (lines.size() == 1 || height() < metrics.lineSpacing() * 2) {
        painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                         elideWithToolTip(this, label_, metrics, textBox.width()));
        return;
    }
    // Centres the pair of lines. drawText at a point expects the baseline, hence the added ascent:
    // in a 48-pixel row with a line spacing of 16 the top is 8, and the baselines lie at 8 and 24
    // plus the ascent.
    const qreal top = (height() - metrics.lineSpacing() * 2) / 2;
    painter.drawText(QPointF(textBox.left(), top + metrics.ascent()), lines[0]);
    const QString second = metrics.elidedText(lines[1], Qt::ElideRight, textBox.width());
    // Reported on every two-line paint, also when nothing is cut, because a change of width can
    // make the second line fit again.
    offerWholeTextWhileCut(this, label_, second != lines[1]);
    painter.drawText(QPointF(textBox.left(), top + metrics.lineSpacing() + metrics.ascent()), second);
}

// Each kind has its own look, but highlighting comes before hovering in all that can be
// highlighted. The toggle ignores highlighting and only reacts to the pointer.
void AdminSidebarItem::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor white(Qt::white);
    switch (kind_) {
    case Kind::entry:
    case Kind::groupHeader:
        paintRow(painter, 20, highlighted_ ? selectedFill : Qt::transparent, highlighted_ ? white : idleText,
                 highlighted_ ? white : idleText);
        break;
    case Kind::groupEntry:
        paintRow(painter, 18, highlighted_ ? selectedChildFill : Qt::transparent, highlighted_ ? white : idleChildIcon,
                 highlighted_ ? white : idleText);
        break;
    case Kind::tile:
    case Kind::groupTile: {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 8, 8);
        if (highlighted_) painter.fillPath(path, selectedFill);
        else if (hovered_) painter.fillPath(path, hoverWash);
        MaterialIcon::paint(&painter, QRectF((width() - 21) / 2.0, (height() - 21) / 2.0, 21, 21), icon_,
                            highlighted_ ? white : idleText);
        // Only the group tile carries the dot, 6 pixels wide and 6 from the right and bottom
        // edges. It turns white with the highlight, as the idle grey would stand out poorly on the
        // blue fill.
        if (kind_ == Kind::groupTile) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(dotColor());
            painter.drawEllipse(QRectF(width() - 6 - 6, height() - 6 - 6, 6, 6));
        }
        break;
    }
    case Kind::manageApis:
    case Kind::manageApisTile: {
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(box, 8, 8);
        QColor fill = highlighted_ ? selectedFill : manageApisFill;
        // This button has a solid fill even when idle, so hovering brightens that fill by a
        // quarter where the rows lay a wash over the background.
        if (!highlighted_ && hovered_) fill = fill.lighter(125);
        painter.fillPath(path, fill);
        painter.setPen(QPen(highlighted_ ? manageApisSelectedBorder : manageApisBorder, 1));
        painter.drawPath(path);
        const QColor foreground = highlighted_ ? white : idleText;
        if (kind_ == Kind::manageApisTile) {
            MaterialIcon::paint(&painter, QRectF((width() - 21) / 2.0, (height() - 21) / 2.0, 21, 21), icon_,
                                foreground);
            break;
        }
        MaterialIcon::paint(&painter, QRectF(12, (height() - 19) / 2.0, 19, 19), icon_, foreground);
        MaterialIcon::paint(&painter, QRectF(width() - 12 - 17, (height() - 17) / 2.0, 17, 17),
                            QStringLiteral("shield"), highlighted_ ? white : idleChildIcon);
        const QFont font = uiFont(13, QFont::Bold);
        painter.setFont(font);
        painter.setPen(foreground);
        // The label lies between the key icon and the shield: 41 pixels are taken on the left (12
        // + 19 + 10) and 37 on the right (12 + 17 + 8), which leaves 122 at a width of 200.
        const QRectF textBox(12 + 19 + 10, 0, width() - (12 + 19 + 10) - (12 + 17 + 8), height());
        painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                         elideWithToolTip(this, label_, QFontMetricsF(font), textBox.width()));
        break;
    }
    case Kind::toggle: {
        if (hovered_) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), 6, 6);
            painter.fillPath(path, toggleHover);
        }
        MaterialIcon::paint(&painter, QRectF((width() - 20) / 2.0, (height() - 20) / 2.0, 20, 20), icon_,
                            idleChildIcon);
        break;
    }
    }
    // Focus is shown by the application's shared ring alone: an outline of
    // the entry's own would draw a second ring inside it.
}

// The order of the steps matters. Whether the group is open is settled first and applied without
// animation once the forms exist; showSystemStatus writes to labels in both forms, so both must be
// built before it runs; render and chooseForm come last, when there are items to highlight and a
// form to pick.
AdminSidebar::AdminSidebar(Config config, std::function<void(int)> onSelect, std::function<void()> onToggleCollapsed,
                           QWidget *parent)
    : QWidget(parent), config_(config), onSelect_(std::move(onSelect)),
      onToggleCollapsed_(std::move(onToggleCollapsed)) {
    setObjectName(QStringLiteral("adminSidebar"));
    AppTheme::keepDark(this);
    isAnalyticsExpanded_ = isAnalyticsSelected();
    groupProgress_ = isAnalyticsExpanded_ ? 1 : 0;

    chevron_.setEasingCurve(QEasingCurve::InOutCubic);
    connect(&chevron_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        if (groupHeader_) groupHeader_->setChevronTurns(value.toReal());
    });
    groupReveal_.setEasingCurve(QEasingCurve::InOutCubic);
    connect(&groupReveal_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { applyGroupProgress(value.toReal()); });

    auto *stack = new QStackedLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    expandedForm_ = buildExpandedForm();
    collapsedForm_ = buildCollapsedForm();
    // Each form scrolls as a whole in a window too short for it.
    stack->addWidget(transparentScrollArea(expandedForm_));
    stack->addWidget(transparentScrollArea(collapsedForm_));
    applyGroupProgress(groupProgress_);
    if (groupHeader_) groupHeader_->setChevronTurns(isAnalyticsExpanded_ ? 0.5 : 0);
    showSystemStatus();
    statusCheck_ = new BackendStatusCheck(this);
    // Either source can change the status alone, the outcome of requests or the refusal of the
    // session, so both lead to the same slot, which reads the two afresh.
    connect(&BackendStatus::instance(), &BackendStatus::changed, this, &AdminSidebar::showSystemStatus);
    connect(&SessionRefusal::instance(), &SessionRefusal::changed, this, &AdminSidebar::showSystemStatus);
    render();
    chooseForm();
}

// Creates an item and, when the entry has a page, wires its click and records it for render.
// Without an index the item gets no click handler and no highlight from here; the caller must add
// them, as buildCollapsedForm does for the group tile. Only collapsed tiles get the label as
// tooltip, since they show no text.
AdminSidebarItem *AdminSidebar::addEntry(QVBoxLayout *column, AdminSidebarItem::Kind kind,
                                         const AdminSidebarDestination &entry) {
    auto *item = new AdminSidebarItem(kind, entry.icon, entry.label);
    const bool collapsed = kind == AdminSidebarItem::Kind::tile || kind == AdminSidebarItem::Kind::groupTile;
    if (collapsed) item->setToolTip(entry.label);
    if (entry.index) {
        // Copied because the click handler outlives the entry reference it was read from.
        const int index = *entry.index;
        item->setObjectName(QStringLiteral("admin-sidebar-%1-%2").arg(collapsed ? "tile" : "entry").arg(index));
        connect(item, &QAbstractButton::clicked, this, [this, index] {
            if (onSelect_) onSelect_(index);
        });
        // Both forms append to this list, so a page shown in each of them has two items, and
        // render highlights the two together whichever form is visible.
        pageItems_.append({item, index});
        if (index == AdminDashboardPage::monitoringWorkspace) workspaceItems_.append(item);
    }
    column->addWidget(item);
    return item;
}

// Builds the wide form from top to bottom: the collapse button, the scrolling list, the Manage
// APIs button and the status block. Only the list takes the spare height, so the parts below it
// keep their place at the bottom.
QWidget *AdminSidebar::buildExpandedForm() {
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(12, 12, 12, 14);
    column->setSpacing(10);

    auto *collapse = new AdminSidebarItem(AdminSidebarItem::Kind::toggle, QStringLiteral("keyboard_double_arrow_left"),
                                          QStringLiteral("Collapse sidebar"));
    collapse->setObjectName(QStringLiteral("admin-sidebar-collapse"));
    collapse->setFixedSize(36, 32);
    collapse->setToolTip(QStringLiteral("Collapse sidebar"));
    connect(collapse, &QAbstractButton::clicked, this, [this] {
        if (onToggleCollapsed_) onToggleCollapsed_();
    });
    column->addWidget(collapse, 0, Qt::AlignRight);

    auto *list = new QWidget;
    auto *entries = new QVBoxLayout(list);
    entries->setContentsMargins(0, 0, 0, 0);
    entries->setSpacing(6);
    // The expanded form lists the whole table; the workspace entry is hidden
    // from everyone but administrators when rendered.
    for (const AdminSidebarDestination &entry : AdminSidebarDestinations::primary()) {
        if (!entry.hasChildren()) {
            addEntry(entries, AdminSidebarItem::Kind::entry, entry);
            continue;
        }
        // There is one header pointer and one container pointer, so the table is expected to hold
        // a single group with children. With a second one, only the last would unfold, turn its
        // chevron and be highlighted.
        groupHeader_ = new AdminSidebarItem(AdminSidebarItem::Kind::groupHeader, entry.icon, entry.label);
        groupHeader_->setObjectName(QStringLiteral("admin-sidebar-analytics"));
        connect(groupHeader_, &QAbstractButton::clicked, this, &AdminSidebar::toggleAnalyticsGroup);
        entries->addWidget(groupHeader_);
        groupEntries_ = new QWidget;
        groupEntries_->setObjectName(QStringLiteral("admin-sidebar-analytics-entries"));
        auto *children = new QVBoxLayout(groupEntries_);
        children->setContentsMargins(18, 0, 0, 0);
        children->setSpacing(6);
        for (const AdminSidebarDestination &child : entry.children) {
            addEntry(children, AdminSidebarItem::Kind::groupEntry, child);
        }
        // The effect belongs to the container and fades all its children together.
        // applyGroupProgress switches it on only while the group is partly open.
        groupFade_ = new QGraphicsOpacityEffect(groupEntries_);
        groupEntries_->setGraphicsEffect(groupFade_);
        entries->addWidget(groupEntries_);
    }
    entries->addStretch(1);
    column->addWidget(transparentScrollArea(list), 1);

    // Made without addEntry, so it is not among pageItems_. Its click, highlight and visibility
    // are handled on their own, through manageApisItems_ in render.
    auto *manageApis = new AdminSidebarItem(AdminSidebarItem::Kind::manageApis, QStringLiteral("key"),
                                            QStringLiteral("Manage APIs"));
    manageApis->setObjectName(QStringLiteral("admin-sidebar-manage-apis"));
    manageApis->setToolTip(QStringLiteral("Manage third-party integrations"));
    connect(manageApis, &QAbstractButton::clicked, this, [this] {
        if (onSelect_) onSelect_(AdminDashboardPage::manageApis);
    });
    manageApisItems_.append(manageApis);
    column->addWidget(manageApis);
    column->addWidget(buildStatusBlock());
    return form;
}

// The narrow counterpart of buildExpandedForm, read from the same table so that the two forms
// offer the same pages. The group's children get no tiles; they are reached through the pop-up of
// the group's tile.
QWidget *AdminSidebar::buildCollapsedForm() {
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(8, 12, 8, 14);
    column->setSpacing(10);

    auto *expand = new AdminSidebarItem(AdminSidebarItem::Kind::toggle, QStringLiteral("keyboard_double_arrow_right"),
                                        QStringLiteral("Expand sidebar"));
    expand->setObjectName(QStringLiteral("admin-sidebar-expand"));
    expand->setFixedSize(40, 32);
    expand->setToolTip(QStringLiteral("Expand sidebar"));
    connect(expand, &QAbstractButton::clicked, this, [this] {
        if (onToggleCollapsed_) onToggleCollapsed_();
    });
    column->addWidget(expand, 0, Qt::AlignHCenter);

    auto *list = new QWidget;
    auto *tiles = new QVBoxLayout(list);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(6);
    for (const AdminSidebarDestination &entry : AdminSidebarDestinations::primary()) {
        if (entry.hasChildren()) {
            groupTile_ = addEntry(tiles, AdminSidebarItem::Kind::groupTile, entry);
            groupTile_->setObjectName(QStringLiteral("admin-sidebar-tile-analytics"));
            // The handler holds its own copy of the entry, children included, because the loop's
            // reference is gone by the time the tile is clicked.
            connect(groupTile_, &QAbstractButton::clicked, this,
                    [this, entry] { openGroupMenu(groupTile_, entry); });
        } else if (entry.index) {
            addEntry(tiles, AdminSidebarItem::Kind::tile, entry);
        }
        // An entry with neither a page nor children shows nothing.
    }
    tiles->addStretch(1);
    column->addWidget(transparentScrollArea(list), 1);

    auto *manageApis = new AdminSidebarItem(AdminSidebarItem::Kind::manageApisTile, QStringLiteral("key"),
                                            QStringLiteral("Manage APIs"));
    manageApis->setObjectName(QStringLiteral("admin-sidebar-manage-apis-tile"));
    manageApis->setToolTip(QStringLiteral("Manage APIs"));
    connect(manageApis, &QAbstractButton::clicked, this, [this] {
        if (onSelect_) onSelect_(AdminDashboardPage::manageApis);
    });
    manageApisItems_.append(manageApis);
    column->addWidget(manageApis, 0, Qt::AlignHCenter);
    column->addWidget(buildStatusBadge(), 0, Qt::AlignHCenter);
    return form;
}

// Lays out the status block with empty texts and transparent colours. Nothing meaningful shows
// until showSystemStatus has run, which the constructor sees to before it picks a form.
QWidget *AdminSidebar::buildStatusBlock() {
    auto *block = new StatusFrame(statusFill, statusBorder, 10);
    block->setObjectName(QStringLiteral("admin-sidebar-status"));
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(12, 11, 12, 12);
    column->setSpacing(6);
    column->addWidget(fixedLabel(QStringLiteral("System Status"), uiFont(12.5, QFont::Bold), Qt::white));
    statusText_ = fixedLabel(QString(), uiFont(11.5), idleChildIcon);
    statusText_->setObjectName(QStringLiteral("admin-sidebar-status-text"));
    statusText_->setWordWrap(true);
    column->addWidget(statusText_);
    statusPill_ = new StatusFrame(Qt::transparent, Qt::transparent, 12);
    statusPill_->setObjectName(QStringLiteral("admin-sidebar-status-pill"));
    statusPill_->setFixedHeight(24);
    auto *row = new QHBoxLayout(statusPill_);
    row->setContentsMargins(8, 0, 10, 0);
    row->setSpacing(5);
    statusPillIcon_ = MaterialIcon::label(QStringLiteral("check_circle"), 14, Qt::transparent);
    row->addWidget(statusPillIcon_);
    statusPillText_ = fixedLabel(QString(), uiFont(11, QFont::Bold), Qt::transparent);
    statusPillText_->setObjectName(QStringLiteral("admin-sidebar-status-pill-text"));
    row->addWidget(statusPillText_);
    column->addSpacing(2);
    column->addWidget(statusPill_, 0, Qt::AlignLeft);
    return block;
}

// The narrow form has room for an icon alone, so the wording goes into the tooltip and the
// accessible name that showSystemStatus sets.
QWidget *AdminSidebar::buildStatusBadge() {
    statusBadge_ = new StatusFrame(Qt::transparent, Qt::transparent, 10);
    statusBadge_->setObjectName(QStringLiteral("admin-sidebar-status-badge"));
    statusBadge_->setFixedSize(48, 40);
    auto *row = new QHBoxLayout(statusBadge_);
    row->setContentsMargins(0, 0, 0, 0);
    statusBadgeIcon_ = MaterialIcon::label(QStringLiteral("check"), 22, Qt::white);
    row->addWidget(statusBadgeIcon_, 0, Qt::AlignCenter);
    return statusBadge_;
}

// Writes the current status into the wide form's block and the narrow form's badge, so switching
// forms needs no refresh. It needs both forms built, as it uses their labels without a null check.
void AdminSidebar::showSystemStatus() {
    const SystemStatusView view = currentSystemStatusView();
    // Signals can arrive without a visible change, so an equal view is dropped before any style
    // sheet or icon is set again. On the first call nothing has been shown yet, and the labels are
    // filled in any case.
    if (shownStatus_ && *shownStatus_ == view) return;
    shownStatus_ = view;
    const StatusColors colors = statusColors(view.tone);
    statusText_->setText(view.text);
    // The cast holds because buildStatusBlock and buildStatusBadge create these two widgets as
    // StatusFrame; replacing either with another type would break it without a compile error.
    static_cast<StatusFrame *>(statusPill_)->setColors(colors.pillFill, colors.pillBorder);
    MaterialIcon::setOn(statusPillIcon_, view.icon, 14, colors.pillIcon);
    statusPillText_->setText(view.pill);
    setFixedColor(statusPillText_, colors.pillText);
    static_cast<StatusFrame *>(statusBadge_)->setColors(colors.badgeFill, Qt::transparent);
    const bool good = view.tone == SystemStatusView::Tone::good;
    // The pill and the badge differ in the good state only: the pill shows "check_circle", the
    // badge a bare "check". Otherwise both use the view's icon, such as "cloud_off" for an
    // unreachable backend.
    MaterialIcon::setOn(statusBadgeIcon_, good ? QStringLiteral("check") : view.icon, 22, Qt::white);
    statusBadge_->setToolTip(view.badgeText());
    statusBadge_->setAccessibleName(view.badgeText());
}

// The only way in for a new selection, collapsed flag or set of permissions. It may open the
// Analytics group but never closes it, so a group the user opened stays open when another page is
// chosen. The config is stored first because the later steps read it from the member.
void AdminSidebar::rebuild(const Config &config) {
    config_ = config;
    if (!isAnalyticsExpanded_ && adminAnalyticsExpandedOnRebuild(isAnalyticsExpanded_, config_.selectedIndex)) {
        isAnalyticsExpanded_ = true;
        animateGroup(true);
    }
    render();
    chooseForm();
}

// A click on the header only folds or unfolds the list; the selected page stays as it is.
void AdminSidebar::toggleAnalyticsGroup() {
    isAnalyticsExpanded_ = !isAnalyticsExpanded_;
    animateGroup(isAnalyticsExpanded_);
}

// Brings highlights and visibility in line with config_ and nothing else, so it can be called
// repeatedly. Both forms are updated, including the hidden one, which is therefore correct the
// moment chooseForm brings it up.
void AdminSidebar::render() {
    for (const auto &[item, index] : pageItems_) {
        // The collapsed group's children live in its pop-up, not here.
        item->setHighlighted(index == config_.selectedIndex);
    }
    if (groupHeader_) groupHeader_->setHighlighted(isAnalyticsSelected());
    // The loop above compares exact indexes, which does not cover a tile standing for several
    // pages. The group's own entry is asked instead, and its answer is set last so that it
    // prevails.
    if (groupTile_) {
        for (const AdminSidebarDestination &entry : AdminSidebarDestinations::primary()) {
            if (entry.hasChildren()) groupTile_->setHighlighted(entry.isSelected(config_.selectedIndex));
        }
    }
    for (AdminSidebarItem *item : workspaceItems_) item->setVisible(config_.showMonitoringWorkspace);
    for (AdminSidebarItem *item : manageApisItems_) {
        item->setVisible(config_.showManageApis);
        item->setHighlighted(config_.selectedIndex == AdminDashboardPage::manageApis);
    }
}

// Picks the form from the collapsed flag and the present width together. The answer can change
// with the width alone, so resizeEvent calls this too, as when the sidebar is being widened or
// narrowed step by step.
void AdminSidebar::chooseForm() {
    const bool collapsed = adminSidebarUsesCollapsedForm(config_.isCollapsed, width());
    auto *stack = static_cast<QStackedLayout *>(layout());
    // The scroll area that holds the form.
    QWidget *holder = (collapsed ? collapsedForm_ : expandedForm_)->parentWidget()->parentWidget();
    // Comparing the current widget as well covers the first call, where showsCollapsed_ may
    // already have the right value although the stack shows the other form.
    if (collapsed != showsCollapsed_ || stack->currentWidget() != holder) {
        showsCollapsed_ = collapsed;
        stack->setCurrentWidget(holder);
    }
}

// Moves the group to open or closed. Both animations are stopped first, so that a run in progress
// cannot deliver further values over the new target. The chevron and the reveal are handled apart,
// each with its own duration.
void AdminSidebar::animateGroup(bool open) {
    const qreal target = open ? 1.0 : 0.0;
    const int chevronMs = Motion::duration(200);
    const int revealMs = Motion::duration(220);
    chevron_.stop();
    groupReveal_.stop();
    // With no duration there is nothing to animate, so the final angle is set directly; the reveal
    // below does the same with its final progress.
    if (chevronMs <= 0) {
        if (groupHeader_) groupHeader_->setChevronTurns(open ? 0.5 : 0);
    } else {
        chevron_.setDuration(chevronMs);
        chevron_.setStartValue(open ? 0.0 : 0.5);
        chevron_.setEndValue(open ? 0.5 : 0.0);
        chevron_.start();
    }
    if (revealMs <= 0) {
        applyGroupProgress(target);
        return;
    }
    groupReveal_.setDuration(revealMs);
    // Starts from where the group stands now, not from an end position. A group closed again when
    // 0.6 open shrinks from 0.6 to 0 without first jumping to its full height.
    groupReveal_.setStartValue(groupProgress_);
    groupReveal_.setEndValue(target);
    groupReveal_.start();
}

// Turns a progress from 0 (closed) to 1 (open) into height and opacity; the constructor, the
// animation and the jump without animation all come through here. The value is remembered because
// animateGroup starts its next run from it.
void AdminSidebar::applyGroupProgress(qreal progress) {
    groupProgress_ = progress;
    if (!groupEntries_) return;
    // Hidden and not merely squeezed to zero height: a hidden widget takes no room or spacing in
    // the layout, and its entries drop out of the Tab order.
    if (progress <= 0) {
        groupEntries_->hide();
        return;
    }
    groupEntries_->show();
    if (progress >= 1) {
        // The cap must go once the group is open, or entries whose labels wrap onto a second line
        // later could not grow. The effect is switched off too, so the entries are painted
        // directly again.
        groupEntries_->setMaximumHeight(QWIDGETSIZE_MAX);
        groupFade_->setEnabled(false);
        return;
    }
    groupFade_->setEnabled(true);
    groupFade_->setOpacity(progress);
    // Halfway through, a group that wants 240 pixels is capped at 120 and drawn at half opacity,
    // so the entries below it slide along as it grows.
    groupEntries_->setMaximumHeight(int(groupEntries_->sizeHint().height() * progress));
}

// Builds the pop-up anew on each click, so the check mark follows the selection of that moment. A
// menu opened earlier is closed first, which leaves one at a time. A choice goes out through
// onSelect_, the same way as a click on an entry.
void AdminSidebar::openGroupMenu(AdminSidebarItem *tile, const AdminSidebarDestination &group) {
    if (groupMenu_) groupMenu_->close();
    auto *menu = new ShellPopupMenu(250, 290, this);
    menu->setObjectName(QStringLiteral("admin-sidebar-group-menu"));
    menu->setToolTip(QStringLiteral("Open ") + group.label);
    menu->setAccessibleName(QStringLiteral("Open ") + group.label);
    for (const AdminSidebarDestination &child : group.children) {
        // A child without a page could not be chosen, and the line below reads its index without
        // asking.
        if (!child.index) continue;
        menu->addItem(new GroupMenuItem(child, *child.index == config_.selectedIndex), *child.index);
    }
    connect(menu, &ShellPopupMenu::chosen, this, [this](int index) {
        if (onSelect_) onSelect_(index);
    });
    groupMenu_ = menu;
    // The menu is placed 60 pixels to the right of the tile's left edge, level with its top, in
    // screen coordinates. It is filled and connected before it opens.
    menu->popupAt(tile->mapToGlobal(QPoint(60, 0)), tile);
}

// The only background behind both forms, whose scroll areas are styled transparent.
void AdminSidebar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), sidebarBackground);
}

// The width decides which form fits, so each resize asks again; chooseForm leaves the stack alone
// when the answer is the same.
void AdminSidebar::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    chooseForm();
}

} // namespace tovran
