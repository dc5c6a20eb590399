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

} // namespace tovran
