/*
 * Builds the console's card dialogs and the tiles of its icon picker. The factory functions fill a
 * ConsoleDialog with a heading, a body and a row of buttons, then return it unopened, so the
 * caller opens it and takes the answer. A button closes the card either with the value bound to it
 * or by rejecting it with none. A dismissible card also owns a watcher for presses outside it,
 * made in open() and removed in done(). Heading, text and buttons are appended, so the order of
 * calls is the order on screen.
 */
#include "features/console/widgets/console_dialogs.h"

#include "core/auth/auth_session.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/outside_press_dismissal.h"
#include "shared/widgets/ui_font.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovran {

namespace {

const QColor blue = QColor::fromRgb(0x25, 0x63, 0xEB);
const QColor lightBlue = QColor::fromRgb(0xEF, 0xF6, 0xFF);
const QColor red = QColor::fromRgb(0xDC, 0x26, 0x26);

QPushButton *textButton(const QString &text) {
    auto *button = new QPushButton(text);
    button->setMinimumHeight(38);
    styleButton(button, ButtonKind::text);
    return button;
}

} // namespace

// The column starts as heading row, 4 px spacer, action row, and setBody() counts back from its
// end. Adding an item after the action row would put later bodies in the wrong place.
ConsoleDialog::ConsoleDialog(QWidget *parent, bool dismissibleOutside, int maximumContentWidth)
    : ConfirmationDialog(parent), dismissibleOutside_(dismissibleOutside) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(24, 22, 24, 18);
    column_->setSpacing(14);
    // Keeps the dialog at its layout's size hint, so it grows with its contents and the user can't
    // resize it.
    column_->setSizeConstraint(QLayout::SetFixedSize);
    headingRow_ = new QHBoxLayout;
    headingRow_->setSpacing(12);
    column_->addLayout(headingRow_);
    actionRow_ = new QHBoxLayout;
    actionRow_->setSpacing(8);
    // The leading stretch pushes the buttons to the right edge, where they line up in the order
    // they are added.
    actionRow_->addStretch(1);
    column_->addSpacing(4);
    column_->addLayout(actionRow_);
    // 48 is the sum of the left and right margins, 24 each: a content width of 400 gives a dialog
    // at most 448 wide.
    setMaximumWidth(maximumContentWidth + 48);
}

// Appends to the heading row without clearing it, so call it once per dialog. An empty icon leaves
// the title alone in the row, and the colour is then unused.
void ConsoleDialog::setHeading(const QString &icon, const QColor &iconColor, const QString &title) {
    title_ = title;
    setWindowTitle(title);
    setAccessibleName(title);
    if (!icon.isEmpty()) headingRow_->addWidget(MaterialIcon::label(icon, 28, iconColor), 0, Qt::AlignVCenter);
    auto *heading = new ToneLabel(title, uiFont(19, QFont::Bold), [](const AppUiTheme &ui) { return ui.text; });
    heading->setObjectName(QStringLiteral("consoleDialogTitle"));
    heading->setWordWrap(true);
    headingRow_->addWidget(heading, 1);
}

// Inserts above the spacer and the action row, the last two items. With three items the body goes
// to index 1, right below the heading; a second body goes to index 2, below the first.
void ConsoleDialog::setBody(QWidget *body) { column_->insertWidget(column_->count() - 2, body); }

void ConsoleDialog::setText(const QString &text) {
    auto *label = new ToneLabel(text, uiFont(13.5), [](const AppUiTheme &ui) { return ui.textMuted; });
    label->setObjectName(QStringLiteral("consoleDialogText"));
    label->setWordWrap(true);
    // Takes the 48 px of margins off again, so a 448 limit wraps the text at 400. Call this before
    // the dialog is laid out, because SetFixedSize then replaces the maximum width with the
    // dialog's actual size.
    label->setFixedWidth(maximumWidth() - 48);
    setBody(label);
}

// The layout makes the dialog the button's parent, and the value is copied into the connection, so
// the caller needs to keep neither alive.
QPushButton *ConsoleDialog::addAction(QPushButton *button, const QVariant &value) {
    actions_.append(button);
    actionRow_->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, value] { closeWith(value); });
    return button;
}

QPushButton *ConsoleDialog::addDismissAction(QPushButton *button) {
    actions_.append(button);
    actionRow_->addWidget(button);
    connect(button, &QPushButton::clicked, this, &QDialog::reject);
    return button;
}

// A card that can't be dismissed from outside takes the base class's way of opening. The other is
// shown non-modal, since a modal one would block presses on the application's other windows.
void ConsoleDialog::open() {
    if (!dismissibleOutside_) {
        ConfirmationDialog::open();
        return;
    }
    // Drops a watcher left from an earlier open(), so that one at most is at work; deleting a null
    // pointer does nothing.
    delete outsideWatch_;
    outsideWatch_ = new OutsidePressDismissal(this);
    setWindowModality(Qt::NonModal);
    show();
    activateWindow();
}

// Removes the watcher before the base class finishes the dialog. reject() arrives here too, so the
// dismiss button needs no cleanup of its own.
void ConsoleDialog::done(int result) {
    delete outsideWatch_;
    ConfirmationDialog::done(result);
}

void ConsoleDialog::showEvent(QShowEvent *event) {
    ConfirmationDialog::showEvent(event);
    // Centres on the top-level window that holds the parent, not on the parent itself, which may
    // be a small widget in a corner. Without a parent the position is left alone.
    if (QWidget *owner = parentWidget()) {
        const QWidget *window = owner->window();
        const QPoint centre = window->mapToGlobal(window->rect().center());
        move(centre - QPoint(width() / 2, height() / 2));
    }
}

ConsoleDialog *createSignOutDialog(QWidget *parent, bool everywhere, const QString &workToLose) {
    auto *dialog = new ConsoleDialog(parent, true, 400);
    dialog->setObjectName(everywhere ? QStringLiteral("signOutAllDialog") : QStringLiteral("signOutDialog"));
    dialog->setHeading(QString(), QColor(), everywhere ? QStringLiteral("Sign Out All Devices")
                                                       : QStringLiteral("Sign Out"));
    QString text = everywhere ? QStringLiteral("This will revoke every active login session for your account, "
                                               "including other computers and phones.")
                              : QStringLiteral("Are you sure you want to sign out from this device?");
    // The warning joins the question as a further sentence, so the caller passes it without a
    // leading space.
    if (!workToLose.isEmpty()) text += QLatin1Char(' ') + workToLose;
    dialog->setText(text);
    // Cancel answers false while an outside press gives no value, so the caller must take both as
    // a refusal.
    auto *cancel = dialog->addAction(textButton(QStringLiteral("Cancel")), false);
    const bool discards = !workToLose.isEmpty();
    QString label = everywhere ? QStringLiteral("Sign Out All") : QStringLiteral("Sign Out");
    // With work to lose, the plain label becomes "Discard and Sign Out", or "Discard and Sign Out
    // All" for all devices.
    if (discards) label = QStringLiteral("Discard and ") + label;
    auto *confirm = new QPushButton(label);
    confirm->setObjectName(QStringLiteral("signOutConfirmButton"));
    confirm->setMinimumHeight(38);
    styleButton(confirm, ButtonKind::filled, everywhere ? QStringLiteral("phonelink_erase") : QStringLiteral("logout"));
    dialog->addAction(confirm, true);
    // The kind depends on unsaved work alone: signing out everywhere with nothing to lose is still
    // an ordinary question.
    dialog->setAnswerButtons(confirm, cancel,
                             discards ? ConfirmationDialog::Kind::destructive : ConfirmationDialog::Kind::ordinary);
    return dialog;
}

ConsoleDialog *createOperationsCenterCloseDialog(QWidget *parent) {
    auto *dialog = new ConsoleDialog(parent, false, 480);
    dialog->setObjectName(QStringLiteral("operationsCenterCloseDialog"));
    dialog->setHeading(QStringLiteral("monitor_heart"), blue, QStringLiteral("Close Zavadav Oderovaviz Evevod?"));
    dialog->setText(QStringLiteral("Closing the Zavadav Oderovaviz Evevod will stop monitoring on this workstation. "
                                   "You can minimize the application instead and keep the session running."));
    auto *cancel = textButton(QStringLiteral("Cancel"));
    // The enum travels as an int inside the QVariant, so the receiver has to cast it back to
    // OperationsCenterCloseAction.
    dialog->addAction(cancel, int(OperationsCenterCloseAction::cancel));
    auto *minimize = new QPushButton(QStringLiteral("Minimize Instead"));
    minimize->setMinimumHeight(38);
    styleButton(minimize, ButtonKind::outlined, QStringLiteral("remove"));
    dialog->addAction(minimize, int(OperationsCenterCloseAction::minimize));
    auto *close = new QPushButton(QStringLiteral("Close Zavadav Oderovaviz Evevod"));
    close->setMinimumHeight(38);
    // Red in both themes: this ends monitoring on the workstation.
    close->setStyleSheet(QStringLiteral("QPushButton { background-color: #DC2626; color: #FFFFFF; }"
                                        "QPushButton:hover { background-color: #B91C1C; }"
                                        "QPushButton:pressed { background-color: #991B1B; }"));
    // This button bypasses styleButton(), so its icon and icon size are set by hand, white to
    // match the label.
    close->setIcon(MaterialIcon::icon(QStringLiteral("close"), 18, Qt::white));
    close->setIconSize(QSize(18, 18));
    dialog->addAction(close, int(OperationsCenterCloseAction::close));
    dialog->setAnswerButtons(close, cancel, ConfirmationDialog::Kind::destructive);
    return dialog;
}

AccountIconChoice::AccountIconChoice(const QString &key, bool current, QWidget *parent)
    : QAbstractButton(parent), key_(key), current_(current) {
    setObjectName(QStringLiteral("accountIcon-") + key);
    setToolTip(key);
    setAccessibleName(key);
    setFixedHeight(64);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
}

bool AccountIconChoice::event(QEvent *event) {
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        // Enter sets the flag and Leave clears it; both still go on to the base class.
        hovered_ = event->type() == QEvent::Enter;
        update();
    }
    return QAbstractButton::event(event);
}

void AccountIconChoice::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppUiTheme ui = AppUiTheme::of(this);
    const qreal border = current_ ? 2 : 1;
    // A pen is centred on its path, so the box shrinks by half the border, 1 px for the current
    // tile and 0.5 px for others, to keep the stroke inside the widget.
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    QPainterPath path;
    path.addRoundedRect(box, 10, 10);
    if (current_) {
        painter.fillPath(path, lightBlue);
    } else if (hovered_) {
        QColor wash = ui.text;
        wash.setAlphaF(0.06f);
        painter.fillPath(path, wash);
    }
    // Focus is the application's shared ring's to show; a tile outlined in
    // primary as well would show it twice.
    painter.setPen(QPen(current_ ? blue : ui.border, border));
    painter.drawPath(path);
    MaterialIcon::paint(&painter, QRectF((width() - 28) / 2.0, (height() - 28) / 2.0, 28, 28),
                        AccountIconMapper::iconFor(key_), current_ ? blue : ui.textMuted);
}

ConsoleDialog *createAccountIconDialog(QWidget *parent, const QString &currentKey) {
    auto *dialog = new ConsoleDialog(parent, true, 430);
    dialog->setObjectName(QStringLiteral("accountIconDialog"));
    dialog->setHeading(QString(), QColor(), QStringLiteral("Choose Account Icon"));
    auto *grid = new QWidget;
    grid->setFixedWidth(430);
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    const QStringList keys = AccountIconMapper::keys();
    for (int i = 0; i < keys.size(); ++i) {
        // A current key that matches none of the known keys leaves every tile unmarked.
        auto *choice = new AccountIconChoice(keys[i], keys[i] == currentKey);
        QObject::connect(choice, &QAbstractButton::clicked, dialog,
                         [dialog, key = keys[i]] { dialog->closeWith(key); });
        // Fills rows of four from the left: the sixth key, i = 5, lands in row 1, column 1.
        layout->addWidget(choice, i / 4, i % 4);
    }
    dialog->setBody(grid);
    dialog->addDismissAction(textButton(QStringLiteral("Cancel")));
    return dialog;
}

} // namespace tovran
