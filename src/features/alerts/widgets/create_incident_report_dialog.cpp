/*
 * Collects an incident report in a modal form and hands back the payload if the user submits one.
 * The constructor builds the fields and lays a draft and an earlier failure over them; the first
 * show starts the barangay load. Submitting runs the checks, puts each message at its field
 * through the caption-keyed maps errors_ and fields_, and closes with the payload only when they
 * pass. The coroutines that load choices, pick a time or confirm a discard may outlive the dialog,
 * so after each wait they test a QPointer and closed_ before touching members.
 */
#include "features/alerts/widgets/create_incident_report_dialog.h"

#include "core/auth/session_refusal.h"
#include "core/network/api_exception.h"
#include "core/utils/app_time_formatter.h"
#include "features/alerts/widgets/alert_surface.h"
#include "shared/widgets/account_confirm_dialog.h"
#include "shared/widgets/account_widgets.h"
#include "shared/widgets/form_widgets.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/widgets/date_time_pickers.h"
#include "shared/widgets/form_failure_note.h"
#include "shared/widgets/form_keyboard.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/ui_font.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>

namespace tovran {

namespace {

// Two fields side by side in equal widths when there is room, else stacked.
class ResponsiveRow : public QWidget {
public:
    static constexpr int sideBySideWidth = 620;
    ResponsiveRow(QWidget *first, QWidget *second) {
        layout_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
        layout_->setContentsMargins(0, 0, 0, 0);
        layout_->setSpacing(12);
        layout_->addWidget(first, 1);
        layout_->addWidget(second, 1);
    }

protected:
    void resizeEvent(QResizeEvent *event) override {
        // Decided from the new size in the event. A window 700 wide gives a dialog of 660, and the
        // form's two 22 px margins leave 616, so the fields stack; at 620 they stand side by side.
        layout_->setDirection(event->size().width() >= sideBySideWidth ? QBoxLayout::LeftToRight
                                                                       : QBoxLayout::TopToBottom);
        QWidget::resizeEvent(event);
    }

private:
    QBoxLayout *layout_;
};

// The theme's danger colour: a fixed red is too dark to read on the dark theme.
QLabel *errorLabel() { return formErrorLabel(); }

// Drives only the star and the accessible description. Whether a field is really demanded is
// decided by the checks in submit(), so the two must be changed together.
enum class Need { optional, required };

// Stacks caption, field and error label in one box, returned without a parent: the layout it is
// added to takes it over. A null `error` leaves the place of the message to the caller, as the
// barangay choice does.
QWidget *captioned(const QString &caption, QWidget *field, QLabel *error = nullptr, Need need = Need::optional) {
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *label = new ToneLabel(caption, uiFont(12, QFont::Bold), mutedTone());
    label->setBuddy(field);
    if (need == Need::required) {
        // The user learns what must be filled before submitting, not after.
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(3);
        row->addWidget(label);
        auto *mark = new ToneLabel(QStringLiteral("*"), uiFont(12, QFont::Bold), dangerTone());
        mark->setObjectName(QStringLiteral("requiredMark"));
        mark->setToolTip(QStringLiteral("Required"));
        row->addWidget(mark);
        row->addStretch(1);
        column->addLayout(row);
        // The star is only seen; this tells assistive tools the same.
        field->setAccessibleDescription(QStringLiteral("Required"));
    } else {
        column->addWidget(label);
    }
    column->addWidget(field);
    if (error) column->addWidget(error);
    return box;
}

// Text boxes whose height follows their line count.
QPlainTextEdit *multiLine(int minLines, int maxLines) {
    auto *edit = new QPlainTextEdit;
    // Tab leaves the box instead of typing a tab character, so the form can be walked by keyboard.
    edit->setTabChangesFocus(true);
    const int line = QFontMetrics(edit->font()).lineSpacing();
    // The 16 px are an allowance on top of the text lines: with a line spacing of 18, three to
    // five lines give a height from 70 to 106.
    edit->setMinimumHeight(minLines * line + 16);
    edit->setMaximumHeight(maxLines * line + 16);
    edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return edit;
}

QString observedButtonText(const QDateTime &moment) {
    return QStringLiteral("Observed Date/Time: ") + IncidentReportFormRules::formatObservedAt(moment);
}

} // namespace

CreateIncidentReportDialog::CreateIncidentReportDialog(Inputs inputs, QWidget *parent)
    : ValueDialog(parent), inputs_(std::move(inputs)), observedAt_(AppTimeFormatter::cityNow()) {
    setObjectName(QStringLiteral("createIncidentReportDialog"));
    setWindowTitle(QStringLiteral("Create Incident Report"));
    // build() comes first because the calls after it write to its widgets. The draft is applied
    // before any load runs, since a finished load picks the first barangay when none is chosen
    // yet.
    build();
    if (inputs_.draft) applyDraft(*inputs_.draft);
    renderBarangay();
    if (inputs_.failure) showFailure(*inputs_.failure);
    // A session accepted again lets the refused choices load.
    connect(&SessionRefusal::instance(), &SessionRefusal::changed, this, [this] {
        // Only a load that ended in a refusal is repeated here, and only once the session is no
        // longer refused; other failures wait for Retry.
        if (optionsRefused_ && !closed_ && !SessionRefusal::isRefused()) loadBarangays();
    });
}

// The QPointers held by waiting coroutines clear only later, in the base destructors. The flag
// marks the dialog as gone from the start of its destruction.
CreateIncidentReportDialog::~CreateIncidentReportDialog() { closed_ = true; }

// The inputs move into the dialog, so their callbacks stay callable for as long as it lives,
// whatever the caller does with its own copy.
QCoro::Task<std::optional<IncidentReportPayload>> CreateIncidentReportDialog::ask(QWidget *parent, Inputs inputs) {
    auto task = showModalAsync<IncidentReportPayload>(new CreateIncidentReportDialog(std::move(inputs), parent));
    co_return co_await std::move(task);
}

// Creates the controls that the other methods use, so it must run once and before them. Header and
// footer stay in place while the form between them scrolls. Fields with their own message are
// filed in errors_ and fields_ under one caption; submit(), showFailure() and focusFirstError()
// look them up by that exact string, so a caption changed here must change there too.
void CreateIncidentReportDialog::build() {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(22, 16, 14, 12);
    header->setSpacing(10);
    const AppUiTheme ui = AppUiTheme::of(parentWidget() ? parentWidget() : this);
    header->addWidget(MaterialIcon::label(QStringLiteral("add_alert"), 22, ui.primary));
    header->addWidget(new ToneLabel(QStringLiteral("Create Incident Report"), uiFont(18, QFont::Bold), textTone()), 1);
    close_ = new QToolButton;
    close_->setToolTip(QStringLiteral("Close"));
    close_->setAccessibleName(QStringLiteral("Close"));
    close_->setAutoRaise(true);
    close_->setIcon(MaterialIcon::icon(QStringLiteral("close"), 20, ui.textMuted));
    close_->setIconSize(QSize(20, 20));
    close_->setFixedSize(34, 34);
    // Goes through this class's reject(), which asks before typed text is lost.
    connect(close_, &QToolButton::clicked, this, [this] { reject(); });
    header->addWidget(close_);
    column->addLayout(header);

    auto *scroll = new QScrollArea;
    // Tab goes from control to control, and the area scrolls to each by itself.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *form = new QWidget;
    auto *fields = new QVBoxLayout(form);
    fields->setContentsMargins(22, 4, 22, 12);
    fields->setSpacing(12);
    formError_ = new FormFailureNote;
    formError_->setObjectName(QStringLiteral("incidentFormError"));
    // The draft handed over is the form as typed, without the checks of submit(). A host that gave
    // no keepDraft is simply not called.
    formError_->setKeepForm([this] {
        if (inputs_.keepDraft) inputs_.keepDraft(typedPayload());
    });
    fields->addWidget(formError_);

    type_ = new QComboBox;
    type_->setAccessibleName(QStringLiteral("Incident Type"));
    // The enum value travels as item data, so applyDraft() and typedPayload() find a type by its
    // number and do not depend on its label or position.
    for (IncidentType type : allIncidentTypes()) type_->addItem(label(type), int(type));
    severity_ = new QComboBox;
    severity_->setAccessibleName(QStringLiteral("Severity"));
    for (AlertSeverity severity : {AlertSeverity::critical, AlertSeverity::warning, AlertSeverity::watch})
        severity_->addItem(label(severity), int(severity));
    // Index 1 is the warning level in the list above; it stays chosen unless a draft or the user
    // names another.
    severity_->setCurrentIndex(1);
    fields->addWidget(new ResponsiveRow(captioned(QStringLiteral("Incident Type"), type_),
                                        captioned(QStringLiteral("Severity"), severity_)));

    // The barangay: the account's own, a load in progress, a failed load, or the choice.
    barangayStates_ = new QStackedWidget;
    // The pages are added in the order that renderBarangay() and barangayFieldState() count on: 0
    // assigned, 1 loading, 2 failed, 3 choice. A page put in between would shift the indexes in
    // both.
    auto *assigned = new AlertSurface([](const AppUiTheme &ui) { return ui.panelMuted; },
                                      [](const AppUiTheme &ui) { return ui.border; });
    auto *assignedRow = new QHBoxLayout(assigned);
    assignedRow->setContentsMargins(12, 10, 12, 10);
    assignedRow->setSpacing(8);
    assignedRow->addWidget(MaterialIcon::label(QStringLiteral("location_on"), 18, ui.primary));
    assignedText_ = new ToneLabel(QString(), uiFont(12.5, QFont::Bold), textTone());
    assignedText_->setWordWrap(true);
    assignedRow->addWidget(assignedText_, 1);
    barangayStates_->addWidget(assigned);
    progress_ = new QProgressBar;
    // A range from 0 to 0 makes the bar run without an end, as the load reports no progress.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(4);
    auto *loading = new QWidget;
    auto *loadingColumn = new QVBoxLayout(loading);
    loadingColumn->setContentsMargins(0, 12, 0, 12);
    loadingColumn->addWidget(progress_);
    barangayStates_->addWidget(loading);
    auto *failed = new AlertSurface(dangerSurfaceTone(), dangerBorderTone());
    auto *failedRow = new QHBoxLayout(failed);
    failedRow->setContentsMargins(12, 8, 8, 8);
    failedRow->setSpacing(8);
    failedRow->addWidget(new IconTile(QStringLiteral("error"), 18, 18, fixedTone(Qt::transparent), nullptr, dangerTone()));
    optionsErrorText_ = new ToneLabel(QString(), uiFont(12, QFont::Bold), dangerTone());
    optionsErrorText_->setWordWrap(true);
    // Leaves room for two lines, so a long error cannot push the form down; renderBarangay() puts
    // the whole text in the tooltip.
    optionsErrorText_->setMaximumHeight(QFontMetrics(optionsErrorText_->font()).lineSpacing() * 2 + 2);
    failedRow->addWidget(optionsErrorText_, 1);
    retry_ = new QPushButton(QStringLiteral("Retry"));
    ButtonTones retryTones;
    retryTones.foreground = dangerTone();
    styleToneButton(retry_, ButtonKind::text, QString(), retryTones);
    connect(retry_, &QPushButton::clicked, this, [this] { loadBarangays(); });
    failedRow->addWidget(retry_);
    barangayStates_->addWidget(failed);
    barangay_ = new QComboBox;
    barangay_->setAccessibleName(QStringLiteral("Affected Barangay"));
    // activated comes only from the user's own choice, not from setCurrentIndex() or clear().
    // Refilling the box in renderBarangay() therefore does not overwrite selectedBarangayId_.
    connect(barangay_, &QComboBox::activated, this, [this](int index) {
        const QVariant id = barangay_->itemData(index);
        if (id.isValid()) selectedBarangayId_ = id.toLongLong();
    });
    auto *choiceError = errorLabel();
    errors_.insert(QStringLiteral("Affected Barangay"), choiceError);
    fields_.insert(QStringLiteral("Affected Barangay"), barangay_);
    auto *choiceRow = new QHBoxLayout;
    choiceRow->setSpacing(8);
    choiceRow->addWidget(MaterialIcon::label(QStringLiteral("location_city"), 18, ui.textMuted));
    choiceRow->addWidget(barangay_, 1);
    auto *choiceField = new QWidget;
    choiceRow->setContentsMargins(0, 0, 0, 0);
    choiceField->setLayout(choiceRow);
    // Only an administrator must choose; others may leave it.
    const Need barangayNeed = inputs_.isAdministrator && !inputs_.isBarangayUser ? Need::required : Need::optional;
    barangayStates_->addWidget(captioned(QStringLiteral("Affected Barangay"), choiceField, nullptr, barangayNeed));
    fields->addWidget(barangayStates_);
    // Below the states rather than in the choice: a submission while the choices are loading
    // or failed must still show why nothing was sent.
    fields->addWidget(choiceError);

    // Makes a one-line field, files it and its error label under the caption and returns the
    // captioned box. `edit` refers to the member pointer itself, so title_ and the others are set
    // by this call and must not be used before it.
    const auto line = [&](const QString &caption, QLineEdit *&edit, Need need) {
        edit = new QLineEdit;
        edit->setAccessibleName(caption);
        QLabel *error = errorLabel();
        errors_.insert(caption, error);
        fields_.insert(caption, edit);
        return captioned(caption, edit, error, need);
    };
    fields->addWidget(line(QStringLiteral("Title"), title_, Need::required));
    fields->addWidget(line(QStringLiteral("Location Text"), location_, Need::required));
    description_ = multiLine(3, 5);
    description_->setAccessibleName(QStringLiteral("Description"));
    errors_.insert(QStringLiteral("Description"), errorLabel());
    fields_.insert(QStringLiteral("Description"), description_);
    fields->addWidget(captioned(QStringLiteral("Description"), description_, errors_.value(QStringLiteral("Description")),
                                Need::required));

    observedButton_ = new QPushButton;
    observedButton_->setObjectName(QStringLiteral("observedAtButton"));
    styleButton(observedButton_, ButtonKind::outlined, QStringLiteral("schedule"));
    observedButton_->setMinimumHeight(40);
    // With Ignored, a long time text does not force the button, and so the form, to grow wider.
    // The layout gives the width and setObservedAt() cuts the text to it.
    observedButton_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(observedButton_, &QPushButton::clicked, this, [this] { pickObservedAt(); });
    observedButton_->installEventFilter(this);
    fields->addWidget(observedButton_);
    // Gives the button its first text. Its final width is not known yet, so eventFilter() cuts the
    // text again when the button is resized.
    setObservedAt(observedAt_);

    action_ = multiLine(2, 4);
    action_->setAccessibleName(QStringLiteral("Recommended Action"));
    errors_.insert(QStringLiteral("Recommended Action"), errorLabel());
    fields_.insert(QStringLiteral("Recommended Action"), action_);
    fields->addWidget(captioned(QStringLiteral("Recommended Action"), action_,
                                errors_.value(QStringLiteral("Recommended Action")), Need::required));

    // Typed freely and checked on submit, so the message can say what is wrong.
    QWidget *latitudeBox = line(QStringLiteral("Latitude Optional"), latitude_, Need::optional);
    QWidget *longitudeBox = line(QStringLiteral("Longitude Optional"), longitude_, Need::optional);
    latitude_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    longitude_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // line() named both fields after their captions. The accessible name drops the word Optional,
    // while the map keys keep it.
    latitude_->setAccessibleName(QStringLiteral("Latitude"));
    longitude_->setAccessibleName(QStringLiteral("Longitude"));
    fields->addWidget(new ResponsiveRow(latitudeBox, longitudeBox));
    // This message concerns both coordinates, so it stands below the pair and outside errors_;
    // submit() hides and shows it directly.
    pairError_ = errorLabel();
    pairError_->setObjectName(QStringLiteral("coordinatePairError"));
    fields->addWidget(pairError_);
    fields->addStretch(1);
    scroll->setWidget(form);
    column->addWidget(scroll, 1);

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(22, 12, 22, 16);
    footer->setSpacing(8);
    footer->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"));
    styleButton(cancel_, ButtonKind::outlined);
    // A push button in a dialog is auto-default from the start and would take Enter over from
    // Submit while it has the focus.
    cancel_->setAutoDefault(false);
    // A deliberate discard: only Escape and the close buttons ask first.
    connect(cancel_, &QPushButton::clicked, this, [this] { ValueDialog::reject(); });
    footer->addWidget(cancel_);
    submit_ = new QPushButton(QStringLiteral("Submit Report"));
    submit_->setObjectName(QStringLiteral("submitReportButton"));
    styleButton(submit_, ButtonKind::filled, QStringLiteral("save"));
    submit_->setDefault(true);
    connect(submit_, &QPushButton::clicked, this, [this] { submit(); });
    footer->addWidget(submit_);
    column->addLayout(footer);

    // Only the one-line fields are chained: in the two multi-line boxes Enter starts a new line.
    chainEnter({title_, location_, latitude_, longitude_}, pressing(submit_));
    setTabOrder(type_, severity_);
    focusOnFirstShow(this, type_);
}

bool CreateIncidentReportDialog::eventFilter(QObject *watched, QEvent *event) {
    // The time text is cut to the button's width, which is known only once laid out.
    if (watched == observedButton_ && event->type() == QEvent::Resize) setObservedAt(observedAt_);
    return ValueDialog::eventFilter(watched, event);
}

// Names the current page by the indexes that build() laid down; a new page needs its own case, or
// it reads as "choice".
QString CreateIncidentReportDialog::barangayFieldState() const {
    switch (barangayStates_->currentIndex()) {
    case 0: return QStringLiteral("assigned");
    case 1: return QStringLiteral("loading");
    case 2: return QStringLiteral("failed");
    default: return QStringLiteral("choice");
    }
}

QString CreateIncidentReportDialog::barangayErrorText() const { return optionsErrorText_->text(); }

// Picks the page from the state, and the first match wins: the account's own barangay, a running
// load, an error, then the choice. It loads nothing itself, so whoever changes the flags or
// options_ calls it afterwards. For an account that is neither administrator nor barangay user no
// load runs, and the choice stays empty and disabled.
void CreateIncidentReportDialog::renderBarangay() {
    if (inputs_.isBarangayUser) {
        assignedText_->setText(QStringLiteral("Barangay will be assigned from your BDRRM account: ") +
                               inputs_.assignedBarangayName.value_or(QStringLiteral("Assigned barangay")));
        barangayStates_->setCurrentIndex(0);
        return;
    }
    if (loadingOptions_) {
        barangayStates_->setCurrentIndex(1);
        return;
    }
    if (optionsError_) {
        optionsErrorText_->setText(*optionsError_);
        optionsErrorText_->setToolTip(*optionsError_);
        // Hidden after a refusal, because the connection made in the constructor repeats the load
        // once the session is accepted.
        retry_->setVisible(!optionsRefused_);
        barangayStates_->setCurrentIndex(2);
        return;
    }
    // Filled from scratch, so a repeated load leaves no doubles. Filling also moves the current
    // item, which is why the selection is put back below.
    barangay_->clear();
    for (const BarangayOptionModel &option : options_) barangay_->addItem(option.name, option.id);
    barangay_->setEnabled(!options_.isEmpty());
    // -1, for no choice or an id that the list does not hold, leaves the box without a current
    // item.
    const int selected = selectedBarangayId_ ? barangay_->findData(*selectedBarangayId_) : -1;
    barangay_->setCurrentIndex(selected);
    barangayStates_->setCurrentIndex(3);
}

// Fetches the choices and renders before and after the wait. It returns at once for accounts that
// are not administrators, without a loader, or while a load is running, so two loads do not
// overlap. The first show, Retry and a renewed session all come through here.
QCoro::Task<void> CreateIncidentReportDialog::loadBarangays() {
    if (!inputs_.isAdministrator || !inputs_.loadOptions || loadingOptions_) co_return;
    QPointer<CreateIncidentReportDialog> self(this);
    loadingOptions_ = true;
    optionsError_.reset();
    optionsRefused_ = false;
    renderBarangay();
    // One of these two is filled by the time the try block is left. The catch only stores the
    // exception, so no member is touched before the check below has shown that the dialog still
    // exists.
    std::optional<QList<BarangayOptionModel>> loaded;
    std::exception_ptr failure;
    try {
        auto task = inputs_.loadOptions();
        loaded = co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    // `self` is tested first, because closed_ must not be read from a deleted dialog.
    if (!self || closed_) co_return;
    loadingOptions_ = false;
    if (loaded) {
        options_ = *loaded;
        // The first barangay is preselected only when neither the draft nor the user has named
        // one, so a reload keeps an earlier choice.
        if (!selectedBarangayId_ && !options_.isEmpty()) selectedBarangayId_ = options_.first().id;
    } else if (SessionRefusal::isRefusal(failure)) {
        // Retrying cannot help before signing in again: the form's note says
        // so, with its "Sign in again", and the choice says what it waits for.
        if (formError_->text().isEmpty()) formError_->showFailure(failureDescription(failure));
        optionsRefused_ = true;
        optionsError_ = QStringLiteral("The barangay list loads after you sign in again.");
    } else {
        optionsError_ = failureDescription(failure);
    }
    renderBarangay();
}

// Sized before the base class shows it. A dialog can be shown more than once, so loadStarted_
// limits the automatic load to the first time. The returned task is dropped, and the load runs on
// without it.
void CreateIncidentReportDialog::showEvent(QShowEvent *event) {
    fitToWindow();
    ValueDialog::showEvent(event);
    if (!loadStarted_) {
        loadStarted_ = true;
        loadBarangays();
    }
}

// Takes up to 760 px of width and 88 % of the window's height, but leaves 40 px free in both
// directions. An area of 1280 x 800 gives 760 x 704; at a height of 300 the 88 % would be 264, so
// 260 is taken. Without a parent window a 1280 x 800 area is assumed and the dialog is not moved.
void CreateIncidentReportDialog::fitToWindow() {
    const QWidget *window = parentWidget() ? parentWidget()->window() : nullptr;
    const QRect area = window ? window->geometry() : QRect(0, 0, 1280, 800);
    const int width = qMin(760, area.width() - 40);
    const int height = qMin(int(area.height() * 0.88), area.height() - 40);
    resize(width, height);
    if (window) move(area.center() - QPoint(width / 2, height / 2));
}

// Stores the moment and renews its text in one step, so the two cannot drift apart. The button
// shows a cut text, while tooltip and accessible name carry it in full.
void CreateIncidentReportDialog::setObservedAt(const QDateTime &moment) {
    observedAt_ = moment;
    const QString text = observedButtonText(moment);
    observedButton_->setToolTip(text);
    // 60 px are kept off the text, so a button 300 wide leaves 240. The floor of 80 covers a
    // button that has no real width yet.
    const int room = qMax(80, observedButton_->width() - 60);
    observedButton_->setText(observedButton_->fontMetrics().elidedText(text, Qt::ElideRight, room));
    observedButton_->setAccessibleName(text);
}

// Asks for the day and then for the time. Leaving either picker keeps the old moment, since
// observedAt_ is set only after both answers.
QCoro::Task<void> CreateIncidentReportDialog::pickObservedAt() {
    QPointer<CreateIncidentReportDialog> self(this);
    // The day and time are picked on the city's clock, as they are shown.
    const QDateTime shown = AppTimeFormatter::inCity(observedAt_);
    const QDate today = AppTimeFormatter::cityNow().date();
    // The picker is given 30 days back and one day ahead of the city's today: with today the 31st,
    // from the 1st of this month to the 1st of the next.
    auto dateTask = DatePickerDialog::pick(this, shown.date(), today.addDays(-30), today.addDays(1));
    const std::optional<QDate> day = co_await std::move(dateTask);
    if (!day || !self || closed_) co_return;
    auto timeTask = TimePickerDialog::pick(this, shown.time());
    const std::optional<QTime> time = co_await std::move(timeTask);
    if (!time || !self || closed_) co_return;
    // The picked day and time are read in the city's zone, so the result does not depend on the
    // device's zone. Seconds are set to zero.
    setObservedAt(QDateTime(*day, QTime(time->hour(), time->minute(), 0), AppTimeFormatter::cityZone()));
}

// A caption without an error label is ignored. submit() passes an empty optional for a field that
// passed its check, showFailure() the server's words.
void CreateIncidentReportDialog::setError(const QString &field, const std::optional<QString> &message) {
    QLabel *label = errors_.value(field);
    if (!label) return;
    showFieldMessage(label, fields_.value(field), message);
}

// A hidden label counts as no error, whatever text it still holds. isHidden() asks for the label's
// own flag, so a message set before the dialog is on screen is found too.
QString CreateIncidentReportDialog::errorText(const QString &field) const {
    const QLabel *label = errors_.value(field);
    return label && !label->isHidden() ? label->text() : QString();
}

QString CreateIncidentReportDialog::coordinatePairError() const {
    return pairError_->isHidden() ? QString() : pairError_->text();
}

QString CreateIncidentReportDialog::formErrorText() const { return formError_->text(); }

// Looks at the six text fields and ignores blanks; text that came from a draft counts as typed.
bool CreateIncidentReportDialog::hasTypedAnything() const {
    for (const QString &text : {title_->text(), location_->text(), description_->toPlainText(), action_->toPlainText(),
                                latitude_->text(), longitude_->text()}) {
        if (!text.trimmed().isEmpty()) return true;
    }
    return false;
}

// Closes at once when nothing is typed or the report is already handed over. Otherwise the dialog
// stays open and confirmDiscard() decides.
void CreateIncidentReportDialog::reject() {
    if (closed_ || !hasTypedAnything()) {
        ValueDialog::reject();
        return;
    }
    confirmDiscard();
}

// askingDiscard_ keeps a second Escape from opening a second question, and is cleared after the
// answer so that a form the user kept can ask again. On a yes it calls the base class's reject(),
// as this class's own would ask once more.
QCoro::Task<void> CreateIncidentReportDialog::confirmDiscard() {
    if (askingDiscard_) co_return;
    askingDiscard_ = true;
    QPointer<CreateIncidentReportDialog> self(this);
    AccountConfirmDialog::Options question;
    question.title = QStringLiteral("Discard this report?");
    question.text = QStringLiteral("What you typed will be lost.");
    question.confirmLabel = QStringLiteral("Discard");
    question.confirmIcon = QStringLiteral("delete");
    question.destructive = true;
    auto asking = AccountConfirmDialog::ask(this, std::move(question));
    const bool discard = co_await std::move(asking);
    if (!self || closed_) co_return;
    askingDiscard_ = false;
    if (discard) ValueDialog::reject();
}

// Puts an earlier payload back into the fields. Where the draft has no barangay or no valid time,
// what the form already holds stays.
void CreateIncidentReportDialog::applyDraft(const IncidentReportPayload &draft) {
    // findData() gives -1 for a value that is not in the box, and qMax turns that into the first
    // entry.
    type_->setCurrentIndex(qMax(0, type_->findData(int(draft.incidentType))));
    severity_->setCurrentIndex(qMax(0, severity_->findData(int(draft.severity))));
    if (draft.barangayId) selectedBarangayId_ = draft.barangayId;
    title_->setText(draft.title);
    location_->setText(draft.locationText);
    description_->setPlainText(draft.description);
    action_->setPlainText(draft.recommendedAction);
    const auto coordinate = [](const std::optional<double> &value) {
        // Fifteen significant digits keep a coordinate as it was typed; the default of six would
        // turn 121.056789 into 121.057.
        return value ? QString::number(*value, 'g', 15) : QString();
    };
    latitude_->setText(coordinate(draft.latitude));
    longitude_->setText(coordinate(draft.longitude));
    if (draft.observedAt.isValid()) setObservedAt(draft.observedAt);
}

// Sorts the failure's messages: one for a known field goes under that field, the others join the
// general message in the note at the top. The captions on the right must be the keys used in
// build().
void CreateIncidentReportDialog::showFailure(const Failure &failure) {
    static const QList<QPair<QString, QString>> fieldCaptions{
        {QStringLiteral("title"), QStringLiteral("Title")},
        {QStringLiteral("location_text"), QStringLiteral("Location Text")},
        {QStringLiteral("description"), QStringLiteral("Description")},
        {QStringLiteral("recommended_action"), QStringLiteral("Recommended Action")},
        {QStringLiteral("latitude"), QStringLiteral("Latitude Optional")},
        {QStringLiteral("longitude"), QStringLiteral("Longitude Optional")},
        {QStringLiteral("barangay_id"), QStringLiteral("Affected Barangay")}};
    QStringList unplaced;
    for (const auto &[field, message] : failure.fieldErrors) {
        QString caption;
        for (const auto &[key, name] : fieldCaptions) {
            if (key == field) caption = name;
        }
        if (caption.isEmpty()) unplaced << message;
        else setError(caption, message);
    }
    // A message the server gave for a field the form does not show stays visible above it.
    QString text = failure.message;
    for (const QString &message : unplaced) {
        // A message that the general text already contains is not said twice; another one gets a
        // line of its own.
        if (!text.contains(message)) text += QLatin1Char('\n') + message;
    }
    // Empty when each message found its field and there is no general one: the note then shows
    // nothing.
    if (text.isEmpty()) formError_->clear();
    else formError_->showFailure(text);
}

std::optional<IncidentReportPayload> CreateIncidentReportDialog::payload() const {
    return detail::valueAs<IncidentReportPayload>(value());
}

// Checks in two steps: first each field by itself, then, once all of these pass, the two
// coordinates as a pair. Any error keeps the dialog open with the focus moved to a field that can
// take it.
void CreateIncidentReportDialog::submit() {
    namespace Rules = IncidentReportFormRules;
    pairError_->hide();
    formError_->clear();
    // The first text of a pair is the key into errors_. The name given to requiredText() is
    // separate and may differ, as "Location Text" and "Location text" do.
    const QList<QPair<QString, std::optional<QString>>> checks{
        {QStringLiteral("Title"), Rules::requiredText(title_->text(), QStringLiteral("Title"))},
        {QStringLiteral("Location Text"), Rules::requiredText(location_->text(), QStringLiteral("Location text"))},
        {QStringLiteral("Description"),
         Rules::requiredText(description_->toPlainText(), QStringLiteral("Description"))},
        {QStringLiteral("Recommended Action"),
         Rules::requiredText(action_->toPlainText(), QStringLiteral("Recommended action"))},
        {QStringLiteral("Latitude Optional"), Rules::latitude(latitude_->text())},
        {QStringLiteral("Longitude Optional"), Rules::longitude(longitude_->text())},
        {QStringLiteral("Affected Barangay"), Rules::barangay(inputs_.isAdministrator && !inputs_.isBarangayUser,
                                                              selectedBarangayId_)}};
    // The loop runs to its end even after an error, so that all messages show at once and fields
    // since corrected are updated too.
    bool valid = true;
    for (const auto &[field, message] : checks) {
        setError(field, message);
        valid = valid && !message;
    }
    if (!valid) {
        focusFirstError();
        return;
    }
    const auto latitude = Rules::parseOptionalDouble(latitude_->text());
    const auto longitude = Rules::parseOptionalDouble(longitude_->text());
    if (const auto pair = Rules::coordinatePair(latitude, longitude)) {
        pairError_->setText(*pair);
        pairError_->show();
        showFocused(latitude_, pairError_);
        return;
    }
    // Set before closing, so that a reject() or a coroutine returning during the close finds the
    // report already handed over.
    closed_ = true;
    closeWith(QVariant::fromValue(typedPayload()));
}

// Reads the form as it stands, both for submit() after its checks and for keepDraft without them.
// In a draft the texts may therefore be blank.
IncidentReportPayload CreateIncidentReportDialog::typedPayload() const {
    namespace Rules = IncidentReportFormRules;
    IncidentReportPayload payload;
    payload.incidentType = static_cast<IncidentType>(type_->currentData().toInt());
    payload.severity = static_cast<AlertSeverity>(severity_->currentData().toInt());
    // The same condition under which submit() demands a choice. For other accounts the id is left
    // out, even if a draft brought one.
    if (inputs_.isAdministrator && !inputs_.isBarangayUser) payload.barangayId = selectedBarangayId_;
    payload.title = title_->text();
    payload.locationText = location_->text();
    payload.description = description_->toPlainText();
    payload.observedAt = observedAt_;
    payload.recommendedAction = action_->toPlainText();
    payload.latitude = Rules::parseOptionalDouble(latitude_->text());
    payload.longitude = Rules::parseOptionalDouble(longitude_->text());
    return payload;
}

void CreateIncidentReportDialog::focusFirstError() {
    // In the order the form reads, so the user starts at the top of what is wrong.
    for (const QString &field : {QStringLiteral("Affected Barangay"), QStringLiteral("Title"),
                                 QStringLiteral("Location Text"), QStringLiteral("Description"),
                                 QStringLiteral("Recommended Action"), QStringLiteral("Latitude Optional"),
                                 QStringLiteral("Longitude Optional")}) {
        QWidget *edit = fields_.value(field);
        // isVisibleTo(this) passes over the barangay box while another page of the stack is up, as
        // it cannot take the focus then; its message still stands below the stack. It also works
        // on fields that are merely scrolled out of view.
        if (errorText(field).isEmpty() || !edit || !edit->isVisibleTo(this)) continue;
        showFocused(edit, errors_.value(field));
        return;
    }
}

void CreateIncidentReportDialog::showFocused(QWidget *field, QWidget *message) {
    // Focus leaves Submit for the field, and the field with its message
    // scrolls into view: an error below the fold is otherwise never seen.
    focusAndReveal(field, message);
}

} // namespace tovran
