/*
 * Shows the station registry as four count cards above a directory panel and a console panel, all
 * fed by one controller. rebuild() turns the shared state (the controller's list, the search text,
 * the filter and the picked station ID) into what is on screen; the handlers change a piece of
 * that state and call it, and the controller's changed signal runs it too. Adding, editing and
 * deleting are coroutines that wait for a dialog and then check that the page still exists before
 * they touch it.
 */
#include "features/stations/pages/stations_page.h"

#include "features/stations/pages/station_directory_rules.h"
#include "shared/widgets/account_confirm_dialog.h"
#include "shared/widgets/flow_layout.h"
#include "features/stations/widgets/station_add_dialog.h"
#include "shared/auth/auth_scope.h"
#include "shared/widgets/kept_forms.h"
#include "features/stations/widgets/station_console_panel.h"
#include "features/stations/widgets/station_directory_table.h"
#include "features/stations/widgets/station_edit_dialog.h"
#include "features/stations/widgets/station_stat_card.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/app_panel.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/state_view.h"
#include "shared/widgets/ui_font.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tovran {

namespace {
// The station forms kept while their user signs in again, and whose they are.
const QString keptAddName = QStringLiteral("stations/add");
const QString keptEditName = QStringLiteral("stations/edit");
// relayoutHeader() counts three of these: the two outer margins and the gap between the panels.
// That gap is set by its own 16 in the constructor, so the two values have to change together.
constexpr int pageMargin = 16;
// Below this directory width the title sits above the search box and the button.
constexpr int headerOneRowWidth = 640;
// The directory and the console keep at least this height; the page scrolls below it.
constexpr int panelsMinimumHeight = 520;

// The column titles over the station rows, aligned with the rows' columns.
class DirectoryTableHeader : public QWidget {
public:
    DirectoryTableHeader() { setFixedHeight(28); }

protected:
    void paintEvent(QPaintEvent *) override {
        const AppUiTheme ui = AppUiTheme::of(this);
        QPainter painter(this);
        const QFont font = uiFont(11.5, QFont::Bold, 0.4);
        painter.setFont(font);
        painter.setPen(ui.textMuted);
        // The rectangles come from the delegate's own column calculation, applied to the width
        // left beside the scroll bar. With a header 600 wide and a bar of 14, the columns are laid
        // out over 586.
        const QList<QRect> columns =
            StationDirectoryDelegate::columns(rect().adjusted(0, 0, -scrollBarRoom, 0), stationNeed);
        const char *titles[] = {"Station", "Country", "Status", "Actions"};
        // The loop reads four rectangles with at(), so columns() has to return at least as many as
        // there are titles.
        for (int i = 0; i < 4; ++i) {
            const Qt::Alignment align = (i == 3 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
            painter.drawText(columns.at(i), int(align), QString::fromLatin1(titles[i]));
        }
    }

public:
    // Both values are written by the signal handlers in buildDirectory(). They are plain fields,
    // so whoever sets them must also call update() to have the titles repainted.
    int scrollBarRoom = 0;
    int stationNeed = 0;
};
} // namespace

StationsPage::StationsPage(QWidget *parent)
    : QWidget(parent), controller_(new StationManagementController(this)),
      clock_([] { return QDateTime::currentDateTime(); }) {
    setObjectName(QStringLiteral("stationsPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(pageMargin, 20, pageMargin, pageMargin);
    column->setSpacing(20);

    auto *statsRow = new QHBoxLayout;
    statsRow->setSpacing(16);
    struct Stat {
        const char *label;
        const char *icon;
        QRgb accent;
        QRgb tile;
    };
    // The order is fixed by rebuild(), which fills the cards by index: 0 total, 1 active, 2
    // online, 3 delayed or offline.
    for (const Stat &stat : {Stat{"Total Stations", "sensors", 0xFF1D4ED8, 0xFFDBEAFE},
                             Stat{"Active", "check_circle", 0xFF15803D, 0xFFDCFCE7},
                             Stat{"Online", "wifi_tethering", 0xFF15803D, 0xFFDCFCE7},
                             Stat{"Offline / Delayed", "warning", 0xFFDC2626, 0xFFFEE2E2}}) {
        auto *card = new StationStatCard(QString::fromLatin1(stat.label), QString::fromLatin1(stat.icon),
                                         QColor::fromRgba(stat.accent), QColor::fromRgba(stat.tile));
        stats_.append(card);
        statsRow->addWidget(card, 1);
    }
    column->addLayout(statsRow);

    auto *panels = new QHBoxLayout;
    panels->setSpacing(16);
    // Both panels get the same stretch, and relayoutHeader() relies on that when it takes the
    // directory as half of the page.
    panels->addWidget(buildDirectory(), 1);
    console_ = new StationConsolePanel;
    panels->addWidget(console_, 1);
    auto *panelsHolder = new QWidget;
    panelsHolder->setLayout(panels);
    panels->setContentsMargins(0, 0, 0, 0);
    panelsHolder->setMinimumHeight(panelsMinimumHeight);
    column->addWidget(panelsHolder, 1);
    // The scroll area takes ownership of the content, and with it of the widgets placed in its
    // layouts.
    scroll->setWidget(content);

    // By now the cards, chips, table and console that rebuild() uses all exist. The signal is
    // connected before the load starts, so a change reported while loading begins already reaches
    // the page. The load's task is not awaited here; its effects show up through the signal.
    connect(controller_, &StationManagementController::changed, this, &StationsPage::rebuild);
    rebuild();
    loadStations();
    // A station form its user left to sign in again opens again with what was typed.
    KeptForms::reopenOnFirstShow(this, [this] {
        const qint64 account = AuthScope::signedInAccount(this);
        // The edit form is looked for only when there is no kept add form, so at most one dialog
        // is opened here.
        if (auto draft = KeptForms::take<StationAddDialog::Draft>(keptAddName, account))
            openAddStationDialog(std::move(draft));
        else if (auto station = KeptForms::take<StationManagementModel>(keptEditName, account))
            openEditStationDialog(std::move(*station));
    });
}

// The controller is a child of the page and is deleted only later, by the base class. dispose()
// therefore runs while the page's own members still exist.
StationsPage::~StationsPage() { controller_->dispose(); }

QWidget *StationsPage::buildDirectory() {
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    header_ = new QGridLayout;
    header_->setHorizontalSpacing(10);
    header_->setVerticalSpacing(10);
    directoryTitle_ = new ToneLabel(QStringLiteral("Station Directory"), uiFont(20, QFont::Black),
                                    [](const AppUiTheme &ui) { return ui.text; });
    // An explicit minimum replaces the one from the label's size hint, so the title's length
    // cannot stop the panel from narrowing.
    directoryTitle_->setMinimumWidth(1);
    search_ = new QLineEdit;
    search_->setPlaceholderText(QStringLiteral("Search station..."));
    search_->setAccessibleName(QStringLiteral("Search station"));
    search_->setClearButtonEnabled(true);
    // The window's style sheet sizes icon buttons for toolbars; the field's own stay bare.
    search_->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; margin: 0px; min-width: 0px; min-height: 0px;"
                                          " border: none; background: transparent; }"));
    search_->setFixedHeight(36);
    search_->setMinimumWidth(160);
    search_->setMaximumWidth(240);
    auto *searchIcon = search_->addAction(QIcon(), QLineEdit::LeadingPosition);
    searchIcon->setIcon(MaterialIcon::icon(QStringLiteral("search"), 18, QColor::fromRgb(0x6B, 0x72, 0x80)));
    add_ = new QPushButton(QStringLiteral("Add Station"));
    styleButton(add_, ButtonKind::filled, QStringLiteral("add"));
    add_->setMinimumHeight(36);
    layout->addLayout(header_);
    // The grid is still empty, so this first call cannot return early, whatever headerStacked_
    // holds. It needs the title, search field and button created above.
    relayoutHeader();

    auto *chips = new QWidget;
    auto *flow = new FlowLayout(chips, 10, 10);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const auto &chip : station_directory::filterChips) {
        auto *button = new QPushButton(QString::fromLatin1(chip.label));
        AppTheme::setRole(button, AppWidgetRole::chip);
        button->setCheckable(true);
        // This property ties a chip to its filter: rebuild() compares it to decide which chip is
        // checked, and filterChip() finds a chip by it.
        button->setProperty("filterValue", QString::fromLatin1(chip.value));
        const QString value = QString::fromLatin1(chip.value);
        // Clicking the chip that is already chosen makes Qt uncheck it; the rebuild() inside
        // changeFilter() then checks it again, so the current filter stays marked.
        connect(button, &QPushButton::clicked, this, [this, value] { changeFilter(value); });
        chips_.append(button);
        flow->addWidget(button);
    }
    layout->addWidget(chips);
    notCurrent_ = new NotCurrentStrip;
    connect(notCurrent_, &NotCurrentStrip::actionTriggered, this, [this] { loadStations(); });
    layout->addWidget(notCurrent_);

    auto *tableHeader = new DirectoryTableHeader;
    layout->addWidget(tableHeader);

    directoryBody_ = new QStackedWidget;
    directoryState_ = new StateView;
    directoryBody_->addWidget(directoryState_);
    table_ = new StationDirectoryTable;
    directoryBody_->addWidget(table_);
    // The titles stay over their columns when the rows make room for a scroll bar.
    connect(table_->verticalScrollBar(), &QScrollBar::rangeChanged, tableHeader, [this, tableHeader](int, int maximum) {
        // A maximum of 0 means there is nothing to scroll, so no room is reserved and the titles
        // use the full width.
        tableHeader->scrollBarRoom = maximum > 0 ? table_->verticalScrollBar()->sizeHint().width() : 0;
        tableHeader->update();
    });
    // The titles follow the columns the rows' names ask for.
    connect(table_->stationModel(), &QAbstractItemModel::modelReset, tableHeader, [this, tableHeader] {
        tableHeader->stationNeed = table_->stationModel()->stationColumnNeed();
        tableHeader->update();
    });
    layout->addWidget(directoryBody_, 1);

    connect(search_, &QLineEdit::textChanged, this, [this](const QString &text) {
        // matchesSearch() lower-cases only the station's fields, so the query has to be prepared
        // here: " Tac " becomes "tac", and a text of spaces becomes empty, which matches every
        // station.
        searchQuery_ = text.trimmed().toLower();
        rebuild();
    });
    connect(add_, &QPushButton::clicked, this, [this] { openAddStationDialog(); });
    connect(directoryState_, &StateView::actionTriggered, this, [this] { loadStations(); });
    connect(table_, &StationDirectoryTable::stationPicked, this, &StationsPage::selectStation);
    connect(table_, &StationDirectoryTable::editRequested, this,
            [this](const StationManagementModel &station) { openEditStationDialog(station); });
    connect(table_, &StationDirectoryTable::deleteRequested, this,
            [this](const StationManagementModel &station) { confirmDelete(station); });

    auto *panel = new AppPanel(body, QMargins(14, 14, 14, 14));
    directoryPanel_ = panel;
    return panel;
}

// Chooses between a one-row and a two-row header from the page's width, not the panel's own. At
// 1327 the directory counts as (1327 - 48) / 2 = 639, below 640, so the header is stacked; at 1328
// it counts as 640 and fits in one row.
void StationsPage::relayoutHeader() {
    // The directory takes half of what the margins and the gap leave.
    const bool stacked = (width() - 3 * pageMargin) / 2 < headerOneRowWidth;
    // Resizing calls this again and again; the grid is touched only when the mode flips or nothing
    // has been placed yet.
    if (header_->count() > 0 && stacked == headerStacked_) return;
    headerStacked_ = stacked;
    // removeWidget() takes a widget out of the grid without deleting it, so the same three can be
    // placed again in other cells.
    for (QWidget *widget : {static_cast<QWidget *>(directoryTitle_), static_cast<QWidget *>(search_),
                            static_cast<QWidget *>(add_)})
        header_->removeWidget(widget);
    if (stacked) {
        header_->addWidget(directoryTitle_, 0, 0, 1, 2);
        header_->addWidget(search_, 1, 0);
        header_->addWidget(add_, 1, 1);
        // Lifting the cap lets the search field fill the stretching first column beside the
        // button.
        search_->setMaximumWidth(QWIDGETSIZE_MAX);
        header_->setColumnStretch(0, 1);
        header_->setColumnStretch(2, 0);
    } else {
        header_->addWidget(directoryTitle_, 0, 0);
        header_->addWidget(search_, 0, 1);
        header_->addWidget(add_, 0, 2);
        // Equal maximum and minimum hold the field at 240, and the title's column takes the
        // remaining width.
        search_->setMaximumWidth(240);
        search_->setMinimumWidth(240);
        header_->setColumnStretch(0, 1);
    }
    // Takes back the minimum of 240 that the one-row layout sets, so the field can shrink again.
    if (stacked) search_->setMinimumWidth(160);
}

void StationsPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    relayoutHeader();
}

QPushButton *StationsPage::filterChip(const QString &value) const {
    for (QPushButton *chip : chips_)
        if (chip->property("filterValue").toString() == value) return chip;
    return nullptr;
}

// value() gives a null pointer for an index outside the list, so callers must be ready for one.
StationStatCard *StationsPage::statCard(int index) const { return stats_.value(index); }

std::optional<StationManagementModel> StationsPage::shownSelection() const {
    // Worked out afresh from the current state and a new clock reading, not remembered from the
    // last rebuild().
    const auto visible =
        station_directory::filtered(controller_->stations(), searchQuery_, statusFilter_, clock_());
    return station_directory::shownSelection(visible, pickedStationId_);
}

bool StationsPage::showsTable() const { return directoryBody_->currentWidget() == table_; }

void StationsPage::rebuild() {
    // One clock reading serves the counts, the filter and the table rows, so a station cannot be
    // online on a card and delayed in its row within the same pass.
    const QDateTime now = clock_();
    const auto &stations = controller_->stations();
    const auto counts = station_directory::counts(stations, now);
    const bool loaded = controller_->hasLoaded();
    // Until the first load is done the cards get no value instead of 0, because an empty list then
    // says nothing about how many stations exist.
    const auto shownCount = [loaded](int count) { return loaded ? std::optional(count) : std::nullopt; };
    stats_[0]->setValue(shownCount(counts.total));
    stats_[1]->setValue(shownCount(counts.active));
    stats_[2]->setValue(shownCount(counts.online));
    stats_[3]->setValue(shownCount(counts.delayedOrOffline));
    for (QPushButton *chip : chips_) chip->setChecked(chip->property("filterValue").toString() == statusFilter_);

    const auto visible = station_directory::filtered(stations, searchQuery_, statusFilter_, now);
    const auto selection = station_directory::shownSelection(visible, pickedStationId_);
    const LoadPresentation shown =
        presentLoad(loadFacts(controller_->isLoading(), loaded, controller_->loadErrorMessage()));
    notCurrent_->showFor(shown);
    // Loading and failure are tested before emptiness; otherwise a list that is empty for either
    // reason would be shown as "No stations found".
    if (shown.kind == LoadPresentation::Kind::loading) {
        directoryState_->showLoading(QStringLiteral("Loading stations..."));
        directoryBody_->setCurrentWidget(directoryState_);
    } else if (shown.kind == LoadPresentation::Kind::failed) {
        directoryState_->showFailure(shown, QStringLiteral("Unable to load stations"));
        directoryBody_->setCurrentWidget(directoryState_);
    } else if (visible.isEmpty()) {
        directoryState_->setState(StateView::Kind::empty, QStringLiteral("No stations found"), QString(), QString(),
                                  QStringLiteral("search_off"));
        directoryBody_->setCurrentWidget(directoryState_);
    } else {
        directoryBody_->setCurrentWidget(table_);
    }
    // A model reset clears the view's current index, so focus and row are noted before
    // setStations() and the row is put back afterwards.
    const bool keepFocus = table_->hasFocus();
    const int currentRow = table_->currentIndex().row();
    table_->stationModel()->setStations(visible, now);
    // The highlight follows the computed selection, not the raw pick, so the first row is marked
    // when nothing is picked. The console below gets the same station, or none when no row is
    // visible.
    table_->setSelectedStationId(selection ? std::optional<QString>(selection->stationId) : std::nullopt);
    // The row is kept by position and clamped to the new list: row 5 becomes row 2 when three rows
    // remain. With no rows the result is -1, which is no valid row.
    if (keepFocus && currentRow >= 0)
        table_->setCurrentIndex(table_->stationModel()->index(qMin(currentRow, int(visible.size()) - 1)));
    console_->setStation(selection);
}

QCoro::Task<void> StationsPage::loadStations() {
    auto load = controller_->loadStations();
    // Nothing touches the page after this wait, so the check for a destroyed page that the dialog
    // coroutines make is not needed here.
    co_await std::move(load);
}

void StationsPage::changeFilter(const QString &value) {
    statusFilter_ = value;
    rebuild();
}

void StationsPage::selectStation(const StationManagementModel &station) {
    // Keeping the ID instead of a row or a copy lets the pick survive reloads, sorting out by
    // filters and changed records.
    pickedStationId_ = station.stationId;
    rebuild();
}

QCoro::Task<void> StationsPage::openAddStationDialog(std::optional<StationAddDialog::Draft> draft) {
    // The page may be destroyed while the dialog is open. The QPointer then turns null, and it has
    // to be tested after each wait before any member is used.
    QPointer<StationsPage> self(this);
    // Read before the dialog opens and captured by value, so a kept form is filed under the
    // account that opened it, whoever is signed in when the callback runs.
    const qint64 account = AuthScope::signedInAccount(this);
    auto dialog = StationAddDialog::show(this, controller_, std::move(draft), [account](StationAddDialog::Draft typed) {
        KeptForms::keep(keptAddName, account, std::move(typed));
    });
    const bool added = co_await std::move(dialog);
    if (!self || !added) co_return;
    // With no pick, rebuild() selects the first visible station, which need not be the new one.
    pickedStationId_.reset();
    rebuild();
    SnackBarHost::showMessage(this, QStringLiteral("Station registered successfully."), SnackBarHost::successColor);
}

QCoro::Task<void> StationsPage::openEditStationDialog(StationManagementModel station) {
    QPointer<StationsPage> self(this);
    const qint64 account = AuthScope::signedInAccount(this);
    auto dialog = StationEditDialog::show(this, controller_, std::move(station), [account](StationManagementModel edited) {
        KeptForms::keep(keptEditName, account, std::move(edited));
    });
    const bool saved = co_await std::move(dialog);
    if (!self || !saved) co_return;
    // The pick is left alone, so an edited station that was picked stays selected as long as the
    // search and filter still let it through.
    rebuild();
    SnackBarHost::showMessage(this, QStringLiteral("Station updated successfully."), SnackBarHost::successColor);
}

// The station is taken by value because the coroutine goes on after the signal handler that passed
// it a reference has returned.
QCoro::Task<void> StationsPage::confirmDelete(StationManagementModel station) {
    QPointer<StationsPage> self(this);
    auto question = AccountConfirmDialog::ask(
        this, {QStringLiteral("Delete Station"), station_directory::deleteQuestion(station), QStringLiteral("Delete"),
               QStringLiteral("delete"), true});
    const bool confirmed = co_await std::move(question);
    // The page is tested first, then the answer. The ID is optional in the model, and the
    // dereference below is only valid when it is present.
    if (!self || !confirmed || !station.id) co_return;
    // The exception is carried out of the handler so that a single test of `self` comes before
    // both the failure and the success message.
    std::exception_ptr failure;
    try {
        auto removal = controller_->removeStation(*station.id);
        co_await std::move(removal);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        SnackBarHost::showMessage(this, QStringLiteral("Failed to delete station: ") + stationDialogFailureText(failure),
                                  SnackBarHost::failureColor);
        co_return;
    }
    // Only a pick of the deleted station is dropped; removing another row leaves the selection as
    // it is. When nothing is picked the comparison is simply false.
    if (pickedStationId_ == station.stationId) pickedStationId_.reset();
    rebuild();
    SnackBarHost::showMessage(this, QStringLiteral("Station deleted successfully."), SnackBarHost::successColor);
}

} // namespace tovran
