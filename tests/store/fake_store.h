/*
 * Stands in for the store with a ready branch, terminal, date and version set. Saved parameters
 * and status texts are recorded in call order, and tests change the public fields directly to
 * arrange a case.
 */
#pragma once
// A store context for tests: plain values, and a record of what the
// services wrote and showed.
#include "store/storecontext.h"

#include <QMap>
#include <QStringList>

namespace ajustor::test {

class FakeStore : public StoreContext {
public:
    FakeStore() {
        p_codigo_filial = QStringLiteral("000001");
        p_filial = QStringLiteral("LOJA CENTRO");
        p_terminal = QStringLiteral("01");
        p_cod_gerente_loja = QStringLiteral("GER");
        p_saldo_inicial = 150.5;
        // Thirty days before this date is 1 March 2024, the limit the clean-up tests expect from
        // the rule I#30.
        date = QDate(2024, 3, 31);
        CurrentVersion = QStringLiteral("8.1.760");
        CurrentBaseVersion = QStringLiteral("8.1.0");
        CurrentVersionParameter = QStringLiteral("VERSAO_LOJA");
        ProductName = QStringLiteral("VantrelPOS");
    }

    struct Saved {
        QString name;
        Value value;
        QString branch;
    };
    // The call is recorded even when saveResult makes it fail, so a test can see a refused save
    // too.
    bool SaveParameter(const QString& name, const Value& value, const QString& branch) override {
        saved.push_back({name, value, branch});
        return saveResult;
    }
    // Empty texts are kept as well; they show that a status was cleared.
    void SetMessage(const QString& text) override { messages << text; }
    // An absent path gives nullopt, which differs from an entry holding an empty text.
    std::optional<QString> RegistryValue(const QString& path) override {
        if (registry.contains(path))
            return registry.value(path);
        return std::nullopt;
    }

    std::vector<Saved> saved;
    bool saveResult = true;
    QStringList messages;
    QMap<QString, QString> registry;
};

} // namespace ajustor::test
