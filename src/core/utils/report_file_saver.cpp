#include "core/utils/report_file_saver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QtConcurrentRun>

#include <QCoroFuture>

#include <algorithm>
#include <stdexcept>

namespace tovran {

namespace {

// Beyond this many files of one name the folder is not one a person keeps.
constexpr int maxNumberedNames = 9999;

// Both Linux and Windows refuse names over 255 (Windows counts UTF-16 units,
// never more than UTF-8 bytes); the save file writes first under the name
// followed by ".XXXXXX", which must fit as well.
constexpr qsizetype maxNameBytes = 255 - 7;
// A longer tail after the last dot is part of the name, not a type to keep.
constexpr qsizetype maxKeptExtension = 16;

qsizetype utf8Size(QStringView text) { return text.toUtf8().size(); }

// `stem` cut at a character boundary so that it and `tail` fit the limit.
QString fitted(QString stem, const QString &tail) {
    const qsizetype budget = maxNameBytes - utf8Size(tail);
    if (utf8Size(stem) <= budget) return stem + tail;
    qsizetype bytes = 0;
    qsizetype kept = 0;
    while (kept < stem.size()) {
        const qsizetype step = stem.at(kept).isHighSurrogate() && kept + 1 < stem.size() ? 2 : 1;
        const qsizetype size = utf8Size(QStringView(stem).mid(kept, step));
        if (bytes + size > budget) break;
        bytes += size;
        kept += step;
    }
    stem.truncate(kept);
    return stem + tail;
}

// Where the kept extension starts; the size when there is none.
qsizetype extensionStart(const QString &fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || fileName.size() - dot > maxKeptExtension) return fileName.size();
    return dot;
}

// "report.pdf", then "report (2).pdf", "report (3).pdf"...
QString numberedName(const QString &fileName, int number) {
    const qsizetype dot = extensionStart(fileName);
    const QString suffix = number == 1 ? QString() : QStringLiteral(" (%1)").arg(number);
    return fitted(fileName.left(dot), suffix + fileName.mid(dot));
}

// Names Windows gives to devices, with any extension: "nul.csv" is the null device.
bool isReservedDeviceName(const QString &fileName) {
    static const QRegularExpression device(QStringLiteral(R"(^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9])$)"),
                                           QRegularExpression::CaseInsensitiveOption);
    // Windows ignores what follows the first dot, and trailing blanks before it.
    const QString base = fileName.section(QLatin1Char('.'), 0, 0);
    return device.match(base).hasMatch();
}

// Characters that a font draws blank although their category says otherwise:
// the Hangul fillers, the Khmer inherent vowels, the Braille blank and the
// combining grapheme joiner.
bool isFiller(char32_t c) {
    switch (c) {
    case 0x034F:
    case 0x115F:
    case 0x1160:
    case 0x3164:
    case 0xFFA0:
    case 0x17B4:
    case 0x17B5:
    case 0x2800: return true;
    default: return false;
    }
}

// Whether a character shows on its own: a letter, a digit, punctuation or a
// symbol. Marks draw only on the character before them (a variation selector
// draws nothing at all); private-use characters draw whatever a font puts
// there, usually nothing; unassigned, format and control characters, blanks
// and separators draw nothing. A dot only parts a name from its extension.
bool drawsByItself(char32_t c) {
    if (c == U'.' || isFiller(c)) return false;
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
    case QChar::Symbol_Math:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other: return true;
    default: return false;
    }
}

// Whether anything before the name's extension can be seen.
bool showsAName(const QString &fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QStringView stem = QStringView(fileName).left(dot > 0 ? dot : fileName.size());
    // By code point, a surrogate without its pair as the surrogate it is.
    for (qsizetype at = 0; at < stem.size(); ++at) {
        char32_t c = stem.at(at).unicode();
        if (QChar::isHighSurrogate(c) && at + 1 < stem.size() && stem.at(at + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(stem.at(at), stem.at(at + 1));
            ++at;
        }
        if (drawsByItself(c)) return true;
    }
    return false;
}

// An extension that names a type ("exe", "jpg"), as opposed to the tail of a
// name such as "v1.2".
bool namesAType(QStringView extension) {
    static const QRegularExpression type(QStringLiteral("^[A-Za-z0-9]{0,7}[A-Za-z][A-Za-z0-9]{0,7}$"));
    return extension.size() <= 8 && type.match(extension.toString()).hasMatch();
}

QString withExtension(const QString &fileName, const QString &extension) {
    const qsizetype dot = extensionStart(fileName);
    const QStringView own = QStringView(fileName).mid(std::min(dot + 1, fileName.size()));
    if (dot < fileName.size() && own.compare(extension, Qt::CaseInsensitive) == 0) return numberedName(fileName, 1);
    const QString stem = dot < fileName.size() && namesAType(own) ? fileName.left(dot) : fileName;
    return fitted(stem, QLatin1Char('.') + extension);
}

struct Written {
    QString path;
    QString failure;
};

// Claims the first free name with an exclusive create, so neither an earlier
// download nor one saved at the same moment is ever replaced; the bytes then
// go in through a save file that replaces only that claimed, empty file.
Written writeFile(const QString &directory, const QString &fileName, const QByteArray &bytes) {
    QString failure;
    for (int number = 1; number <= maxNumberedNames; ++number) {
        const QString path = QDir(directory).filePath(numberedName(fileName, number));
        QFile claim(path);
        if (!claim.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) continue;
            return {path, claim.errorString()};
        }
        claim.close();
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) {
            // Commit flushes the data to the disk before it takes the name.
            if (file.commit()) return {path, QString()};
        }
        failure = file.errorString();
        file.cancelWriting();
        QFile::remove(path);
        return {path, failure.isEmpty() ? QStringLiteral("Unknown error") : failure};
    }
    return {QDir(directory).filePath(fileName), QStringLiteral("Every numbered name is taken")};
}

} // namespace

QString ReportFileSaver::sanitizeFilename(const QString &fileName, const QString &extension) {
    // A file whose name draws nothing before its extension is one nobody can find or tell apart.
    if (!showsAName(fileName)) return QString();
    static const QRegularExpression reserved(QStringLiteral(R"([<>:"/\\|?*])"));
    static const QRegularExpression whitespace(QStringLiteral(R"(\s+)"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression control(QStringLiteral(R"([\x{0}-\x{1F}\x{7F}])"));
    static const QRegularExpression dotRun(QStringLiteral(R"(\.{2,})"));

    QString name = fileName;
    name.replace(reserved, QStringLiteral("_"));
    name.replace(whitespace, QStringLiteral("_"));
    name.replace(control, QStringLiteral("_"));

    // "." and ".." name folders, not files.
    QString cleaned;
    cleaned.reserve(name.size());
    qsizetype from = 0;
    auto runs = dotRun.globalMatch(name);
    while (runs.hasNext()) {
        const auto run = runs.next();
        cleaned += name.mid(from, run.capturedStart() - from);
        cleaned += QString(run.capturedLength() - 1, QLatin1Char('_')) + QLatin1Char('.');
        from = run.capturedEnd();
    }
    cleaned += name.mid(from);
    if (cleaned == QLatin1String(".")) cleaned = QStringLiteral("_");

    // Invisible format characters (a right-to-left override shows
    // "report\u202Egpj.exe" as "reportexe.jpg") say nothing a reader could see.
    cleaned.removeIf([](QChar c) { return c.category() == QChar::Other_Format; });
    // Windows drops trailing dots and blanks, so the saved name would differ
    // from the one reported, and the numbered names would never be free.
    while (!cleaned.isEmpty() && (cleaned.back() == QLatin1Char('.') || cleaned.back().isSpace())) cleaned.chop(1);
    if (cleaned.isEmpty()) return cleaned;
    // A leading dot hides the file on Linux; a device name opens the device on Windows.
    if (cleaned.front() == QLatin1Char('.') || isReservedDeviceName(cleaned)) cleaned.prepend(QLatin1Char('_'));
    // The type is the one asked for: a server's "report.csv.exe" must not
    // become a program, nor "\u202Egpj.exe" one that shows as a picture.
    if (!extension.isEmpty()) return withExtension(cleaned, extension);
    return numberedName(cleaned, 1);
}

QString ReportFileSaver::targetDirectory() {
    const char *variable = qEnvironmentVariableIsSet("USERPROFILE") ? "USERPROFILE" : "HOME";
    const QString home = qEnvironmentVariable(variable);
    if (!home.trimmed().isEmpty()) {
        const QString downloads = QDir(QDir::fromNativeSeparators(home)).filePath(QStringLiteral("Downloads"));
        if (QFileInfo(downloads).isDir()) return downloads;
    }
    return QDir::tempPath();
}

QCoro::Task<QString> ReportFileSaver::saveFile(QByteArray bytes, QString fileName, QString extension) {
    const QString directory = targetDirectory();
    // Qt gives an empty temporary path when TMPDIR names a missing folder; the
    // file must not land at the file system's root instead.
    if (directory.isEmpty()) throw std::runtime_error("No temporary folder is available for the file.");
    const QString fileNameInFolder = sanitizeFilename(fileName, extension);
    if (fileNameInFolder.isEmpty()) throw std::runtime_error("The file has no name.");

    // Off the UI thread: exports can be large and the commit waits for the disk.
    // The future is a named local: GCC 12 destroys temporaries of a co_await
    // expression twice.
    QFuture<Written> writing = QtConcurrent::run(&writeFile, directory, fileNameInFolder, bytes);
    const Written written = co_await writing;
    const QString path = QDir::toNativeSeparators(written.path);
    if (!written.failure.isNull()) {
        throw std::runtime_error(
            QStringLiteral("Cannot write the file %1: %2").arg(path, written.failure).toStdString());
    }
    co_return path;
}

} // namespace tovran
