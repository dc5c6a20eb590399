/*
 * Builds a report as an .xlsx file and hands back its bytes. The entry point opens a Workbook in a
 * temporary folder, writes a front sheet with the report's facts and station summaries, then the
 * observation rows on one sheet or on one sheet per month. The file is complete only after
 * Workbook::close(), so it is read back after that call. Because rows are flushed as they go, each
 * sheet has to be filled from top to bottom; a row cannot be changed once a later one has begun.
 */
#include "report_generation.h"

#include "analytics_observations.h"
#include "weather_model.h"

#include <xlsxwriter.h>

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <set>
#include <stdexcept>

namespace devbackend {
namespace {

// Rows are written in order and flushed to disk as they go (libxlsxwriter's constant-memory mode),
// so a month of five-minute readings never sits in memory as cells.
class Workbook {
public:
    // The folder's bytes are kept in a member so that the pointer given to the library stays valid
    // as long as this object. A failed creation throws here, so the other methods can rely on a
    // non-null book.
    Workbook(const QString &path, const QString &tmpdir) {
        tmpdir_ = tmpdir.toUtf8();
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.tmpdir = tmpdir_.data();
        book_ = workbook_new_opt(path.toUtf8().constData(), &options);
        if (!book_) throw std::runtime_error("The workbook could not be created.");
        // Formats belong to the book and are freed with it, so none of these pointers may be used
        // after close().
        bold_ = workbook_add_format(book_);
        format_set_bold(bold_);
        title_ = workbook_add_format(book_);
        format_set_bold(title_);
        format_set_font_size(title_, 14);
        time_ = workbook_add_format(book_);
        format_set_num_format(time_, "yyyy-mm-dd hh:mm");
        // The index is the number of decimals: numbers_[0] is "0" and numbers_[2] is "0.00". The
        // library copies the pattern, so a temporary string is enough.
        for (int decimals = 0; decimals <= 3; ++decimals) {
            lxw_format *format = workbook_add_format(book_);
            format_set_num_format(format, decimals == 0 ? "0" : ("0." + std::string(size_t(decimals), '0')).c_str());
            numbers_.push_back(format);
        }
    }
    // Covers the case where an exception skips close(). The result is dropped, since a destructor
    // cannot report it.
    ~Workbook() {
        if (book_) workbook_close(book_);
    }

    // The library refuses a name that is already used in the book or longer than 31 characters;
    // that arrives as null and is thrown.
    lxw_worksheet *sheet(const QString &name) {
        lxw_worksheet *sheet = workbook_add_worksheet(book_, name.toUtf8().constData());
        if (!sheet) throw std::runtime_error("The worksheet could not be added.");
        return sheet;
    }
    void close() {
        // Closing writes the file and frees the book even when it fails. The pointer is therefore
        // cleared before the error is checked, or the destructor would close the book a second
        // time.
        const lxw_error error = workbook_close(book_);
        book_ = nullptr;
        if (error != LXW_NO_ERROR) throw std::runtime_error(lxw_strerror(error));
    }

    void text(lxw_worksheet *sheet, int row, int column, const QString &value, lxw_format *format = nullptr) {
        worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column), value.toUtf8().constData(), format);
    }
    // The decimals only choose how the cell is shown; the stored value is not rounded. Asking for
    // 5 decimals uses the three-decimal format, and a negative count uses "0".
    void number(lxw_worksheet *sheet, int row, int column, double value, int decimals) {
        worksheet_write_number(sheet, lxw_row_t(row), lxw_col_t(column), value,
                               numbers_[size_t(std::clamp(decimals, 0, 3))]);
    }
    // A city-time moment as the spreadsheet's date serial (days since 1899-12-30), shown as a date and time.
    void time(lxw_worksheet *sheet, int row, int column, qint64 secondsUtc) {
        // A cell has no timezone, so the city offset is added to the value itself; 25569 is the
        // serial of 1970-01-01. With an offset of 28800, second 0 becomes 0.333 + 25569 and shows
        // as 1970-01-01 08:00.
        const double serial = double(secondsUtc + kCityUtcOffsetSeconds) / 86400.0 + 25569.0;
        worksheet_write_number(sheet, lxw_row_t(row), lxw_col_t(column), serial, time_);
    }
    lxw_format *bold() const { return bold_; }
    lxw_format *title() const { return title_; }

private:
    QByteArray tmpdir_;
    lxw_workbook *book_ = nullptr;
    lxw_format *bold_ = nullptr;
    lxw_format *title_ = nullptr;
    lxw_format *time_ = nullptr;
    std::vector<lxw_format *> numbers_;
};

// Relies on two pairings by index: table.stations with job.network->stations, and each summary's
// values with table.summaryColumns.
void writeOverview(Workbook &book, const ReportJob &job, const ReportTable &table) {
    lxw_worksheet *sheet = book.sheet(QStringLiteral("Report"));
    worksheet_set_column(sheet, 0, 0, 22, nullptr);
    worksheet_set_column(sheet, 1, 2, 28, nullptr);
    worksheet_set_column(sheet, 3, lxw_col_t(5 + table.summaryColumns.size()), 16, nullptr);
    int row = 0;
    book.text(sheet, row++, 0, job.title, book.title());
    const std::pair<QString, QString> facts[] = {
        {QStringLiteral("Report number"), job.reportNumber},
        {QStringLiteral("Period"), QStringLiteral("%1 to %2").arg(cityDateTimeText(job.periodStart),
                                                                   cityDateTimeText(job.periodEnd))},
        {QStringLiteral("Timezone"), QStringLiteral("Asia/Manila")},
        {QStringLiteral("Scope"), job.scopeLabel},
        {QStringLiteral("Resolution"), aggregationLabel(job)},
        {QStringLiteral("Quality filter"), qcFilterLabel(job)},
        {QStringLiteral("Generated"), QStringLiteral("%1 by %2").arg(cityDateTimeText(job.generatedAt), job.generatedBy)},
    };
    for (const auto &[label, value] : facts) {
        book.text(sheet, row, 0, label, book.bold());
        book.text(sheet, row++, 1, value);
    }
    // Leaves one empty row. Counting from 0, the title is row 0, the seven facts are rows 1 to 7,
    // the header is row 9 and the first station is row 10.
    ++row;
    const QStringList header{QStringLiteral("Station ID"), QStringLiteral("Station"), QStringLiteral("Barangay"),
                             QStringLiteral("Readings"), QStringLiteral("Expected"), QStringLiteral("Coverage (%)")};
    int column = 0;
    for (const QString &label : header) book.text(sheet, row, column++, label, book.bold());
    for (const ReportColumn &summary : table.summaryColumns) book.text(sheet, row, column++, summary.label(), book.bold());
    ++row;
    for (size_t s = 0; s < table.stations.size(); ++s) {
        const StationAtMoment &station = job.network->stations[s];
        const ReportStationSummary &summary = table.stations[s];
        book.text(sheet, row, 0, station.station.stationId);
        book.text(sheet, row, 1, station.station.stationName);
        book.text(sheet, row, 2, station.barangayName.value_or(QString()));
        book.number(sheet, row, 3, double(summary.readings), 0);
        book.number(sheet, row, 4, double(summary.expected), 0);
        // Without expected readings there is no ratio, so the cell stays empty instead of dividing
        // by zero. For example, 8640 of 8928 readings show as 96.8.
        if (summary.expected > 0)
            book.number(sheet, row, 5, roundTo(100.0 * double(summary.readings) / double(summary.expected), 1), 1);
        // A missing value leaves its cell empty, so it cannot be mistaken for a measured 0. The
        // six fixed columns put value c in column 6 + c.
        for (size_t c = 0; c < summary.values.size(); ++c)
            if (summary.values[c])
                book.number(sheet, row, 6 + int(c), *summary.values[c], table.summaryColumns[c].metric->decimals);
        ++row;
    }
}

// Fills one observation sheet. Without a month it takes the whole table; with one it scans the
// table again and keeps the rows that start in that month, in table order.
void writeRows(Workbook &book, lxw_worksheet *sheet, const ReportJob &job, const ReportTable &table,
               std::optional<int> month) {
    // Raw rows have one time column (3), so values begin at 4. Aggregated rows have start, end and
    // reading count (3 to 5), so values begin at 6. The header and the writes below must follow
    // the same layout.
    const int valuesFrom = job.raw() ? 4 : 6;
    worksheet_set_column(sheet, 0, 0, 12, nullptr);
    worksheet_set_column(sheet, 1, 2, 24, nullptr);
    worksheet_set_column(sheet, 3, lxw_col_t(valuesFrom - 1), 17, nullptr);
    worksheet_set_column(sheet, lxw_col_t(valuesFrom), lxw_col_t(valuesFrom + int(table.columns.size())), 16, nullptr);
    worksheet_freeze_panes(sheet, 1, 0);
    QStringList header{QStringLiteral("Station ID"), QStringLiteral("Station"), QStringLiteral("Barangay")};
    if (job.raw()) header << QStringLiteral("Observed At");
    else header << QStringLiteral("Period Start") << QStringLiteral("Period End") << QStringLiteral("Readings");
    for (const ReportColumn &column : table.columns) header << column.label();
    for (int c = 0; c < header.size(); ++c) book.text(sheet, 0, c, header[c], book.bold());
    // Advances only for rows that are written, so skipped months leave no gaps.
    int row = 1;
    for (const ReportRow &line : table.rows) {
        if (month && cityMonthKey(line.start) != *month) continue;
        const StationAtMoment &station = job.network->stations[size_t(line.station)];
        book.text(sheet, row, 0, station.station.stationId);
        book.text(sheet, row, 1, station.station.stationName);
        book.text(sheet, row, 2, station.barangayName.value_or(QString()));
        book.time(sheet, row, 3, line.start);
        if (!job.raw()) {
            book.time(sheet, row, 4, line.end);
            book.number(sheet, row, 5, line.readings, 0);
        }
        for (size_t c = 0; c < line.values.size(); ++c)
            if (line.values[c])
                book.number(sheet, row, valuesFrom + int(c), *line.values[c], table.columns[c].metric->decimals);
        ++row;
    }
}

} // namespace

QByteArray writeReportXlsx(const ReportJob &job, const ReportTable &table) {
    // Removed with its contents on return or on an exception. It is declared before the file, so
    // the file is closed first.
    QTemporaryDir folder;
    if (!folder.isValid()) throw std::runtime_error("No temporary folder for the workbook.");
    const QString path = folder.filePath(QStringLiteral("report.xlsx"));
    {
        Workbook book(path, folder.path());
        writeOverview(book, job, table);
        if (job.sheetGrouping == QLatin1String("month")) {
            // The set drops repeats and sorts the keys, so the sheets come out in calendar order
            // without duplicate names.
            std::set<int> months;
            for (const ReportRow &row : table.rows) months.insert(cityMonthKey(row.start));
            // A report without rows still gets one sheet with its header, named after the month in
            // which the period starts.
            if (months.empty()) months.insert(cityMonthKey(job.periodStart.toSecsSinceEpoch()));
            // A fixed locale keeps the sheet names the same whatever the server's language is.
            const QLocale english(QLocale::English, QLocale::UnitedStates);
            for (int month : months) {
                // The key counts months as year * 12 + (month - 1): 24318 gives year 2026 with
                // remainder 6, hence "Jul 2026".
                const QDate first(month / 12, month % 12 + 1, 1);
                writeRows(book, book.sheet(english.toString(first, QStringLiteral("MMM yyyy"))), job, table, month);
            }
        } else {
            writeRows(book, book.sheet(QStringLiteral("Observations")), job, table, std::nullopt);
        }
        // Called explicitly because a write error surfaces here as an exception, while the
        // destructor would swallow it.
        book.close();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("The workbook could not be read back.");
    return file.readAll();
}

} // namespace devbackend
