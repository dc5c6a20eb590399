#pragma once

#include "shared/widgets/dashboard_card_parts.h"
#include "shared/widgets/elided_text.h"

#include "features/stations/models/station_management_model.h"

#include <QAbstractButton>
#include "shared/theme/app_ui_theme.h"

#include <QComboBox>
#include <QPushButton>
#include <QToolButton>

namespace tovran {

// One line of text that shows its whole text as a tooltip when it is cut.
class AnalyticsLine : public DashboardText {
    Q_OBJECT
public:
    AnalyticsLine(const QString &text, qreal size, int weight, DashboardColor color, QWidget *parent = nullptr);
    void setLineText(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateToolTip();
};

// A small rounded chip that is either selected (filled) or not (outlined).
class AnalyticsChip : public QAbstractButton {
    Q_OBJECT
public:
    AnalyticsChip(const QString &text, QWidget *parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool selected_ = false;
    bool hovered_ = false;
};

// A round icon button whose icon follows the theme of its window.
class AnalyticsIconButton : public QToolButton {
    Q_OBJECT
public:
    AnalyticsIconButton(const QString &icon, const QString &toolTip, QWidget *parent = nullptr);
    QString iconName() const { return icon_; }
    QSize sizeHint() const override { return {36, 36}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString icon_;
};

// A fully rounded pill with a short text in `color` on `color` at `tint`
// opacity. The text is darkened or lightened where needed to stay readable.
class AnalyticsPill : public QWidget {
    Q_OBJECT
public:
    AnalyticsPill(qreal fontSize = 11.5, QWidget *parent = nullptr);
    void setPill(const QString &text, const QColor &color, qreal tint);
    // A background of its own in place of the tint.
    void setBackground(std::optional<DashboardColor> background) { background_ = std::move(background); update(); }
    QString text() const { return text_; }
    QColor color() const { return color_; }
    void setFixedPillWidth(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString text_;
    QColor color_;
    qreal tint_ = 0.1;
    qreal fontSize_;
    int fixedWidth_ = 0;
    std::optional<DashboardColor> background_;
};

// Text wrapped to at most `maxLines` lines, the last cut with an ellipsis.
class AnalyticsParagraph : public QWidget {
    Q_OBJECT
public:
    AnalyticsParagraph(qreal size, int weight, DashboardColor color, int maxLines, QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return text_; }
    void setColor(DashboardColor color);
    // The lines as drawn at the current width.
    QStringList visibleLines() const { return linesFor(width()); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList linesFor(int width) const;
    QString text_;
    QFont font_;
    DashboardColor color_;
    int maxLines_;
    ElidedLinesMemo lines_;
};

// The strip over a shown document whose reload failed: an icon and one line
// cut with an ellipsis, optionally a retry button.
class AnalyticsErrorStrip : public QWidget {
    Q_OBJECT
public:
    struct Look {
        std::function<QColor(const AppUiTheme &)> fill;
        std::function<QColor(const AppUiTheme &)> border;
        std::function<QColor(const AppUiTheme &)> foreground;
        QString icon;
        QString prefix;
        QString suffix;
        bool retry = false;
    };
    explicit AnalyticsErrorStrip(Look look, QWidget *parent = nullptr);
    void setMessage(const QString &message);
    QString text() const;
    QPushButton *retryButton() const { return retry_; }
    // Shown in place of the retry while the backend refuses the session.
    QPushButton *signInAgainButton() const { return signInAgain_; }

signals:
    void retryRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look look_;
    DashboardIcon *icon_;
    AnalyticsLine *text_;
    QPushButton *retry_ = nullptr;
    QPushButton *signInAgain_;
};

// Fills a station drop-down with the analytics station choices ("<name>
// (<ID>)", the ID as value). In the station view it shows the chosen station,
// or nothing with `stationHint`; in any other view it is disabled, empty and
// shows `citywideHint`.
void fillAnalyticsStationField(QComboBox *field, const QList<StationManagementModel> &choices, const QString &viewBy,
                               const std::optional<QString> &stationId, const QString &stationHint,
                               const QString &citywideHint);
// Selects the item whose value is `value` without emitting a change.
void selectComboValue(QComboBox *field, const QString &value);

} // namespace tovran
