/*
 * Tests opening a window by its name, with a fake form standing in for a real one. The first test
 * asks for a name that has no file under Forms in the context's SystemDir and expects one error
 * box. The second creates that file, registers a factory and follows the arguments into the form,
 * the modal result back out and the form's object through the global names.
 */
#include "core/formregistry.h"
#include "core/globalnames.h"
#include "tests/support/msgbox_recorder.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_context.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace ajustor;

namespace {

class FakeForm : public ExecutableForm {
public:
    explicit FakeForm(ValueList a) : args(std::move(a)) { object.setObjectName("frmteste"); }
    QObject* formObject() override { return &object; }
    void showForm() override { shown = true; }
    Value showFormModal() override { return args.isEmpty() ? Value() : args.last(); }

    ValueList args;
    QObject object;
    bool shown = false;
};

} // namespace

TEST(ExecuteForm, MissingWindowFileIsReported)
{
    test::TestContext ctx;
    test::MsgBoxRecorder rec;
    EXPECT_FALSE(ExecuteForm("frmNada"));
    ASSERT_EQ(rec.shown().size(), 1u);
    EXPECT_EQ(rec.shown()[0].message, "O arquivo " + ctx.SystemDir + "Forms/frmNada não existe.");
    EXPECT_EQ(rec.shown()[0].dialogType, 16);
    EXPECT_EQ(rec.shown()[0].title, "Atenção");
}

TEST(ExecuteForm, OpensTheRegisteredWindowUnderItsGlobalName)
{
    test::TestContext ctx;
    test::MsgBoxRecorder rec;
    QDir().mkpath(ctx.SystemDir + "Forms");
    // An empty file is enough: nothing is written to it, and the window still opens.
    QFile f(ctx.SystemDir + "Forms/frmTeste");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    std::unique_ptr<FakeForm> last;
    // Registered in upper case, opened in mixed case and looked up in lower case, so the match
    // must ignore case.
    registerForm("FRMTESTE", [&last](const ValueList& args) {
        // The test owns the form and the registry gets a raw pointer. A second opening replaces
        // the first form, so the checks on `last` must come before ExecuteFormModal.
        last = std::make_unique<FakeForm>(args);
        return last.get();
    });
    EXPECT_TRUE(ExecuteForm("frmTeste", {Value(1), Value("dois")}));
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->shown);
    EXPECT_EQ(last->args, (ValueList{Value(1), Value("dois")}));
    EXPECT_EQ(globalObject("frmteste"), &last->object);
    // FakeForm gives back its last argument, so 42 proves both the way in and the way out.
    EXPECT_EQ(ExecuteFormModal("frmTeste", {Value(42)}), Value(42));
    EXPECT_TRUE(rec.shown().empty());
    last.reset();
    EXPECT_EQ(globalObject("frmteste"), nullptr); // the global reference dies with the window
}
