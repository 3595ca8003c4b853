#pragma once
// The database connection: one SQLite file, link.sqlite, in the folder that the "PATH=" line of
// Params names. Tables and queries find it by its DatabaseName ("Link").
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QHash>

#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

class TDataSet;

class TDatabase : public QObject {
public:
    explicit TDatabase(QObject* parent = nullptr);
    ~TDatabase() override;

    QString DatabaseName;
    QString DriverName = QStringLiteral("STANDARD");
    QStringList Params;
    bool LoginPrompt = false; // there is no login; kept for the forms that set it
    // How long a write waits, in milliseconds, while another program holds the database.
    int BusyTimeout = 3000;

    // Opens <PATH>/link.sqlite; never creates it. Raises EDatabaseError naming the path when the
    // folder or the file is missing.
    void Open();
    // Closes every dataset on this database first (their close events run).
    void Close();
    bool Connected() const { return m_handle != nullptr; }

    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;

    // The folder of the PATH line, without a trailing "/".
    QString Path() const;
    QString FileName() const; // the database file while connected
    sqlite3* Handle() const { return m_handle; }

    // The database with this DatabaseName (letter case ignored); nullptr when there is none.
    static TDatabase* FindDatabase(const QString& name);

    // ---- for the datasets ----
    void Execute(const QString& sql, const QString& table = QString()); // one statement, no rows
    bool TableExists(const QString& table);
    void Attach(TDataSet* dataSet);
    void Detach(TDataSet* dataSet);
    // A compiled statement, shared by every dataset; give it back with Release.
    sqlite3_stmt* Acquire(const QByteArray& sql, const QString& table);
    void Release(sqlite3_stmt* stmt);

private:
    struct Cached {
        sqlite3_stmt* stmt = nullptr;
        bool busy = false;
    };
    void finalizeAll();
    static int walHook(void* self, sqlite3* handle, const char* name, int pages);

    class Checkpointer;
    std::unique_ptr<Checkpointer> m_checkpointer;
    int m_lastCheckpointRequest = 0;
    sqlite3* m_handle = nullptr;
    QString m_fileName;
    QHash<QByteArray, Cached> m_cache;
    QHash<sqlite3_stmt*, QByteArray> m_lent; // statements out of the cache
    std::vector<TDataSet*> m_dataSets;
};

} // namespace db
