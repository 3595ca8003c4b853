/*
 * Builds a fresh SQLite link database for each test, with two routes into it: the layer's
 * TDatabase and a raw connection that bypasses it. The schema goes in through a short-lived
 * connection, the rows through m_raw, and only then is the layer opened. Statements that exec()
 * cannot run count as non-fatal failures, so the test carries on after them.
 */
#include "db_fixture.h"

#include "db/catalogue.h"
#include "db/field.h"
#include "db/nocase.h"
#include "vcl/exceptions.h"

#include <sqlite3.h>

namespace dbtest {

RawConnection::RawConnection(const QString& file)
{
    if (sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
        ADD_FAILURE() << "cannot open " << file.toStdString();
    // The layer works on the same file, so a lock it holds makes this connection wait up to two
    // seconds before SQLite reports busy.
    sqlite3_busy_timeout(m_db, 2000);
    db::InstallNoCase(m_db); // names are written with their fold columns
}

RawConnection::~RawConnection()
{
    sqlite3_close_v2(m_db);
}

void RawConnection::exec(const QString& sql)
{
    char* msg = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &msg) != SQLITE_OK) {
        ADD_FAILURE() << sql.toStdString() << ": " << (msg ? msg : "?");
        sqlite3_free(msg);
    }
}

// Runs only the first statement in sql. No row and an SQL NULL both give an invalid QVariant,
// which count() turns into 0; reals and blobs are read as text.
QVariant RawConnection::value(const QString& sql)
{
    sqlite3_stmt* st = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, text.constData(), -1, &st, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sql.toStdString() << ": " << sqlite3_errmsg(m_db);
        return {};
    }
    QVariant v;
    if (sqlite3_step(st) == SQLITE_ROW) {
        switch (sqlite3_column_type(st, 0)) {
        case SQLITE_INTEGER:
            v = QVariant(qlonglong(sqlite3_column_int64(st, 0)));
            break;
        case SQLITE_NULL:
            break;
        default:
            v = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            break;
        }
    }
    sqlite3_finalize(st);
    return v;
}

void CreateDatabase(const QString& folder)
{
    RawConnection c(folder + QStringLiteral("/link.sqlite"));
    for (const QString& s : db::schemaSql())
        c.exec(s);
}

DbTest::DbTest()
{
    CreateDatabase(m_dir.path());
    m_raw = std::make_unique<RawConnection>(file());
    // The names mix cases so that a sort shows its rule: Navn gives alpha, Beta, Gamma when case
    // is ignored, but Beta, Gamma, alpha by bytes. Link 2 is in two categories, 2 and 3.
    exec(QStringLiteral(
        "INSERT INTO COUNT (Url) VALUES (0);"
        "INSERT INTO KATEGORI (KatID, Kategori) VALUES (1, 'Unsorted'), (2, 'Boats'), (3, 'cars'), (4, 'Planes');"
        "INSERT INTO URL (ID, Url, Navn, Merknad) VALUES"
        " (1, 'http://c.example/', 'Gamma', 'third'),"
        " (2, 'http://a.example/', 'alpha', NULL),"
        " (3, 'http://b.example/', 'Beta', 'second');"
        "INSERT INTO GRUPPE (ID, KatID, Status) VALUES (1, 1, 0), (2, 2, 0), (2, 3, 5), (3, 3, 0);"
        "INSERT INTO SIDE (Title, Comment, \"File name\", Edit) VALUES"
        " ('Links', 'my links', '/web/links.htm', 2), ('About', 'me', '/web/about.htm', 1);"
        "INSERT INTO HTMLKAT (KatID, Kategori) VALUES (1, 'Headings'), (12, 'Separators');"
        "INSERT INTO HTML (ID, KatID, Name, Html, Type) VALUES (1, 1, 'Heading 1', '<h1></h1>', 1),"
        " (53, 12, 'Rule', '<hr>', 1);"));
    database = std::make_unique<db::TDatabase>();
    database->DatabaseName = QStringLiteral("Link");
    database->Params << QStringLiteral("PATH=") + m_dir.path();
    database->BusyTimeout = 200;
    database->Open();
}

DbTest::~DbTest()
{
    // Both connections close before m_dir, declared first and so destroyed last, removes the
    // folder with the file.
    database.reset();
    m_raw.reset();
}

void SetUrlRow(db::TDataSet& ds, int id, const QString& url, const QString& name)
{
    ds.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
    ds.FieldByName(QStringLiteral("Url"))->SetAsString(url);
    ds.FieldByName(QStringLiteral("Navn"))->SetAsString(name);
}

// Leaves the dataset at its end, not on the row it had before.
QStringList Column(db::TDataSet& ds, const QString& field)
{
    QStringList out;
    ds.First();
    while (!ds.Eof()) {
        out << ds.FieldByName(field)->AsString();
        ds.Next();
    }
    return out;
}

EventLog::EventLog(db::TDataSet& ds)
{
    // Each handler holds a pointer to this log, so the log must stay alive and in place while the
    // dataset can fire events.
    auto log = [this](const char* name) { return [this, name](db::TDataSet&) { events << QLatin1String(name); }; };
    ds.BeforeOpen = log("BeforeOpen");
    ds.AfterOpen = log("AfterOpen");
    ds.BeforeClose = log("BeforeClose");
    ds.AfterClose = log("AfterClose");
    ds.BeforeInsert = log("BeforeInsert");
    ds.AfterInsert = log("AfterInsert");
    ds.BeforeEdit = log("BeforeEdit");
    ds.AfterEdit = log("AfterEdit");
    ds.BeforePost = log("BeforePost");
    ds.AfterPost = log("AfterPost");
    ds.BeforeCancel = log("BeforeCancel");
    ds.AfterCancel = log("AfterCancel");
    ds.BeforeDelete = log("BeforeDelete");
    ds.AfterDelete = log("AfterDelete");
    ds.OnNewRecord = log("OnNewRecord");
    ds.BeforeScroll = log("BeforeScroll");
    ds.AfterScroll = log("AfterScroll");
}

// Empties the log, so the next call returns just the events since this one.
QStringList EventLog::take()
{
    QStringList out = events;
    events.clear();
    return out;
}

} // namespace dbtest
