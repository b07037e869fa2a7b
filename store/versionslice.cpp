#include "versionslice.h"

#include <QStringList>

namespace ajustor {

namespace {

int wholeNumber(const QString& digits) {
    bool ok = false;
    const int n = digits.trimmed().toInt(&ok);
    return ok && n >= 0 ? n : 0;
}

// The database keeps a version as a number: the major, the decimal
// separator, then the minor and build digits. Either separator is read the
// same way, whatever the workstation's number format says.
int databaseSlice(const QString& version, int slice) {
    qsizetype sep = version.indexOf(QLatin1Char('.'));
    if (sep < 0)
        sep = version.indexOf(QLatin1Char(','));
    QString major, rest;
    if (sep < 0) {
        // Digits only: the major is the first one.
        major = version.left(1);
        rest = version.mid(1);
    } else {
        major = version.left(sep);
        rest = version.mid(sep + 1);
    }
    // Padded on the right as if the whole text had eight characters.
    const qsizetype width = std::max<qsizetype>(7, rest.size());
    rest = rest.leftJustified(width, QLatin1Char('0'));
    switch (slice) {
    case 1:
        return wholeNumber(major);
    case 2:
        return wholeNumber(rest.left(rest.startsWith(QLatin1Char('0')) ? 3 : 1));
    case 3: {
        const QString last = rest.right(4);
        return wholeNumber(wholeNumber(last) == 0 ? rest.mid(1, 2) : last);
    }
    default:
        return 0;
    }
}

} // namespace

int GetVersionSlice(const QString& version, int slice) {
    const QString v = version.trimmed();
    if (v.count(QLatin1Char('.')) < 2)
        return databaseSlice(v, slice);
    const QStringList parts = v.split(QLatin1Char('.'));
    if (slice < 1 || slice > 3)
        return 0;
    return wholeNumber(parts.value(slice - 1));
}

VersionNumber versionNumber(const QString& version) {
    return {GetVersionSlice(version, 1), GetVersionSlice(version, 2), GetVersionSlice(version, 3)};
}

bool isNewer(const VersionNumber& a, const VersionNumber& b) {
    if (a.major != b.major)
        return a.major > b.major;
    if (a.minor != b.minor)
        return a.minor > b.minor;
    return a.build > b.build;
}

} // namespace ajustor
