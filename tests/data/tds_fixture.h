#pragma once
// A connection manager logged in to the scripted server, with a recording
// message box and a test context.
#include "data/cdata.h"
#include "data/sqlexec.h"
#include "core/cursor.h"
#include "tests/support/msgbox_recorder.h"
#include "tests/support/test_context.h"
#include "tests/tds/tds_test_server.h"

#include <gtest/gtest.h>

namespace ajustor::test {

/// A server error or informational message of the scripted server.
inline tds::Error serverError(int number, const QString& text, int severity = 16) {
    tds::Error e;
    e.number = number;
    e.severity = severity;
    e.message = text;
    return e;
}
inline tds::Info serverInfo(int number, const QString& text) {
    tds::Info i;
    i.number = number;
    i.severity = 0;
    i.message = text;
    return i;
}

class DataTds : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// The texts the server received since the last clearRequests(), the
    /// connection probes (a blank batch) left out.
    QStringList sent() const;
    /// The last sp_executesql or batch request, probes left out.
    tds::Request lastStatement() const;

    tds::TdsTestServer server;
    TestContext ctx;
    std::unique_ptr<cdata> data;
    MsgBoxRecorder box;
    DataSession session;
    std::unique_ptr<ActiveSessionScope> activeSession;
    std::vector<int> terminations;
};

} // namespace ajustor::test
