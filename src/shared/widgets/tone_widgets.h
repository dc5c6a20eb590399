#pragma once

#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/elided_text.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

namespace tovran {

// A colour chosen from the semantic colours in force where the widget sits.
using Tone = std::function<QColor(const AppUiTheme &)>;
Tone fixedTone(QColor color);

// A label whose text colour follows the theme of its window.
// Its height for a width is remembered: layouts ask a wrapped label for it
// many times while a page opens, and each answer shapes the whole text again.
class ToneLabel : public QLabel {
    Q_OBJECT
public:
    ToneLabel(const QString &text, const QFont &font, Tone tone, QWidget *parent = nullptr);
    void setTone(Tone tone);
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;

private:
    void applyTone();
    Tone tone_;

    // What the height depends on besides the width, as last asked.
    struct HeightKey {
        QString text;
        QFont font;
        QMargins margins;
        int margin = 0;
        int indent = 0;
        Qt::Alignment alignment;
        bool wordWrap = false;
        bool hasBuddy = false;
        Qt::TextFormat format = Qt::PlainText;
        bool operator==(const HeightKey &) const = default;
    };
    HeightKey heightKey() const;
    mutable std::optional<HeightKey> heightsFor_;
    mutable HeightsByWidth heights_;
};

// A fully rounded pill: an icon (or a coloured dot) and a short text.
class PillLabel : public QWidget {
    Q_OBJECT
public:
    struct Style {
        Tone fill;
        Tone border;
        Tone foreground;
        Tone icon;
        qreal fontSize = 11;
        int fontWeight = QFont::Bold;
        qreal letterSpacing = 0.6;
        int height = 26;
        int iconSize = 14;
    };

    PillLabel(const QString &icon, const QString &text, Style style, QWidget *parent = nullptr);
    // A dot of `dotColor`, `dotSize` wide, in place of the icon.
    void setDot(QColor dotColor, int dotSize);
    void setIconAndText(const QString &icon, const QString &text);
    QString text() const { return text_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont font() const;
    QString icon_;
    QString text_;
    Style style_;
    std::optional<QColor> dot_;
    int dotSize_ = 0;
};

// The pill of light text laid on the dark city map.
PillLabel::Style glassBadgeStyle();

// A square with rounded corners holding one icon.
class IconTile : public QWidget {
    Q_OBJECT
public:
    IconTile(const QString &icon, int size, int iconSize, Tone fill, Tone border, Tone iconColor,
             QWidget *parent = nullptr);
    void setTones(Tone fill, Tone border, Tone iconColor);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString icon_;
    int iconSize_;
    Tone fill_;
    Tone border_;
    Tone iconColor_;
};

// The translucent light panel laid straight on the dark city map.
class GlassPanel : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A rounded box filled with a theme colour.
class ToneBox : public QWidget {
    Q_OBJECT
public:
    ToneBox(Tone fill, Tone border, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Tone fill_;
    Tone border_;
};

enum class ButtonKind { filled, outlined, text };

// Gives a push button the theme's look of its kind, with an optional leading
// icon in the button's text colour.
void styleButton(QPushButton *button, ButtonKind kind, const QString &icon = QString());
QColor buttonTextColor(ButtonKind kind, const QWidget *button);
// Sets a button's Material icon in `color`, with its disabled form in
// `disabledColor`. A button showing a busy spinner keeps it.
void setButtonIcon(QPushButton *button, const QString &icon, int size, const QColor &color,
                   const QColor &disabledColor);

// Runs `onValue` with 0..1 as the pointer enters (forwards) and leaves
// (backwards) `widget`, over `durationMs` with an ease-out curve.
class HoverAnimator : public QObject {
    Q_OBJECT
public:
    HoverAnimator(QWidget *widget, int durationMs, std::function<void(qreal)> onValue);
    void setHovered(bool hovered);
    qreal value() const { return value_; }
    bool isHovered() const { return hovered_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QVariantAnimation animation_;
    std::function<void(qreal)> onValue_;
    qreal value_ = 0.0;
    bool hovered_ = false;
};

} // namespace tovran
