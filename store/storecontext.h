#pragma once
// What the store terminal services need from the point-of-sale program that
// uses them: the store's values, its parameter store, its status line and its
// registry. This program carries none of them; a point-of-sale program
// implements the interface, tests use a fake.

#include "core/value.h"

#include <QDate>
#include <QString>
#include <optional>

namespace ajustor {

class StoreContext {
public:
    virtual ~StoreContext();

    QString p_codigo_filial;    ///< code of the store branch
    QString p_filial;           ///< name of the store branch
    QString p_terminal;         ///< code of this terminal
    QString p_cod_gerente_loja; ///< the store manager, the default cashier
    double p_saldo_inicial = 0; ///< opening cash balance of a period
    bool p_aceita_mais_periodos = false;
    bool p_abre_caixa_automatico = false;
    bool p_manut_automatica = false;
    QString p_comando_exclusao; ///< "D#" + day/month/year, or "I#" + days
    QDate date;                 ///< the business date
    QString TerminalPeriod = QStringLiteral("00");
    QString TerminalOperator;
    QString CurrentOperator;
    bool IsManager = false;
    bool BackOfficeDB = false;
    QString CurrentVersion;          ///< dotted, e.g. "8.1.760"
    QString CurrentBaseVersion;      ///< dotted
    QString CurrentVersionParameter; ///< parameter holding the database's version
    QString ProductName;
    QString SystemPath; ///< program folder, trailing separator

    /// Writes a parameter's value for a branch; false on failure (the store
    /// has said why).
    virtual bool SaveParameter(const QString& name, const Value& value, const QString& branch) = 0;
    /// Shows a status text; an empty one clears it.
    virtual void SetMessage(const QString& text) = 0;
    /// A value of the program's registry settings ("Caixa\Responsável pelo
    /// caixa"); nullopt when absent.
    virtual std::optional<QString> RegistryValue(const QString& path) = 0;
};

} // namespace ajustor
