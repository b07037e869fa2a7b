#pragma once
// A scratch database on a real SQL Server, reached through the program's own
// connection manager with the main window as the application context.
#include "compat/mainwindow.h"
#include "compat/rehearsedobject.h"
#include "core/cursor.h"
#include "platform/systeminfo.h"
#include "tests/support/msgbox_recorder.h"
#include "tests/support/qt_printers.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace ajustor::test {

using Rows = std::vector<QStringList>;

class SqlServerSuite : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Runs one batch of the fixture; a failure is a test failure with the server's text.
    bool exec(const QString& sql);
    /// The rows of a query as texts (null as "<null>").
    Rows rows(const QString& sql);
    QString scalar(const QString& sql);
    /// The major version the batch acts on: the server's, or 10 on Babelfish,
    /// where the batch runs with its version read replaced (compatibilize()).
    int major() const { return major_; }
    /// Whether the server is Babelfish for PostgreSQL (tests/sqlserver/README.md).
    bool babelfish() const { return babelfish_; }
    /// From version 11 on only modules whose re-validation fails are rewritten:
    /// a database DDL trigger makes re-validation fail. False (the caller
    /// skips) when the server does not fire it during re-validation.
    bool makeRevalidationFail();
    /// Runs the program's batch. Babelfish has no sys.sp_refreshsqlmodule, so
    /// there the batch runs with its version read replaced by "10.50", the
    /// path that rewrites every selected module without re-validating it.
    bool compatibilize();
    /// The whole compatibilize command, answered "Sim": its result, the
    /// messages it showed (the confirmation first), the problem list's rows
    /// (sch_name, obj_name, stmt, msg) and the log.
    struct Command {
        bool success = false;
        QStringList messages;
        Rows list;
        QString log;
    };
    Command command();
    /// Runs the program's rehearsal (adapted as the batch is); nullopt when
    /// it failed, with its messages in rehearsalMessages.
    std::optional<RehearsalResult> rehearse();
    QStringList rehearsalMessages;
    bool tableExists(const QString& name);
    QString definition(const QString& qualifiedName);
    QString objectId(const QString& qualifiedName);
    /// The same by the object's bare name (Babelfish's OBJECT_ID finds no trigger).
    QString definitionNamed(const QString& name);
    QString idNamed(const QString& name);

    QTemporaryDir dir;
    std::unique_ptr<platform::SystemInfo> system;
    MsgBoxRecorder box;
    std::unique_ptr<MainWindow> window;
    DataSession session;
    std::unique_ptr<ActiveSessionScope> scope;
    QString database;

    /// The program's batch, adapted where the engine lacks what it calls.
    QString batch();
    /// The same adaptation of any text derived from the batch.
    QString adapted(const QString& text);

private:
    bool connectTo(const QString& name);
    int major_ = 0;
    bool babelfish_ = false;
};

/// Skips a test that needs what Babelfish does differently, naming the difference.
#define SKIP_ON_BABELFISH(difference)                                                                        \
    if (babelfish())                                                                                         \
    GTEST_SKIP() << "Babelfish " << difference

/// Skips a test of what only Babelfish does, naming it.
#define SKIP_UNLESS_BABELFISH(behaviour)                                                                     \
    if (!babelfish())                                                                                        \
    GTEST_SKIP() << "only Babelfish " << behaviour

/// From version 11 on the rewrite paths need a re-validation that fails.
#define SKIP_WITHOUT_FAILING_REVALIDATION()                                                                  \
    if (!makeRevalidationFail())                                                                             \
    GTEST_SKIP()                                                                                             \
        << "this server does not fire database DDL triggers during re-validation; the rewrite paths "        \
           "cannot be reached on it"

} // namespace ajustor::test
