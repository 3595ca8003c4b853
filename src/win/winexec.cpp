#include "winexec.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <vector>

#include <csignal>
#include <sys/types.h>

namespace win {

namespace {

QMutex lock;
QString moduleFolder;
std::vector<qint64> started; // process ids by handle - 32

bool isExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// A process that has ended but was not yet reaped still answers kill(); its state is 'Z'.
bool isRunning(qint64 pid)
{
    // Signal 0 delivers nothing and just tests the process. Ids of 0 or below are turned away
    // first because kill() takes them as groups of processes.
    if (pid <= 0 || ::kill(pid_t(pid), 0) != 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    // The name in parentheses may itself hold ")" or blanks, so the last ")" is the anchor: in
    // "812 (a) b) Z 1" the state letter stands two characters after it.
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || close + 2 >= text.size() || text.at(close + 2) != 'Z';
}

} // namespace

QStringList SplitCommandLine(const QString& commandLine)
{
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    qsizetype backslashes = 0; // a run of backslashes not yet written
    for (const QChar c : commandLine) {
        if (c == u'\\') {
            ++backslashes;
            inWord = true;
            continue;
        }
        if (c == u'"') {
            // Backslashes before a quote are halved; an odd one left makes the quote literal.
            word.append(QString(backslashes / 2, u'\\'));
            const bool literal = backslashes % 2 == 1;
            backslashes = 0;
            inWord = true;
            if (literal)
                word.append(c);
            else
                quoted = !quoted;
            continue;
        }
        // Backslashes that did not lead up to a quote are plain text: C:\dir keeps its one
        // backslash.
        word.append(QString(backslashes, u'\\'));
        backslashes = 0;
        if (!quoted && (c == u' ' || c == u'\t')) {
            // Testing inWord rather than an empty word lets "" count as a word while a run of
            // blanks adds none.
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else {
            word.append(c);
            inWord = true;
        }
    }
    word.append(QString(backslashes, u'\\'));
    if (inWord)
        words.append(word);
    return words;
}

QString QuoteCommandWord(const QString& word, bool always)
{
    if (!always && (word.isEmpty() || !(word.contains(u' ') || word.contains(u'\t') || word.contains(u'"'))))
        return word;
    QString quoted(1, u'"');
    qsizetype backslashes = 0;
    for (const QChar c : word) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        if (c == u'"')
            quoted += QString(backslashes * 2 + 1, u'\\');
        else
            quoted += QString(backslashes, u'\\');
        backslashes = 0;
        quoted += c;
    }
    // Backslashes before the closing quote are doubled so that it still closes.
    quoted += QString(backslashes * 2, u'\\');
    quoted += u'"';
    return quoted;
}

void SetModuleFolder(const QString& folder)
{
    QMutexLocker guard(&lock);
    moduleFolder = folder;
}

QString ModuleFolder()
{
    {
        QMutexLocker guard(&lock);
        if (!moduleFolder.isEmpty())
            return moduleFolder;
    }
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

QString FindProgram(const QString& word)
{
    if (word.isEmpty())
        return QString();
    if (word.contains(u'/'))
        return isExecutableFile(word) ? QFileInfo(word).absoluteFilePath() : QString();
    const QString beside = ModuleFolder() + u'/' + word;
    if (isExecutableFile(beside))
        return QFileInfo(beside).absoluteFilePath();
    return QStandardPaths::findExecutable(word);
}

unsigned WinExec(const QString& commandLine, int showCommand)
{
    QStringList words = SplitCommandLine(commandLine);
    if (words.isEmpty() || words.first().isEmpty())
        return kExecFileNotFound;
    const QString program = FindProgram(words.first());
    if (program.isEmpty()) {
        // Looks again at the first place FindProgram tried, to tell the failures apart: a file
        // there without execute permission gives 5, no file there gives 2.
        const QString asGiven = words.first().contains(u'/') ? words.first() : ModuleFolder() + u'/' + words.first();
        return QFileInfo(asGiven).isFile() ? kExecAccessDenied : kExecFileNotFound;
    }
    words.removeFirst();

    QProcess process;
    process.setProgram(program);
    process.setArguments(words);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VORNALIS_SHOW_COMMAND"), QString::number(showCommand));
    process.setProcessEnvironment(env);
    qint64 pid = 0;
    if (!process.startDetached(&pid))
        return kExecFailed;

    QMutexLocker guard(&lock);
    started.push_back(pid);
    // The first start gives 0 + 32 = 32, the second 33. Entries are never removed, so a handle
    // keeps its process id.
    return unsigned(started.size() - 1 + 32);
}

int GetModuleUsage(unsigned handle)
{
    qint64 pid = 0;
    {
        QMutexLocker guard(&lock);
        // Handles below 32 must be ruled out first, since the unsigned subtraction would wrap
        // round to a huge index.
        if (handle < 32 || handle - 32 >= started.size())
            return 0;
        pid = started[handle - 32];
    }
    return isRunning(pid) ? 1 : 0;
}

} // namespace win
