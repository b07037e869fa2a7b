#include "compatbatch.h"

#include "compat/compatibilization_sql.h"

namespace ajustor {

const QString& compatibilizationBatch() {
    static const QString batch =
        QString::fromUtf8(reinterpret_cast<const char*>(embedded::compatibilization_sql),
                          static_cast<qsizetype>(embedded::compatibilization_sql_size));
    return batch;
}

} // namespace ajustor
