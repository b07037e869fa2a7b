// The auto-completion list: which typed texts cost a query, and the list
// driven by the keyboard and the mouse against the scripted server.
#include "server_login.h"
#include "tests/support/grab.h"
#include "tests/support/msgbox_recorder.h"
#include "tests/support/test_context.h"
#include "tests/tds/tds_test_server.h"
#include "ui/framework/ccontainer.h"
#include "ui/framework/cform.h"
#include "ui/framework/cpageframe.h"
#include "ui/lookup/autolist.h"
#include "ui/lookup/autolistmemory.h"
#include "ui/lookup/cgridautolistsql.h"
#include "ui/lookup/ctextbox.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace ajustor;

namespace {

const QStringList kFruits{"abacaxi", "Abacate", "abiu", "acerola", "banana", "a_b"};

QStringList fruitsStartingWith(const QString& text) {
    QStringList out;
    for (const QString& f : kFruits)
        if (f.startsWith(text, Qt::CaseInsensitive))
            out << f;
    return out;
}

TEST(AutoListMemory, OnlyTextsThatCanFindRowsAreQueried) {
    const struct Case {
        const char* what;
        QStringList texts; // the box's text after each edit
        QStringList queried;
    } cases[] = {
        {"each text that finds rows", {"a", "ab", "aba"}, {"a", "ab", "aba"}},
        {"after a text that found nothing, its extensions are not queried", {"x", "xy", "xyz"}, {"x"}},
        {"deleting back to a text that found rows queries again",
         {"ab", "abz", "ab", "abz"},
         {"ab", "abz", "ab"}},
        {"deleting back to a text that found nothing does not", {"x", "xy", "x"}, {"x"}},
        {"a blank typed after a text that found nothing", {"x", "x "}, {"x"}},
    };
    for (const Case& c : cases) {
        AutoListMemory memory;
        QStringList queried;
        for (const QString& t : c.texts) {
            if (memory.edited(t, t.isEmpty() ? QChar() : t.back())) {
                queried << t;
                memory.queried(!fruitsStartingWith(t).isEmpty());
            }
        }
        EXPECT_EQ(queried, c.queried) << c.what;
    }
}

TEST(AutoListMemory, ListHeight) {
    EXPECT_EQ(autoListHeight(2, 4), 33);    // fewer rows than allowed: their height
    EXPECT_EQ(autoListHeight(20, 20), 161); // never more than 10 rows
    EXPECT_EQ(autoListHeight(1, 4), 20);    // never less than 20 pixels
    EXPECT_EQ(autoListHeight(5, 0), 20);    // one row at least
}

class AutoListTds : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start());
        context.data = &data;
        ASSERT_TRUE(test::logInToServer(server, data));
        const QList<tds::Column> columns{{"Nome", "varchar(30)"}, {"Ordem", "int"}, {"Marca", "bit"}};
        server.addRule(tds::Rule::regex("From Frutas", tds::Reply{tds::ResultSet{columns, {}}}));
        // The rows whose name begins with the searched text (given as a LIKE
        // pattern ending in "%", "[_]" for a literal "_").
        QStringList prefixes;
        for (const QString& f : kFruits)
            for (int n = 1; n <= f.size(); ++n)
                if (!prefixes.contains(f.left(n), Qt::CaseInsensitive))
                    prefixes << f.left(n);
        for (const QString& p : prefixes) {
            QList<tds::Row> rows;
            for (const QString& f : fruitsStartingWith(p))
                rows << tds::Row{f, 0, false};
            const QString pattern = QString(p).replace("_", "[_]") + '%';
            server.addRule(tds::Rule::when(
                [pattern](const tds::Request& r) {
                    const auto params = r.boundParameters();
                    return r.text.contains("From Frutas") && !params.isEmpty() &&
                           params[0].value.toText().compare(pattern, Qt::CaseInsensitive) == 0;
                },
                tds::Reply{tds::ResultSet{columns, rows}}));
        }
        form.resize(300, 300);
        first->setGeometry(10, 10, 150, 22);
        box->setGeometry(10, 40, 150, 22);
        next->setGeometry(10, 200, 150, 22);
        QWidget::setTabOrder(first, box);
        QWidget::setTabOrder(box, next);
        box->AutoList = true;
        box->AutoListSQLStatement = "Select Nome From Frutas Where Nome@";
        box->AutoListTabelaColuna = "Frutas.Nome";
        box->on.ProgrammerValid = [this] {
            hooked << box->text();
            return true;
        };
    }
    void TearDown() override { data.CloseConnection(); }
    void start() {
        ASSERT_TRUE(form.build());
        form.show();
        QApplication::setActiveWindow(&form);
        first->setFocus();
        QTest::keyClick(first, Qt::Key_Tab);
        ASSERT_TRUE(box->hasFocus());
        server.clearRequests();
    }
    /// The searched patterns the server received, in order.
    QStringList queries() const {
        QStringList out;
        for (const tds::Request& r : server.requests())
            if (r.text.contains("From Frutas") && !r.boundParameters().isEmpty())
                out << r.boundParameters()[0].value.toText();
        return out;
    }
    QString lastQueryText() const {
        QString out;
        for (const tds::Request& r : server.requests())
            if (r.text.contains("From Frutas"))
                out = r.text;
        return out;
    }
    /// The list shown under the box, or nullptr.
    cgridautolistsql* list() const {
        for (cgridautolistsql* g : box->parentWidget()->findChildren<cgridautolistsql*>())
            if (g->isVisible())
                return g;
        return nullptr;
    }
    QStringList listed() const {
        QStringList out;
        if (cgridautolistsql* g = list())
            for (int r = 0; r < g->model()->rowCount(); ++r)
                out << g->model()->index(r, 0).data().toString();
        return out;
    }

    tds::TdsTestServer server;
    test::TestContext context;
    cdata data;
    test::MsgBoxRecorder boxes;
    cform form{"frmFrutas"};
    ctextbox* first = new ctextbox(&form, "txtFirst");
    ctextbox* box = new ctextbox(&form, "txtFruta");
    ctextbox* next = new ctextbox(&form, "txtNext");
    QStringList hooked;
};

TEST_F(AutoListTds, QueriesSentPerTypedText) {
    const struct Case {
        const char* what;
        QString keys; // "\b" deletes the character before the caret
        QStringList queries;
    } cases[] = {
        {"two characters, the first finds nothing", "xy", {"x%"}},
        {"three that find rows", "aba", {"a%", "ab%", "aba%"}},
        {"back to a text that found rows", "abz\b", {"a%", "ab%", "abz%", "ab%"}},
        {"back to a text that found nothing", "xy\b", {"x%"}},
        {"a wildcard typed opens nothing", "%a", {}},
        {"underscore taken literally", "a_", {"a%", "a[_]%"}},
    };
    start();
    for (const Case& c : cases) {
        // A new visit of the box for each case.
        QTest::keyClick(box, Qt::Key_Tab);
        first->setFocus();
        QTest::keyClick(first, Qt::Key_Tab);
        box->clear();
        server.clearRequests();
        for (QChar k : c.keys) {
            if (k == '\b')
                QTest::keyClick(box, Qt::Key_Backspace);
            else
                QTest::keyClicks(box, QString(k));
        }
        EXPECT_EQ(queries(), c.queries) << c.what;
    }
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(AutoListTds, DownAndEnterTakeARowThatIsThenValidated) {
    start();
    QTest::keyClicks(box, "aba");
    ASSERT_NE(list(), nullptr);
    EXPECT_EQ(listed(), QStringList({"Abacate", "abacaxi"})); // ordered by the text, any letter case
    EXPECT_EQ(list()->geometry(), QRect(10, 61, 150, 33));
    EXPECT_EQ(list()->rowHeight(0), 16);
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_TRUE(box->hasFocus());
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->text(), "abacaxi");
    EXPECT_EQ(hooked, QStringList({"abacaxi"}));
    EXPECT_TRUE(next->hasFocus());
    EXPECT_EQ(list(), nullptr);
    EXPECT_FALSE(DataSession::active().isOpen("curAutoList"));
}

TEST_F(AutoListTds, EnterInTheBoxTakesTheFirstRow) {
    start();
    QTest::keyClicks(box, "ac");
    QTest::keyClick(box, Qt::Key_Enter);
    EXPECT_EQ(box->text(), "acerola");
    EXPECT_TRUE(next->hasFocus());

    // A text that finds nothing removes the list: Enter then takes nothing.
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Tab);
    box->clear();
    QTest::keyClicks(box, "acx");
    EXPECT_EQ(list(), nullptr);
    QTest::keyClick(box, Qt::Key_Enter);
    EXPECT_EQ(box->text(), "acx");
}

TEST_F(AutoListTds, BackFromTheListTheTypedTextIsValidated) {
    start();
    QTest::keyClicks(box, "ab");
    QTest::keyClick(box, Qt::Key_Down);
    ASSERT_EQ(list()->currentRow(), 0);
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(list()->currentRow(), -1);
    EXPECT_EQ(box->cursorPosition(), 2);
    EXPECT_FALSE(box->hasSelectedText());
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Tab); // leaving without taking a row
    EXPECT_EQ(box->text(), "ab");
    EXPECT_EQ(hooked, QStringList({"ab"}));
    EXPECT_EQ(list(), nullptr);
}

TEST_F(AutoListTds, AClickTakesTheRowUnderThePointer) {
    start();
    QTest::keyClicks(box, "a");
    EXPECT_TRUE(lastQueryText().contains("TOP 4")) << lastQueryText().toStdString();
    // The scripted server ignores TOP: five rows came, four are shown.
    EXPECT_EQ(listed().size(), 5);
    EXPECT_EQ(list()->height(), 4 * 16 + 1);
    if (const QString dir = test::screenshotDir(); !dir.isEmpty())
        test::grabToPng(&form, dir + "/lookup/autocompletion-list.png");
    cgridautolistsql* g = list();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(2, 0)).center());
    EXPECT_EQ(box->text(), "abacaxi");
    EXPECT_EQ(hooked, QStringList({"abacaxi"}));
    EXPECT_TRUE(next->hasFocus());
}

TEST_F(AutoListTds, AShortContainerGrowsWhileTheListIsShown) {
    auto* panel = new ccontainer(&form, "pnlFruta");
    panel->setGeometry(0, 100, 300, 40);
    box->setParent(panel);
    box->setGeometry(10, 10, 150, 22);
    QWidget::setTabOrder(first, box);
    QWidget::setTabOrder(box, next);
    box->AutoListMaxRecords = 20;
    start();
    QTest::keyClicks(box, "a");
    ASSERT_NE(list(), nullptr);
    EXPECT_TRUE(lastQueryText().contains("TOP 10")) << lastQueryText().toStdString();
    EXPECT_EQ(list()->height(), 5 * 16 + 1);
    EXPECT_EQ(panel->height(), 31 + 81);
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_EQ(panel->height(), 40);
}

TEST_F(AutoListTds, OnAPageTheFrameGrows) {
    auto* frame = new cpageframe(&form, "pgfDados");
    frame->setGeometry(0, 100, 300, 90);
    cpage* page = frame->addPage("Geral");
    box->setParent(page);
    box->setGeometry(10, 10, 150, 22);
    QWidget::setTabOrder(first, box);
    QWidget::setTabOrder(box, next);
    start();
    QApplication::processEvents();
    const int pageHeight = page->height();
    QTest::keyClicks(box, "a");
    ASSERT_NE(list(), nullptr);
    const int below = list()->geometry().bottom() + 1 - pageHeight;
    ASSERT_GT(below, 0);
    EXPECT_EQ(frame->height(), 90 + below);
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_EQ(frame->height(), 90);
}

TEST_F(AutoListTds, AFailingQueryShowsNoListAndNoMessage) {
    tds::Error error;
    error.number = 208;
    error.message = "Invalid object name 'Frutas'.";
    server.addRule(tds::Rule::regex("From Frutas", tds::Reply{error}));
    start();
    QTest::keyClicks(box, "ab");
    EXPECT_EQ(list(), nullptr);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_FALSE(DataSession::active().isOpen("curAutoList"));
}

TEST_F(AutoListTds, APasswordBoxNeverQueries) {
    box->setPasswordMode(true);
    start();
    QTest::keyClicks(box, "abacaxi");
    EXPECT_TRUE(queries().isEmpty());
    EXPECT_EQ(list(), nullptr);
}

} // namespace
