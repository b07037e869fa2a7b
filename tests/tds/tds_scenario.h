#pragma once
// JSON scenarios for the test server (the format is in tests/tds/README.md)
// and the JSON form of recorded requests.

#include "tests/tds/tds_test_server.h"

#include <QJsonObject>
#include <QString>

namespace ajustor::tds {

/// Applies a scenario document to a server: login settings, default reply
/// and rules (earlier rules in the file win over later ones). False, with
/// the reason in *error, when the document does not fit the format; the
/// server is then left unchanged.
bool loadScenario(const QByteArray& json, TdsTestServer& server, QString* error = nullptr);

/// A reply from its JSON form (an object, or an array of items).
std::optional<Reply> replyFromJson(const QJsonValue& v, QString* error = nullptr);

/// One recorded request as a JSON object (the request log's line format).
QJsonObject requestToJson(const Request& r);

} // namespace ajustor::tds
