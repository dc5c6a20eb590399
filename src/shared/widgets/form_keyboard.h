#pragma once

#include <QList>

#include <functional>

class QAbstractButton;
class QAction;
class QKeySequence;
class QLineEdit;
class QWidget;

namespace tovran {

// Enter in a text field moves to the next of `fields` that can take text now
// (shown, enabled, not read-only), skipping drop-downs and buttons between
// them; from the last one it runs `submit`. The key ends there: a dialog's
// default button is not pressed as well.
void chainEnter(const QList<QLineEdit *> &fields, std::function<void()> submit);

// What pressing `button` does, only while it can be pressed: for Enter in a
// form whose submit button is disabled while it is busy.
std::function<void()> pressing(QAbstractButton *button);

// Puts the keyboard focus in `field` when `screen` is shown for the first
// time, so a form can be typed into as soon as it opens.
void focusOnFirstShow(QWidget *screen, QWidget *field);

// Puts the focus in `field` and scrolls it, with its message under it
// (may be null), into view in every scroll area around it: the first field a
// check or the server refused, whose message would otherwise sit unseen above
// or below the part of the form in view; a row of a list that scrolls inside
// a page that scrolls.
void focusAndReveal(QWidget *field, QWidget *message = nullptr);

// The keys that show or hide a password while its field has the focus:
// Alt+F8, as on the sign-in screen of Windows.
QKeySequence passwordToggleKeys();

// Makes `action`, the show/hide button of the password in `field`, work from
// the keyboard by passwordToggleKeys() while the field has the focus, named
// in the button's tooltip and accessible description. The button itself
// stays out of the Tab order and takes no focus from a click, so Tab from the
// field reaches the next field and typed keys never go into a field the user
// has left.
void toggleByShortcut(QLineEdit *field, QAction *action);

// Makes Tab go through `regions` one after another, in the order given (the
// reading order of a screen built out of order), each region's own stops
// keeping the order they had. Call again after a region gains new controls.
void orderTabRegions(const QList<QWidget *> &regions);

} // namespace tovran
