#pragma once
// A row set of ten mixed columns for load tests and benchmarks.

#include "tests/tds/tds_test_server.h"

namespace ajustor::tds {

/// `rows` rows of: id int, codigo bigint, nome varchar(40), descricao
/// nvarchar(60), criado datetime, preco numeric(18,4), valor money, ativo bit,
/// peso float, obs varchar(max). Every seventh row has NULLs in the last four.
ResultSet sampleResultSet(int rows);

} // namespace ajustor::tds
