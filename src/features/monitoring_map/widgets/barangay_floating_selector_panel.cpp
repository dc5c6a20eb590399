/*
 * Shows a small card in which a barangay is searched for and picked, and reports the pick, a
 * cleared choice or a close through callbacks its owner sets. The first show starts an
 * asynchronous load of the boundaries. The load's start, its end and each change of the search
 * text all go through refilter, which alone decides whether the spinner, a message or the list is
 * visible. The list's model holds only the names that match, while the mark on the chosen one is
 * drawn by the delegate.
 */
#include "features/monitoring_map/widgets/barangay_floating_selector_panel.h"

#include "features/monitoring_map/widgets/map_card_painting.h"
#include "features/monitoring_map/models/barangay_focus_rules.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/busy_spinner.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/plain_text.h"
#include "shared/widgets/ui_font.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace tovran {

namespace {
// A row is 34 + 6 = 40 high; the gap belongs to the row and is left unpainted below the entry's
// box.
constexpr int entryHeight = 34;
constexpr int entryGap = 6;
// Room around the list for the application's focus ring, which otherwise
// lies over the entries' edges.
constexpr int ringRoom = 3;
} // namespace

// One barangay of the picker: a symbol and the name; the chosen one filled.
class BarangayEntryDelegate : public QStyledItemDelegate {
public:
    // The choice is fixed for the delegate's lifetime, so a different one needs a new delegate to
    // be marked.
    BarangayEntryDelegate(std::optional<QString> chosen, QObject *parent)
        : QStyledItemDelegate(parent), chosen_(std::move(chosen)) {}

    bool isChosen(const QString &name) const { return isBarangaySelected(chosen_, name); }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override {
        return {option.rect.width(), entryHeight + entryGap};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        const AppUiTheme ui = AppUiTheme::of(option.widget);
        const QString name = index.data(Qt::DisplayRole).toString();
        const bool chosen = isChosen(name);
        const QRectF box = QRectF(option.rect.adjusted(0, 0, -1, -entryGap));
        const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
        MapCardPainting::paintCard(*painter, box, chosen ? ui.selected : (hovered ? ui.panelStrong : ui.panelMuted),
                                   chosen ? ui.primary : ui.border, 6);
        // The ring also needs the list itself to hold the keyboard focus. Its pen is 2 wide on a
        // line inset by 1, which keeps it inside the box.
        if (option.state.testFlag(QStyle::State_HasFocus) && option.widget && option.widget->hasFocus()) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(QPen(ui.primary, 2));
            painter->drawRoundedRect(box.adjusted(1, 1, -1, -1), 5, 5);
            painter->restore();
        }
        const QRectF icon(box.left() + 10, box.center().y() - 9, 18, 18);
        MaterialIcon::paint(painter, icon, chosen ? QStringLiteral("check_circle") : QStringLiteral("place"),
                            chosen ? ui.onSelected : ui.textMuted);
        // The text starts 8 after the symbol and stops 10 short of the box. In a box 260 wide the
        // symbol ends at 28, so the name runs from 36 to 250.
        MapCardPainting::paintLine(*painter, QRectF(icon.right() + 8, box.top(), box.right() - icon.right() - 18, box.height()),
                                   name, uiFont(12, chosen ? QFont::ExtraBold : QFont::DemiBold),
                                   chosen ? ui.onSelected : ui.text);
    }

private:
    std::optional<QString> chosen_;
};

BarangayFloatingSelectorPanel::BarangayFloatingSelectorPanel(const std::optional<QString> &chosen, Loader loader,
                                                             QWidget *parent)
    : QWidget(parent), chosen_(chosen), loader_(std::move(loader)) {
    setObjectName(QStringLiteral("barangaySelectorPanel"));
    // The width is used again as a plain number where the search field's clear button is placed;
    // change both together.
    setFixedSize(290, 300);
    // An empty loader is replaced here, so load can call it without a check.
    if (!loader_) loader_ = [] { return BarangayGeoJsonService::loadFromAsset(); };

    // The list's ring room comes out of the card's padding, so the entries
    // stay in line with the rows above them.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12 - ringRoom, 12, 12 - ringRoom, 12 - ringRoom);
    column->setSpacing(10);
    // Gives the rows above the list their 3 back at each side: 9 + 3 makes the full padding of 12.
    const auto inLine = [](QBoxLayout *row) { row->setContentsMargins(ringRoom, 0, ringRoom, 0); };

    auto *header = new QHBoxLayout;
    inLine(header);
    header->setSpacing(8);
    titleIcon_ = new QLabel;
    header->addWidget(titleIcon_);
    title_ = new PlainLabel(QStringLiteral("Barangay Focus"));
    title_->setFont(uiFont(13, QFont::ExtraBold));
    header->addWidget(title_, 1);
    close_ = new QToolButton;
    close_->setObjectName(QStringLiteral("barangaySelectorClose"));
    close_->setToolTip(QStringLiteral("Close"));
    close_->setAccessibleName(QStringLiteral("Close"));
    close_->setAutoRaise(true);
    close_->setCursor(Qt::PointingHandCursor);
    // The callback is looked up at the click, so the owner may set it after construction; while it
    // is unset the button does nothing.
    connect(close_, &QToolButton::clicked, this, [this] {
        if (onClose) onClose();
    });
    header->addWidget(close_);
    column->addLayout(header);

    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("barangaySearch"));
    search_->setPlaceholderText(QStringLiteral("Search barangay..."));
    search_->setAccessibleName(QStringLiteral("Search barangay"));
    search_->setFixedHeight(36);
    search_->setClearButtonEnabled(false);
    // The symbol and the clear button are children of the field, placed by hand over its ends. The
    // field's style sheet pads the text clear of both.
    searchIcon_ = new QLabel(search_);
    searchIcon_->setAttribute(Qt::WA_TransparentForMouseEvents);
    searchIcon_->setGeometry(9, 9, 18, 18);
    searchClear_ = new QToolButton(search_);
    searchClear_->setObjectName(QStringLiteral("barangaySearchClear"));
    searchClear_->setToolTip(QStringLiteral("Clear"));
    searchClear_->setAccessibleName(QStringLiteral("Clear search"));
    searchClear_->setAutoRaise(true);
    searchClear_->setCursor(Qt::PointingHandCursor);
    searchClear_->setFixedSize(24, 24);
    // The field is 290 - 2 * 12 = 266 wide, so the 24 wide button at x = 236 ends 6 before its
    // right edge.
    searchClear_->move(290 - 24 - 24 - 6, 6);
    searchClear_->hide();
    // Clearing the text runs refilter through textChanged, which hides this button; the focus then
    // goes to the field so that typing can continue.
    connect(searchClear_, &QToolButton::clicked, this, [this] {
        search_->clear();
        search_->setFocus();
    });
    connect(search_, &QLineEdit::textChanged, this, [this] { refilter(); });
    // Enter (the search action) chooses the only match; with several it moves
    // on to the list, on its first entry.
    connect(search_, &QLineEdit::returnPressed, this, [this] {
        // No names count as shown while the spinner or a message is up, so Enter cannot choose
        // from a list that is not visible.
        if (shownNames().size() == 1) {
            choose(model_->index(0, 0));
            return;
        }
        // The model is empty while loading, after a failed load and when nothing matches; Enter
        // then leaves the focus in the field.
        if (model_->rowCount() == 0) return;
        list_->setCurrentIndex(model_->index(0, 0));
        list_->setFocus();
    });
    auto *searchRow = new QHBoxLayout;
    inLine(searchRow);
    searchRow->addWidget(search_);
    column->addLayout(searchRow);

    clearSelection_ = new QPushButton(QStringLiteral("Clear selection"));
    clearSelection_->setObjectName(QStringLiteral("barangayClearSelection"));
    clearSelection_->setCursor(Qt::PointingHandCursor);
    clearSelection_->setFlat(true);
    connect(clearSelection_, &QPushButton::clicked, this, [this] {
        if (onClear) onClear();
    });
    auto *clearRow = new QHBoxLayout;
    inLine(clearRow);
    clearRow->addWidget(clearSelection_);
    clearRow->addStretch(1);
    column->addLayout(clearRow);

    // The order in which pages are added is their index: 0 the spinner, 1 the message, 2 the list.
    // The refilter, shownNames and listMessage methods rely on these numbers.
    area_ = new QStackedWidget;
    area_->setContentsMargins(ringRoom, ringRoom, ringRoom, ringRoom);
    auto *spinnerHolder = new QWidget;
    auto *spinnerBox = new QVBoxLayout(spinnerHolder);
    spinner_ = new BusySpinner(22);
    spinnerBox->addWidget(spinner_, 0, Qt::AlignCenter);
    area_->addWidget(spinnerHolder);
    message_ = new PlainLabel;
    message_->setObjectName(QStringLiteral("barangayListMessage"));
    message_->setFont(uiFont(12));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    area_->addWidget(message_);
    list_ = new QListView;
    list_->setObjectName(QStringLiteral("barangayList"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Holds because the delegate gives each row the same height; entries of differing heights
    // would need this off.
    list_->setUniformItemSizes(true);
    list_->setMouseTracking(true);
    // The chosen barangay is not a selection of the view: the delegate marks it, and the keyboard
    // moves only the current entry.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->viewport()->setAutoFillBackground(false);
    // See-through over the card; a style sheet here would also restyle the
    // scroll bar away from the application's own.
    QPalette listPalette = list_->palette();
    listPalette.setColor(QPalette::Base, Qt::transparent);
    list_->setPalette(listPalette);
    list_->viewport()->setAttribute(Qt::WA_Hover);
    model_ = new QStringListModel(this);
    list_->setModel(model_);
    delegate_ = new BarangayEntryDelegate(chosen_, this);
    list_->setItemDelegate(delegate_);
    connect(list_, &QListView::clicked, this, &BarangayFloatingSelectorPanel::choose);
    // The panel sees the list's key presses before the list does, which lets Enter and Space
    // choose an entry.
    list_->installEventFilter(this);
    area_->addWidget(list_);
    column->addWidget(area_, 1);

    // The close button comes last in the tab order although it sits in the header, so the keyboard
    // goes from the search to the list first.
    setTabOrder(search_, clearSelection_);
    setTabOrder(clearSelection_, list_);
    setTabOrder(list_, close_);
    // Has to follow the creation of the widgets, since it sets colours and symbols on them without
    // null checks.
    restyle();
}

// The flag tells a load that resumes during destruction to stop, should its guarded pointer not be
// cleared yet.
BarangayFloatingSelectorPanel::~BarangayFloatingSelectorPanel() { disposed_ = true; }

void BarangayFloatingSelectorPanel::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // One load per panel: hiding and showing it again keeps the result of the first.
    if (loadStarted_) return;
    loadStarted_ = true;
    auto task = load();
    Q_UNUSED(task);
}

QCoro::Task<void> BarangayFloatingSelectorPanel::load() {
    // The panel can be deleted while the load is suspended, so the coroutine keeps a guarded
    // pointer to test when it resumes.
    QPointer<BarangayFloatingSelectorPanel> self(this);
    loading_ = true;
    refilter();
    std::optional<QList<BarangayMapPolygon>> loaded;
    // An exception from the loader leaves the result without a value, which is then handled as a
    // failed load instead of leaving the spinner running.
    try {
        auto task = loader_();
        loaded = co_await std::move(task);
    } catch (...) {
    }
    // The pointer is tested first, because reading a member of a deleted panel would touch freed
    // memory. Nothing after the wait may use the panel before this line.
    if (!self || disposed_) co_return;
    loading_ = false;
    failed_ = !loaded.has_value();
    if (loaded) boundaries_ = std::move(*loaded);
    refilter();
}

// Loading goes before failure, and failure before the names. Text typed during the load is not
// lost: the call at its end filters by whatever the field then holds.
void BarangayFloatingSelectorPanel::refilter() {
    searchClear_->setVisible(!search_->text().trimmed().isEmpty());
    if (loading_) {
        area_->setCurrentIndex(0);
        return;
    }
    if (failed_) {
        message_->setText(QStringLiteral("Unable to load barangays."));
        area_->setCurrentIndex(1);
        return;
    }
    const QStringList names = filterBarangays(boundaries_, search_->text());
    // Set even when no name matches, so the model does not keep the rows of an earlier search
    // behind the message.
    model_->setStringList(names);
    if (names.isEmpty()) {
        message_->setText(QStringLiteral("No barangay found."));
        area_->setCurrentIndex(1);
        return;
    }
    area_->setCurrentIndex(2);
}

// Answers by the visible page and not by the model alone, so it is empty whenever the spinner or a
// message shows.
QStringList BarangayFloatingSelectorPanel::shownNames() const {
    return area_->currentIndex() == 2 ? model_->stringList() : QStringList();
}

QString BarangayFloatingSelectorPanel::listMessage() const {
    return area_->currentIndex() == 1 ? message_->text() : QString();
}

QStringList BarangayFloatingSelectorPanel::markedNames() const {
    QStringList marked;
    for (const QString &name : shownNames())
        if (delegate_->isChosen(name)) marked << name;
    return marked;
}

// Only reports the name; closing the panel or moving the mark is left to the callback. The index
// is invalid when Enter is pressed in a list without a current entry, and nothing is reported.
void BarangayFloatingSelectorPanel::choose(const QModelIndex &index) {
    if (!index.isValid()) return;
    const QString name = index.data(Qt::DisplayRole).toString();
    if (onChosen) onChosen(name);
}

bool BarangayFloatingSelectorPanel::eventFilter(QObject *watched, QEvent *event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            choose(list_->currentIndex());
            // Consumed here so that the list does not handle the same key as well; other keys,
            // such as the arrows, go on to it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Escape pressed in a child arrives here when that child leaves it unhandled, so it closes the
// panel from the search field too.
void BarangayFloatingSelectorPanel::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        if (onClose) onClose();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool BarangayFloatingSelectorPanel::event(QEvent *event) {
    // The symbols and style sheets hold fixed colours and have to be made again for a new theme.
    // Since restyle changes only the children's palettes and style sheets, it does not set off
    // this event on the panel again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) restyle();
    return QWidget::event(event);
}

void BarangayFloatingSelectorPanel::restyle() {
    const AppUiTheme ui = AppUiTheme::of(this);
    MaterialIcon::setOn(titleIcon_, QStringLiteral("location_city"), 20, ui.primary);
    QPalette titlePalette = title_->palette();
    titlePalette.setColor(QPalette::WindowText, ui.text);
    title_->setPalette(titlePalette);
    close_->setIcon(MaterialIcon::icon(QStringLiteral("close"), 18, ui.textMuted));
    MaterialIcon::setOn(searchIcon_, QStringLiteral("search"), 18, ui.textMuted);
    searchClear_->setIcon(MaterialIcon::icon(QStringLiteral("clear"), 16, ui.textMuted));
    // The focused border is 1 wider and the padding 1 smaller, so the text stays put: 1 + 32 and 2
    // + 31 both start it at 33, clear of the symbol that ends at 27. On the right it stops at 266
    // - 31 = 235, just before the clear button.
    search_->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3;"
                                          " border-radius: 6px; padding: 0 30px 0 32px; }"
                                          "QLineEdit:focus { border: 2px solid %4; padding: 0 29px 0 31px; }")
                               .arg(ui.panelMuted.name(), ui.text.name(), ui.border.name(), ui.primary.name()));
    clearSelection_->setIcon(MaterialIcon::icon(QStringLiteral("refresh"), 16, ui.primary));
    clearSelection_->setFont(uiFont(12, QFont::Bold));
    clearSelection_->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid"
                                                  " transparent; border-radius: 6px; padding: 4px 8px; }"
                                                  "QPushButton:hover { background: %2; }")
                                       .arg(ui.primary.name(), ui.panelMuted.name()));
    QPalette messagePalette = message_->palette();
    messagePalette.setColor(QPalette::WindowText, ui.textMuted);
    message_->setPalette(messagePalette);
    update();
}

// The card is the panel's own background and shows through the list, whose base colour is
// transparent.
void BarangayFloatingSelectorPanel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const AppUiTheme ui = AppUiTheme::of(this);
    MapCardPainting::paintCard(painter, QRectF(rect()), ui.panelRaised, ui.border, 8, 1);
}

} // namespace tovran
