#pragma once
// The upgrade catalogue: a local SQLite database whose tables list what an
// upgrade brings, each entry stamped with the version that brought it. It is
// only ever opened read-only: opening a missing file for writing would
// create an empty catalogue that the next run takes for "nothing to do".

#include "versionslice.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace ajustor {

class UpgradeCatalogue {
public:
    /// The tables searched, each with VersionMajor, VersionMinor, VersionBuild.
    static const QStringList& tables();

    /// The catalogue of the program folder: SystemPath + "Upgrade/Upgrade.db".
    static QString basePath(const QString& systemPath);
    /// A product's own catalogue: SystemPath + "Upgrade/" + product +
    /// "/Upgrade.db". nullopt for a product name that is empty or could
    /// name another folder (a path separator, "..").
    static std::optional<QString> productPath(const QString& systemPath, const QString& productName);

    /// True when any table holds an entry newer than `version`; nullopt when
    /// the catalogue is missing or cannot be read (`error` says why).
    static std::optional<bool> hasNewerEntry(const QString& path, const VersionNumber& version,
                                             QString* error = nullptr);
};

} // namespace ajustor
