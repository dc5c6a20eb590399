#pragma once

#include "features/analytics/models/wind_analytics_model.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/app_panel.h"
#include "shared/widgets/value_dialog.h"

#include <QColor>
#include <QPixmap>
#include <QWidget>

#include <optional>

namespace tovran {

class AnalyticsIconButton;
class AnalyticsLine;

// The pieces the wind page and its trend card share.
namespace WindParts {
QColor green(const AppUiTheme &ui);
QColor amber(const AppUiTheme &ui);
// An icon in the primary colour beside a title over a muted subtitle.
QWidget *sectionHeader(const QString &icon, const QString &title, const QString &subtitle);
// A centred air-flow icon over a muted text, in a box `height` high.
QWidget *noDataMessage(const QString &text, int height);
} // namespace WindParts

// The three-series wind chart. The series are painted once into a cached
// image and again only when the history or the theme changes; the hover line
// and the tooltip are drawn over it.
class WindTrendChart : public QWidget {
    Q_OBJECT
public:
    explicit WindTrendChart(QWidget *parent = nullptr);
    void setHistory(const QList<WindHistoryPointModel> &history);
    std::optional<int> hoveredIndex() const { return hovered_; }
    // The hovered bucket when its index lies inside the history.
    std::optional<int> shownHoverIndex() const;
    // Texts of the tooltip, one per line, for the shown hover.
    QStringList tooltipLines() const;
    int chartPaintCount() const { return chartPaints_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void paintChart(QPainter &painter) const;
    void paintHover(QPainter &painter) const;

    QList<WindHistoryPointModel> history_;
    std::optional<int> hovered_;
    QPixmap cache_;
    bool cacheValid_ = false;
    int chartPaints_ = 0;
};

class WindTrendCard : public AppPanel {
    Q_OBJECT
public:
    explicit WindTrendCard(QWidget *parent = nullptr);
    void setData(const QList<WindHistoryPointModel> &history, const WindDataQualityModel &dataQuality);
    WindTrendChart *chart() const { return chart_; }
    AnalyticsIconButton *qualityButton() const { return qualityButton_; }
    bool showsNoData() const;

private:
    WindDataQualityModel quality_;
    AnalyticsIconButton *qualityButton_;
    WindTrendChart *chart_;
    QWidget *noData_;
};

class WindDataQualityCard : public AppPanel {
    Q_OBJECT
public:
    explicit WindDataQualityCard(const WindDataQualityModel &quality, QWidget *parent = nullptr);
    // Label and value of each row.
    QList<QPair<QString, QString>> rows() const { return rows_; }
    static QList<QPair<QString, QString>> rowsFor(const WindDataQualityModel &quality);

private:
    QList<QPair<QString, QString>> rows_;
};

class WindDataQualityDialog : public ValueDialog {
    Q_OBJECT
public:
    WindDataQualityDialog(const WindDataQualityModel &quality, QWidget *parent = nullptr);
};

} // namespace tovran
