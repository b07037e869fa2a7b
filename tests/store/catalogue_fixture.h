#pragma once
// Builds small upgrade catalogues: SQLite files with the eight tables, each
// holding the versions given.
#include "store/versionslice.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

namespace ajustor::test {

/// Versions per table; the tables left out are created empty. A name in
/// `skip` is not created at all.
bool writeCatalogue(const QString& path, const QMap<QString, std::vector<VersionNumber>>& entries,
                    const QStringList& skip = {});

} // namespace ajustor::test
