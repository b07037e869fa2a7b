/*
 * Runs the store terminal's database work: version check, opening and closing of periods, terminal
 * status, sequence numbers and scheduled upkeep. Most methods follow one path: publish the
 * parameters, send a statement, read its single row through a Result, then make the caller's
 * cursor current again. The store context supplies the defaults and also receives results, such as
 * the period, the operator and the business date, so one call can change what the next one uses.
 * CheckUpgrade ends in CheckStore after an upgrade, and VerifyTerminalStatus may go on to
 * OpenTerminal.
 */
#include "terminalservices.h"

#include "core/cursor.h"
#include "core/formregistry.h"
#include "core/msgbox.h"
#include "core/published.h"
#include "data/cdata.h"
#include "data/csqlcommand.h"
#include "storecontext.h"
#include "upgradecatalogue.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace ajustor {

namespace {

const QString kTitle = QStringLiteral("Atenção");

int ask(const QString& text, int type, const Value& values = Value()) {
    // A null value means a text without placeholders, which goes out without a parameter list. The
    // other overload takes several values, for a text with more than one %v.
    if (values.isNull())
        return MsgBox(text, type, kTitle);
    return MsgBox(text, type, kTitle, Value(), Value(), true, MsgBoxParameters(values));
}
int ask(const QString& text, int type, const ValueList& values) {
    return MsgBox(text, type, kTitle, Value(), Value(), true, MsgBoxParameters(values));
}

// Blanks alone count as not given. A given text comes back as it is, with its blanks.
QString orDefault(const QString& given, const QString& fallback) {
    return given.trimmed().isEmpty() ? fallback : given;
}

// Makes the cursor that was current when it was made current again.
class CurrentCursor {
public:
    // Keeps the alias and not the pointer, because the cursor may be closed before restore is
    // called.
    CurrentCursor() {
        if (const Cursor* c = DataSession::active().current())
            alias_ = c->alias();
    }
    // Does nothing when no cursor was current or when it has been closed since. There is no
    // destructor to do this, so the owner has to call it.
    void restore() const {
        if (!alias_.isEmpty() && DataSession::active().isOpen(alias_))
            DataSession::active().select(alias_);
    }

private:
    QString alias_;
};

// A query's one-row result, read and closed.
class Result {
public:
    /// Runs the query; false (after the message) when it fails or returns no row.
    bool run(cdata& data, const QString& sql, const QString& alias, const QString& message) {
        alias_ = alias;
        csqlcommand command(&data);
        if (!command.SQLSelect(sql, alias, message))
            return false;
        Cursor* c = DataSession::active().find(alias);
        if (!c || c->rowCount() == 0) {
            close();
            // The missing row is reported only when the caller passed a message. A null one keeps
            // this case silent, but the result is still false.
            if (!message.isNull())
                MsgBox(message + QStringLiteral("\rO servidor não devolveu nenhum resultado."), 16, kTitle);
            return false;
        }
        c->goTop();
        // Column names are stored in lower case and field lowers its argument too, so callers may
        // write a name in any case.
        for (int i = 0; i < c->columnCount(); ++i)
            row_.insert(c->columns().at(i).name.toLower(), c->valueAt(c->currentRow(), i));
        // From here on only the copied row is used, so several queries can reuse an alias one
        // after the other.
        close();
        return true;
    }
    // A name that the result lacks gives a default Value instead of an error, so a misspelt column
    // goes unnoticed here.
    Value field(const QString& name) const { return row_.value(name.toLower()); }

private:
    void close() { DataSession::active().close(alias_); }
    QString alias_;
    QHash<QString, Value> row_;
};

// Null and blank text both become empty, so callers need a single test.
QString trimmedText(const Value& v) {
    return v.isNull() ? QString() : v.toText().trimmed();
}

// Opening and closing a period send the same six values; empty arguments
// take the store's terminal, period and manager.
bool runPeriodProcedure(cdata& data, const StoreContext& store, const QString& procedure,
                        const QString& terminal, const QString& period, const QString& cashier,
                        const QString& message, Result& r) {
    CurrentCursor keep;
    // The names must match those in the EXEC text below, and the scope has to last until the query
    // has run.
    PublishScope scope{{QStringLiteral("cFilial"), Value(store.p_codigo_filial)},
                       {QStringLiteral("cTerminal"), Value(orDefault(terminal, store.p_terminal))},
                       {QStringLiteral("cPeriodo"), Value(orDefault(period, store.TerminalPeriod))},
                       {QStringLiteral("cCaixa"), Value(orDefault(cashier, store.p_cod_gerente_loja))},
                       {QStringLiteral("dData"), Value(store.date)},
                       {QStringLiteral("nSaldo"), Value(store.p_saldo_inicial)}};
    // The cursor's alias comes from the procedure's name with its first three characters cut:
    // "sp_OpenTerminal" gives "curOpenTerminal".
    const bool ok = r.run(data,
                          QStringLiteral("EXEC ") + procedure +
                              QStringLiteral(" ?cFilial, ?cTerminal, ?cPeriodo, ?cCaixa, ?dData, ?nSaldo"),
                          QStringLiteral("cur") + procedure.mid(3), message);
    // Also runs when the query failed, so the caller's cursor is current again in both cases.
    keep.restore();
    return ok;
}

} // namespace

// Turns a purge rule into the date passed to the purge. "D#" names the day itself, while "I#30"
// means 30 days before the business date. Anything unclear gives nullopt, which AutoClearData
// takes as nothing to do.
std::optional<QDate> clearDataLimit(const QString& rule, const QDate& businessDate) {
    const QString r = rule.trimmed();
    // The kind is accepted in either case, and blanks are allowed around the rule and after the
    // mark.
    const QString kind = r.left(2).toUpper();
    const QString rest = r.mid(2).trimmed();
    if (kind == QLatin1String("D#")) {
        // The year needs four digits and the end is anchored, so a short year or trailing text
        // makes the rule invalid.
        static const QRegularExpression dmy(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
        const QRegularExpressionMatch m = dmy.match(rest);
        if (!m.hasMatch())
            return std::nullopt;
        const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
        // The pattern lets 31/02 through, and the validity test catches it. The business date
        // itself is accepted as a limit, a later day is not.
        if (!d.isValid() || !businessDate.isValid() || d > businessDate)
            return std::nullopt;
        return d;
    }
    if (kind == QLatin1String("I#")) {
        // Five digits at most keep toInt from overflowing, and a sign or a fraction does not
        // match. Zero matches but is refused below.
        static const QRegularExpression digits(QStringLiteral("^\\d{1,5}$"));
        if (!digits.match(rest).hasMatch() || !businessDate.isValid())
            return std::nullopt;
        const int days = rest.toInt();
        if (days < 1)
            return std::nullopt;
        return businessDate.addDays(-days);
    }
    return std::nullopt;
}

// Compares the program's version with the one stored in the database and leads the user through an
// upgrade when the program is newer. True means that the program may go on, which includes a user
// who declines the offered upgrade. False means an error, a refusal or an upgrade that did not
// succeed.
bool TerminalServices::CheckUpgrade(bool verifyAndExecute) {
    const QString base = QStringLiteral("VERSAO_LOJA");
    const QString own = store_.CurrentVersionParameter.trimmed();
    // When the product's own parameter is the base one, a single version is in play and the
    // separate base comparison is left out.
    const bool readBase = own.compare(base, Qt::CaseInsensitive) != 0;

    // Both parameters in one statement: the branch's value of the store
    // view when it has one, else the general one; no table at all reads
    // as version 0.0.0.
    QString baseValue, ownValue;
    {
        PublishScope scope{{QStringLiteral("cParametroBase"), Value(base)},
                           {QStringLiteral("cParametro"), Value(own)},
                           {QStringLiteral("cFilial"), Value(store_.p_codigo_filial)}};
        const QString sql = QStringLiteral(
            "IF OBJECT_ID('W_PARAMETROS_LOJA') IS NOT NULL\n"
            "  SELECT 1 AS ORIGEM, PARAMETRO, TIPO_DADO, VALOR_ATUAL FROM W_PARAMETROS_LOJA WITH (NOLOCK)\n"
            "   WHERE PARAMETRO IN (?cParametroBase, ?cParametro) AND CODIGO_FILIAL = ?cFilial\n"
            "  UNION ALL\n"
            "  SELECT 2, PARAMETRO, TIPO_DADO, VALOR_ATUAL FROM PARAMETROS WITH (NOLOCK)\n"
            "   WHERE PARAMETRO IN (?cParametroBase, ?cParametro)\n"
            "ELSE IF OBJECT_ID('PARAMETROS') IS NOT NULL\n"
            "  SELECT 2 AS ORIGEM, PARAMETRO, TIPO_DADO, VALOR_ATUAL FROM PARAMETROS WITH (NOLOCK)\n"
            "   WHERE PARAMETRO IN (?cParametroBase, ?cParametro)\n"
            "ELSE\n"
            "  SELECT 3 AS ORIGEM, CAST(NULL AS varchar(50)) AS PARAMETRO, 'C' AS TIPO_DADO,\n"
            "         '0.0.0' AS VALOR_ATUAL");
        const QString message =
            readBase ? QStringLiteral("Não foi possível verificar a versão base na tabela de parâmetros.")
                     : QStringLiteral("Não foi possível verificar a versão na tabela de parâmetros.");
        CurrentCursor keep;
        csqlcommand command(&data_);
        const QString alias = QStringLiteral("curVersaoParametro");
        if (!command.SQLSelect(sql, alias, message))
            return false;
        // The best source of each name: the branch's row (1), the general one (2).
        int baseRank = 99, ownRank = 99;
        // A parameter with no row in either source keeps this value and so counts as the oldest
        // version.
        baseValue = ownValue = QStringLiteral("0.0.0");
        if (Cursor* c = DataSession::active().find(alias)) {
            // The lowest rank wins whatever the order of the rows. If the general row (2) comes
            // first it beats 99, and the branch's row (1) then replaces it. If the branch's row
            // comes first, 2 is not below 1 and the general row is ignored.
            c->scan([&](int) {
                const int rank = static_cast<int>(c->field(QStringLiteral("ORIGEM")).toInt());
                const QString name = trimmedText(c->field(QStringLiteral("PARAMETRO")));
                const QString value = trimmedText(c->field(QStringLiteral("VALOR_ATUAL")));
                // The row of rank 3 has a null name, so it is accepted by rank for the base
                // version here and for the own version below.
                if (rank == 3 || name.compare(base, Qt::CaseInsensitive) == 0)
                    if (rank < baseRank) {
                        baseRank = rank;
                        baseValue = value;
                    }
                if (rank == 3 || name.compare(own, Qt::CaseInsensitive) == 0)
                    if (rank < ownRank) {
                        ownRank = rank;
                        ownValue = value;
                    }
                return true;
            });
        }
        DataSession::active().close(alias);
        // Runs once the version cursor is closed. The questions and the upgrade form below then
        // start with the caller's cursor current.
        keep.restore();
    }
    // This is a comparison of text, not of version numbers, so "8.1" and "8.1.0" count as
    // different. A base version of 0.0.0 means that none was found and raises no question.
    const bool baseDiffers =
        readBase && baseValue != QLatin1String("0.0.0") && baseValue != store_.CurrentBaseVersion.trimmed();

    const VersionNumber database = versionNumber(ownValue);
    bool newer = isNewer(versionNumber(store_.CurrentVersion), database);
    if (newer) {
        // Asked only when an upgrade is due: a differing base alone does not stop a database that
        // is already current.
        if (baseDiffers &&
            ask(QStringLiteral(
                    "A versão padrão do sistema %v está diferente do banco de dados %v e esta diferença "
                    "pode afetar outros produtos instalados. Deseja mesmo continuar a atualização?"),
                52, ValueList{Value(store_.CurrentBaseVersion), Value(baseValue)}) == IDNO)
            return false;

        // A catalogue that cannot be read is an error: "no newer entry"
        // would stamp the database current without any upgrade.
        QString error;
        const std::optional<bool> baseNewer =
            UpgradeCatalogue::hasNewerEntry(UpgradeCatalogue::basePath(store_.SystemPath), database, &error);
        if (!baseNewer) {
            MsgBox(error, 16, kTitle);
            return false;
        }
        // Collects whether either catalogue brings work. It decides between upgrading and only
        // storing the new version number.
        bool changed = *baseNewer;
        const std::optional<QString> productPath =
            UpgradeCatalogue::productPath(store_.SystemPath, store_.ProductName);
        // A blank product name is allowed and means that there is no product catalogue. A name
        // that is given but yields no path stops the check.
        if (!productPath && !store_.ProductName.trimmed().isEmpty()) {
            MsgBox(
                QStringLiteral("O nome do produto %v não é válido para localizar o catálogo de atualização."),
                16, kTitle, Value(), Value(), true, MsgBoxParameters(Value(store_.ProductName)));
            return false;
        }
        // A product without a catalogue file is normal, and then the base catalogue alone decides.
        if (productPath && QFileInfo::exists(*productPath)) {
            // The call shows whether the file can be read. An unreadable one ends the check just
            // as the base catalogue does.
            const std::optional<bool> productNewer =
                UpgradeCatalogue::hasNewerEntry(*productPath, database, &error);
            if (!productNewer) {
                MsgBox(error, 16, kTitle);
                return false;
            }
            // A product catalogue always brings a change for the base.
            changed = true;
        }
        if (!changed) {
            // With nothing to run, the parameter is moved to the current version so that the next
            // check finds the two equal. If it cannot be saved, the check fails.
            if (!store_.SaveParameter(own, Value(store_.CurrentVersion), store_.p_codigo_filial))
                return false;
            // Leads straight to the true result below, past the questions and the upgrade form.
            newer = false;
        }
    }
    if (!newer)
        return true;

    // A back-office database is only compared, never upgraded from here. Declining lets the
    // program go on. Accepting switches execution off, which also skips the confirmation further
    // down.
    if (store_.BackOfficeDB) {
        const int answer = ask(QStringLiteral("Foram encontradas algumas atualizações necessárias e o banco "
                                              "de dados utilizado pertence ao Vantrel "
                                              "ERP.\\nPara que as atualizações sejam feitas utilize o "
                                              "Vantrel ERP compatível com a versão deste "
                                              "sistema.\\n\\nATENÇÃO: O BANCO DE DADOS NÃO SERÁ ATUALIZADO "
                                              "AUTOMATICAMENTE.\\nSERÁ NECESSÁRIA A "
                                              "ANÁLISE E EXECUÇÃO MANUAL DO SCRIPT DE "
                                              "ATUALIZAÇÃO.\\n\\nDeseja efetuar uma comparação agora?\\n"),
                               52);
        if (answer == IDNO)
            return true;
        verifyAndExecute = false;
    }
    // Tested after the back-office question, so a user who is not a manager can still decline
    // there and go on. Past that point a pending upgrade keeps such a user out.
    if (!store_.IsManager) {
        MsgBox(
            QStringLiteral("A base de dados não está atualizada. Por favor, entre no VantrelPOS Manager para "
                           "efetuar a atualização."),
            16, kTitle);
        return false;
    }
    // A refusal here returns true: the program goes on with the database as it is, and the next
    // check asks again.
    if (verifyAndExecute &&
        ask(QStringLiteral(
                "A base de dados será atualizada para %v. Você deve fechar todos os outros terminais que "
                "estejam rodando o sistema antes de continuar.\\n\\nConfirma a atualização da versão?"),
            4 + 32 + 256, Value(store_.CurrentVersion)) == IDNO)
        return true;
    const Value upgraded =
        ExecuteFormModal(QStringLiteral("Upgrade"), {Value(newer), Value(verifyAndExecute)});
    // The type is tested first because the form may return something that is not a logical value.
    // Only a logical true counts as success.
    if (!upgraded.isLogical() || !upgraded.toBool())
        return false;
    // An upgraded database may still hold no store at all, and the terminal cannot work without
    // one.
    return CheckStore();
}

bool TerminalServices::OpenTerminal(const QString& terminal, const QString& period, const QString& cashier) {
    // The default is settled before the test, so the rule applies to the period that will really
    // be sent.
    const QString p = orDefault(period, store_.TerminalPeriod);
    // Period "00" is 0 and passes, while "01" is 1 and is refused unless the store accepts further
    // periods. Text that is no number also reads as 0.
    if (!store_.p_aceita_mais_periodos && p.trimmed().toInt() > 0) {
        MsgBox(QStringLiteral("Você não pode abrir um novo período na data atual."), 32, kTitle);
        return false;
    }
    Result r;
    if (!runPeriodProcedure(data_, store_, QStringLiteral("sp_OpenTerminal"), terminal, p, cashier,
                            QStringLiteral("Erro abrindo o terminal."), r))
        return false;
    // The procedure decides the period in the end, so its answer is stored and not the one that
    // was sent. A manager's session keeps its own period.
    if (!store_.IsManager)
        store_.TerminalPeriod = trimmedText(r.field(QStringLiteral("Period")));
    return true;
}

// Asks the server to close the period and returns its verdict. Success of the statement alone is
// not enough, since the returned row can report suspended sales or a terminal that stayed open.
bool TerminalServices::CloseTerminal(const QString& terminal, const QString& period, const QString& cashier) {
    Result r;
    if (!runPeriodProcedure(data_, store_, QStringLiteral("sp_CloseTerminal"), terminal, period, cashier,
                            QStringLiteral("Erro fechando o terminal."), r))
        return false;
    const qint64 suspended = r.field(QStringLiteral("SuspendedSales")).toInt();
    // Suspended sales are tested before the closing flag, so the user learns the reason and how
    // many there are.
    if (suspended > 0) {
        ask(QStringLiteral(
                "Foram encontradas %v vendas suspensas para esse terminal. Você não poderá fechar o caixa "
                "enquanto não finalizá-las ou cancelá-las."),
            48, Value(suspended));
        return false;
    }
    return r.field(QStringLiteral("TerminalClosed")).toBool();
}

// Finds the terminal's state for a day and copies its operator and period into the store context.
// Depending on the state it may ask to use yesterday's period or to open a new one. The returned
// status tells the caller whether the terminal can be used.
int TerminalServices::VerifyTerminalStatus(bool showMessages, const QDate& date, const QString& terminal) {
    // These two defaults are set before the query, so they stay in place when it fails or finds
    // the terminal closed.
    if (store_.TerminalPeriod.trimmed().isEmpty())
        store_.TerminalPeriod = QStringLiteral("00");
    // An absent registry entry gives an empty operator, not an error.
    if (store_.TerminalOperator.trimmed().isEmpty())
        store_.TerminalOperator = store_.RegistryValue(QStringLiteral("Caixa\\Responsável pelo caixa"))
                                      .value_or(QString())
                                      .trimmed();
    const QString t = orDefault(terminal, store_.p_terminal);
    const QDate d = date.isValid() ? date : store_.date;

    CurrentCursor keep;
    Result r;
    bool ok = false;
    {
        // The inner block withdraws the parameters before any question, form or further procedure
        // follows.
        PublishScope scope{{QStringLiteral("cFilial"), Value(store_.p_codigo_filial)},
                           {QStringLiteral("cTerminal"), Value(t)},
                           {QStringLiteral("dData"), Value(d)}};
        ok = r.run(data_, QStringLiteral("EXEC sp_TerminalStatus ?cFilial, ?cTerminal, ?dData"),
                   QStringLiteral("curTerminalStatus"),
                   QStringLiteral("Erro pesquisando status do terminal."));
    }
    keep.restore();
    // A failed query reads as a closed terminal, so work does not go on with an unknown state.
    if (!ok)
        return terminalstatus::Closed;
    const int status = static_cast<int>(r.field(QStringLiteral("Status")).toInt());

    // Accepting moves the store's business date back one day, and later calls that default to it
    // then work on yesterday. Either answer goes on to the common ending, and the status stays the
    // one the server gave.
    if (status == terminalstatus::StartedYesterday) {
        if (ask(QStringLiteral("O período aberto ontem, %v, pode ser utilizado até as duas horas da manhã de "
                               "hoje.\\n\\nDeseja utilizar tal período?"),
                36, Value(d.addDays(-1))) == IDYES)
            store_.date = store_.date.addDays(-1);
    } else if (status == terminalstatus::Closed) {
        // The offer needs all three conditions, so a silent call never opens a question or a form.
        // A manager only gets the notice.
        if (!store_.IsManager && store_.p_abre_caixa_automatico && showMessages) {
            if (ask(QStringLiteral(
                        "Este terminal não está aberto. Deseja iniciar um período nesse terminal agora?"),
                    36) != IDYES)
                return terminalstatus::Closed;
            // A null answer from the password form leaves the terminal closed. Only after any
            // other answer is the period opened.
            if (ExecuteFormModal(QStringLiteral("Password")).isNull())
                return terminalstatus::Closed;
            // OpenTerminal stores the new period itself, which is why the ending below is not
            // needed on this path.
            return OpenTerminal() ? terminalstatus::Started : terminalstatus::Closed;
        }
        if (showMessages)
            MsgBox(QStringLiteral("Este terminal não está aberto."), 64, kTitle);
        return terminalstatus::Closed;
    }

    // A closed terminal has returned by now, so its row never overwrites the operator or the
    // period.
    store_.TerminalOperator = trimmedText(r.field(QStringLiteral("CashOperator")));
    const Value period = r.field(QStringLiteral("Period"));
    // A null period becomes "01", while an empty text stays empty.
    store_.TerminalPeriod = period.isNull() ? QStringLiteral("01") : trimmedText(period);
    if (showMessages && status == terminalstatus::Suspended)
        MsgBox(QStringLiteral("Esse terminal está suspenso. Você não poderá acessá-lo."), 64, kTitle);
    // Fills a blank only: an operator who is already set is not replaced by the terminal's.
    if (store_.CurrentOperator.trimmed().isEmpty())
        store_.CurrentOperator = store_.TerminalOperator;
    return status;
}

// Returns the next number for a table and column as the server delivers it, without converting its
// type. A null Value means that the query failed or gave no row.
Value TerminalServices::GetNewSequence(const QString& tableAndColumn) {
    CurrentCursor keep;
    Result r;
    PublishScope scope{{QStringLiteral("cTabelaColuna"), Value(tableAndColumn)}};
    if (!r.run(data_, QStringLiteral("EXEC sp_GetNewSequence ?cTabelaColuna, NULL, 0"),
               QStringLiteral("curNewSequence"), QStringLiteral("Não foi possível pesquisar o sequencial")))
        return Value();
    keep.restore();
    return r.field(QStringLiteral("sequence"));
}

// Draws the branch's next free customer code. With a stored sequence of 41 and branch 12 the batch
// tries 0000042/12. If a customer already has that code it tries 0000043/12, and it stores the
// number it stopped at. A blank or null sequence counts as 0, so the first code is 0000001. An
// empty text means that no code was drawn.
QString TerminalServices::GetNextCustomer() {
    // One batch in one transaction, so two terminals never draw the same
    // code: an application lock per branch, held to the commit, serializes
    // the drawers (an engine that ignores table hints still honours it), and
    // the branch's row is read with UPDLOCK, HOLDLOCK against any other
    // writer. The codes in use are skipped on the server instead of one
    // round trip each.
    const QString sql = QStringLiteral(
        "DECLARE @seq bigint, @filial varchar(50), @codigo varchar(60), @erro nvarchar(4000)\n"
        "DECLARE @bloqueio int, @recurso nvarchar(255)\n"
        "SET @filial = LTRIM(RTRIM(?cFilial))\n"
        "SET @recurso = N'Ajustor.GetNextCustomer.' + @filial\n"
        "BEGIN TRY\n"
        "  BEGIN TRANSACTION\n"
        "  EXEC @bloqueio = sp_getapplock @Resource = @recurso, @LockMode = 'Exclusive', @LockOwner = "
        "'Transaction'\n"
        "  IF @bloqueio < 0 RAISERROR(N'Não foi possível reservar o sequencial de clientes da filial %s.', "
        "16, 1, "
        "@filial)\n"
        "  SELECT @seq = ISNULL(CONVERT(bigint, NULLIF(LTRIM(RTRIM(SEQUENCIA_CLIENTES)), '')), 0)\n"
        "    FROM LOJAS_VAREJO WITH (UPDLOCK, HOLDLOCK) WHERE CODIGO_FILIAL = ?cFilial\n"
        "  IF @@ROWCOUNT = 0 RAISERROR(N'A filial %s não tem cadastro em LOJAS_VAREJO.', 16, 1, @filial)\n"
        "  WHILE 1 = 1\n"
        "  BEGIN\n"
        "    SET @seq = @seq + 1\n"
        "    IF @seq > 9999999 BREAK\n"
        "    SET @codigo = RIGHT('0000000' + CONVERT(varchar(7), @seq), 7) + '/' + @filial\n"
        "    IF NOT EXISTS (SELECT 1 FROM CLIENTES_VAREJO WHERE CODIGO_CLIENTE = @codigo)"
        " BREAK\n"
        "  END\n"
        "  IF @seq > 9999999\n"
        "    SET @codigo = NULL\n"
        "  ELSE\n"
        "    UPDATE LOJAS_VAREJO WITH (UPDLOCK) SET SEQUENCIA_CLIENTES = RIGHT('0000000' + "
        "CONVERT(varchar(7), "
        "@seq), 7)\n"
        "     WHERE CODIGO_FILIAL = ?cFilial\n"
        "  COMMIT TRANSACTION\n"
        "END TRY\n"
        "BEGIN CATCH\n"
        "  SET @erro = ERROR_MESSAGE()\n"
        "  IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION\n"
        "  RAISERROR(N'%s', 16, 1, @erro)\n"
        "  RETURN\n"
        "END CATCH\n"
        "SELECT @codigo AS CODIGO_CLIENTE");
    // An error inside the batch rolls everything back, raises its message again and returns before
    // the final SELECT. The run below then fails and the sequence stays as it was.
    CurrentCursor keep;
    Result r;
    bool ok = false;
    {
        // The batch mentions ?cFilial several times, and this single published value serves all of
        // them.
        PublishScope scope{{QStringLiteral("cFilial"), Value(store_.p_codigo_filial)}};
        ok = r.run(data_, sql, QStringLiteral("curNextCustomer"),
                   QStringLiteral("Erro atualizando sequencial do cliente."));
    }
    keep.restore();
    if (!ok)
        return QString();
    const Value code = r.field(QStringLiteral("CODIGO_CLIENTE"));
    // The batch succeeds with a null code once the numbers pass 9999999. It has not changed the
    // sequence in that case, so later calls end here as well.
    if (code.isNull() || trimmedText(code).isEmpty()) {
        MsgBox(QStringLiteral(
                   "Não há mais códigos de cliente disponíveis para a filial %v: o sequencial chegou a "
                   "9999999."),
               16, kTitle, Value(), Value(), true, MsgBoxParameters(Value(store_.p_codigo_filial.trimmed())));
        return QString();
    }
    return trimmedText(code);
}

// Asks the server for the next payment number of a terminal on a day. An invalid date or a blank
// terminal takes the store's own. The number comes back as trimmed text, and empty text means
// failure.
QString TerminalServices::GetNextPaymentSequence(const QDate& date, const QString& terminal) {
    const QDate d = date.isValid() ? date : store_.date;
    const QString t = orDefault(terminal, store_.p_terminal);
    CurrentCursor keep;
    Result r;
    PublishScope scope{{QStringLiteral("cFilial"), Value(store_.p_codigo_filial)},
                       {QStringLiteral("cTerminal"), Value(t)},
                       {QStringLiteral("dData"), Value(d)}};
    if (!r.run(
            data_,
            QStringLiteral("SELECT dbo.fn_GetNextPaymentSequence(?cFilial, ?cTerminal, ?dData) AS sequence"),
            QStringLiteral("curPaymentSequence"),
            QStringLiteral("Não foi possível pesquisar a sequencia do caixa.")))
        return QString();
    keep.restore();
    return trimmedText(r.field(QStringLiteral("sequence")));
}

// Shows a status text while one statement runs. Parameters named in the statement must be
// published by the caller, whose scope is still alive during this call.
bool TerminalServices::runScheduled(const QString& status, const QString& statement, const QString& message) {
    store_.SetMessage(status);
    csqlcommand command(&data_);
    const bool ok = command.SQLExecute(statement, message);
    // Clears the text after success and failure alike, so it does not linger once the statement is
    // over.
    store_.SetMessage(QString());
    return ok;
}

// Needs no parameters, and it passes an error text of its own, unlike the other scheduled jobs.
bool TerminalServices::UpdateLogPrices() {
    return runScheduled(QStringLiteral("Executando processos agendados..."),
                        QStringLiteral("EXEC sp_UpdateLogPrices"),
                        QStringLiteral("Erro efetuando atualização programada de preços."));
}

bool TerminalServices::ExecuteQueuedCommands() {
    // Held here, not in runScheduled, because each job has different parameters. It must stay in
    // scope until that call returns.
    PublishScope scope{{QStringLiteral("cFilial"), Value(store_.p_codigo_filial)}};
    return runScheduled(QStringLiteral("Executando processos agendados..."),
                        QStringLiteral("EXEC sp_QueuedProcesses @codigo_filial = ?cFilial"), QString());
}

bool TerminalServices::ClearEvents() {
    // Skipping counts as success, so a caller does not take a back-office database for a failure.
    if (store_.BackOfficeDB)
        return true;
    // This procedure gets the branch's name, while the queued commands get its code.
    PublishScope scope{{QStringLiteral("cNomeFilial"), Value(store_.p_filial)}};
    return runScheduled(QStringLiteral("Efetuando manutenção nos eventos do sistema..."),
                        QStringLiteral("EXEC sp_ClearEvents ?cNomeFilial"), QString());
}

// Purges old data up to the limit that the store's rule gives. It returns true when there is
// nothing to do: maintenance switched off, a back-office database or a rule without a usable
// limit. False means that the purge itself failed.
bool TerminalServices::AutoClearData() {
    if (!store_.p_manut_automatica || store_.BackOfficeDB)
        return true;
    // Only a rule that names a real limit runs: a bad rule must never purge.
    const std::optional<QDate> limit = clearDataLimit(store_.p_comando_exclusao, store_.date);
    if (!limit)
        return true;
    store_.SetMessage(QStringLiteral("Executando processos da retaguarda..."));
    // The purge is one unit: either all its deletions stay or none do.
    data_.BeginTransaction();
    bool ok = false;
    {
        PublishScope scope{{QStringLiteral("cFilial"), Value(store_.p_codigo_filial)},
                           {QStringLiteral("cNomeFilial"), Value(store_.p_filial)},
                           {QStringLiteral("dLimite"), Value(*limit)}};
        csqlcommand command(&data_);
        // A failure rolls the transaction back.
        ok = command.SQLExecute(QStringLiteral("EXEC sp_cleardata ?cFilial, ?cNomeFilial, ?dLimite"),
                                QString());
    }
    // Commits only after success. After a failure the transaction is already over, so there is
    // nothing left to end here.
    if (ok)
        data_.CommitTransaction();
    store_.SetMessage(QString());
    return ok;
}

// Makes sure that the database holds at least one store. A failed count and a count of zero both
// return false, each with its own message.
bool TerminalServices::CheckStore() {
    CurrentCursor keep;
    Result r;
    const bool ok = r.run(data_, QStringLiteral("SELECT COUNT(*) AS total FROM LOJAS_VAREJO WITH (NOLOCK)"),
                          QStringLiteral("curLojas"), QStringLiteral("Erro pesquisando cadastro de lojas."));
    keep.restore();
    if (!ok)
        return false;
    // The count query returns a row even for an empty table, so having no stores shows up as 0 and
    // not as a missing result.
    if (r.field(QStringLiteral("total")).toInt() == 0) {
        MsgBox(QStringLiteral(
                   "O banco de dados foi atualizado porém não há nenhum cadastro de loja.\\nVocê não poderá "
                   "continuar enquanto não efetuar uma sincronização com o banco de dados da matriz."),
               16, kTitle);
        return false;
    }
    return true;
}

} // namespace ajustor
