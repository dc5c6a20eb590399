#pragma once

#include "core/json/json.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tovran {

struct GeneratedReportModel;

// One downloaded report artifact, its content still encoded.
struct ReportExportModel {
    // As the backend named it; empty when it sent none.
    QString fileName;
    QString mimeType = QStringLiteral("application/octet-stream");
    QString contentEncoding = QStringLiteral("base64");
    QString contentBase64;
    // The artifact once its reader decoded it (off the UI thread, without
    // holding the text and the bytes in several forms at once); bytes() then
    // hands it back as it is.
    std::optional<QByteArray> decodedContent;

    // The decoded content. Throws ReportsFormatException for an encoding
    // other than base64 or content that is not valid base64.
    QByteArray bytes() const;

    // The name to save the artifact under: the backend's, when anything of it
    // is left once made safe to save, else one made from the report, so that
    // exports sent without a name do not all share one ("RPT-2026-0007.pdf";
    // "report-export.dat" only when nothing is known).
    // The name keeps what the backend said, made safe to save, with the
    // type of the report whatever the name's own extension says.
    QString fileNameFor(const GeneratedReportModel &report) const;
    // The type the report was asked in ("csv", "xlsx", "pdf"), else the one
    // its content was sent as; empty when neither is known.
    QString extensionFor(const GeneratedReportModel &report) const;

    static ReportExportModel fromJson(const Json &object);
    static const QString fallbackFileName;
};

} // namespace tovran
