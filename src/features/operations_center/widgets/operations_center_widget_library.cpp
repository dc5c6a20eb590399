/*
 * Builds the side panel that lists the kinds of monitoring objects to add and, below them, the
 * objects held outside the workspace. All data and handlers arrive through setInputs, which stores
 * them and then refreshes the panel from that stored copy. The outer frame is rebuilt only on the
 * first call or when the panel collapses or expands, while the entries are updated in place and
 * the held section is made anew each time. The frame has to come first because it creates the
 * containers the other two steps fill. Presses go back out through the handlers in the inputs, and
 * the panel changes again only at the next setInputs.
 */
#include "features/operations_center/widgets/operations_center_widget_library.h"

#include "features/operations_center/models/operations_center_widget_registry.h"
#include "features/operations_center/models/operations_center_workspace_rules.h"
#include "features/operations_center/widgets/operations_center_handler_call.h"
#include "features/operations_center/widgets/operations_center_icon_button.h"
#include "features/operations_center/widgets/operations_center_placeholder_widget.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/form_widgets.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/plain_text.h"
#include "shared/widgets/ui_font.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tovran {

namespace {

// Returned without a parent; the layout it is added to gives it one and with that an owner.
QFrame *divider() {
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setObjectName(QStringLiteral("operationsCenterDivider"));
    line->setFixedHeight(1);
    return line;
}

// One kind of monitoring object; a press adds one when adding is allowed.
class LibraryEntry : public QAbstractButton {
public:
    LibraryEntry(const OperationsCenterWidgetDefinition &definition, bool collapsed)
        : definition_(definition), collapsed_(collapsed) {
        setObjectName(QStringLiteral("operations-center-library-%1")
                          .arg(operationsCenterWidgetTypeWireValue(definition.type)));
        setFocusPolicy(Qt::StrongFocus);
        // paintEvent shows focus itself, as a 2-pixel border in the primary colour.
        setProperty("ownFocusIndicator", true);
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint on enter and leave; the fill in paintEvent depends on underMouse() and
        // would otherwise lag behind the pointer.
        setAttribute(Qt::WA_Hover);
        // The title is only painted, never set as button text, so assistive tools need it here.
        setAccessibleName(definition.title);
        // The expanded height has to hold the title line and the description, whose rectangle ends
        // at 27 + 28 = 55 pixels.
        setFixedHeight(collapsed ? 42 : 58);
    }

    // An entry that cannot be added stays enabled and focusable and still emits clicked; the click
    // handler in rebuildFrame checks isAddable() before it acts. The tooltip is for the collapsed
    // form only, where no title is painted.
    void setAddable(bool addable) {
        addable_ = addable;
        setToolTip(collapsed_ ? (addable ? definition_.title + QStringLiteral(" — Add to workspace") : definition_.title)
                              : QString());
        setCursor(addable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    bool isAddable() const { return addable_; }
    OperationsCenterWidgetType type() const { return definition_.type; }

protected:
    void paintEvent(QPaintEvent *) override {
        const AppUiTheme ui = AppUiTheme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts a 1-pixel outline on pixel centres, which keeps it sharp and
        // inside the widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(hasFocus() ? ui.primary : ui.border, hasFocus() ? 2 : 1));
        painter.setBrush(addable_ && underMouse() ? ui.panelStrong : ui.panelMuted);
        painter.drawRoundedRect(box, 4, 4);
        const QString icon = operationsCenterWidgetTypeIcon(definition_.type);
        if (collapsed_) {
            MaterialIcon::paint(&painter, QRectF((width() - 18) / 2.0, (height() - 18) / 2.0, 18, 18), icon,
                                ui.textMuted);
            return;
        }
        const QRectF iconBox(10, (height() - 32) / 2.0, 32, 32);
        painter.setPen(QPen(ui.border, 1));
        painter.setBrush(ui.panelRaised);
        painter.drawRoundedRect(iconBox, 4, 4);
        // The inset of 7.5 on each side leaves a 17-pixel icon in the 32-pixel box.
        MaterialIcon::paint(&painter, iconBox.adjusted(7.5, 7.5, -7.5, -7.5), icon, ui.primary);
        // The box ends at 10 + 32 = 42, so text starts at 52. An entry 200 pixels wide leaves 200
        // - 52 - 10 = 138 for it.
        const qreal left = iconBox.right() + 10;
        const qreal textWidth = width() - left - 10;
        const auto &rules = definition_.sizeRules;
        painter.setFont(uiFont(12.5, QFont::Bold));
        painter.setPen(ui.text);
        const QString line = QStringLiteral("%1 · %2×%3").arg(definition_.title).arg(rules.defaultWidth).arg(rules.defaultHeight);
        // The size stands at the end of the line, so a title that is too long loses the size
        // first.
        painter.drawText(QRectF(left, 7, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(line, Qt::ElideRight, int(textWidth)));
        painter.setFont(uiFont(11));
        painter.setPen(ui.textMuted);
        painter.drawText(QRectF(left, 27, textWidth, 28), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         definition_.description);
    }

private:
    OperationsCenterWidgetDefinition definition_;
    bool collapsed_;
    bool addable_ = false;
};

// A coloured round count.
class CountPill : public QWidget {
public:
    // The size is fixed here from the text, so a changed count needs a new pill. Width is the text
    // plus 12 pixels but at least the minimum; height is at least three quarters of the minimum in
    // whole numbers, so 22 gives 16.
    CountPill(QString text, Tone fill, Tone foreground, int minimum, qreal fontSize, int weight)
        : text_(std::move(text)), fill_(std::move(fill)), foreground_(std::move(foreground)), minimum_(minimum),
          fontSize_(fontSize), weight_(weight) {
        // Has to be the same font that paintEvent uses, or the text would no longer fit the
        // measured size.
        const QFontMetrics metrics(uiFont(fontSize_, weight_));
        setFixedSize(std::max(minimum_, metrics.horizontalAdvance(text_) + 12), std::max(minimum_ * 3 / 4, metrics.height() + 4));
    }
    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent *) override {
        const AppUiTheme ui = AppUiTheme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill_(ui));
        // A radius of half the height makes the ends semicircles.
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.setPen(foreground_(ui));
        painter.setFont(uiFont(fontSize_, weight_));
        painter.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    QString text_;
    Tone fill_;
    Tone foreground_;
    int minimum_;
    qreal fontSize_;
    int weight_;
};

// A box filled and bordered in theme colours.
class SectionBox : public QWidget {
public:
    // The tones are functions of the theme and are called at each paint, so a repaint after a
    // theme change picks up the new colours.
    SectionBox(Tone fill, Tone border) : fill_(std::move(fill)), border_(std::move(border)) {}

protected:
    void paintEvent(QPaintEvent *) override {
        const AppUiTheme ui = AppUiTheme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(border_(ui), 1));
        painter.setBrush(fill_(ui));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }

private:
    Tone fill_;
    Tone border_;
};

// Builds one row for a held object: icon, title, size and the restore and remove buttons. The
// caller places the returned box in a layout, which gives it its parent. Nothing here is updated
// later; rebuildUnplaced makes new rows instead.
QWidget *heldTile(const OperationsCenterLayoutItem &item, const OperationsCenterWidgetLibrary::Inputs &inputs) {
    const QString id = item.id();
    auto *box = new SectionBox([](const AppUiTheme &ui) { return ui.panel; },
                               [](const AppUiTheme &ui) { return ui.border; });
    box->setObjectName(QStringLiteral("operations-center-unplaced-%1").arg(id));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(0);
    row->addWidget(operationsCenterIcon(operationsCenterWidgetTypeIcon(item.type()), 16, [](const AppUiTheme &ui) { return ui.primary; }));
    row->addSpacing(8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *title = new ToneLabel(OperationsCenterWidgetRegistry::resolve(item.type()).title, uiFont(12.5, QFont::Bold),
                                textTone());
    texts->addWidget(title);
    texts->addWidget(new ToneLabel(QStringLiteral("%1×%2 · local").arg(item.width()).arg(item.height()), uiFont(11),
                                   mutedTone()));
    row->addLayout(texts, 1);
    // Edit mode and a handler are both required. Otherwise the button is disabled and stays
    // unconnected, so the handler copied below is never an empty one.
    const bool canRestore = inputs.editMode && bool(inputs.restore);
    const bool canRemove = inputs.editMode && bool(inputs.remove);
    auto *restore = new OperationsCenterIconButton(QStringLiteral("restore"), [](const AppUiTheme &ui) { return ui.primary; });
    restore->setObjectName(QStringLiteral("operations-center-unplaced-restore-%1").arg(id));
    restore->setEnabled(canRestore);
    restore->setLabel(canRestore ? QStringLiteral("Restore to workspace") : QStringLiteral("Switch to Edit Mode to restore"));
    auto *remove = new OperationsCenterIconButton(QStringLiteral("delete"), [](const AppUiTheme &ui) { return ui.danger; });
    remove->setObjectName(QStringLiteral("operations-center-unplaced-remove-%1").arg(id));
    remove->setEnabled(canRemove);
    remove->setLabel(canRemove ? QStringLiteral("Remove permanently") : QStringLiteral("Switch to Edit Mode to remove"));
    // Disabled buttons still explain themselves on hover.
    restore->setAttribute(Qt::WA_AlwaysShowToolTips);
    remove->setAttribute(Qt::WA_AlwaysShowToolTips);
    // Handler and id are captured by value, because the inputs and the item can be replaced by a
    // later setInputs while this row still exists. With the box as context the connection ends
    // when the box is destroyed.
    if (canRestore) QObject::connect(restore, &QToolButton::clicked, box, [fn = inputs.restore, id] { fn(id); });
    if (canRemove) QObject::connect(remove, &QToolButton::clicked, box, [fn = inputs.remove, id] { fn(id); });
    row->addWidget(restore);
    row->addWidget(remove);
    return box;
}

} // namespace

// Creates only the empty column. Entries and the held section do not exist until the first
// setInputs.
OperationsCenterWidgetLibrary::OperationsCenterWidgetLibrary(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("operations-center-widget-library"));
    column_ = new QVBoxLayout(this);
    // One pixel on each side keeps the children off the border that paintEvent draws.
    column_->setContentsMargins(1, 1, 1, 1);
    column_->setSpacing(0);
}

void OperationsCenterWidgetLibrary::setInputs(Inputs inputs) {
    // Has to be worked out before the move below, which overwrites the old collapsed value it
    // compares with.
    const bool reframe = !built_ || inputs.collapsed != inputs_.collapsed;
    inputs_ = std::move(inputs);
    if (reframe) rebuildFrame();
    rebuildEntries();
    rebuildUnplaced();
}

// Clears the column and builds header, entry list and host for the held section again. Collapsed
// and expanded forms differ in width, margins and header contents, so switching between them
// replaces the widgets rather than adjusting them. The caller must run rebuildEntries and
// rebuildUnplaced afterwards, since new entries start as not addable and the new host is empty.
void OperationsCenterWidgetLibrary::rebuildFrame() {
    built_ = true;
    while (QLayoutItem *item = column_->takeAt(0)) {
        // Out of the panel at once (a press inside may still be running), destroyed later.
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        // takeAt hands the layout item to the caller, and deleting it does not delete the widget
        // it refers to.
        delete item;
    }
    const bool collapsed = inputs_.collapsed;
    setFixedWidth(collapsed ? collapsedWidth : expandedWidth);

    auto *header = new QWidget;
    header->setFixedHeight(48);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(collapsed ? 0 : 12, 0, collapsed ? 0 : 4, 0);
    auto *toggle = new OperationsCenterIconButton(collapsed ? QStringLiteral("chevron_right") : QStringLiteral("chevron_left"),
                                                  mutedTone(), 40, 20);
    toggle->setObjectName(QStringLiteral("operations-center-library-toggle"));
    toggle->setLabel(collapsed ? QStringLiteral("Show monitoring objects") : QStringLiteral("Hide monitoring objects"));
    // Reads the handler from inputs_ at the time of the click, so a new handler takes effect even
    // when setInputs leaves the frame standing.
    connect(toggle, &QToolButton::clicked, this, [this] {
        callHandler(inputs_.toggle);
    });
    if (collapsed) {
        headerRow->addWidget(toggle, 0, Qt::AlignCenter);
    } else {
        headerRow->addWidget(operationsCenterIcon(QStringLiteral("widgets"), 18, [](const AppUiTheme &ui) { return ui.primary; }));
        headerRow->addSpacing(8);
        headerRow->addWidget(new ToneLabel(QStringLiteral("Monitoring Objects"), uiFont(14, QFont::Bold), textTone()), 1);
        headerRow->addWidget(toggle);
    }
    column_->addWidget(header);
    column_->addWidget(divider());

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the entries follow the width of the viewport; with the horizontal bar off, anything
    // wider would be out of reach.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Keeps the scroll area itself out of the tab order, so focus goes to the entries inside.
    scroll->setFocusPolicy(Qt::NoFocus);
    // From here on entries_ points to the new list, so rebuildEntries does not touch old entries
    // that still await deletion.
    entries_ = new QWidget;
    entries_->setObjectName(QStringLiteral("operationsCenterLibraryEntries"));
    auto *list = new QVBoxLayout(entries_);
    list->setContentsMargins(collapsed ? 6 : 8, 8, collapsed ? 6 : 8, 8);
    list->setSpacing(6);
    for (const auto &definition : OperationsCenterWidgetRegistry::definitions()) {
        auto *entry = new LibraryEntry(definition, collapsed);
        // The entry is always connected and asks isAddable() on each click, so rebuildEntries can
        // switch adding on or off without reconnecting.
        connect(entry, &QAbstractButton::clicked, this, [this, entry] {
            if (entry->isAddable()) callHandler(inputs_.add, entry->type());
        });
        list->addWidget(entry);
    }
    // Takes up spare height, so the fixed-height entries stay together at the top.
    list->addStretch(1);
    scroll->setWidget(entries_);
    // setWidget turns on background filling for the widget it receives, so both fills are switched
    // off after it to let the panel colour from paintEvent show through.
    scroll->viewport()->setAutoFillBackground(false);
    entries_->setAutoFillBackground(false);
    // The only stretch in the column: the list takes the height that the header and the held
    // section leave.
    column_->addWidget(scroll, 1);
    column_->addWidget(divider());

    auto *host = new QWidget;
    unplacedHost_ = new QVBoxLayout(host);
    unplacedHost_->setContentsMargins(0, 0, 0, 0);
    column_->addWidget(host);
    // The old section went away with the old host. Without this reset rebuildUnplaced would try to
    // detach a widget that is awaiting deletion or already gone.
    unplaced_ = nullptr;
}

// Keeps the entries and only updates whether they can be added, which depends on an add handler
// being present.
void OperationsCenterWidgetLibrary::rebuildEntries() {
    for (auto *entry : entries_->findChildren<QAbstractButton *>()) {
        // The cast is unchecked and holds because rebuildFrame puts no other buttons under
        // entries_. LibraryEntry has no Q_OBJECT, so qobject_cast could not check it; another kind
        // of button in this list would break the cast.
        static_cast<LibraryEntry *>(entry)->setAddable(bool(inputs_.add));
    }
}

// Replaces the whole held section, in its collapsed or expanded form, with one that matches
// inputs_. unplaced_ remembers the single top widget, so the next call can remove it again.
void OperationsCenterWidgetLibrary::rebuildUnplaced() {
    if (unplaced_) {
        unplacedHost_->removeWidget(unplaced_);
        unplaced_->hide();
        unplaced_->setParent(nullptr);
        // Deletion is deferred because a restore or remove press in this section may have led here
        // and its button is still handling the click.
        unplaced_->deleteLater();
    }
    const qsizetype count = inputs_.held.size();
    const bool holds = count > 0;
    const Tone accent = holds ? Tone([](const AppUiTheme &ui) { return ui.warning; }) : mutedTone();
    if (inputs_.collapsed) {
        auto *area = new QWidget;
        area->setObjectName(QStringLiteral("operations-center-unplaced-collapsed"));
        area->setFixedHeight(48);
        // The collapsed form shows no heading, so the tooltip carries it, with the count when
        // something is held.
        area->setToolTip(holds ? QStringLiteral("Unplaced Objects (%1)").arg(count) : QStringLiteral("Unplaced Objects"));
        area->setAccessibleName(area->toolTip());
        auto *icon = operationsCenterIcon(QStringLiteral("inventory_2"), 18, accent, area);
        // Centred by hand because the area has no layout: the 2 stands for the column's two
        // 1-pixel margins, 18 is the icon, and 15 is (48 - 18) / 2.
        icon->move((collapsedWidth - 2 - 18) / 2, 15);
        if (holds) {
            auto *badge = new CountPill(operationsCenterUnplacedBadgeText(count),
                                        [](const AppUiTheme &ui) { return ui.warning; },
                                        [](const AppUiTheme &ui) { return ui.isDark ? QColor(0x1F, 0x14, 0x02) : QColor(Qt::white); },
                                        16, 9, QFont::ExtraBold);
            badge->setParent(area);
            badge->setObjectName(QStringLiteral("operations-center-unplaced-collapsed-count"));
            // Fixes the right edge 9 pixels past the icon, so longer text grows to the left. With
            // the icon at x = 20, a 16-pixel badge starts at 31 and a 24-pixel one at 23; both end
            // at 47.
            badge->move(icon->x() + 18 + 9 - badge->width(), icon->y() - 8);
        }
        unplaced_ = area;
    } else {
        // The outer widget exists to hold the 8-pixel margin around the box, so that margin and
        // box are replaced together.
        auto *outer = new QWidget;
        auto *margin = new QVBoxLayout(outer);
        margin->setContentsMargins(8, 8, 8, 8);
        // The warning fill and border appear only while something is held; an empty section stays
        // in muted colours.
        auto *box = new SectionBox(holds ? Tone([](const AppUiTheme &ui) { return ui.warningSurface; })
                                         : Tone([](const AppUiTheme &ui) { return ui.panelMuted; }),
                                   holds ? Tone([](const AppUiTheme &ui) { return ui.warning; })
                                         : Tone([](const AppUiTheme &ui) { return ui.border; }));
        box->setObjectName(QStringLiteral("operations-center-unplaced-section"));
        margin->addWidget(box);
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(10, 10, 10, 10);
        column->setSpacing(4);
        auto *header = new QHBoxLayout;
        header->addWidget(operationsCenterIcon(QStringLiteral("inventory_2"), 16, accent));
        header->addSpacing(6);
        header->addWidget(new ToneLabel(QStringLiteral("Unplaced Objects"), uiFont(12.5, QFont::Bold), textTone()), 1);
        auto *pill = new CountPill(QString::number(count),
                                   holds ? Tone([](const AppUiTheme &ui) { return ui.warning; })
                                         : Tone([](const AppUiTheme &ui) { return ui.panelRaised; }),
                                   holds ? Tone([](const AppUiTheme &ui) { return ui.isDark ? QColor(0x1F, 0x14, 0x02) : QColor(Qt::white); })
                                         : textTone(),
                                   22, 11, QFont::Bold);
        pill->setObjectName(QStringLiteral("operations-center-unplaced-count"));
        header->addWidget(pill);
        column->addLayout(header);
        auto *text = new ToneLabel(holds ? QStringLiteral("Local unsaved holding area. Restore or permanently remove all "
                                                          "objects before saving or reloading.")
                                         : QStringLiteral("No monitoring objects are currently held."),
                                   uiFont(11.5, holds ? QFont::DemiBold : QFont::Normal), accent);
        text->setWordWrap(true);
        column->addWidget(text);
        if (holds) {
            column->addSpacing(4);
            auto *scroll = new QScrollArea;
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setWidgetResizable(true);
            scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            scroll->setFocusPolicy(Qt::NoFocus);
            auto *list = new QWidget;
            auto *rows = new QVBoxLayout(list);
            rows->setContentsMargins(0, 0, 0, 0);
            rows->setSpacing(6);
            // Rows follow the order of inputs_.held, and each gets its own copies of the handlers.
            for (const auto &item : inputs_.held) rows->addWidget(heldTile(item, inputs_));
            scroll->setWidget(list);
            scroll->viewport()->setAutoFillBackground(false);
            list->setAutoFillBackground(false);
            scroll->setMaximumHeight(180);
            // Read after the rows are added, since the hint depends on them. Rows needing 120
            // pixels get 120 and do not scroll; rows needing 400 get 180 and do.
            scroll->setMinimumHeight(std::min(180, list->sizeHint().height()));
            column->addWidget(scroll);
        }
        unplaced_ = outer;
    }
    // Adding it to the layout also makes the host its parent, so it is destroyed with the host if
    // the frame is rebuilt.
    unplacedHost_->addWidget(unplaced_);
}

void OperationsCenterWidgetLibrary::paintEvent(QPaintEvent *) {
    const AppUiTheme ui = AppUiTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ui.border, 1));
    painter.setBrush(ui.panel);
    // Only the background and border are painted here; the children draw on top, and the scroll
    // area for the entries is left unfilled for that reason.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

} // namespace tovran
