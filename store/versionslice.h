#pragma once
// Version texts: dotted ("8.1.760") or as a number stored by the database
// ("8.00760", decimal point or comma).

#include <QString>

namespace ajustor {

/// Slice 1 major, 2 minor, 3 build of a version text; 0 for another slice
/// or a part that is not a number.
int GetVersionSlice(const QString& version, int slice);

struct VersionNumber {
    int major = 0, minor = 0, build = 0;
};
VersionNumber versionNumber(const QString& version);
/// True when a is newer than b: greater major, or equal with a greater
/// minor, or both equal with a greater build.
bool isNewer(const VersionNumber& a, const VersionNumber& b);

} // namespace ajustor
