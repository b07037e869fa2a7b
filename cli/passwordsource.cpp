/*
 * Finds the password of an inventory entry in an environment variable, a private file or a
 * terminal prompt. passwordFor picks the source from the entry or, when it names none, from the
 * defaults, and keeps each answer in known_ under a key for that source, so entries sharing one
 * need a single lookup. Failures are not kept, so a later entry tries again. nullopt means no
 * password was found; an empty string is an answer.
 */
#include "passwordsource.h"

#include "core/stringbuffer.h"

#include <QFile>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace ajustor::cli {

namespace {

// Reads a line from the controlling terminal with echo off.
std::optional<QString> promptOnTerminal(const QString& question) {
    const int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    const QByteArray q = question.toUtf8();
    if (::write(fd, q.constData(), static_cast<size_t>(q.size())) < 0) {
        ::close(fd);
        return std::nullopt;
    }
    termios saved{};
    const bool terminal = ::tcgetattr(fd, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        // Only echo is turned off; line editing stays as it was. TCSAFLUSH also throws away input
        // typed before this point.
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    QByteArray line;
    char c = 0;
    bool ended = false;
    while (::read(fd, &c, 1) == 1) {
        if (c == '\n' || c == '\r') {
            ended = true;
            break;
        }
        line.append(c);
    }
    if (terminal)
        ::tcsetattr(fd, TCSAFLUSH, &saved);
    // The Enter key was not echoed, so the cursor is moved on here.
    [[maybe_unused]] const auto nl = ::write(fd, "\n", 1);
    ::close(fd);
    QString out = QString::fromUtf8(line);
    wipe(line);
    // A bare Enter is an empty password; end of input with nothing typed is no answer.
    if (!ended && out.isEmpty())
        return std::nullopt;
    return out;
}

} // namespace

std::optional<QString> readPasswordFile(const QString& path, QString* error) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (error)
            *error =
                QStringLiteral("arquivo de senha %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno)));
        if (fd >= 0)
            ::close(fd);
        return std::nullopt;
    }
    // Checked on the open file, so the file read is the file checked.
    QString refusal;
    // One permission bit for group or others is enough to refuse: 0640 & 077 leaves 040, while
    // 0600 and 0400 leave 0.
    if (!S_ISREG(st.st_mode))
        refusal = QStringLiteral("não é um arquivo comum");
    else if (st.st_uid != ::geteuid())
        refusal = QStringLiteral("pertence a outro usuário");
    else if ((st.st_mode & 077) != 0)
        refusal =
            QStringLiteral("pode ser lido ou alterado por outros usuários (permissões %1); use chmod 600")
                .arg(st.st_mode & 0777, 4, 8, QLatin1Char('0'));
    if (!refusal.isEmpty()) {
        ::close(fd);
        if (error)
            *error = QStringLiteral("arquivo de senha %1 recusado: %2").arg(path, refusal);
        return std::nullopt;
    }
    QByteArray bytes;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0 && bytes.size() < 65536)
        bytes.append(buffer, n);
    ::close(fd);
    // Only the first line counts: for abc, CR, LF, xyz the LF is at 4, the CR before it moves end
    // to 3, and the result is abc. An empty file gives an empty password, not an error.
    qsizetype end = bytes.indexOf('\n');
    if (end < 0)
        end = bytes.size();
    if (end > 0 && bytes[end - 1] == '\r')
        --end;
    QString out = QString::fromUtf8(bytes.constData(), end);
    wipe(bytes);
    return out;
}

PasswordSource::~PasswordSource() {
    for (auto it = known_.begin(); it != known_.end(); ++it)
        wipe(it.value());
}

std::optional<QString> PasswordSource::passwordFor(const InventoryEntry& entry, QString* error) {
    if (entry.windowsAuthentication)
        return QString();
    QString env = entry.passwordEnv;
    QString file = entry.passwordFile;
    // The defaults apply only as a pair: an entry with its own file ignores a default variable
    // too, which would otherwise win.
    if (env.isEmpty() && file.isEmpty()) {
        env = defaults_.env;
        file = defaults_.file;
    }
    // Tests the sources in the same order as the branches below, so key and source agree. The
    // prefixes keep a variable and a file of the same name apart. For a prompt, SRV1 and srv1 with
    // the same user share one question.
    const QString cacheKey = !env.isEmpty()    ? QStringLiteral("env:") + env
                             : !file.isEmpty() ? QStringLiteral("file:") + file
                                               : QStringLiteral("prompt:") + entry.server.toLower() +
                                                     QLatin1Char('|') + entry.user;
    if (auto it = known_.constFind(cacheKey); it != known_.constEnd())
        return it.value();

    std::optional<QString> found;
    if (!env.isEmpty()) {
        // A variable that is set but blank passes and gives an empty password.
        if (!qEnvironmentVariableIsSet(env.toLocal8Bit().constData())) {
            if (error)
                *error = QStringLiteral("a variável de ambiente %1 não está definida").arg(env);
            return std::nullopt;
        }
        found = qEnvironmentVariable(env.toLocal8Bit().constData());
    } else if (!file.isEmpty()) {
        found = readPasswordFile(file, error);
        if (!found)
            return std::nullopt;
    } else {
        const QString question = QStringLiteral("Senha de %1 em %2: ").arg(entry.user, entry.server);
        if (prompt_)
            found = prompt_(question);
        else if (::isatty(STDIN_FILENO))
            found = promptOnTerminal(question);
        if (!found) {
            if (error)
                *error = QStringLiteral("sem senha para %1 em %2: indique senha_env ou senha_arquivo no "
                                        "inventário, --senha-env ou --senha-arquivo, ou rode num terminal")
                             .arg(entry.user, entry.server);
            return std::nullopt;
        }
    }
    known_.insert(cacheKey, *found);
    return found;
}

} // namespace ajustor::cli
