#pragma once

#include "shared/widgets/tone_widgets.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QWidget>

class QPainter;

namespace tovran {

// One line of text cut with an ellipsis when it does not fit; it asks for no
// width of its own, so it shares what is left.
class ShellElidedLabel : public QWidget {
    Q_OBJECT
public:
    ShellElidedLabel(const QFont &font, Tone tone, QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return text_; }
    void setTone(Tone tone);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString text_;
    QFont font_;
    Tone tone_;
};

// A round icon button painted in the theme's muted text colour.
class ShellIconButton : public QAbstractButton {
    Q_OBJECT
public:
    ShellIconButton(const QString &icon, const QString &tooltip, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QString icon_;
    bool hovered_ = false;
};

// A search field with a leading magnifier.
class ShellSearchField : public QLineEdit {
    Q_OBJECT
public:
    explicit ShellSearchField(const QString &hint, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The account's icon in a light-blue circle of `diameter`.
void paintAccountIcon(QPainter &painter, const QRectF &circle, const QString &icon);

class AccountIconBadge : public QWidget {
    Q_OBJECT
public:
    AccountIconBadge(const QString &icon, int diameter, QWidget *parent = nullptr);
    QString icon() const { return icon_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString icon_;
};

} // namespace tovran
