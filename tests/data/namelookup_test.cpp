// The four kinds of names a marker can carry.
#include "core/globalnames.h"
#include "core/published.h"
#include "data/cdata.h"
#include "data/csqlcommand.h"
#include "data/namelookup.h"
#include "tests/support/test_context.h"

#include <QObject>
#include <gtest/gtest.h>

using namespace ajustor;

namespace {

// A small object tree for dotted paths: the child is found by its object name, "txtCodigo", and
// the last part of the path is read as a dynamic property.
class Window : public QObject {
public:
    Window() {
        setObjectName("frmTeste");
        auto* box = new QObject(this);
        box->setObjectName("txtCodigo");
        box->setProperty("Value", "A12");
        setProperty("aItens", QVariantList{10, QVariantList{"x", "y"}});
    }
};

TEST(NameLookup, EveryKindOfName) {
    test::TestContext ctx;
    cdata data;
    ctx.data = &data;
    data.SQLServer = "srv\\inst";
    data.SQLOutput.set("nTotal", Value(7));
    Window window;
    Window active;
    // Only the active window's text changes, so "A12" or "B34" tells which of the two windows
    // answered.
    active.findChild<QObject*>("txtCodigo")->setProperty("Value", "B34");
    setActiveWindowProvider([&] { return &active; });
    setGlobalObject("frmGlobal", &window);
    // nBig is 2^32 + 2. Cut to 32 bits it would be 2, a valid subscript, so "aLista[nBig]" naming
    // nothing proves the range is tested before narrowing.
    PublishScope outer{{"varValue", "fora"}, {"i", 2}, {"nBig", qint64(4294967298)}};
    // The inner scope hides the outer one although the name differs in case.
    PublishScope inner{{"VARVALUE", "dentro"}};
    // Six values in rows of three, numbered from 1: [2,1] is the fourth value, and [i,3] with i =
    // 2 the sixth. [1,4] is past the row's end and names nothing, though a fourth value exists.
    PublishArrayScope array("aLista", {Value(1), Value(2), Value(3), Value(4), Value(5), Value(6)}, 3);
    setROWCOUNT(42);

    struct Case {
        const char* name;
        std::optional<Value> expected;
    };
    const Case cases[] = {
        {"varvalue", Value("dentro")},
        {"Ajustor.ProductName", Value("Ajustor")},
        {"ajustor.data.sqlserver", Value("srv\\inst")},
        {"Ajustor.Data.SQLOutput.NTOTAL", Value(qint64(7))},
        {"Ajustor.Data.SQLOutput.nada", std::nullopt},
        {"aLista[2]", Value(2)},
        {"aLista[2,1]", Value(4)},
        {"aLista[i,3]", Value(6)},
        {"aLista[7]", std::nullopt},
        {"aLista[1,4]", std::nullopt},
        {"frmGlobal.txtCodigo.Value", Value("A12")},
        {"frmGlobal.aItens[1]", Value(qint64(10))},
        {"frmGlobal.aItens[2,2]", Value("y")},
        {"THISFORM.txtCodigo.Value", Value("B34")},
        {"_ROWCOUNT", Value(qint64(42))},
        {"naoExiste", std::nullopt},
        {"Ajustor.naoExiste", std::nullopt},
        {"naoExiste.x", std::nullopt},
        {"aLista[1", Value(1)},
        // Subscripts at and beyond the ends of an int name nothing.
        {"aLista[-2147483648]", std::nullopt},
        {"aLista[-2147483648,1]", std::nullopt},
        {"aLista[2147483647,3]", std::nullopt},
        {"aLista[nBig]", std::nullopt},
        {"frmGlobal.aItens[-2147483648]", std::nullopt},
        {"frmGlobal.aItens[1,-2147483648]", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lookupName(c.name), c.expected);
    }
    // A window passed by the caller wins over the active one.
    EXPECT_EQ(lookupName("thisform.txtCodigo.Value", &window), Value("A12"));
    // The provider refers to a local window, so it must be dropped before the test returns;
    // THISFORM then names nothing.
    setActiveWindowProvider({});
    EXPECT_EQ(lookupName("thisform.txtCodigo.Value"), std::nullopt);
    // The global name points at a local window too and must not outlive it.
    clearGlobalObject("frmGlobal");
}

TEST(NameLookup, WithoutAContextPathsNameNothing) {
    EXPECT_EQ(lookupName("Ajustor.ProductName"), std::nullopt);
}

} // namespace
