// Renders the windows to PNG when AJUSTOR_SCREENSHOT_DIR is set.
#include "messages_fixture.h"
#include "tests/support/grab.h"
#include "ui/messages/cmsgbox.h"
#include "ui/messages/cprogressdialognew.h"
#include "ui/messages/progress.h"
#include "ui/messages/cwaitwindow.h"
#include "ui/messages/waitwindow.h"

#include <QApplication>

using namespace ajustor;
using ajustor::test::MessagesFixture;

class Screenshots : public MessagesFixture {
protected:
    void SetUp() override {
        // The skip returns before the base SetUp has run, yet gtest still calls TearDown
        // afterwards.
        if (test::screenshotDir().isEmpty())
            GTEST_SKIP() << "AJUSTOR_SCREENSHOT_DIR not set";
        MessagesFixture::SetUp();
        main->resize(800, 500);
    }
    void TearDown() override {
        // After a skip ctx is unset, and the base TearDown must then be left out.
        if (ctx)
            MessagesFixture::TearDown();
    }
    // Names go through fromLatin1, so an accented name in a UTF-8 source would come out wrong;
    // keep them ASCII.
    QString path(const char* name) const {
        return test::screenshotDir() + QStringLiteral("/messages/") + QString::fromLatin1(name);
    }
};

TEST_F(Screenshots, MessageBoxes) {
    // The second type adds up to 4 + 32 + 256 = 292, the number in its file name. The long message
    // repeats a 50-character piece 8 times, so 400 characters of names show how the box lays out a
    // text far wider than the others.
    const struct {
        const char* file;
        QString message;
        int type;
    } cases[] = {
        {"msgbox-64-information.png", QStringLiteral("Valor não encontrado."), 64},
        {"msgbox-292-question.png", QStringLiteral("Confirma a compatibilização do banco de dados?"),
         4 + 32 + 256},
        {"msgbox-minus16-locked.png",
         QString("Não foi possível gravar o registro.") + QChar(13) + "Pressione Esc para liberar o teclado.",
         -16},
        {"msgbox-long-message.png",
         QStringLiteral("Falha ao recriar os objetos: ") +
             QStringLiteral("dbo.Procedimento_de_exemplo_com_nome_muito_longo, ").repeated(8) +
             QStringLiteral("verifique a tabela de erros."),
         48},
    };
    for (const auto& c : cases) {
        cmsgbox box(c.message, c.type, QStringLiteral("Atenção"), std::nullopt, std::nullopt, true, 0,
                    main.get());
        showActive(&box); // so that the focused button shows its focus frame
        EXPECT_TRUE(test::grabToPng(&box, path(c.file))) << c.file;
        // Taken down before the next case puts its own box over the same main window.
        box.hide();
    }
}

TEST_F(Screenshots, ProgressWindow) {
    ShowProgress(QStringLiteral("Compatibilizando o banco de dados LOJA01..."), 2,
                 QStringLiteral("Etapa 1 de 2"),
                 QString("Recriando triggers e procedures") + QChar(13) + "\tisto pode levar alguns minutos");
    EXPECT_TRUE(test::grabToPng(cwindowsnew::ProgressDialog(), path("progress-step-1-of-2.png")));
}

TEST_F(Screenshots, WaitWindow) {
    WaitWindowArgs a;
    a.message = Value(QStringLiteral("Consultando o servidor...\\nAguarde"));
    // Time-out 0 makes WaitWindow return with the window still open; after a real wait there would
    // be nothing left to grab.
    a.timeOut = Value(0);
    a.timer = Value(true);
    WaitWindow(a);
    ASSERT_TRUE(openWaitWindow());
    EXPECT_TRUE(test::grabToPng(openWaitWindow(), path("waitwindow-clock.png")));
    // An empty Value counts as a missing argument, so the second window has no clock. The time-out
    // of 0 stays from the first call.
    a.timer = Value();
    a.highlight = Value(true);
    a.message = Value(QStringLiteral("Terminal fechado."));
    WaitWindow(a);
    EXPECT_TRUE(test::grabToPng(openWaitWindow(), path("waitwindow-highlight.png")));
    // A call without a message closes the window that time-out 0 left open.
    WaitWindow();
}
