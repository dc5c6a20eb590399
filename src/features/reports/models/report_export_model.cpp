/*
 * Holds an export reply, decodes its content and chooses the name it is saved under. fromJson only
 * stores the texts; decoding waits for bytes(). fileNameFor tries the reply's own name, then the
 * report's number, then its title, and ends at a fixed name.
 */
#include "features/reports/models/report_export_model.h"

#include "core/utils/report_file_saver.h"
#include "features/reports/models/generated_report_model.h"
#include "features/reports/models/report_json_rules.h"
#include "features/reports/models/reports_exception.h"

namespace tovran {

// Its "dat" is the extension fileNameFor gives an unknown type; change the two together.
const QString ReportExportModel::fallbackFileName = QStringLiteral("report-export.dat");

namespace {

// The formats a report is made in; anything else says nothing of the content.
bool isReportFormat(const QString &format) {
    return format == QLatin1String("pdf") || format == QLatin1String("xlsx") || format == QLatin1String("csv");
}

QString extensionOfMimeType(const QString &mimeType) {
    // Parameters after the semicolon are dropped, so "Text/CSV; charset=utf-8" gives "csv".
    const QString type = mimeType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    if (type == QLatin1String("application/pdf")) return QStringLiteral("pdf");
    if (type == QLatin1String("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"))
        return QStringLiteral("xlsx");
    if (type == QLatin1String("text/csv")) return QStringLiteral("csv");
    return QString();
}

} // namespace

QByteArray ReportExportModel::bytes() const {
    // Content already decoded is returned as it is, without a look at the encoding or the base64
    // text.
    if (decodedContent) return *decodedContent;
    if (contentEncoding.trimmed().toLower() != QLatin1String("base64"))
        throw ReportsFormatException(QStringLiteral("Unsupported report export content encoding."));
    // Blank content is an empty artifact, not an error, but only once the encoding has been
    // accepted.
    if (contentBase64.trimmed().isEmpty()) return QByteArray();
    // Without the abort flag Qt skips invalid characters, and damaged content would come out as a
    // wrong file instead of an exception.
    const auto decoded = QByteArray::fromBase64Encoding(contentBase64.toLatin1(), QByteArray::Base64Encoding |
                                                                                     QByteArray::AbortOnBase64DecodingErrors);
    // A character beyond Latin-1 becomes "?", which the decoder refuses as well.
    if (!decoded)
        throw ReportsFormatException(QStringLiteral("The report export content is not valid base64."));
    return *decoded;
}

// The report's own format wins; the MIME type is asked only when that format is not one of the
// three known.
QString ReportExportModel::extensionFor(const GeneratedReportModel &report) const {
    return isReportFormat(report.format) ? report.format : extensionOfMimeType(mimeType);
}

QString ReportExportModel::fileNameFor(const GeneratedReportModel &report) const {
    const QString type = extensionFor(report);
    // A name that shows nothing once made safe to save (blanks, invisible
    // format or filler characters) is no name: the export is saved all the
    // same, under the name made for it.
    const QString named = ReportFileSaver::sanitizeFilename(fileName.trimmed(), type);
    if (!named.isEmpty()) return named;
    const QString extension = type.isEmpty() ? QStringLiteral("dat") : type;

    const auto shown = [](const QString &base) { return !ReportFileSaver::sanitizeFilename(base).isEmpty(); };
    QString base = report.reportNumber.trimmed();
    // A default-constructed model supplies the placeholder "RPT-UNKNOWN", which identifies no
    // report, so the title is tried instead. The title's own placeholder is passed over in the
    // same way.
    if (!shown(base) || base == GeneratedReportModel().reportNumber) base = report.title.trimmed();
    if (!shown(base) || base == GeneratedReportModel().title) {
        return extension == QLatin1String("dat") ? fallbackFileName : QStringLiteral("report-export.") + extension;
    }
    // Number "RPT-7" with type "xlsx" gives "RPT-7.xlsx". The base is the trimmed text itself; its
    // sanitized form was only tested for being empty.
    return base + QLatin1Char('.') + extension;
}

// Nothing is validated here: an unsupported encoding or bad base64 comes to light in bytes().
ReportExportModel ReportExportModel::fromJson(const Json &object) {
    ReportExportModel model;
    model.fileName = report_json::text(object, "filename", QString());
    model.mimeType = report_json::text(object, "mime_type", model.mimeType);
    model.contentEncoding = report_json::text(object, "content_encoding", model.contentEncoding);
    model.contentBase64 = report_json::text(object, "content_base64", QString());
    return model;
}

} // namespace tovran
