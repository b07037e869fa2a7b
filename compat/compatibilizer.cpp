#include "compatibilizer.h"

#include "compatbatch.h"
#include "data/sqlexec.h"
#include "platform/systeminfo.h"
#include "core/cursor.h"
#include "core/msgbox.h"
#include "ui/messages/progress.h"

namespace ajustor {

namespace {

const QString kProgressText = QStringLiteral("Este procedimento pode demorar alguns minutos !");
const QString kProgressTitle = QStringLiteral("Aguarde");
const QString kProgressMessage = QStringLiteral("Verificando e Compatilizando o Banco de Dados");

void showStep() {
    ShowProgress(kProgressText, 2, kProgressTitle, kProgressMessage, true);
}

void closeProgress() {
    ShowProgress();
}

QString textOf(const Value& v) {
    return v.isNull() ? QString() : v.toText();
}

} // namespace

QString trimBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == QLatin1Char(' '))
        ++begin;
    while (end > begin && text[end - 1] == QLatin1Char(' '))
        --end;
    return (begin == 0 && end == text.size()) ? text : text.mid(begin, end - begin);
}

Cursor* createProblemCursor(DataSession& session) {
    return session.create(QString::fromLatin1(kProblemCursor), {
                                                                   {"sch_name", 'C', 250},
                                                                   {"obj_name", 'C', 250},
                                                                   {"stmt", 'M', 0},
                                                                   {"msg", 'M', 0},
                                                               });
}

Compatibilizer::Compatibilizer(DataSession& session, QString& logerros, std::function<void()> refresh)
    : session_(session), logerros_(logerros), refresh_(std::move(refresh)), batch_(compatibilizationBatch()) {}

void Compatibilizer::refresh() {
    if (refresh_)
        refresh_();
}

bool Compatibilizer::CompatibilizarDatabase() {
    ActiveSessionScope scope(session_);
    return SQLExecute(batch_, QStringLiteral("Falha ao Executar Script de Compatibilização"));
}

void Compatibilizer::loadFailureRows() {
    Cursor* source = session_.find(QStringLiteral("curErrosSQL"));
    Cursor* list = session_.find(QString::fromLatin1(kProblemCursor));
    if (!list)
        list = createProblemCursor(session_);
    list->zap();
    if (!source)
        return;
    const int cSch = source->fieldIndex("sch_name");
    const int cObj = source->fieldIndex("obj_name");
    const int cStmt = source->fieldIndex("stmt");
    const int cMsg = source->fieldIndex("msg");
    const auto valueAt = [&](int row, int column) {
        return column < 0 ? QString() : trimBlanks(textOf(source->valueAt(row, column)));
    };
    list->reserve(source->rowCount());
    source->scan([&](int row) {
        ProblemRow r{valueAt(row, cSch), valueAt(row, cObj), valueAt(row, cStmt), valueAt(row, cMsg)};
        list->append();
        list->setField("sch_name", r.sch_name);
        list->setField("obj_name", r.obj_name);
        list->setField("stmt", r.stmt);
        list->setField("msg", r.msg);
        appendProblemBlock(logerros_, r);
        return true;
    });
    list->goTop();
}

std::optional<bool> Compatibilizer::readOutcome() {
    ActiveSessionScope scope(session_);
    const QString exist = QStringLiteral("curExist");
    if (!SQLSelect(QString::fromLatin1(compatsql::kFailureTableExists), exist))
        return std::nullopt;
    Cursor* found = session_.find(exist);
    const bool tableExists = found && found->rowCount() > 0;
    session_.close(exist);
    if (!tableExists)
        return true;

    const QString rows = QStringLiteral("curErrosSQL");
    if (!SQLSelect(QString::fromLatin1(compatsql::kFailureRows), rows))
        return std::nullopt;
    Cursor* failures = session_.find(rows);
    if (!failures || failures->rowCount() == 0) {
        session_.close(rows);
        return true;
    }
    loadFailureRows();
    session_.close(rows);
    session_.select(QString::fromLatin1(kProblemCursor));
    return false;
}

bool Compatibilizer::run() {
    if (MsgBox(QStringLiteral("Deseja Compatibilizar o Banco de Dados ?"), 292,
               QStringLiteral("Atualização do banco")) == IDNO)
        return false;

    logerros_.clear();
    showStep();

    bool success = false;
    if (CompatibilizarDatabase()) {
        showStep();
        platform::systemInfo().sleepMs(1000);
        const std::optional<bool> outcome = readOutcome();
        if (!outcome) {
            closeProgress();
            return false;
        }
        success = *outcome;
    }

    closeProgress();
    refresh();
    if (!success) {
        MsgBox(QStringLiteral("Falha ao compatibilizar o banco de dados !"), 64, QStringLiteral("Atenção"));
    } else {
        if (Cursor* list = session_.find(QString::fromLatin1(kProblemCursor)))
            list->zap();
        refresh();
        MsgBox(QStringLiteral("Compatibilização do banco de dados efetuada com sucesso !"), 64,
               QStringLiteral("Atenção"));
    }
    refresh();
    return success;
}

} // namespace ajustor
