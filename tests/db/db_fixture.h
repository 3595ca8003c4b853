#pragma once
// A link database of its own for each test: link.sqlite made from the table catalogue in a
// temporary folder, a few rows in it, and the database "Link" opened on it.
#include "db/database.h"
#include "db/dataset.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

struct sqlite3;

namespace dbtest {

// Runs SQL on the file through a connection of its own (another program, as far as the
// database layer can tell), with the program's case rule (nocase.h), so it can write names.
class RawConnection {
public:
    explicit RawConnection(const QString& file);
    ~RawConnection();
    void exec(const QString& sql);
    QVariant value(const QString& sql); // first column of the first row
    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

class DbTest : public ::testing::Test {
protected:
    DbTest();
    ~DbTest() override;

    QString folder() const { return m_dir.path(); }
    QString file() const { return m_dir.path() + QStringLiteral("/link.sqlite"); }
    // Runs SQL outside the layer, on its own connection.
    void exec(const QString& sql) { m_raw->exec(sql); }
    QVariant value(const QString& sql) { return m_raw->value(sql); }
    int count(const QString& table) { return value(QStringLiteral("SELECT count(*) FROM ") + table).toInt(); }

    QTemporaryDir m_dir;
    std::unique_ptr<RawConnection> m_raw;
    std::unique_ptr<db::TDatabase> database;
};

// Creates an empty link.sqlite in folder from schemaSql().
void CreateDatabase(const QString& folder);

// Values of one field over all rows, walking the dataset from its first row.
QStringList Column(db::TDataSet& ds, const QString& field);

// Fills a URL row being inserted: its ID, address and name.
void SetUrlRow(db::TDataSet& ds, int id, const QString& url, const QString& name);

// Records the dataset's events, in order, by name.
class EventLog {
public:
    explicit EventLog(db::TDataSet& ds);
    QStringList take();
    QStringList events;
};

// The message of what f throws; empty when it throws nothing.
template <class F>
QString ErrorOf(F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

} // namespace dbtest
