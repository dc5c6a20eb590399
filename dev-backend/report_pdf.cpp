/*
 * Lays a computed report out as a landscape A4 PDF and returns its bytes. writeReportPdf builds
 * one PdfReport per call, and write() runs the parts in order: facts of the run, station
 * summaries, figures, observation tables. They share a cursor, y_, which moves down the page;
 * ensure() and newPage() start another page when a block would pass bottom_. Other text is painted
 * at once, but table lines are collected as glyphs and painted by flushMonoLines, which therefore
 * has to run before a page is left and before the painter ends.
 */
#include "report_generation.h"

#include "analytics_observations.h"
#include "weather_model.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRawFont>

#include <algorithm>
#include <array>
#include <cmath>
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


// Laid out at 72 dots per inch, so one unit is one point. The observation tables are set in a
// monospaced face, one text run per line: a month of five-minute readings is hundreds of pages,
// and a run per cell would cost ten times as much for the same columns.
class PdfReport {
public:
    // The job and table are kept by reference and must outlive the object. Resolution and layout
    // are set before the page size is read, because writer_.width() and height() are in dots of
    // that resolution. Page margins are zero, so the origin is the paper's corner and kMargin does
    // the insetting: 842 by 595 points leave a width_ of 774 and a bottom_ of 545.
    PdfReport(const ReportJob &job, const ReportTable &table) : job_(job), table_(table), writer_(&buffer_) {
        buffer_.open(QIODevice::WriteOnly);
        writer_.setResolution(72);
        writer_.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
        writer_.setTitle(job.title);
        writer_.setCreator(QStringLiteral("TOVRAN AWS"));
        width_ = writer_.width() - 2 * kMargin;
        bottom_ = writer_.height() - kMargin - kFooterHeight;
        sans_ = QFont(QStringLiteral("DejaVu Sans"));
        sans_.setStyleHint(QFont::SansSerif);
        mono_ = QFont(QStringLiteral("DejaVu Sans Mono"));
        mono_.setStyleHint(QFont::TypeWriter);
        mono_.setPointSizeF(6.5);
    }

    // Works once per object. The writer opens the first page itself, so startPage is called here
    // rather than newPage, which would leave a blank page in front. The last page's glyphs are
    // flushed before end(), and the buffer is read after it, once the closing parts of the file
    // are written.
    QByteArray write() {
        if (!painter_.begin(&writer_)) throw std::runtime_error("The PDF could not be started.");
        startPage();
        overview();
        summaries();
        figures();
        observationTables();
        flushMonoLines();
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

    // Puts the cursor at the top, prints the footer and counts the page; it does not open one in
    // the writer. It changes the painter's font and pen, so code that may have caused a page break
    // must set its own again before drawing.
    void startPage() {
        ++page_;
        y_ = kMargin;
        painter_.setFont(sans(7));
        painter_.setPen(kMuted);
        const double footer = writer_.height() - kMargin;
        painter_.drawText(QPointF(kMargin, footer), QStringLiteral("TOVRAN AWS  |  %1  |  %2").arg(job_.reportNumber, job_.title));
        const QString number = QStringLiteral("Page %1").arg(page_);
        painter_.drawText(QPointF(kMargin + width_ - QFontMetricsF(painter_.font()).horizontalAdvance(number), footer), number);
        painter_.setPen(kInk);
    }
    // The flush comes first: waiting glyphs hold positions on the page being left and would
    // otherwise be painted on the next one.
    void newPage() {
        flushMonoLines();
        writer_.newPage();
        startPage();
    }
    // Makes room but does not move the cursor. A block taller than a page is not split; it just
    // starts on a fresh one.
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
    // A section heading, kept on one page with the first `keepWith` points of what follows it.
    void heading(const QString &text, double keepWith) {
        ensure(keepWith + 30);
        y_ += 8;
        line(text, sans(12, true));
        painter_.setPen(kRule);
        painter_.drawLine(QPointF(kMargin, y_ + 2), QPointF(kMargin + width_, y_ + 2));
        y_ += 8;
    }

    QString stationTitle(size_t s) const {
        const StationAtMoment &station = job_.network->stations[s];
        QString text = station.station.stationId + QStringLiteral("  |  ") + station.station.stationName;
        if (station.barangayName) text += QStringLiteral("  |  ") + *station.barangayName;
        return text;
    }

    void overview() {
        line(job_.title, sans(18, true));
        line(QStringLiteral("Official weather report %1").arg(job_.reportNumber), sans(10), kMuted);
        y_ += 10;
        QStringList variables;
        for (const ReportMetricChoice &choice : job_.metrics) {
            QStringList statistics;
            for (const ReportStatistic *statistic : choice.statistics) statistics << QString::fromLatin1(statistic->label);
            variables << (statistics.isEmpty() ? QString::fromUtf8(choice.metric->label)
                                               : QStringLiteral("%1 (%2)").arg(QString::fromUtf8(choice.metric->label),
                                                                              statistics.join(QStringLiteral(", "))));
        }
        const std::pair<QString, QString> facts[] = {
            {QStringLiteral("Period"), QStringLiteral("%1 to %2 (Asia/Manila)").arg(cityDateTimeText(job_.periodStart),
                                                                                    cityDateTimeText(job_.periodEnd))},
            {QStringLiteral("Scope"), job_.scopeLabel},
            {QStringLiteral("Resolution"), aggregationLabel(job_)},
            {QStringLiteral("Quality filter"), qcFilterLabel(job_)},
            {QStringLiteral("Variables"), variables.join(QStringLiteral("; "))},
            {QStringLiteral("Generated"),
             QStringLiteral("%1 by %2").arg(cityDateTimeText(job_.generatedAt), job_.generatedBy)},
        };
        const QFont label = sans(9, true);
        const QFont value = sans(9);
        const double height = QFontMetricsF(value).height() + 2;
        for (const auto &[name, text] : facts) {
            painter_.setFont(label);
            painter_.setPen(kMuted);
            // Long values wrap in a column 90 points from the margin. used receives the height the
            // text really took, so a list of variables on two lines pushes the next fact down,
            // while a short value still gets a full row.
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
        heading(QStringLiteral("Station Summary"), 60);
        std::vector<const ReportStatistic *> statistics;
        // Walking the catalog rather than the columns gives each statistic one column, in catalog
        // order, even when the variables use different ones. Comparing addresses relies on the
        // columns pointing at the catalog's own entries.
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
            // Room for the title, the coverage line, the table head and one row per variable, so
            // that a station's block stays together: four variables ask for 7 rows and 10 points.
            ensure(rowHeight * (3 + double(job_.metrics.size())) + 10);
            y_ += 6;
            line(stationTitle(s), sans(9, true));
            // A period without a single slot would divide by zero, so it shows 0. With 276 of the
            // 288 slots of a day filled, coverage is 95.8%.
            const double coverage = summary.expected ? 100.0 * double(summary.readings) / double(summary.expected) : 0;
            line(QStringLiteral("%1 of %2 five-minute readings (%3% coverage)")
                     .arg(summary.readings)
                     .arg(summary.expected)
                     .arg(numberText(coverage, 1)),
                 cell, kMuted);
            double x = kMargin;
            // Draws at x and then moves x on, so cells must be written from left to right and x
            // set back to the margin for each row. The 6 points taken off the width keep
            // neighbouring cells apart.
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
            for (const ReportMetricChoice &choice : job_.metrics) {
                x = kMargin;
                cellText(QString::fromUtf8(choice.metric->label), nameWidth, cell, Qt::AlignLeft);
                cellText(choice.metric->unit ? QString::fromUtf8(choice.metric->unit) : QStringLiteral("-"), unitWidth,
                         cell, Qt::AlignLeft);
                for (const ReportStatistic *statistic : statistics) {
                    QString text;
                    // Two fillers with different meanings: a dash says the statistic was not
                    // chosen for this variable, while "no data" says it was chosen but no reading
                    // passed the filter.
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
        heading(QStringLiteral("Figures"), kChartHeight + 30);
        for (size_t c = 0; c < table_.columns.size(); ++c) {
            std::map<qint64, std::pair<double, int>> byTime;
            for (const ReportRow &row : table_.rows) {
                // A station with a gap is left out of that moment's mean instead of counting as 0:
                // 26 and 28 with a third station missing give 27.
                if (!row.values[c]) continue;
                auto &slot = byTime[row.start];
                slot.first += *row.values[c];
                ++slot.second;
            }
            ensure(kChartHeight + 30);
            line(table_.columns[c].label() + QStringLiteral(", mean of the reporting stations"), sans(8.5, true));
            chart(byTime);
            y_ += 10;
        }
    }

    // Draws the frame and dates, then averages the series into bins, scales it to its own lowest
    // and highest value and plots the points. byTime holds a sum and a count per time, and no
    // count may be zero, since each sum is divided by it. The caller must have made room for
    // kChartHeight.
    void chart(const std::map<qint64, std::pair<double, int>> &byTime) {
        const double axisWidth = 44;
        const QRectF area(kMargin + axisWidth, y_ + 4, width_ - axisWidth, kChartHeight - 18);
        painter_.setPen(kRule);
        painter_.drawRect(area);
        const qint64 from = job_.periodStart.toSecsSinceEpoch();
        const qint64 to = job_.periodEnd.toSecsSinceEpoch();
        painter_.setFont(sans(6.5));
        painter_.setPen(kMuted);
        painter_.drawText(QPointF(area.left(), area.bottom() + 10), cityDateTimeText(job_.periodStart));
        const QString end = cityDateTimeText(job_.periodEnd);
        painter_.drawText(QPointF(area.right() - QFontMetricsF(painter_.font()).horizontalAdvance(end), area.bottom() + 10), end);
        // Moved on before the early return, so an empty figure takes the same space as a full one;
        // area keeps the place worked out above.
        y_ += kChartHeight;
        // An empty map would leave low and high infinite, and a period of no length would divide
        // by zero further down.
        if (byTime.empty() || to <= from) {
            painter_.drawText(area, Qt::AlignCenter, QStringLiteral("No readings in this period"));
            return;
        }
        // Averaged into at most kMaxChartPoints bins across the period.
        const double binSeconds = std::max(300.0, double(to - from) / kMaxChartPoints);
        // A day gives 86400 / 600 = 144 seconds, raised to 300, so one five-minute slot per bin;
        // thirty days give bins of 4320 seconds. Keys are bin numbers counted from the period's
        // start, and bins without readings are absent.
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
        // A flat series has no range to scale by, so it is given one: a steady 25 is drawn halfway
        // between 24 and 26.
        if (high - low < 1e-9) {
            low -= 1;
            high += 1;
        }
        // Page coordinates grow downward, so the value's share of the range is taken off the
        // bottom edge: low lands on it and high on the top edge.
        const auto yOf = [&](double value) { return area.bottom() - (value - low) / (high - low) * area.height(); };
        painter_.drawText(QRectF(kMargin, area.top() - 5, axisWidth - 4, 10), Qt::AlignRight | Qt::AlignVCenter,
                          numberText(high, 1));
        painter_.drawText(QRectF(kMargin, area.bottom() - 5, axisWidth - 4, 10), Qt::AlignRight | Qt::AlignVCenter,
                          numberText(low, 1));
        QPainterPath path;
        std::optional<qint64> previous;
        const double binWidth = area.width() * binSeconds / double(to - from);
        // A run of empty bins (a gap in the readings, wider than an hour) breaks the line.
        const qint64 gapBins = std::max<qint64>(1, qint64(3600 / binSeconds));
        for (const auto &[bin, value] : bins) {
            const QPointF point(area.left() + (double(bin) + 0.5) * binWidth, yOf(value.first / value.second));
            if (!previous || bin - *previous > gapBins) path.moveTo(point);
            else path.lineTo(point);
            previous = bin;
        }
        painter_.setPen(QPen(kLine, 0.8));
        painter_.drawPath(path);
    }

    // Digits, signs and colons of the tables as glyphs of the monospaced face, found once.
    void prepareMonoGlyphs() {
        monoRaw_ = QRawFont::fromFont(mono_);
        // monoAdvance_ is still 0 on this return, which sends monoLine to ordinary text drawing
        // and observationTables to the font's own digit width.
        if (!monoRaw_.isValid()) return;
        monoRaw_.setPixelSize(mono_.pointSizeF());  // at 72 dots per inch a point is a pixel
        QString ascii;
        for (int c = 32; c < 127; ++c) ascii += QChar(c);
        const QList<quint32> glyphs = monoRaw_.glyphIndexesForString(ascii);
        for (int c = 32; c < 127 && c - 32 < glyphs.size(); ++c) monoGlyphs_[size_t(c)] = glyphs[c - 32];
        // Whole-point columns, a little wider than the face's own advance: each glyph's offset in
        // the page stream is then a short integer rather than a fraction, which is most of its bytes.
        monoAdvance_ = std::ceil(monoRaw_.advancesForGlyphIndexes(QList<quint32>{monoGlyphs_['0']}).value(0).x());
    }

    // One table line, laid out by column: the blanks between columns cost no glyphs, and no text
    // needs shaping, which is most of the cost of a line of figures. The lines of a page are drawn
    // as one glyph run when the page ends.
    void monoLine(const QByteArray &line) {
        const QFontMetricsF metrics(mono_);
        if (!monoRaw_.isValid() || monoAdvance_ <= 0) {
            painter_.setFont(mono_);
            painter_.drawText(QPointF(kMargin, y_ + metrics.ascent()), QString::fromLatin1(line));
            return;
        }
        const double baseline = y_ + metrics.ascent();
        for (qsizetype i = 0; i < line.size(); ++i) {
            const auto c = static_cast<unsigned char>(line[i]);
            // Skipped bytes still use up their column, because the position comes from i. A line
            // therefore has to hold one byte per printed column.
            if (c == ' ' || c >= 127) continue;
            pageGlyphs_.push_back(monoGlyphs_[c]);
            // Across, positions count from the margin, which flushMonoLines adds as the run's
            // origin; down, they are already page coordinates.
            pagePositions_.push_back(QPointF(double(i) * monoAdvance_, baseline));
        }
    }
    void flushMonoLines() {
        if (pageGlyphs_.isEmpty()) return;
        QGlyphRun run;
        run.setRawFont(monoRaw_);
        run.setGlyphIndexes(pageGlyphs_);
        run.setPositions(pagePositions_);
        painter_.setPen(kInk);
        painter_.drawGlyphRun(QPointF(kMargin, 0), run);
        pageGlyphs_.clear();
        pagePositions_.clear();
    }

    static void padTo(QByteArray &line, qsizetype width) {
        if (line.size() < width) line.append(width - line.size(), ' ');
    }

    void observationTables() {
        prepareMonoGlyphs();
        const QFontMetricsF metrics(mono_);
        const double lineHeight = metrics.height() + 0.5;
        const int characters = int(width_ / (monoAdvance_ > 0 ? monoAdvance_ : metrics.horizontalAdvance(QLatin1Char('0'))));
        const CityTimeStyle timeStyle = rowTimeStyle(job_);
        // Hours and readings are listed under a heading per city day.
        const bool dayHeadings = timeStyle == CityTimeStyle::hourMinute;
        const int timeWidth = dayHeadings ? 8 : 12, readingsWidth = job_.raw() ? 0 : 9, valueWidth = 12;
        // With 774 points and an advance of 4 there are 193 characters: raw rows fit (193 - 8) /
        // 12 = 15 values across, hourly rows (193 - 8 - 9) / 12 = 14. At least one is kept so that
        // the chunk loop moves on.
        const int perChunk = std::max(1, (characters - timeWidth - readingsWidth) / valueWidth);
        heading(job_.raw() ? QStringLiteral("Five-minute Readings") : QStringLiteral("Observation Tables"), 60);
        // first and last bracket a station's rows. This needs the rows grouped by station in the
        // job's order, as computeReport leaves them.
        size_t first = 0;
        for (size_t s = 0; s < table_.stations.size(); ++s) {
            size_t last = first;
            while (last < table_.rows.size() && table_.rows[last].station == int(s)) ++last;
            // Columns that do not fit side by side are printed as further tables over the same
            // rows: 20 columns at 14 across give 0 to 13, then 14 to 19. The chunk == 0 test runs
            // the loop once even without columns.
            for (size_t chunk = 0; chunk < table_.columns.size() || chunk == 0; chunk += size_t(perChunk)) {
                const size_t chunkEnd = std::min(table_.columns.size(), chunk + size_t(perChunk));
                const double cell = monoAdvance_ > 0 ? monoAdvance_ : metrics.horizontalAdvance(QLatin1Char('0'));
                const QFont labelFont = sans(6);
                const double headerHeight = QFontMetricsF(labelFont).height() * 3;
                // Column headings in the text face, wrapped over the column they stand on.
                const auto header = [&] {
                    line(stationTitle(s), sans(8.5, true));
                    painter_.setFont(labelFont);
                    painter_.setPen(kMuted);
                    const auto label = [&](double fromChar, double chars, const QString &text, Qt::Alignment align) {
                        painter_.drawText(QRectF(kMargin + fromChar * cell, y_, chars * cell, headerHeight),
                                          align | Qt::AlignBottom | Qt::TextWordWrap, text);
                    };
                    label(2, timeWidth - 2, job_.raw() ? QStringLiteral("Time") : QStringLiteral("From"), Qt::AlignLeft);
                    if (!job_.raw()) label(timeWidth, readingsWidth - 1, QStringLiteral("Readings"), Qt::AlignRight);
                    for (size_t c = chunk; c < chunkEnd; ++c) {
                        const ReportColumn &column = table_.columns[c];
                        QString detail = column.statistic ? QString::fromLatin1(column.statistic->label) : QString();
                        if (column.metric->unit)
                            detail += (detail.isEmpty() ? QString() : QStringLiteral(" ")) + QString::fromUtf8(column.metric->unit);
                        label(timeWidth + readingsWidth + double(c - chunk) * valueWidth + 1, valueWidth - 1,
                              QString::fromUtf8(column.metric->label) + QLatin1Char('\n') + detail, Qt::AlignRight);
                    }
                    y_ += headerHeight + 2;
                    painter_.setPen(kInk);
                };
                // Asks for the header and a few rows at once, so that line() inside header() does
                // not break the page between a station's title and its column headings.
                ensure(headerHeight + lineHeight * 3 + 20);
                y_ += 4;
                header();
                if (first == last) {
                    painter_.drawText(QPointF(kMargin, y_ + metrics.ascent()), QStringLiteral("No readings in this period."));
                    y_ += lineHeight;
                }
                qint64 shownDay = std::numeric_limits<qint64>::min();
                QByteArray text;
                for (size_t r = first; r < last; ++r) {
                    const ReportRow &row = table_.rows[r];
                    const qint64 start = row.start;
                    // Day number in city time: 16:00 UTC on 10 March 2026 is already midnight of
                    // 11 March, day 20523.
                    const qint64 dayOf = (start + kCityUtcOffsetSeconds) / 86400;
                    const bool newDay = dayHeadings && dayOf != shownDay;
                    // A day heading counts with the row under it, so it is not left alone at the
                    // foot of a page.
                    if (y_ + lineHeight * (newDay ? 2 : 1) > bottom_) {
                        newPage();
                        header();
                        // Makes the day heading appear again at the top of the new page, which is
                        // why the test below compares days afresh instead of using newDay.
                        shownDay = std::numeric_limits<qint64>::min();
                    }
                    if (dayHeadings && dayOf != shownDay) {
                        text.clear();
                        appendCityTime(text, dayOf * 86400 - kCityUtcOffsetSeconds, CityTimeStyle::day);
                        monoLine(text);
                        y_ += lineHeight;
                        shownDay = dayOf;
                    }
                    text.clear();
                    text += "  ";
                    appendCityTime(text, start, timeStyle);
                    padTo(text, timeWidth);
                    if (!job_.raw()) {
                        const QByteArray readings = QByteArray::number(row.readings);
                        padTo(text, text.size() + readingsWidth - 1 - readings.size());
                        text += readings;
                        text += ' ';
                    }
                    for (size_t c = chunk; c < chunkEnd; ++c) {
                        const qsizetype cell = text.size();
                        QByteArray value;
                        if (row.values[c]) appendFixed(value, *row.values[c], table_.columns[c].metric->decimals);
                        else value = "-";
                        // Right-aligned in 12 characters, so 27.4 follows 8 blanks; the dash of a
                        // gap lines up the same way.
                        padTo(text, cell + valueWidth - value.size());
                        text += value;
                    }
                    monoLine(text);
                    y_ += lineHeight;
                }
            }
            first = last;
        }
    }

    const ReportJob &job_;
    const ReportTable &table_;
    // The order of declaration matters: the writer takes the buffer's address when built, and the
    // painter is destroyed before both, so they still exist when an exception cuts the work short.
    QBuffer buffer_;
    QPdfWriter writer_;
    QPainter painter_;
    QFont sans_;
    QFont mono_;
    QRawFont monoRaw_;
    std::array<quint32, 128> monoGlyphs_{};
    QList<quint32> pageGlyphs_;
    QList<QPointF> pagePositions_;
    double monoAdvance_ = 0;
    double width_ = 0;
    double bottom_ = 0;
    double y_ = 0;
    int page_ = 0;
};

} // namespace

// Throws std::runtime_error when there is no application object or it is not a GUI one. The report
// object lives just for this call, while the returned bytes stay valid on their own through
// QByteArray's shared data.
QByteArray writeReportPdf(const ReportJob &job, const ReportTable &table) {
    // Text needs the font database of a GUI application (the backend's main makes an offscreen one).
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        throw std::runtime_error("PDF reports need a GUI application for their fonts.");
    return PdfReport(job, table).write();
}

} // namespace devbackend
