/*
 * Builds test rows purely from the row index, so the same count gives the same data on every call.
 */
#include "tests/tds/tds_sample.h"

namespace ajustor::tds {

ResultSet sampleResultSet(int rows) {
    ResultSet rs;
    rs.columns = {{"id", "int"},           {"codigo", "bigint"},
                  {"nome", "varchar(40)"}, {"descricao", "nvarchar(60)"},
                  {"criado", "datetime"},  {"preco", "numeric(18,4)"},
                  {"valor", "money"},      {"ativo", "bit"},
                  {"peso", "float"},       {"obs", "varchar(max)"}};
    rs.rows.reserve(rows);
    const QDateTime base(QDate(2024, 1, 1), QTime(8, 0));
    for (int i = 0; i < rows; ++i) {
        // Row 0 counts too, so the NULL rows are 0, 7, 14 and so on.
        const bool nulls = i % 7 == 0;
        // The bigint is widened before multiplying, since row 2148 would already overflow 32 bits.
        // preco is built as text with four padded decimals: row 7 gives 7.0007 and row 12345 gives
        // 12345.2345.
        rs.rows.append(Row{
            i,
            qint64(i) * 1000003,
            QStringLiteral("Produto %1").arg(i),
            QStringLiteral("Descrição do item nº %1").arg(i),
            base.addSecs(i),
            QStringLiteral("%1.%2").arg(i % 100000).arg(i % 10000, 4, 10, QLatin1Char('0')),
            nulls ? Value() : Value(Currency{qint64(i) * 137}),
            nulls ? Value() : Value(i % 2 == 0),
            nulls ? Value() : Value(i * 0.25),
            nulls ? Value() : Value(QStringLiteral("obs %1").arg(i)),
        });
    }
    return rs;
}

} // namespace ajustor::tds
