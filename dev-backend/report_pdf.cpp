#include "report_generation.h"

#include "analytics_observations.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <algorithm>
#include <limits>
#include <map>
#include <stdexcept>

namespace devbackend {
namespace {

constexpr double kMargin = 34;        // points
constexpr double kFooterHeight = 16;
constexpr double kChartHeight = 120;
constexpr int kMaxChartPoints = 600;  // a figure is a few inches wide; more points only add bytes
const QColor kInk(0x1f, 0x29, 0x37);
const QColor kMuted(0x5b, 0x65, 0x73);
const QColor kRule(0xc8, 0xcf, 0xd8);
const QColor kLine(0x1d, 0x5f, 0xa8);

QString padLeft(const QString &text, int width) { return text.rightJustified(width, QLatin1Char(' '), true); }
QString padRight(const QString &text, int width) { return text.leftJustified(width, QLatin1Char(' '), true); }

// Laid out at 72 dots per inch, so one unit is one point. The observation tables are set in a
// monospaced face, one text run per line: a month of five-minute readings is hundreds of pages,
// and a run per cell would cost ten times as much for the same columns.
class PdfReport {
public:
    PdfReport(const ReportSpec &spec, const ReportTable &table) : spec_(spec), table_(table), writer_(&buffer_) {
        buffer_.open(QIODevice::WriteOnly);
        writer_.setResolution(72);
        writer_.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
        writer_.setTitle(spec.title);
        writer_.setCreator(QStringLiteral("TOVRAN AWS"));
        width_ = writer_.width() - 2 * kMargin;
        bottom_ = writer_.height() - kMargin - kFooterHeight;
        sans_ = QFont(QStringLiteral("DejaVu Sans"));
        sans_.setStyleHint(QFont::SansSerif);
        mono_ = QFont(QStringLiteral("DejaVu Sans Mono"));
        mono_.setStyleHint(QFont::TypeWriter);
        mono_.setPointSizeF(6.5);
    }

    QByteArray write() {
        if (!painter_.begin(&writer_)) throw std::runtime_error("The PDF could not be started.");
        startPage();
        overview();
        summaries();
        figures();
        observationTables();
        painter_.end();
        return buffer_.data();
    }

private:
    QFont sans(double size, bool bold = false) const {
        QFont font = sans_;
        font.setPointSizeF(size);
        font.setBold(bold);
        return font;
    }

    void startPage() {
        ++page_;
        y_ = kMargin;
        painter_.setFont(sans(7));
        painter_.setPen(kMuted);
        const double footer = writer_.height() - kMargin;
        painter_.drawText(QPointF(kMargin, footer), QStringLiteral("TOVRAN AWS  |  %1  |  %2").arg(spec_.reportNumber, spec_.title));
        const QString number = QStringLiteral("Page %1").arg(page_);
        painter_.drawText(QPointF(kMargin + width_ - QFontMetricsF(painter_.font()).horizontalAdvance(number), footer), number);
        painter_.setPen(kInk);
    }
    void newPage() {
        writer_.newPage();
        startPage();
    }
    void ensure(double height) {
        if (y_ + height > bottom_) newPage();
    }
    // One line of text at the left margin; returns its height.
    double line(const QString &text, const QFont &font, const QColor &colour = kInk, double indent = 0) {
        const QFontMetricsF metrics(font);
        ensure(metrics.height());
        painter_.setFont(font);
        painter_.setPen(colour);
        painter_.drawText(QPointF(kMargin + indent, y_ + metrics.ascent()), text);
        y_ += metrics.height();
        return metrics.height();
    }
    void heading(const QString &text) {
        ensure(60);
        y_ += 8;
        line(text, sans(12, true));
        painter_.setPen(kRule);
        painter_.drawLine(QPointF(kMargin, y_ + 2), QPointF(kMargin + width_, y_ + 2));
        y_ += 8;
    }

    QString stationTitle(size_t s) const {
        const StationAtMoment &station = spec_.network->stations[s];
        QString text = station.station.stationId + QStringLiteral("  |  ") + station.station.stationName;
        if (station.barangayName) text += QStringLiteral("  |  ") + *station.barangayName;
        return text;
    }

    void overview() {
        line(spec_.title, sans(18, true));
        line(QStringLiteral("Official weather report %1").arg(spec_.reportNumber), sans(10), kMuted);
        y_ += 10;
        QStringList variables;
        for (const ReportMetricChoice &choice : spec_.metrics) {
            QStringList statistics;
            for (const ReportStatistic *statistic : choice.statistics) statistics << QString::fromLatin1(statistic->label);
            variables << (statistics.isEmpty() ? QString::fromUtf8(choice.metric->label)
                                               : QStringLiteral("%1 (%2)").arg(QString::fromUtf8(choice.metric->label),
                                                                              statistics.join(QStringLiteral(", "))));
        }
        const std::pair<QString, QString> facts[] = {
            {QStringLiteral("Period"), QStringLiteral("%1 to %2 (Asia/Manila)").arg(cityDateTimeText(spec_.periodStart),
                                                                                    cityDateTimeText(spec_.periodEnd))},
            {QStringLiteral("Scope"), spec_.scopeLabel},
            {QStringLiteral("Resolution"), aggregationLabel(spec_)},
            {QStringLiteral("Quality filter"), qcFilterLabel(spec_)},
            {QStringLiteral("Variables"), variables.join(QStringLiteral("; "))},
            {QStringLiteral("Generated"),
             QStringLiteral("%1 by %2").arg(cityDateTimeText(spec_.generatedAt), spec_.generatedBy)},
        };
        const QFont label = sans(9, true);
        const QFont value = sans(9);
        const double height = QFontMetricsF(value).height() + 2;
        for (const auto &[name, text] : facts) {
            painter_.setFont(label);
            painter_.setPen(kMuted);
            const QRectF row(kMargin + 90, y_, width_ - 90, height * 3);
            painter_.drawText(QPointF(kMargin, y_ + QFontMetricsF(label).ascent()), name);
            painter_.setFont(value);
            painter_.setPen(kInk);
            QRectF used;
            painter_.drawText(row, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text, &used);
            y_ += std::max(height, used.height() + 2);
        }
        y_ += 6;
        line(QStringLiteral("Figures come from the stations' five-minute readings that passed the quality filter. "
                            "Readings are counted from just after the start of each interval to its end; an interval "
                            "without readings is left blank."),
             sans(7.5), kMuted);
    }

    // The whole period per station: one line per variable, one column per statistic.
    void summaries() {
        heading(QStringLiteral("Station Summary"));
        std::vector<const ReportStatistic *> statistics;
        for (const ReportStatistic &statistic : reportStatistics()) {
            const bool used = std::any_of(table_.summaryColumns.begin(), table_.summaryColumns.end(),
                                          [&](const ReportColumn &c) { return c.statistic == &statistic; });
            if (used) statistics.push_back(&statistic);
        }
        const QFont cell = sans(7.5);
        const QFont bold = sans(7.5, true);
        const double rowHeight = QFontMetricsF(cell).height() + 2;
        const double nameWidth = 170, unitWidth = 50, statWidth = 80;
        for (size_t s = 0; s < table_.stations.size(); ++s) {
            const ReportStationSummary &summary = table_.stations[s];
            ensure(rowHeight * (3 + double(spec_.metrics.size())) + 10);
            y_ += 6;
            line(stationTitle(s), sans(9, true));
            const double coverage = summary.expected ? 100.0 * double(summary.readings) / double(summary.expected) : 0;
            line(QStringLiteral("%1 of %2 five-minute readings (%3% coverage)")
                     .arg(summary.readings)
                     .arg(summary.expected)
                     .arg(numberText(coverage, 1)),
                 cell, kMuted);
            double x = kMargin;
            const auto cellText = [&](const QString &text, double width, const QFont &font, Qt::Alignment align) {
                painter_.setFont(font);
                painter_.drawText(QRectF(x, y_, width - 6, rowHeight), align | Qt::AlignVCenter, text);
                x += width;
            };
            painter_.setPen(kMuted);
            cellText(QStringLiteral("Variable"), nameWidth, bold, Qt::AlignLeft);
            cellText(QStringLiteral("Unit"), unitWidth, bold, Qt::AlignLeft);
            for (const ReportStatistic *statistic : statistics)
                cellText(QString::fromLatin1(statistic->label), statWidth, bold, Qt::AlignRight);
            y_ += rowHeight;
            painter_.setPen(kInk);
            for (const ReportMetricChoice &choice : spec_.metrics) {
                x = kMargin;
                cellText(QString::fromUtf8(choice.metric->label), nameWidth, cell, Qt::AlignLeft);
                cellText(choice.metric->unit ? QString::fromUtf8(choice.metric->unit) : QStringLiteral("-"), unitWidth,
                         cell, Qt::AlignLeft);
                for (const ReportStatistic *statistic : statistics) {
                    QString text;
                    for (size_t c = 0; c < table_.summaryColumns.size(); ++c) {
                        const ReportColumn &column = table_.summaryColumns[c];
                        if (column.metric != choice.metric || column.statistic != statistic) continue;
                        text = summary.values[c] ? numberText(*summary.values[c], column.metric->decimals)
                                                 : QStringLiteral("no data");
                    }
                    cellText(text.isEmpty() ? QStringLiteral("-") : text, statWidth, cell, Qt::AlignRight);
                }
                y_ += rowHeight;
            }
        }
    }

    // One figure per value column: the mean over the reporting stations at each time.
    void figures() {
        heading(QStringLiteral("Figures"));
        for (size_t c = 0; c < table_.columns.size(); ++c) {
            std::map<qint64, std::pair<double, int>> byTime;
            for (const ReportRow &row : table_.rows) {
                if (!row.values[c]) continue;
                auto &slot = byTime[row.start.toSecsSinceEpoch()];
                slot.first += *row.values[c];
                ++slot.second;
            }
            ensure(kChartHeight + 30);
            line(table_.columns[c].label() + QStringLiteral(", mean of the reporting stations"), sans(8.5, true));
            chart(byTime);
            y_ += 10;
        }
    }

    void chart(const std::map<qint64, std::pair<double, int>> &byTime) {
        const double axisWidth = 44;
        const QRectF area(kMargin + axisWidth, y_ + 4, width_ - axisWidth, kChartHeight - 18);
        painter_.setPen(kRule);
        painter_.drawRect(area);
        const qint64 from = spec_.periodStart.toSecsSinceEpoch();
        const qint64 to = spec_.periodEnd.toSecsSinceEpoch();
        painter_.setFont(sans(6.5));
        painter_.setPen(kMuted);
        painter_.drawText(QPointF(area.left(), area.bottom() + 10), cityDateTimeText(spec_.periodStart));
        const QString end = cityDateTimeText(spec_.periodEnd);
        painter_.drawText(QPointF(area.right() - QFontMetricsF(painter_.font()).horizontalAdvance(end), area.bottom() + 10), end);
        y_ += kChartHeight;
        if (byTime.empty() || to <= from) {
            painter_.drawText(area, Qt::AlignCenter, QStringLiteral("No readings in this period"));
            return;
        }
        // Averaged into at most kMaxChartPoints bins across the period.
        const double binSeconds = std::max(300.0, double(to - from) / kMaxChartPoints);
        std::map<qint64, std::pair<double, int>> bins;
        for (const auto &[time, slot] : byTime) {
            auto &bin = bins[qint64(double(time - from) / binSeconds)];
            bin.first += slot.first / slot.second;
            ++bin.second;
        }
        double low = std::numeric_limits<double>::infinity(), high = -low;
        for (const auto &[bin, value] : bins) {
            low = std::min(low, value.first / value.second);
            high = std::max(high, value.first / value.second);
        }
        if (high - low < 1e-9) {
            low -= 1;
            high += 1;
        }
        const auto yOf = [&](double value) { return area.bottom() - (value - low) / (high - low) * area.height(); };
        painter_.drawText(QRectF(kMargin, area.top() - 5, axisWidth - 4, 10), Qt::AlignRight | Qt::AlignVCenter,
                          numberText(high, 1));
        painter_.drawText(QRectF(kMargin, area.bottom() - 5, axisWidth - 4, 10), Qt::AlignRight | Qt::AlignVCenter,
                          numberText(low, 1));
        QPainterPath path;
        qint64 previous = -2;
        const double binWidth = area.width() * binSeconds / double(to - from);
        // A run of empty bins (a gap in the readings, wider than an hour) breaks the line.
        const qint64 gapBins = std::max<qint64>(1, qint64(3600 / binSeconds));
        for (const auto &[bin, value] : bins) {
            const QPointF point(area.left() + (double(bin) + 0.5) * binWidth, yOf(value.first / value.second));
            if (bin - previous > gapBins) path.moveTo(point);
            else path.lineTo(point);
            previous = bin;
        }
        painter_.setPen(QPen(kLine, 0.8));
        painter_.drawPath(path);
    }

    void observationTables() {
        const QFontMetricsF metrics(mono_);
        const double lineHeight = metrics.height() + 0.5;
        const int characters = int(width_ / metrics.horizontalAdvance(QLatin1Char('0')));
        const int timeWidth = 17, readingsWidth = spec_.raw() ? 0 : 9, valueWidth = 12;
        const int perChunk = std::max(1, (characters - timeWidth - readingsWidth) / valueWidth);
        heading(spec_.raw() ? QStringLiteral("Five-minute Readings") : QStringLiteral("Observation Tables"));
        size_t first = 0;
        for (size_t s = 0; s < table_.stations.size(); ++s) {
            size_t last = first;
            while (last < table_.rows.size() && table_.rows[last].station == int(s)) ++last;
            for (size_t chunk = 0; chunk < table_.columns.size() || chunk == 0; chunk += size_t(perChunk)) {
                const size_t chunkEnd = std::min(table_.columns.size(), chunk + size_t(perChunk));
                QString top = padRight(QString(), timeWidth) + padRight(QString(), readingsWidth);
                QString bottom = padRight(spec_.raw() ? QStringLiteral("Observed at") : QStringLiteral("Interval start"), timeWidth) +
                                 (spec_.raw() ? QString() : padLeft(QStringLiteral("Readings"), readingsWidth - 1) + QLatin1Char(' '));
                for (size_t c = chunk; c < chunkEnd; ++c) {
                    const ReportColumn &column = table_.columns[c];
                    top += padLeft(QString::fromUtf8(column.metric->label).left(valueWidth - 1), valueWidth);
                    QString detail = column.statistic ? QString::fromLatin1(column.statistic->label) : QString();
                    if (column.metric->unit)
                        detail += (detail.isEmpty() ? QString() : QStringLiteral(" ")) + QString::fromUtf8(column.metric->unit);
                    bottom += padLeft(detail.left(valueWidth - 1), valueWidth);
                }
                const auto header = [&] {
                    line(stationTitle(s), sans(8.5, true));
                    painter_.setFont(mono_);
                    painter_.setPen(kMuted);
                    painter_.drawText(QPointF(kMargin, y_ + metrics.ascent()), top);
                    y_ += lineHeight;
                    painter_.drawText(QPointF(kMargin, y_ + metrics.ascent()), bottom);
                    y_ += lineHeight;
                    painter_.setPen(kInk);
                };
                ensure(lineHeight * 5 + 20);
                y_ += 4;
                header();
                if (first == last) {
                    painter_.drawText(QPointF(kMargin, y_ + metrics.ascent()), QStringLiteral("No readings in this period."));
                    y_ += lineHeight;
                }
                for (size_t r = first; r < last; ++r) {
                    if (y_ + lineHeight > bottom_) {
                        newPage();
                        header();
                        painter_.setFont(mono_);
                    }
                    const ReportRow &row = table_.rows[r];
                    QString text = padRight(rowTimeLabel(spec_, row.start), timeWidth);
                    if (!spec_.raw()) text += padLeft(QString::number(row.readings), readingsWidth - 1) + QLatin1Char(' ');
                    for (size_t c = chunk; c < chunkEnd; ++c)
                        text += padLeft(row.values[c] ? numberText(*row.values[c], table_.columns[c].metric->decimals)
                                                      : QStringLiteral("-"),
                                        valueWidth);
                    painter_.drawText(QPointF(kMargin, y_ + metrics.ascent()), text);
                    y_ += lineHeight;
                }
            }
            first = last;
        }
    }

    const ReportSpec &spec_;
    const ReportTable &table_;
    QBuffer buffer_;
    QPdfWriter writer_;
    QPainter painter_;
    QFont sans_;
    QFont mono_;
    double width_ = 0;
    double bottom_ = 0;
    double y_ = 0;
    int page_ = 0;
};

} // namespace

QByteArray writeReportPdf(const ReportSpec &spec, const ReportTable &table) {
    // Text needs the font database of a GUI application (the backend's main makes an offscreen one).
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        throw std::runtime_error("PDF reports need a GUI application for their fonts.");
    return PdfReport(spec, table).write();
}

} // namespace devbackend
