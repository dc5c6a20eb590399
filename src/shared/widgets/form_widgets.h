#pragma once

#include "shared/widgets/elided_text.h"
#include "shared/widgets/tone_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

class QAction;
class QBoxLayout;
class QLineEdit;
class QPushButton;

namespace tovran {

class ButtonBusyIndicator;
class EntranceAnimation;
class EntranceEffect;

// The light text laid on the dark city map.
inline const QColor glassText = QColor(0xf8, 0xfa, 0xfc);

Tone textTone();
Tone mutedTone();
// A failure box: its text and icon, its fill and its border.
Tone dangerTone();
Tone dangerSurfaceTone();
Tone dangerBorderTone();

// The small bold label above a form field.
QLabel *formFieldLabel(const QString &text);
// The hidden message line under a form field.
QLabel *formErrorLabel();
// Shows `message` under `field` (or hides the line) and marks the field.
void showFieldMessage(QLabel *line, QWidget *field, const std::optional<QString> &message);

// An icon at the start of a text field, drawn in the muted text colour.
QAction *addLeadingIcon(QLineEdit *field, const QString &icon);
// Draws the field's leading icons again in the colours of its window.
void refreshFieldIcons(QLineEdit *field);

// A drop-down with an icon at its start, drawn in the muted text colour;
// long entries are cut with an ellipsis.
class IconComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit IconComboBox(const QString &icon, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString icon_;
};

// The eye button at the end of a password field.
class PasswordVisibility : public QObject {
    Q_OBJECT
public:
    explicit PasswordVisibility(QLineEdit *field);

    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    void toggle() { setHidden(!hidden_); }
    QAction *action() const { return action_; }
    // Draws the eye again in the colours of the field's window.
    void refresh() { setHidden(hidden_); }

private:
    QLineEdit *field_;
    QAction *action_;
    bool hidden_ = true;
};

// A check box whose whole row, not only the box and its text, flips it.
class RowCheckBox : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;

protected:
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};

// A tick box with a text that wraps, in a bordered box; clicking the text
// flips the box too.
class ConfirmationBox : public QWidget {
    Q_OBJECT
public:
    explicit ConfirmationBox(const QString &text, QWidget *parent = nullptr);
    QCheckBox *checkBox() const { return box_; }
    QString text() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QCheckBox *box_;
    QLabel *label_;
};

// A row of the explanatory panels on the map: an icon tile, a title and a
// short description.
QWidget *glassContextRow(const QString &icon, const QString &title, const QString &description);

// The framed graphic of an explanatory panel: a large icon tile beside a
// title and one line of text.
QWidget *glassGraphic(const QString &icon, int tileSize, const QString &title, const QString &text);

// The heading and text that open an explanatory panel.
void addGlassHeading(QBoxLayout *column, const QString &heading, const QString &text);

// A small circular arc, turned by `step` (of 12 to a turn).
QIcon spinnerIcon(int step, const QColor &color, int size = 16);

// Puts a filled button in its busy form: a turning arc and the busy text,
// disabled; and back to its icon and idle text.
class ButtonBusyState : public QObject {
    Q_OBJECT
public:
    ButtonBusyState(QPushButton *button, QString idleIcon, QString idleText, QString busyText);
    void setBusy(bool busy);
    bool isBusy() const;

private:
    QPushButton *button_;
    QString idleIcon_;
    QString idleText_;
    QString busyText_;
    ButtonBusyIndicator *spinner_;
};

// A label that wraps its text on at most `maxLines` lines and ends the last
// one with an ellipsis when the text needs more; the whole text is then its
// tool tip.
class ElidedLabel : public QWidget {
    Q_OBJECT
public:
    ElidedLabel(int maxLines, const QFont &font, Tone tone, QWidget *parent = nullptr);
    void setMaxLines(int maxLines);
    void setText(const QString &text);
    QString text() const { return text_; }
    void setTone(Tone tone);
    // Left (the default), centre or right.
    void setAlignment(Qt::Alignment alignment);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList lines(int width, bool *cut = nullptr) const;

    int maxLines_;
    Tone tone_;
    QString text_;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    ElidedLinesMemo lines_;
};

// The one entrance of the form screens of the sign-in flow: the content
// fades in while it slides from a little right of and below its place.
class FormEntrance : public QObject {
    Q_OBJECT
public:
    FormEntrance(QWidget *content, int durationMs, QObject *parent);
    // Runs the entrance the first time only.
    void startOnce();
    qreal progress() const;

private:
    QPointer<EntranceEffect> effect_;
    EntranceAnimation *animation_;
    bool started_ = false;
};

// The two layouts of the sign-in flow's form screens: an explanatory panel
// beside a form of fixed width in a row of bounded width, or the form alone
// in a narrower column without the panel.
class ContextColumns {
public:
    struct Sizes {
        int formWidth;
        int rowMaxWidth;
        int aloneMaxWidth;
    };

    ContextColumns(QWidget *content, QWidget *context, QWidget *form, Sizes sizes);
    // Returns whether the layout changed.
    bool apply(bool twoColumns);
    bool isTwoColumns() const { return twoColumns_; }

private:
    QWidget *content_;
    QWidget *context_;
    QWidget *form_;
    Sizes sizes_;
    QBoxLayout *layout_ = nullptr;
    bool twoColumns_ = false;
    bool set_ = false;
};

} // namespace tovran
