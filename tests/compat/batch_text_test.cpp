// Checks the text of the compatibilization batch against tables of expected
// literals held here, so that a typo in a statement, pattern, message or
// replacement fails the build's tests.
#include "compat/compatbatch.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

using namespace ajustor;

namespace {

using Pair = std::pair<QString, QString>;

// Cell bodies as they stand in the string literals ('' is one apostrophe of
// the text); "\t" is the tab written as char(9) between the pieces.
const std::vector<Pair> kTriggerRows = {
    {"raiserror @errno @errmsg", "raiserror (@errmsg, 16, 1)"},
    {"raiserror  30007 @strMsg", "raiserror (@strMsg, 16, 1)"},
    {"raiserror 30002 ''IMPOSSÍVEL REVERTER CONCILIAÇÃO, TITULO JÁ MOVIMENTO PELO BORDERO!''",
     "raiserror (''IMPOSSÍVEL REVERTER CONCILIAÇÃO, TITULO JÁ MOVIMENTO PELO BORDERO!'', 16, 1)"},
};

// The order is part of the check, since row n is compared with the nth replacement of the
// procedure branch. Rows that differ just in letter case, blanks or tabs are separate, because
// each is compared exactly; so "16,1" without a blank in the Inventário row must stay as it is.
// The '''' cells are two apostrophes in the T-SQL text, an empty literal.
const std::vector<Pair> kProcedureRows = {
    {"raiserror @errno @errmsg", "raiserror (@errmsg, 16, 1)"},
    {"RAISERROR 30002 @errmsg", "raiserror (@errmsg, 16, 1)"},
    {"RAISERROR 30007 @strMsg", "raiserror (@strMsg, 16, 1)"},
    {"RAISERROR  30007 @strMsg", "raiserror (@strMsg, 16, 1)"},
    {"raiserror 30002 @msg_error", "raiserror (@msg_error, 16, 1)"},
    {"raiserror 30002 @error_message", "raiserror (@error_message, 16, 1)"},
    {"raiserror 30002 @mensagem_retorno", "raiserror (@mensagem_retorno, 16, 1)"},
    {"raiserror @error_nr @message", "raiserror (@message, 16, 1)"},
    {"raiserror @error_number @error_message", "raiserror (@error_message, 16, 1)"},
    {"RAISERROR\t@ERRNO @ERRMSG", "RAISERROR\t(@ERRMSG, 16, 1)"},
    {"raiserror   @ERRNO @ERRMSG", "raiserror (@ERRMSG, 16, 1)"},
    {"raiserror 30000 @msg", "raiserror (@msg, 16, 1)"},
    {"RAISERROR @ERRO ''''", "RAISERROR('''', 16, 1)"},
    {"raiserror 30007 @strMsg", "raiserror (@strMsg, 16, 1)"},
    {"raiserror  30007 @strMsg", "raiserror (@strMsg, 16, 1)"},
    {"RAISERROR 30002 ''O parâmetro MOEDA_PADRAO não foi definido!!!''",
     "RAISERROR (''O parâmetro MOEDA_PADRAO não foi definido!!!'', 16, 1)"},
    {"RAISERROR 30002 ''O parâmetro RATEIO_CENTRO_CST_PADRAO não foi definido!!!''",
     "RAISERROR (''O parâmetro RATEIO_CENTRO_CST_PADRAO não foi definido!!!'', 16, 1)"},
    {"RAISERROR 30002 ''Há títulos já baixados na relação informada!!!''",
     "RAISERROR (''Há títulos já baixados na relação informada!!!'', 16, 1)"},
    {"RAISERROR 30002 ''Não foram encontrados cartões com saldo a receber!!!''",
     "RAISERROR (''Não foram encontrados cartões com saldo a receber!!!'', 16, 1)"},
    {"RAISERROR 30002 ''O total de créditos não bate com o total de débitos!!!''",
     "RAISERROR (''O total de créditos não bate com o total de débitos!!!'', 16, 1)"},
    {"RAISERROR 30002 ''Há múltiplas filiais na seleção informada. Apenas será permitida a baixa de uma "
     "filial por lançamento.''",
     "RAISERROR (''Há múltiplas filiais na seleção informada. Apenas será permitida a baixa de uma filial "
     "por lançamento.'', 16, 1)"},
    {"RAISERROR 30002 ''Não foram encontrados cheques com saldo a receber!!!''",
     "RAISERROR (''Não foram encontrados cheques com saldo a receber!!!'', 16, 1)"},
    {"RAISERROR 30002 ''Não existe conta padrão definida para o tipo de lançamento DCH. Verifique!!!''",
     "RAISERROR (''Não existe conta padrão definida para o tipo de lançamento DCH. Verifique!!!'', 16, 1)"},
    {"RAISERROR\t30002\t@ERRMSG", "raiserror (@ERRMSG, 16, 1)"},
    {"RAISERROR\t30002\t@MSG_ERROR", "RAISERROR\t(@MSG_ERROR, 16, 1)"},
    {"RAISERROR 30002 ''Erro ao incluir uma mensagem na tabela fila_msg''",
     "RAISERROR (''Erro ao incluir uma mensagem na tabela fila_msg'', 16, 1)"},
    {"RAISERROR 30002 ''O estoque já foi ajustado por esse inventário.''",
     "RAISERROR (''O estoque já foi ajustado por esse inventário.'', 16, 1)"},
    {"RAISERROR 30002 ''Inventário não encontrado.''", "RAISERROR (''Inventário não encontrado.'',16,1)"},
    {"raiserror 30002 @errormessage", "raiserror (@errormessage, 16, 1)"},
};

// Parses a T-SQL string expression made of non-Unicode literals and char(9)
// joined by "+", starting at pos; returns the literal bodies as written, with
// char(9) as a tab. Sets ok to false on anything else (an N'' literal too).
QString parseExpression(const QString& s, qsizetype& pos, bool& ok) {
    // Collects the pieces in turn. For example, 'RAISERROR' + char(9) + '(@ERRMSG, 16, 1)' gives
    // RAISERROR, a tab and (@ERRMSG, 16, 1), the form the tables use.
    QString out;
    // Each pass reads one piece and goes round again only after a "+", so a "+" with nothing
    // usable behind it ends as an error.
    for (;;) {
        while (pos < s.size() && s[pos] == ' ')
            ++pos;
        // No bounds check is needed here: mid() past the end gives a shorter or empty string,
        // which does not match.
        if (s.mid(pos, 7) == "char(9)") {
            out += '\t';
            pos += 7;
        } else if (pos < s.size() && s[pos] == '\'') {
            ++pos;
            for (;;) {
                // The text ended before the closing apostrophe, so the literal is incomplete.
                if (pos >= s.size()) {
                    ok = false;
                    return out;
                }
                // The doubled apostrophe must be tested before the single one, or the first half
                // of '' would close the literal. Both are kept, because the expected cells are
                // written that way: 'a''b' is read as a''b.
                if (s[pos] == '\'' && pos + 1 < s.size() && s[pos + 1] == '\'') {
                    out += "''";
                    pos += 2;
                } else if (s[pos] == '\'') {
                    ++pos;
                    break;
                } else {
                    out += s[pos++];
                }
            }
        } else {
            // An N'' literal ends here because its N is neither char(9) nor an apostrophe. A
            // variable or another function call does too.
            ok = false;
            return out;
        }
        // Blanks after the piece are skipped even when no "+" follows, so the caller finds its
        // delimiter directly at pos.
        while (pos < s.size() && s[pos] == ' ')
            ++pos;
        if (pos < s.size() && s[pos] == '+') {
            ++pos;
            continue;
        }
        // pos now stands on the first character that is not part of the expression; replacements()
        // checks that it is the expected comma or bracket.
        return out;
    }
}

// One replace statement of the batch as found by replacements().
struct Replacement {
    // Offset of the statement in the batch, from which the test tells the trigger branch from the
    // procedure branch.
    qsizetype position;
    // The searched text first and its substitute second, as in the tables.
    Pair pair;
};

// Collects the replace statements in the order of the batch. ok must come in true: it is only ever
// set to false here, and the list is then cut at the statement that could not be read.
std::vector<Replacement> replacements(const QString& batch, bool& ok) {
    std::vector<Replacement> out;
    // The comma ends the head, so parsing starts at the second argument of replace().
    const QString head = "set @newdefinition = replace(@newdefinition,";
    // Searching from at + 1 moves past the current match, so the loop ends once no further head is
    // found.
    for (qsizetype at = batch.indexOf(head); at >= 0; at = batch.indexOf(head, at + 1)) {
        qsizetype pos = at + head.size();
        Pair p;
        p.first = parseExpression(batch, pos, ok);
        // ok is tested first, since pos has no useful meaning after a failed parse.
        if (!ok || batch[pos] != ',') {
            ok = false;
            return out;
        }
        ++pos;
        p.second = parseExpression(batch, pos, ok);
        // The bracket and semicolon must follow at once, so an extra argument or a further call
        // around the replacement is reported rather than ignored.
        if (!ok || batch.mid(pos, 2) != ");") {
            ok = false;
            return out;
        }
        out.push_back({at, p});
    }
    return out;
}

const QString& batch() {
    return compatibilizationBatch();
}

} // namespace

TEST(CompatibilizationBatch, ReplacementTablesHoldEveryRowInOrder) {
    bool ok = true;
    const auto found = replacements(batch(), ok);
    // This comes before the count, because a failed parse returns a shortened list and the size
    // would hide the real reason.
    ASSERT_TRUE(ok) << "a replacement is not written as plain non-Unicode literals";
    // The loop below indexes the tables by position, so equal sizes also keep it from reading past
    // their end.
    ASSERT_EQ(found.size(), kTriggerRows.size() + kProcedureRows.size());

    // The searched text includes line breaks and indentation, so a change in the layout of this
    // part of the batch needs a change here.
    const qsizetype triggerBranch =
        batch().indexOf("if @ordem = 0\n        begin\n            -- Trigger replacements");
    const qsizetype procedureBranch = batch().indexOf("-- Procedure replacements");
    ASSERT_GE(triggerBranch, 0);
    // With triggerBranch known to be at least 0, this also fails when the procedure heading is not
    // found, as indexOf then gives -1.
    ASSERT_GT(procedureBranch, triggerBranch);
    for (size_t i = 0; i < found.size(); ++i) {
        const bool trigger = i < kTriggerRows.size();
        // The found list is flat with the trigger rows first. With three of them, index 3 is
        // kProcedureRows[0], reported below as procedure row 1.
        const Pair& expected = trigger ? kTriggerRows[i] : kProcedureRows[i - kTriggerRows.size()];
        SCOPED_TRACE((trigger ? "trigger row " : "procedure row ") +
                     std::to_string(trigger ? i + 1 : i + 1 - kTriggerRows.size()));
        EXPECT_EQ(found[i].pair.first.toStdString(), expected.first.toStdString());
        EXPECT_EQ(found[i].pair.second.toStdString(), expected.second.toStdString());
        // A correct row in the wrong branch would be applied to the wrong kind of object, so the
        // position is checked beside the text.
        if (trigger)
            EXPECT_TRUE(found[i].position > triggerBranch && found[i].position < procedureBranch);
        else
            EXPECT_GT(found[i].position, procedureBranch);
    }
}

TEST(CompatibilizationBatch, StatementsPatternsAndMessagesAreExact) {
    // Fragments that must occur word for word, including the line breaks and indentation of those
    // spanning lines. Their order and number are not looked at here; the next test covers the
    // order of the steps.
    const std::vector<QString> expected = {
        "create table dbo.CompProcErrSql2012 (sch_name sysname, obj_name sysname, stmt varchar(max), msg "
        "varchar(1000));",
        "create table dbo.TmpObjSql2012 (obj_id int, sch_name sysname, obj_name sysname, parent_name sysname "
        "null, "
        "obj_type char(2), is_disabled bit, msg varchar(1000));",
        "serverproperty('ProductVersion')",
        "replace(left(@Versao, 2), '.', '')",
        "m.definition like '%WITH APPEND%' or m.definition like '%sp_dboption%' or m.definition like "
        "'%RAISERROR%'",
        "o.type in ('TR', 'P') or (@intVersao >= 11 and o.type = 'FN')",
        "o.is_ms_shipped = 0",
        "m.definition like '%raiserror%'",
        "exec @rc = sys.sp_refreshsqlmodule @name = @qualified_name;",
        // Names are bracket-quoted by hand (QUOTENAME of some engines doubles apostrophes too).
        "set @qualified_name = N'[' + replace(@sch_name, N']', N']]') + N'].[' + replace(@obj_name, N']', "
        "N']]') + N']';",
        "charindex('CREATEPROCEDURE', sq.texto), 8000), 'CREATEPROCEDURE', ''), 'CREATEPROC', ''), "
        "sq.esquema + '.', '')",
        "'Nome do objeto diferente da definição'",
        "raiserror('Foram encontradas procedures com o nome diferente da definição! Verifique os erros na "
        "tabela "
        "dbo.CompProcErrSql2012', 16, 1);",
        "raiserror('Foram encontrados erros ao alterar alguns objetos! Verifique os erros na tabela "
        "dbo.CompProcErrSql2012', 16, 1);",
        "raiserror('%s', @ErrSeverity, @ErrState, @ErrMsg);",
        "N'drop trigger ' + @qualified_name + N';'",
        "N'drop procedure ' + @qualified_name + N';'",
        "N'disable trigger ' + @qualified_name\n"
        "                          + N' on [' + replace(@sch_name, N']', N']]') + N'].[' + "
        "replace(@parent_name, "
        "N']', N']]') + N'];'",
        "declare @stmt nvarchar(max), @definition nvarchar(max), @newdefinition nvarchar(max), @wrapper "
        "nvarchar(max);",
        "declare @CompProcErrSql2012 table (sch_name sysname null, obj_name sysname null, stmt varchar(max) "
        "null, "
        "msg varchar(1000) null);",
        "from sys.sql_modules m\njoin sys.objects o on o.object_id = m.object_id\njoin sys.schemas s on "
        "s.schema_id = "
        "o.schema_id\nleft join sys.triggers t on t.object_id = o.object_id and o.type = 'TR'",
    };
    // Every fragment is tried even after a failure, so one run lists all that are missing.
    for (const QString& text : expected)
        EXPECT_TRUE(batch().contains(text)) << "missing: " << text.toStdString();
}

TEST(CompatibilizationBatch, IsOneBatchWithStepsInOrder) {
    // GO is a client-side separator; the batch must be one statement.
    EXPECT_FALSE(batch().contains(
        QRegularExpression(R"(^\s*go\s*(--.*)?$)",
                           QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption)));
    const std::vector<QString> steps = {
        "create table dbo.CompProcErrSql2012",
        "create table dbo.TmpObjSql2012",
        "serverproperty('ProductVersion')",
        "sys.sp_refreshsqlmodule",
        "'Nome do objeto diferente da definição'",
        "begin transaction;",
        "drop trigger ",
        "commit transaction;",
    };
    // Starting at -1 makes a missing first step fail too, because indexOf gives -1 for it and that
    // is not greater.
    qsizetype last = -1;
    for (const QString& step : steps) {
        // Takes the first occurrence from the start of the batch, so it is the first appearances
        // that must be in ascending order.
        const qsizetype at = batch().indexOf(step);
        EXPECT_GT(at, last) << step.toStdString();
        last = at;
    }
    // A run cut short reads as a failure: a row marks the run from right after
    // the tables are prepared until its outcome is written; its removal is in
    // the transaction that writes the failure rows or commits the rewrites,
    // after the rows and before the commit.
    const QString interrupted = "'A compatibilização foi interrompida antes do fim; nenhuma alteração foi "
                                "confirmada. Execute-a novamente.'";
    EXPECT_EQ(batch().count(interrupted), 2) << "the mark, and the variable its removals compare with";
    EXPECT_TRUE(batch().contains("set @interrompida = " + interrupted + ";"));
    // The mark has empty names and no statement, which sets it apart from the row of a real
    // object.
    const qsizetype mark = batch().indexOf("values (N'', N'', null, " + interrupted + ");");
    // The row can be written only once the tables exist, and it must stand before the version is
    // read so that an error from there on leaves it behind.
    EXPECT_GT(mark, batch().indexOf("create table dbo.TmpObjSql2012"));
    EXPECT_LT(mark, batch().indexOf("serverproperty('ProductVersion')"));
    // All four columns are compared, so rows describing real failures stay. The commit is part of
    // the searched text, so no statement can come between the removal and the commit.
    const QString removal =
        "delete from dbo.CompProcErrSql2012\n"
        "        where sch_name = N'' and obj_name = N'' and stmt is null and msg = @interrompida;\n"
        "        commit transaction;";
    // One for each of the two transactions that can end a run.
    EXPECT_EQ(batch().count(removal), 2);
    // Searching from this heading on skips the removal in the transaction of the rewrites and
    // finds the one that belongs to a failed run.
    const qsizetype outcome = batch().indexOf("-- Step 6: the outcome.");
    const qsizetype rows = batch().indexOf("select sch_name, obj_name, stmt, msg from @CompProcErrSql2012;");
    EXPECT_GT(rows, outcome);
    // The failure rows are copied before the mark is deleted.
    EXPECT_LT(rows, batch().indexOf(removal, outcome));
    EXPECT_GT(batch().indexOf(removal, rows + 1), rows);
    // Two transactions: the rewrites, and the writing of a failed run's rows
    // (after the rewrites were rolled back).
    EXPECT_EQ(batch().count("begin transaction"), 2);
    EXPECT_EQ(batch().count("commit transaction"), 2);
    // At least one of the two transactions must start after the heading of step 6, the one that
    // writes the outcome.
    EXPECT_GT(batch().indexOf("begin transaction", outcome), outcome);
}

TEST(CompatibilizationBatch, SetsWhatItReliesOnAndRefusesAnOpenTransaction) {
    // Before anything is read or written.
    const qsizetype first = batch().indexOf("-- Step 1");
    for (const char* set : {"set xact_abort off;", "set nocount off;", "set cursor_close_on_commit off;",
                            "set ansi_null_dflt_on on;"}) {
        const qsizetype at = batch().indexOf(set);
        // Needed beside the upper limit, because a missing text gives -1 and would pass the
        // comparison with first.
        EXPECT_GE(at, 0) << set;
        EXPECT_LT(at, first) << set;
    }
    for (const char* refusal : {"if @@trancount > 0", "if (@@options & 2) = 2"}) {
        const qsizetype at = batch().indexOf(refusal);
        EXPECT_GE(at, 0) << refusal;
        EXPECT_LT(at, first) << refusal;
        // RAISERROR with severity 16 does not end a batch by itself, so the return must follow
        // directly. The window of 400 characters ties the pair to this condition and not to a
        // later one.
        EXPECT_TRUE(
            batch().mid(at, 400).contains(QRegularExpression(R"(raiserror\('[^']+', 16, 1\);\s*return;)")))
            << refusal;
    }
}

TEST(CompatibilizationBatch, NothingCountsRowsBeforeTheMarkOfARunUnderWay) {
    // An error after a row count never reaches the client, and some engines
    // count an assignment to a variable: up to the mark, an error must be the
    // first thing the server sends.
    const qsizetype mark =
        batch().indexOf("insert into dbo.CompProcErrSql2012 (sch_name, obj_name, stmt, msg)\nvalues (N''");
    // Without the mark there is no stretch of text to examine, so the test stops here.
    ASSERT_GT(mark, 0);
    // The cut is just before the insert of the mark, which would itself match the pattern below.
    QString head = batch().left(mark);
    // Comments go first, because ordinary words such as update or select in them could match the
    // pattern.
    head.remove(QRegularExpression("--[^\n]*"));
    // Three forms are looked for: assigning or selecting into a variable, a declare with an
    // initial value, and a statement that changes rows. A setting such as set nocount off does not
    // match, as no @ follows the set.
    const QRegularExpression counting(
        R"(\b(set|select)\s+@|\bdeclare\s+@\w+\s+[^;,]*=|\b(insert|update|delete|merge)\b)",
        QRegularExpression::CaseInsensitiveOption);
    const auto found = counting.match(head);
    // The matched text is printed, since the pattern alone would not tell which statement broke
    // the rule.
    EXPECT_FALSE(found.hasMatch()) << found.captured(0).toStdString();
    // Each preparing statement is followed by the end of the batch on error.
    const QStringList preparing = {"truncate table dbo.CompProcErrSql2012;",
                                   "drop table dbo.CompProcErrSql2012;", "drop table dbo.TmpObjSql2012;",
                                   "varchar(1000));"};
    // The last entry is the end of the two create table statements, whose final column is msg
    // varchar(1000), so creation is covered as well as truncating and dropping.
    for (const QString& statement : preparing) {
        // Visits each occurrence, as a statement may stand in more than one branch. The error test
        // must come within 120 characters, because @@error is reset by the next statement.
        for (qsizetype at = head.indexOf(statement); at >= 0; at = head.indexOf(statement, at + 1))
            EXPECT_TRUE(head.mid(at + statement.size(), 120)
                            .contains(QRegularExpression(R"(if @@error <> 0\s+return;)")))
                << statement.toStdString();
    }
}

TEST(CompatibilizationBatch, CursorsAreLocalStaticReadOnlyAndMessagesAreCut) {
    // Captures the cursor's name and the options between "cursor" and "for". The options part
    // cannot cross a line break, so they must stand on one line.
    const QRegularExpression cursor(R"(declare\s+(\w+)\s+cursor\s+([^\n]*)\sfor)",
                                    QRegularExpression::CaseInsensitiveOption);
    // Counted so that a declaration the pattern no longer recognises shows as a wrong total,
    // instead of the loop passing with nothing to check.
    int cursors = 0;
    for (auto it = cursor.globalMatch(batch()); it.hasNext();) {
        const auto m = it.next();
        ++cursors;
        // The options are compared as one string, so their order counts as well. A static cursor
        // reads from a copy, which keeps its rows fixed while the batch alters the objects it
        // lists.
        EXPECT_EQ(m.captured(2).toStdString(), "local forward_only static read_only")
            << m.captured(1).toStdString();
    }
    EXPECT_EQ(cursors, 2);

    // Every message written into a msg column is cut to 1000 characters.
    const QRegularExpression msgValue(R"(cast\(left\(([^;]*?), 1000\) as varchar\(1000\)\))");
    // The pattern excludes semicolons between left( and the length, so a match cannot join pieces
    // of two statements.
    EXPECT_EQ(batch().count(msgValue), 3);
    // Messages carried from the server are raised as an argument only.
    const QRegularExpression raiseVariable(R"(^\s*raiserror\s*\(\s*@)",
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::MultilineOption);
    // RAISERROR reads its first argument as a format, so a percent sign in a server message would
    // be taken as a placeholder. With '%s' as the format and the message as its argument, the text
    // comes through unchanged.
    EXPECT_FALSE(batch().contains(raiseVariable));
}
