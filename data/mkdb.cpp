// mkdb <seed.sql> <out.sqlite>: builds the shipped database. The tables come from the table
// catalogue, the rows from the seed file; all of it in one transaction, so a failed build leaves
// no file behind.
#include "db/catalogue.h"
#include "db/nocase.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <cstdio>

namespace {

int fail(const QString& message, const QString& out)
{
    std::fprintf(stderr, "mkdb: %s\n", message.toLocal8Bit().constData());
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(out + QLatin1String(suffix));
    return 1;
}

bool exec(sqlite3* db, const QByteArray& sql, QString* error)
{
    char* msg = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &msg) == SQLITE_OK)
        return true;
    *error = QString::fromUtf8(msg ? msg : sqlite3_errmsg(db));
    sqlite3_free(msg);
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkdb <seed.sql> <out.sqlite>\n");
        return 2;
    }
    const QString seedPath = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);

    QFile seed(seedPath);
    if (!seed.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(seedPath, seed.errorString()), out);
    const QByteArray rows = seed.readAll();
    seed.close();

    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const QString f = out + QLatin1String(suffix);
        if (QFile::exists(f) && !QFile::remove(f))
            return fail(QStringLiteral("cannot remove the old %1").arg(f), out);
    }

    sqlite3* db = nullptr;
    if (sqlite3_open_v2(out.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        const QString msg = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return fail(QStringLiteral("cannot create %1: %2").arg(out, msg), out);
    }

    // The fold columns of the names are computed by the program's own function.
    db::InstallNoCase(db);
    QString error;
    bool ok = exec(db, "BEGIN", &error);
    for (const QString& statement : db::schemaSql()) {
        if (!ok)
            break;
        ok = exec(db, statement.toUtf8(), &error);
        if (!ok)
            error = QStringLiteral("%1 (in: %2)").arg(error, statement);
    }
    if (ok && !exec(db, rows, &error)) {
        ok = false;
        error = QStringLiteral("%1: %2").arg(seedPath, error);
    }
    if (ok)
        ok = exec(db, "COMMIT", &error);
    // The file is shipped in WAL mode; the mode is kept in the file, and the connection opens
    // it so again anyway.
    if (ok)
        ok = exec(db, "PRAGMA journal_mode=WAL", &error);
    if (sqlite3_close(db) != SQLITE_OK && ok) {
        ok = false;
        error = QStringLiteral("cannot close %1").arg(out);
    }
    if (!ok)
        return fail(error, out);
    return 0;
}
