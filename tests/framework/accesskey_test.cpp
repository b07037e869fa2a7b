// Access-key markers: the caption as written survives the round trip.
#include "ui/framework/accesskey.h"

#include <gtest/gtest.h>

using namespace ajustor;

namespace {

TEST(AccessKey, MarkerBeforeTheFirstOccurrenceAndBack) {
    const struct Case {
        QString caption;
        QChar key;
        QString marked;
    } cases[] = {
        {"Entrar", 'E', "&Entrar"},
        {"Saiba mais", 'm', "Saiba &mais"},
        {"Ocultar informações", 'm', "Ocultar infor&mações"},
        {"Exportar Log", 'e', "&Exportar Log"}, // letter case ignored
        {"Sair", 'x', "Sair"},                  // not in the caption: no key
        {"Sair", QChar(), "Sair"},
        {"P&D Compras", 'C', "P&&D &Compras"}, // the caption's own "&" stays one
        {"P&D", 'D', "P&&&D"},
        {"A B", ' ', "A B"},
        {"", 'a', ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(markAccessKey(c.caption, c.key), c.marked) << c.caption.toStdString();
        EXPECT_EQ(holdsAccessKey(c.caption, c.key), c.marked != c.caption) << c.caption.toStdString();
        if (c.marked != c.caption) {
            EXPECT_EQ(unmarkAccessKey(c.marked), c.caption) << c.caption.toStdString();
        }
    }
}

} // namespace
