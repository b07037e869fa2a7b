/*
 * Turns the words of the command line into a CliArguments and supplies the help texts in
 * Portuguese. parseArguments takes the first word as the command, then walks the rest once from
 * left to right, checking each option as it meets it; the first error ends the walk with a message
 * and no result. A request for help also ends it early, leaving a topic that helpText turns into
 * the text to show. Values are only checked for form and stored: no file or environment variable
 * is read here.
 */
#include "cliarguments.h"

namespace ajustor::cli {

namespace {

// Closes all four help texts, so an option is described once. The limits in it are plain text,
// while parseArguments checks --jobs against kMaxJobs: a new limit has to be entered in both
// places. It is built during static initialisation, so helpText must not be called from another
// file's static initialisers.
const QString kCommonOptions =
    QStringLiteral("Opções:\n"
                   "  --jobs N             bancos processados ao mesmo tempo, cada um na sua conexão\n"
                   "                       (de 1 a 64; padrão 4)\n"
                   "  --shard K/N          processa só a K-ésima de N partes do inventário (K de 1 a N);\n"
                   "                       cada banco cai sempre na mesma parte, qualquer que seja a\n"
                   "                       ordem do inventário\n"
                   "  --resume RELATORIO   pula os bancos que esse relatório anterior dá como concluídos\n"
                   "  --saida PASTA        pasta do relatório e dos logs (padrão: ajustor-AAAAMMDD-HHMMSS)\n"
                   "  --relatorio ARQUIVO  relatório JSON (padrão: PASTA/relatorio.json); o resumo CSV\n"
                   "                       fica ao lado, com a extensão .csv\n"
                   "  --senha-env VAR      senha na variável de ambiente VAR (para os bancos do\n"
                   "                       inventário que não indicam a sua)\n"
                   "  --senha-arquivo ARQ  senha na primeira linha de ARQ, que só o dono pode ler\n"
                   "                       (chmod 600); um arquivo que outros leem é recusado\n"
                   "  --help               esta ajuda\n"
                   "\n"
                   "A senha nunca vai na linha de comando. Sem senha_env/senha_arquivo no inventário\n"
                   "nem --senha-env/--senha-arquivo, a senha é pedida no terminal, uma vez por\n"
                   "servidor e usuário.\n"
                   "\n"
                   "Inventário: CSV com cabeçalho (separador , ou ;) ou JSON (lista de objetos), com\n"
                   "as colunas servidor, banco, autenticacao (sql ou windows), usuario, senha_env,\n"
                   "senha_arquivo:\n"
                   "  servidor,banco,usuario,senha_env\n"
                   "  loja01.rede,LOJA01,ajustor,SENHA_LOJAS\n"
                   "  loja02.rede\\SQLEXPRESS,LOJA02,ajustor,SENHA_LOJAS\n"
                   "\n"
                   "Códigos de saída: 0 todos os bancos concluídos; 1 algum banco com falhas,\n"
                   "recusado ou interrompido; 2 erro de uso, de inventário ou de relatório; 3 algum\n"
                   "banco inacessível.\n");

// The fallback text, for no topic or one that helpText doesn't know. Like the others it ends in a
// blank line, because the options block that follows starts directly with its heading.
QString general() {
    return QStringLiteral("Uso: ajustor-cli COMANDO INVENTARIO [opções]\n"
                          "\n"
                          "Compatibiliza com o SQL Server 2012 e posteriores os bancos de dados de uma\n"
                          "frota de lojas, sem janelas.\n"
                          "\n"
                          "Comandos:\n"
                          "  run     compatibiliza cada banco do inventário\n"
                          "  check   conecta, valida a versão do ERP e lista o que um run alteraria, sem\n"
                          "          alterar nada\n"
                          "  rehearse\n"
                          "          simula o run de cada banco numa transação desfeita no fim e grava,\n"
                          "          por banco, o diff do que mudaria e o resultado de cada objeto\n"
                          "  help    esta ajuda; \"ajustor-cli run --help\" mostra a ajuda de um comando\n"
                          "\n"
                          "Exemplos:\n"
                          "  SENHA_LOJAS=... ajustor-cli check lojas.csv --senha-env SENHA_LOJAS\n"
                          "  ajustor-cli rehearse lojas.csv --saida simulacao --senha-env SENHA_LOJAS\n"
                          "  ajustor-cli run lojas.csv --jobs 8 --senha-arquivo ~/.ajustor-senha\n"
                          "\n") +
           kCommonOptions;
}

QString run() {
    return QStringLiteral(
               "Uso: ajustor-cli run INVENTARIO [opções]\n"
               "\n"
               "Compatibiliza cada banco do inventário: conecta, valida a versão do ERP (01.16 ou\n"
               "superior; bancos de loja sem a tabela VTPROCESSOSP são aceitos) e executa o script\n"
               "de compatibilização, que altera tudo numa transação ou nada. Para cada banco com\n"
               "falhas grava o log (Windows-1252, o mesmo que a janela exporta) na pasta de saída.\n"
               "O relatório é regravado por inteiro a cada banco terminado.\n"
               "\n"
               "Exemplos:\n"
               "  ajustor-cli run lojas.csv --jobs 8 --senha-env SENHA_LOJAS\n"
               "  ajustor-cli run lojas.json --saida /var/tmp/ajustor --senha-arquivo ~/.ajustor-senha\n"
               "  ajustor-cli run lojas.csv --shard 2/4 --senha-env SENHA_LOJAS\n"
               "  ajustor-cli run lojas.csv --resume ajustor-20260101-120000/relatorio.json\n"
               "\n") +
           kCommonOptions;
}

QString check() {
    return QStringLiteral(
               "Uso: ajustor-cli check INVENTARIO [opções]\n"
               "\n"
               "Para cada banco: conecta, valida a versão do ERP e lista os gatilhos, procedures e\n"
               "funções que um run selecionaria (com RAISERROR, sp_dboption ou WITH APPEND). Não\n"
               "altera nada. No SQL Server 2012 e posteriores o run só recria, desses, os que não\n"
               "passarem na revalidação.\n"
               "\n"
               "Exemplos:\n"
               "  ajustor-cli check lojas.csv --senha-env SENHA_LOJAS\n"
               "  ajustor-cli check lojas.csv --jobs 16 --saida verificacao --senha-env SENHA_LOJAS\n"
               "\n") +
           kCommonOptions;
}

QString rehearse() {
    return QStringLiteral(
               "Uso: ajustor-cli rehearse INVENTARIO [opções]\n"
               "\n"
               "Para cada banco: conecta, valida a versão do ERP e simula o run: todo o trabalho do\n"
               "script de compatibilização (seleção, revalidação, verificação dos nomes, reescrita,\n"
               "exclusão e recriação) numa transação que é desfeita no fim. Nada fica alterado no\n"
               "banco, nem as tabelas de trabalho. Enquanto a simulação roda, os objetos envolvidos\n"
               "ficam bloqueados (bloqueios de esquema): outros usuários que os usarem esperam.\n"
               "\n"
               "Grava na pasta de saída, por banco, um diff unificado (.diff, com o mesmo nome do\n"
               "log) do texto atual para o texto que o run criaria, e põe no relatório o resultado\n"
               "que cada objeto teria: alterado, falha (com a mensagem do servidor), nome_divergente\n"
               "ou inalterado. O resultado do banco é o que o run daria.\n"
               "\n"
               "Exemplos:\n"
               "  ajustor-cli rehearse lojas.csv --senha-env SENHA_LOJAS\n"
               "  ajustor-cli rehearse lojas.csv --jobs 4 --saida simulacao --senha-env SENHA_LOJAS\n"
               "  less simulacao/loja01.rede_LOJA01_20260101-120000.diff\n"
               "\n") +
           kCommonOptions;
}

// Lets a caller pass a null error when it doesn't want the text. The result is always false;
// parseArguments ignores it and returns nullopt itself.
bool fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

} // namespace

// Compares exactly, upper and lower case included. Any other topic gets the general help instead
// of an error.
QString helpText(const QString& topic) {
    if (topic == QLatin1String("run"))
        return run();
    if (topic == QLatin1String("check"))
        return check();
    if (topic == QLatin1String("rehearse"))
        return rehearse();
    return general();
}

// Expects the arguments without the program name, as the first one is read as the command. On
// failure the result is nullopt and error, if given, holds the message. On success error is left
// untouched, so a caller must test the result and not the text.
std::optional<CliArguments> parseArguments(const QStringList& arguments, QString* error) {
    CliArguments a;
    if (arguments.isEmpty()) {
        fail(error, QStringLiteral("falta o comando (run, check ou rehearse); veja ajustor-cli --help"));
        return std::nullopt;
    }
    const QString command = arguments.first();
    if (command == QLatin1String("--help") || command == QLatin1String("-h") ||
        command == QLatin1String("help")) {
        a.action = CliArguments::Action::Help;
        // value(1) gives an empty string when there is no second word, so a bare "help" needs no
        // check of the size. "help run" selects the help of run, while "help xyz" is cleared below
        // and ends in the general text.
        a.helpTopic = arguments.value(1);
        if (!a.helpTopic.isEmpty() && a.helpTopic != QLatin1String("run") &&
            a.helpTopic != QLatin1String("check") && a.helpTopic != QLatin1String("rehearse"))
            a.helpTopic.clear();
        return a;
    }
    if (command == QLatin1String("run"))
        a.action = CliArguments::Action::Run;
    else if (command == QLatin1String("check"))
        a.action = CliArguments::Action::Check;
    else if (command == QLatin1String("rehearse"))
        a.action = CliArguments::Action::Rehearse;
    else {
        fail(error, QStringLiteral("comando \"%1\" desconhecido (use run, check ou rehearse); veja "
                                   "ajustor-cli --help")
                        .arg(command));
        return std::nullopt;
    }

    // Starts behind the command. The index also moves inside the loop, when an option takes the
    // next word as its value.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QString option = arguments[i];
        QString value;
        bool inlineValue = false;
        // Only words with two leading dashes are split, so an inventory file with = in its name
        // stays whole.
        if (option.startsWith(QLatin1String("--")) && option.contains(QLatin1Char('='))) {
            // Everything behind the first = belongs to the value: --saida=a=b gives the option
            // --saida and the value a=b. The value must be taken before option is cut down in the
            // next statement.
            value = option.section(QLatin1Char('='), 1);
            option = option.section(QLatin1Char('='), 0, 0);
            // Kept apart from the value itself because that may be empty: "--saida=" means an
            // empty value and must not swallow the next word.
            inlineValue = true;
        }
        // Returns at once, so help needs no inventory and ignores what follows. Errors further
        // left still win: "run --jobs 0 --help" reports the number.
        if (option == QLatin1String("--help") || option == QLatin1String("-h")) {
            a.helpTopic = command;
            a.action = CliArguments::Action::Help;
            return a;
        }
        // Any word without a leading dash is the inventory, wherever it stands among the options.
        // A file whose name begins with a dash has to be given with a path, such as ./-lojas.csv.
        if (!option.startsWith(QLatin1Char('-'))) {
            if (!a.inventory.isEmpty()) {
                fail(error, QStringLiteral("mais de um inventário: %1 e %2").arg(a.inventory, option));
                return std::nullopt;
            }
            a.inventory = option;
            continue;
        }
        const QStringList known = {QStringLiteral("--jobs"),         QStringLiteral("--shard"),
                                   QStringLiteral("--resume"),       QStringLiteral("--saida"),
                                   QStringLiteral("--relatorio"),    QStringLiteral("--senha-env"),
                                   QStringLiteral("--senha-arquivo")};
        // Comes before the general check for unknown options, so that --senha=abc is answered with
        // the reason and the alternatives. The message leaves out what was typed, which keeps the
        // password off the screen; the general one repeats the option. --senha-env and
        // --senha-arquivo share the prefix and pass because they are in the list.
        if (option.startsWith(QLatin1String("--senha")) || option.startsWith(QLatin1String("--password")) ||
            option == QLatin1String("-p")) {
            if (!known.contains(option)) {
                fail(error,
                     QStringLiteral("a senha não pode ir na linha de comando (outros usuários a veriam); "
                                    "use --senha-env, --senha-arquivo ou o pedido no terminal"));
                return std::nullopt;
            }
        }
        // Has to precede the reading of the value: an unknown option is then reported as such and
        // not as one lacking its value.
        if (!known.contains(option)) {
            fail(
                error,
                QStringLiteral("opção \"%1\" desconhecida; veja ajustor-cli %2 --help").arg(option, command));
            return std::nullopt;
        }
        if (!inlineValue) {
            // The next word is taken as it stands, even with a leading dash: in "run --jobs
            // --help" the value is --help, and the number check rejects it.
            if (i + 1 >= arguments.size()) {
                fail(error, QStringLiteral("falta o valor de %1").arg(option));
                return std::nullopt;
            }
            value = arguments[++i];
        }
        // An option given twice keeps its last value, as each branch simply overwrites the field.
        if (option == QLatin1String("--jobs")) {
            bool ok = false;
            a.jobs = value.toInt(&ok);
            // toInt clears ok for text such as 8x or an empty value; the range is checked besides,
            // so 0 and negative numbers are refused too.
            if (!ok || a.jobs < 1 || a.jobs > kMaxJobs) {
                fail(
                    error,
                    QStringLiteral("--jobs espera um número de 1 a %1, não \"%2\"").arg(kMaxJobs).arg(value));
                return std::nullopt;
            }
        } else if (option == QLatin1String("--shard")) {
            a.shard = Shard::parse(value);
            // An empty result means the text was not a valid K/N. Without --shard the field keeps
            // the default from CliArguments.
            if (!a.shard) {
                fail(error, QStringLiteral("--shard espera K/N com K de 1 a N, não \"%1\"").arg(value));
                return std::nullopt;
            }
        } else if (option == QLatin1String("--resume")) {
            a.resume = value;
        } else if (option == QLatin1String("--saida")) {
            a.outputDir = value;
        } else if (option == QLatin1String("--relatorio")) {
            a.report = value;
        } else if (option == QLatin1String("--senha-env")) {
            // Both password sources may be given together; they are stored side by side and
            // nothing here decides which one counts.
            a.passwordEnv = value;
        } else if (option == QLatin1String("--senha-arquivo")) {
            a.passwordFile = value;
        }
    }
    // Can only be checked after the whole walk, since the inventory may come last, as in "check
    // --jobs 2 lojas.csv".
    if (a.inventory.isEmpty()) {
        fail(error, QStringLiteral("falta o inventário; veja ajustor-cli %1 --help").arg(command));
        return std::nullopt;
    }
    return a;
}

} // namespace ajustor::cli
