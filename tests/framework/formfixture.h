#pragma once
// A test context, a recording message box and helpers to open windows and
// read what they stored.
#include "core/value.h"
#include "tests/support/msgbox_recorder.h"
#include "tests/support/test_context.h"
#include "ui/framework/cform.h"
#include "valueprint.h"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace ajustor::test {

class FormTest : public ::testing::Test {
protected:
    /// A window of the designed size, built (not yet initialised).
    std::unique_ptr<cform> makeForm(const QString& name, QSize designed = QSize(400, 300),
                                    int propertyType = 2);
    /// Shows a window and makes it the active one.
    static void showActive(QWidget* w);
    /// What the store holds for a window (text, or empty when never saved).
    QString stored(const QString& window, const QString& property, int propertyType = 2);
    QString stateDir() const { return ctx.AppDataDir + "ajustor/"; }
    /// A solid PNG in the test folder.
    QString picture(const QString& name, const QColor& colour) const;

    TestContext ctx;
    MsgBoxRecorder box;
};

} // namespace ajustor::test
