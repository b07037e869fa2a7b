#pragma once
// The columns the scripted server answers the backup's module query with.
#include "tests/tds/tds_test_server.h"

namespace ajustor::test {

inline QList<tds::Column> backupModuleColumns() {
    return {{"object_id", "int"},       {"sch_name", "sysname"},    {"obj_name", "sysname"},
            {"obj_type", "char(2)"},    {"parent_name", "sysname"}, {"parent_schema", "sysname"},
            {"parent_type", "char(2)"}, {"is_disabled", "bit"},     {"definition", "nvarchar(max)"}};
}

} // namespace ajustor::test
