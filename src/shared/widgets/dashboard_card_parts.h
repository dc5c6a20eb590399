#pragma once

#include "shared/theme/splash_colors.h"
#include "shared/widgets/elided_text.h"

#include <QColor>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QBoxLayout;

namespace tovran {

// The building blocks the dashboard cards are made of: they paint themselves,
// so every size, gap and colour comes out exactly as the card asks, and the
// theme colours are looked up at paint time, so a theme switch needs no rebuild.

// The state colours the station health and system status cards share.
namespace DashboardStatusColors {
inline const QColor green{0xFF16A34A};
inline const QColor amber{0xFFF59E0B};
inline const QColor red{0xFFEF4444};
inline const QColor track{0xFFE5E7EB};
} // namespace DashboardStatusColors

// White at an opacity, for text and washes over the blue hero cards.
inline QColor heroWhite(qreal alpha = 1.0) { return SplashColors::withAlpha(Qt::white, alpha); }

// The colour-scheme roles the cards use besides their fixed colours.
enum class DashboardThemeColor { onSurface, onSurfaceVariant, surface, outlineVariant, surfaceContainerLow };

QColor dashboardThemeColor(const QWidget *widget, DashboardThemeColor role);

// A colour that is either fixed or a theme role.
struct DashboardColor {
    DashboardColor(const QColor &fixed) : fixed(fixed) {}  // NOLINT: implicit on purpose
    DashboardColor(DashboardThemeColor role) : role(role) {}  // NOLINT
    std::optional<QColor> fixed;
    std::optional<DashboardThemeColor> role;
    QColor resolve(const QWidget *widget) const;
};

// Its value with the given number of decimals, halves rounded upward (62.5
// gives 63), decided on the exact binary value: 117 / 60 lies just below 1.95
// and gives 1.9.
QString dashboardFixed(double value, int decimals);

// Lays children out side by side in shares of the width, like flex factors:
// each child gets its factor's share of what the fixed gaps leave, whatever
// its own size hint.
void dashboardAddFlex(QBoxLayout *row, QWidget *child, int flex);

// One line of text (or a wrapping paragraph) in a given size, weight and
// colour, cut with an ellipsis when it does not fit.
class DashboardText : public QWidget {
    Q_OBJECT

public:
    DashboardText(const QString &text, qreal size, int weight, DashboardColor color, QWidget *parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString &text);
    void setColor(DashboardColor color);
    QColor color() const { return color_.resolve(this); }
    // A multiple of the size; 0 keeps the font's own line spacing.
    void setLineHeight(qreal lineHeight);
    void setAlignment(Qt::Alignment alignment);
    void setWordWrap(bool wrap);
    // Takes the free width of its row instead of its text's width.
    void setExpanding(bool expanding);
    // The last `characters` of a one-line text stay whole when it is cut.
    void setKeptTail(qsizetype characters);
    QFont textFont() const { return font_; }
    // The line as painted at the current width, cut where it does not fit.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return wrap_; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int lineHeightPixels() const;
    void forgetSizes();

    QString text_;
    QFont font_;
    // Layouts ask for the text's width and wrapped height many times while a
    // page opens; each answer would shape the whole text again.
    mutable int advance_ = -1;
    mutable HeightsByWidth wrappedHeights_;
    DashboardColor color_;
    qreal lineHeight_ = 0;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap_ = false;
    qsizetype keptTail_ = 0;
};

// A horizontal bar with fully rounded ends: a track and a filled share from 0
// to 1.
class DashboardBar : public QWidget {
    Q_OBJECT

public:
    DashboardBar(int height, DashboardColor track, DashboardColor fill, QWidget *parent = nullptr);

    double value() const { return value_; }
    void setValue(double value);
    void setFill(DashboardColor fill);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DashboardColor track_;
    DashboardColor fill_;
    double value_ = 0;
};

// The painted background of a card or of a box inside one: a fill (plain or a
// top-left to bottom-right gradient), an optional border and rounded corners.
// Children are laid out by the layout set on it.
class DashboardSurface : public QWidget {
    Q_OBJECT

public:
    explicit DashboardSurface(QWidget *parent = nullptr);

    // The theme's surface with a 1-pixel outline-variant border, radius 6.
    static DashboardSurface *themedCard(QWidget *parent = nullptr);

    void setFill(DashboardColor fill);
    void setGradient(const QColor &topLeft, const QColor &bottomRight);
    void setBorder(std::optional<DashboardColor> border, qreal width = 1);
    void setRadius(qreal radius);  // a negative radius gives fully rounded ends
    std::optional<std::pair<QColor, QColor>> gradient() const { return gradient_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<DashboardColor> fill_;
    std::optional<std::pair<QColor, QColor>> gradient_;
    std::optional<DashboardColor> border_;
    qreal borderWidth_ = 1;
    qreal radius_ = 6;
};

// A Material icon on a filled circle or rounded square.
class DashboardIconBadge : public QWidget {
    Q_OBJECT

public:
    DashboardIconBadge(int size, const QString &icon, int iconSize, DashboardColor iconColor, DashboardColor fill,
                       QWidget *parent = nullptr);

    QString icon() const { return icon_; }
    QColor iconColor() const { return iconColor_.resolve(this); }
    void setIcon(const QString &icon, DashboardColor color);
    void setFill(DashboardColor fill);
    void setBorder(std::optional<DashboardColor> border, qreal width = 1);
    void setRadius(qreal radius);  // negative: a circle

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString icon_;
    int iconSize_;
    DashboardColor iconColor_;
    DashboardColor fill_;
    std::optional<DashboardColor> border_;
    qreal borderWidth_ = 1;
    qreal radius_ = -1;
};

// A bare Material icon at a fixed size.
class DashboardIcon : public QWidget {
    Q_OBJECT

public:
    DashboardIcon(const QString &icon, int size, DashboardColor color, QWidget *parent = nullptr);

    QString icon() const { return icon_; }
    QColor color() const { return color_.resolve(this); }
    void setIcon(const QString &icon, DashboardColor color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString icon_;
    DashboardColor color_;
};

// The expanding circle a tap leaves on a clickable surface, clipped to its
// rounded corners.
class DashboardRipple : public QObject {
    Q_OBJECT

public:
    DashboardRipple(QWidget *host, qreal radius);

    void start(const QPointF &origin);
    // Paints the ripple (if one runs) over the host's background.
    void paint(QPainter *painter, const QColor &color) const;

private:
    QWidget *host_;
    qreal radius_;
    QPointF origin_;
    QVariantAnimation animation_;
};

} // namespace tovran
