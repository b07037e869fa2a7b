// The text box driven as a user would: focus moves by Tab, typing by keys.
#include "data/cdata.h"
#include "tests/support/msgbox_recorder.h"
#include "tests/support/test_context.h"
#include "tests/tds/tds_test_server.h"
#include "ui/framework/cbuttonimage.h"
#include "ui/framework/ccommandbutton.h"
#include "ui/framework/cform.h"
#include "ui/framework/cimage.h"
#include "ui/framework/hyperlinklabel.h"
#include "ui/lookup/ctextbox.h"
#include "ui/lookup/validationlist.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace ajustor;

namespace {

// A window with three boxes in tab order: first, box, next.
struct Window {
    Window() {
        form.resize(300, 200);
        for (ctextbox* b : {first, box, next, other})
            b->move(10, 10 + 30 * static_cast<int>(form.children().indexOf(b)));
        QWidget::setTabOrder(first, box);
        QWidget::setTabOrder(box, next);
        QWidget::setTabOrder(next, other);
        box->on.ProgrammerValid = [this] {
            ++hookCalls;
            return acceptHook;
        };
    }
    void build() {
        EXPECT_TRUE(form.build());
        form.show();
        QApplication::setActiveWindow(&form);
        first->setFocus();
        QApplication::processEvents();
    }
    void tab(QWidget* from) { QTest::keyClick(from, Qt::Key_Tab); }
    void enterBox() {
        first->setFocus();
        tab(first);
        ASSERT_TRUE(box->hasFocus());
    }

    test::TestContext context;
    cform form{"frmTeste"};
    ctextbox* first = new ctextbox(&form, "txtFirst");
    ctextbox* box = new ctextbox(&form, "txtBox");
    ctextbox* next = new ctextbox(&form, "txtNext");
    ctextbox* other = new ctextbox(&form, "txtOther");
    int hookCalls = 0;
    bool acceptHook = true;
};

TEST(TextBoxLeave, HookRunsOnlyForChangedNonEmptyValues) {
    const struct Case {
        const char* what;
        QString start;
        QString typed; // replaces the text when not null
        int hookCalls;
    } cases[] = {
        {"unchanged", "abc", QString(), 0},
        {"only blanks added", "abc", "  abc ", 0},
        {"changed", "abc", "abd", 1},
        {"emptied", "abc", "", 0},
        {"first visit of an empty box", "", QString(), 0},
    };
    for (const Case& c : cases) {
        Window w;
        w.box->setText(c.start);
        w.build();
        w.enterBox();
        if (!c.typed.isNull()) {
            w.box->clear();
            QTest::keyClicks(w.box, c.typed);
        }
        w.tab(w.box);
        EXPECT_EQ(w.hookCalls, c.hookCalls) << c.what;
        EXPECT_TRUE(w.next->hasFocus()) << c.what;
    }
}

TEST(TextBoxLeave, ARefusedValueIsCheckedAgainOnTheNextVisit) {
    Window w;
    w.build();
    w.enterBox();
    QTest::keyClicks(w.box, "X1");
    w.acceptHook = false;
    w.tab(w.box);
    EXPECT_EQ(w.hookCalls, 1);
    EXPECT_TRUE(w.box->hasFocus());
    EXPECT_TRUE(w.box->Validou);
    EXPECT_EQ(w.box->Retorno, Value(false));

    // Leave by clicking elsewhere is refused as well; then accept.
    w.next->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(w.hookCalls, 2);
    EXPECT_TRUE(w.box->hasFocus());
    w.acceptHook = true;
    w.tab(w.box);
    EXPECT_EQ(w.hookCalls, 3);
    EXPECT_TRUE(w.next->hasFocus());

    // Accepted now: another visit without a change calls nothing.
    w.enterBox();
    w.tab(w.box);
    EXPECT_EQ(w.hookCalls, 3);
}

TEST(TextBoxPassword, PlaceholderAndTypingAnew) {
    Window w;
    w.box->setPasswordMode(true);
    w.build();
    const QColor grey(128, 128, 128);
    EXPECT_EQ(w.box->text(), "(em branco)");
    EXPECT_EQ(w.box->palette().color(QPalette::Text), grey);
    EXPECT_EQ(w.box->echoMode(), QLineEdit::Normal);

    // Entering and leaving without typing keeps the password (and calls nothing).
    w.enterBox();
    w.tab(w.box);
    EXPECT_EQ(w.box->PasswordValue(), "");
    EXPECT_EQ(w.hookCalls, 0);

    w.enterBox();
    QTest::keyClicks(w.box, " s3nh@ ");
    EXPECT_EQ(w.box->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w.box->text(), " s3nh@ ");
    w.tab(w.box);
    EXPECT_EQ(w.box->PasswordValue(), " s3nh@ ");
    EXPECT_EQ(w.box->text(), "(senha digitada)");
    EXPECT_EQ(w.box->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(w.box->palette().color(QPalette::Text), grey);
    EXPECT_EQ(w.hookCalls, 1);

    // The first keystroke starts a new password; nothing of the old one stays.
    w.enterBox();
    QTest::keyClick(w.box, 'x');
    w.tab(w.box);
    EXPECT_EQ(w.box->PasswordValue(), "x");

    // One character typed and deleted stores an empty password.
    w.enterBox();
    QTest::keyClick(w.box, 'y');
    QTest::keyClick(w.box, Qt::Key_Backspace);
    w.tab(w.box);
    EXPECT_EQ(w.box->PasswordValue(), "");
    EXPECT_EQ(w.box->text(), "(em branco)");

    // Disabled: nothing shown; enabled again: the placeholder.
    w.box->setPasswordValue("abc");
    w.box->setEnabled(false);
    EXPECT_EQ(w.box->text(), "");
    w.box->setEnabled(true);
    EXPECT_EQ(w.box->text(), "(senha digitada)");
}

// Every way a user runs a command: what was typed in the box that has the
// focus is committed first, whether or not the command takes the focus.
TEST(TextBoxCommit, EveryWayOfRunningACommandCommitsTheBoxFirst) {
    Window w;
    w.box->setPasswordMode(true);
    auto* image = new cbuttonimage(&w.form, "cmdEntrar");
    image->setCaption("Entrar");
    image->setAccessKey('E');
    image->setGeometry(10, 130, 120, 30);
    auto* button = new ccommandbutton(&w.form, "cmdGravar", "&Gravar");
    button->setGeometry(140, 130, 80, 30);
    auto* link = new hyperlinklabel(&w.form, "lnkAjuda");
    link->setAccessKey('j');
    link->setCaption("Ajuda");
    link->setGeometry(230, 130, 60, 30);
    QStringList seen; // the password and the other box's value when the command ran
    for (ccontrol* c : std::initializer_list<ccontrol*>{image, button, link})
        c->on.Click = [&] { seen << w.box->PasswordValue() + "|" + w.next->text(); };
    w.build();
    EXPECT_EQ(image->caption(), "Entrar");
    EXPECT_EQ(image->label()->text(), "&Entrar");
    EXPECT_EQ(link->caption(), "Ajuda");

    const auto mouse = [](QWidget* target) {
        return [target] { QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center()); };
    };
    // A button's own access key clicks after its pressed look has shown.
    const auto key = [](Qt::Key k) {
        return [k] {
            QTest::keyClick(QApplication::focusWidget(), k, Qt::AltModifier);
            QTest::qWait(150);
        };
    };
    const struct Way {
        const char* what;
        std::function<void()> run;
    } ways[] = {
        {"mouse on the caption", mouse(image->label())},    {"mouse on the picture", mouse(image->image())},
        {"access key of the image button", key(Qt::Key_E)}, {"mouse on a button", mouse(button)},
        {"access key of a button", key(Qt::Key_G)},         {"mouse on a link", mouse(link)},
        {"access key of a link", key(Qt::Key_J)},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        // A failed attempt and a second one: each sends what was typed last.
        for (const QString typed : {"errada", "certa"}) {
            seen.clear();
            mouse(w.box)();
            ASSERT_TRUE(w.box->hasFocus());
            QTest::keyClicks(w.box, typed);
            way.run();
            EXPECT_EQ(seen, QStringList{typed + "|"});
            EXPECT_EQ(w.box->PasswordValue(), typed);
        }
        // A plain box: its change hook runs once, before the command.
        const int hooks = w.hookCalls;
        seen.clear();
        mouse(w.next)();
        QTest::keyClicks(w.next, "loja");
        int nextHooks = 0;
        w.next->on.ProgrammerValid = [&] {
            ++nextHooks;
            EXPECT_TRUE(seen.isEmpty());
            return true;
        };
        way.run();
        EXPECT_EQ(nextHooks, 1);
        EXPECT_EQ(seen, QStringList{"certa|loja"});
        way.run(); // nothing changed since: the hook is not asked again
        EXPECT_EQ(nextHooks, 1);
        w.next->on.ProgrammerValid = {};
        w.next->clear();
        w.box->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(w.hookCalls, hooks);
    }

    // A box that refuses its value keeps the focus and the command does not run.
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        seen.clear();
        mouse(w.next)();
        QTest::keyClicks(w.next, "recusado");
        w.next->on.ProgrammerValid = [] { return false; };
        way.run();
        EXPECT_TRUE(seen.isEmpty());
        EXPECT_TRUE(w.next->hasFocus());
        w.next->on.ProgrammerValid = {};
        w.next->clear();
        QTest::keyClick(w.next, Qt::Key_Tab);
    }
}

// A list window stand-in that confirms (or cancels) on the row it is told.
struct ListDouble : ValidationListOpener {
    std::optional<bool> answer = true;
    int pickRow = -1;
    int opened = 0;
    QString cursorName;
    int currentAtOpen = -1;
    std::optional<bool> open(QWidget*, ctextbox*, const QString& name) override {
        ++opened;
        cursorName = name;
        Cursor* c = DataSession::active().find(name);
        currentAtOpen = c ? c->currentRow() : -2;
        if (c && pickRow >= 0)
            c->goTo(pickRow);
        return answer;
    }
};

class TextBoxLookup : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start());
        w.context.data = &data;
        data.SQLServer = QStringLiteral("127.0.0.1,%1").arg(server.port());
        data.SQLUserName = "u";
        data.SetSQLPassword("p");
        ASSERT_TRUE(data.OpenConnection());
        w.box->TextBoxValid = true;
        w.box->ValidSQLStatement = "Select Codigo, Nome From Clientes Where Codigo@";
        w.box->ShowObjects = "txtBox;txtNext";
        setValidationListOpener(&list);
        w.build();
    }
    void TearDown() override {
        setValidationListOpener(nullptr);
        data.CloseConnection();
    }
    void answerRows(const QList<tds::Row>& rows) {
        server.addRule(tds::Rule::regex(
            "From Clientes",
            tds::Reply{tds::ResultSet{
                {{"Codigo", "varchar(10)"}, {"Nome", "varchar(30)"}, {"Ordem", "int"}, {"Marca", "bit"}},
                rows}}));
    }
    QList<tds::Request> lookups() const {
        QList<tds::Request> out;
        for (const tds::Request& r : server.requests())
            if (r.text.contains("Clientes"))
                out << r;
        return out;
    }

    tds::TdsTestServer server;
    cdata data;
    Window w;
    test::MsgBoxRecorder boxes;
    ListDouble list;
};

TEST_F(TextBoxLookup, OneRowFillsTheNamedControlsAndTheTextIsAParameter) {
    answerRows({{"O'Brien", "Cliente Um", 0, false}});
    w.enterBox();
    QTest::keyClicks(w.box, " o'brien ");
    w.tab(w.box);
    EXPECT_TRUE(w.next->hasFocus());
    EXPECT_EQ(w.box->text(), "O'Brien");
    EXPECT_EQ(w.next->text(), "Cliente Um");
    EXPECT_EQ(w.hookCalls, 1);
    const auto sent = lookups();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_FALSE(sent[0].text.contains("brien", Qt::CaseInsensitive)) << sent[0].text.toStdString();
    EXPECT_TRUE(sent[0].text.contains("Codigo = @P1")) << sent[0].text.toStdString();
    ASSERT_EQ(sent[0].parameters.size(), 3); // statement, declarations, @P1
    EXPECT_EQ(sent[0].parameters[2].value, Value(QString("o'brien")));

    // Leaving it unchanged runs no query; emptying it clears the named controls and calls no hook.
    w.enterBox();
    w.tab(w.box);
    EXPECT_EQ(lookups().size(), 1);
    w.enterBox();
    w.box->clear();
    w.tab(w.box);
    EXPECT_EQ(w.next->text(), "");
    EXPECT_EQ(w.hookCalls, 1);
    EXPECT_EQ(lookups().size(), 1);
}

TEST_F(TextBoxLookup, NoRowEmptiesTheBoxAndKeepsTheFocus) {
    answerRows({});
    w.enterBox();
    QTest::keyClicks(w.box, "99");
    w.tab(w.box);
    EXPECT_TRUE(w.box->hasFocus());
    EXPECT_EQ(w.box->text(), "");
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].message, QString::fromUtf8("Valor não encontrado."));
    EXPECT_EQ(boxes.shown()[0].dialogType, 64);
    EXPECT_EQ(w.hookCalls, 0);
}

TEST_F(TextBoxLookup, SeveralRowsOpenTheListAtTheMatchingRow) {
    answerRows({{"A1", "Primeiro", 0, false}, {"a2", "Segundo", 0, false}, {"A3", "Terceiro", 0, false}});
    list.pickRow = 2;
    w.enterBox();
    QTest::keyClicks(w.box, "A2 ");
    w.tab(w.box);
    EXPECT_EQ(list.opened, 1);
    EXPECT_EQ(list.cursorName, "curValidTmp");
    EXPECT_EQ(list.currentAtOpen, 1); // the row equal to the typed text, letter case ignored
    EXPECT_EQ(w.box->text(), "A3");
    EXPECT_EQ(w.next->text(), "Terceiro");
    EXPECT_TRUE(w.next->hasFocus());

    // Cancelled: the focus stays and nothing is filled.
    list.answer = false;
    w.enterBox();
    w.box->clear();
    QTest::keyClicks(w.box, "A");
    w.next->setText("kept");
    w.tab(w.box);
    EXPECT_TRUE(w.box->hasFocus());
    EXPECT_EQ(w.next->text(), "kept");

    // No list window available: the same.
    setValidationListOpener(nullptr);
    w.tab(w.box);
    EXPECT_TRUE(w.box->hasFocus());
}

TEST_F(TextBoxLookup, ListRequestSearchesWithAWildcard) {
    answerRows({{"A1", "Primeiro", 0, false}, {"A2", "Segundo", 0, false}});
    list.answer = false;
    // Unchanged box: every row of the template.
    w.enterBox();
    QTest::mouseDClick(w.box, Qt::LeftButton);
    auto sent = lookups();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].text.contains("Codigo Like @P1")) << sent[0].text.toStdString();
    EXPECT_EQ(sent[0].parameters.back().value, Value(QString("%")));
    // Changed box: rows that begin with the text; the box shows the text again.
    w.box->setText("A");
    QTest::mouseDClick(w.box, Qt::LeftButton);
    sent = lookups();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1].parameters.back().value, Value(QString("A%")));
    EXPECT_EQ(w.box->text(), "A");
}

TEST_F(TextBoxLookup, AFailingQueryKeepsTheFocusWithTheServersMessage) {
    tds::Error error;
    error.number = 208;
    error.message = "Invalid object name 'Clientes'.";
    server.addRule(tds::Rule::regex("From Clientes", tds::Reply{error}));
    w.enterBox();
    QTest::keyClicks(w.box, "1");
    w.tab(w.box);
    EXPECT_TRUE(w.box->hasFocus());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(
        boxes.shown()[0].message.startsWith(QString::fromUtf8("Erro montando o cursor de validação.")))
        << boxes.shown()[0].message.toStdString();
    EXPECT_TRUE(boxes.shown()[0].message.contains("Invalid object name"));
}

} // namespace

namespace {

TEST(TextBoxForm, StatusBindingAndStoredValue) {
    // The form's Status: "P" disables, "L" forgets the remembered value.
    {
        Window w;
        w.form.setProperty("Status", "P");
        w.build();
        w.form.Refresh();
        EXPECT_FALSE(w.box->isEnabled());
        w.box->setProperty("HabilitaDesabilitaInvertido", true);
        w.form.Refresh();
        EXPECT_TRUE(w.box->isEnabled());
        w.form.setProperty("Status", "L");
        w.box->OldValue = Value(QString("x"));
        w.box->Refresh();
        EXPECT_TRUE(w.box->OldValue.isNull());
    }
    // A text field limits the input to its width.
    {
        Window w;
        Cursor* c = DataSession::active().create("curCliente", {{"Nome", 'C', 8}});
        c->append();
        c->setField("Nome", Value(QString("Ana     ")));
        w.box->setControlSource("curCliente.Nome");
        EXPECT_EQ(w.box->maxLength(), 8);
        DataSession::active().close("curCliente");
    }
    // A value saved at a leave comes back trimmed in the next window.
    test::TestContext context;
    for (int run = 0; run < 2; ++run) {
        cform form{"frmLembra"};
        auto* first = new ctextbox(&form, "txtFirst");
        auto* box = new ctextbox(&form, "txtLoja");
        box->move(0, 40);
        box->setProperty("SaveRetrieveValueAuto", true);
        ASSERT_TRUE(form.build());
        form.show();
        QApplication::setActiveWindow(&form);
        first->setFocus();
        QApplication::processEvents();
        if (run == 0) {
            EXPECT_EQ(box->text(), "");
            QTest::keyClick(first, Qt::Key_Tab);
            QTest::keyClicks(box, "  Loja 12 ");
            QTest::keyClick(box, Qt::Key_Tab);
        } else {
            EXPECT_EQ(box->text(), "Loja 12");
        }
    }
}

} // namespace
