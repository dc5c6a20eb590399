#pragma once

#include <QByteArray>
#include <QString>

#include <QCoroTask>

namespace tovran {

// Writes a downloaded report into the user's Downloads folder, or the
// temporary folder when there is none.
class ReportFileSaver {
public:
    // Writes the file, flushed to the disk, and gives its full path. Never
    // replaces a file: when the name is taken the first free "name (2).ext",
    // "name (3).ext"... is used. Fails with std::runtime_error carrying the
    // file system's error.
    // With an `extension` ("csv", "xlsx", "pdf"), the file takes it whatever
    // the name says: see sanitizeFilename.
    static QCoro::Task<QString> saveFile(QByteArray bytes, QString fileName, QString extension = QString());

    // A name safe on Windows and unable to leave the target folder: the nine
    // characters Windows refuses become "_", each run of white space one "_",
    // other control characters "_", and in each run of dots all but the last
    // dot "_" (a lone "." too), so the name never holds a separator or "..".
    // Invisible format characters go, trailing dots are cut, a leading dot or
    // a Windows device name (CON, nul.csv) gets a "_" before it, and the name
    // is cut to 248 UTF-8 bytes keeping its extension (the save writes
    // under the name and a 7-byte suffix first, within the 255 every system allows).
    // A name whose part before its extension holds no character that draws
    // by itself (a letter, digit, symbol or punctuation other than a dot; not
    // a mark alone, a private-use, unassigned, format or control character, a
    // blank, or a filler such as U+3164 or U+2800) is no name: empty. With an `extension`, the name ends in it: its own
    // extension of letters and digits is replaced, anything else kept before it.
    static QString sanitizeFilename(const QString &fileName, const QString &extension = QString());

    // USERPROFILE (or, when unset, HOME) followed by Downloads when that folder
    // exists; otherwise the system's temporary folder. Never creates a folder.
    static QString targetDirectory();
};

} // namespace tovran
