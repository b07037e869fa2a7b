#pragma once
// A test application context whose program folder holds the built pictures,
// with a visible main window of a known width.
#include "tests/support/test_context.h"
#include "ui/messages/cwindowsnew.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace ajustor::test {

class MessagesFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Sends a key to the widget that holds the focus, as typing would.
    static void press(QWidget* window, int key, Qt::KeyboardModifiers mods = Qt::NoModifier);
    /// Shows and activates a window so that focus and keys behave as on a desktop.
    static void showActive(QWidget* w);

    std::unique_ptr<TestContext> ctx;
    std::unique_ptr<QWidget> main;
    std::unique_ptr<cwindowsnew> windows;
};

} // namespace ajustor::test
