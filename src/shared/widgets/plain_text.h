#pragma once

#include <QLabel>

namespace tovran {

// A label that shows its text exactly as given. QLabel otherwise guesses
// whether a text is markup, and names, e-mails and server messages come from
// outside: a registered name such as <b style="font-size:40px">…</b> must read
// as those characters, never as a large bold notice.
class PlainLabel : public QLabel {
    Q_OBJECT
public:
    explicit PlainLabel(QWidget *parent = nullptr);
    explicit PlainLabel(const QString &text, QWidget *parent = nullptr);
};

// Tooltips guess markup the same way, for every widget. Installed once on the
// application, this shows each tooltip as the plain text it was given.
void installPlainToolTips();

// Shows a tooltip at a point as the characters it holds, lines kept apart:
// the way for a widget that shows a tip of its own (a map marker, a button
// painted inside a row) instead of through its toolTip(). Never call
// QToolTip::showText with outside text.
void showPlainToolTip(const QPoint &globalPos, const QString &text, QWidget *widget = nullptr,
                      const QRect &area = QRect(), int msecDisplayTime = -1);

// Shows a tooltip as plain text just above `anchor`, left edges aligned
// (below it where the screen has no room above): for a control that names
// itself in a tip, where Qt's place under the pointer would cover it and the
// pointer, which takes the tip away again.
void showPlainToolTipAbove(QWidget *anchor, const QString &text, int gap = 4);

// For a control whose tooltip holds what it does not show (a warning icon's
// cause, a chip's failure): focus from the keyboard shows that tooltip below
// it as well, so the text is read without a pointer. Leaving the control
// closes it; focus from a click adds nothing to the pointer's own tooltip, and
// focus handed back by the window becoming active again shows nothing.
void showToolTipOnKeyboardFocus(QWidget *widget);

} // namespace tovran
