#pragma once
// A query in the program's SQL. Its rows are fetched as they are needed; a live query over one
// table writes edits, new rows and deletions back to that table.
#include "dataset.h"
#include "dialect.h"
#include "property.h"

#include <QSet>
#include <QStringList>

#include <deque>
#include <memory>
#include <string>
#include <vector>

struct sqlite3_stmt;

namespace db {

class TParam {
public:
    explicit TParam(QString name) : m_name(std::move(name)) {}

    const QString& Name() const { return m_name; }
    void SetAsInteger(int value) { SetValue(value); }
    void SetAsString(const QString& value) { SetValue(value); }
    void SetAsBoolean(bool value) { SetValue(value); }
    void SetAsFloat(double value) { SetValue(value); }
    void SetValue(const QVariant& value)
    {
        m_value = value;
        m_bound = true;
    }
    void Clear() { SetValue(QVariant()); }
    QVariant Value() const { return m_value; }
    int AsInteger() const { return m_value.toInt(); }
    QString AsString() const { return m_value.toString(); }
    bool IsNull() const { return !m_value.isValid() || m_value.isNull(); }
    // Given a value; an unbound parameter is filled from the query's DataSource.
    bool Bound() const { return m_bound; }
    void SetBound(bool bound) { m_bound = bound; }

private:
    QString m_name;
    QVariant m_value;
    bool m_bound = false;
};

class TQuery : public TDataSet {
public:
    explicit TQuery(QObject* parent = nullptr);
    ~TQuery() override;

    QString DatabaseName;
    // The statement. A new text takes effect at the next Open, Prepare or ExecSQL, and ends an
    // earlier Prepare.
    QStringList SQL;
    // Rows that can be edited, inserted and deleted, for a SELECT over a single table.
    bool RequestLive = false;
    // Forward only: no rows are kept; going back raises EDatabaseError.
    bool UniDirectional = false;
    // Parameters without a value take the same-named field of this source's current row, and
    // the query runs again whenever that row changes.
    TProperty<TDataSource*> DataSource;

    void Prepare();
    void Unprepare();
    bool Prepared() const;
    void ExecSQL(); // a statement without rows: DELETE, UPDATE, INSERT
    int RowsAffected() const { return m_rowsAffected; }

    TParam* ParamByName(const QString& name); // raises "Parameter 'x' not found"
    TParam* FindParam(const QString& name);
    std::vector<TParam*> Params();
    int ParamCount();

    bool CanModify() const override { return m_live; }
    // Rows held in memory: the window around the current row and the last block read back from
    // the spill file. Bounded, however many rows were walked.
    int RowsHeld() const { return int(m_rows.size() + m_blockRows.size()); }

protected:
    void InternalOpen() override;
    void InternalClose() override;
    void InternalFirst() override;
    void InternalLast() override;
    int InternalMoveBy(int distance) override;
    const std::vector<QVariant>* CurrentValues() const override;
    void InternalPost(bool inserting, std::vector<QVariant>& values, const std::vector<bool>& changed) override;
    void InternalDelete() override;
    void InternalRefresh() override;
    int InternalRecordCount() override;
    int InternalRecNo() override;
    void InternalSetRecNo(int recNo) override;
    qint64 InternalBookmark() override;
    bool InternalGotoBookmark(qint64 value) override;
    bool InternalBookmarkValid(qint64 value) override;
    QVariant InternalValueAt(int recNo, int fieldIndex) override;
    bool InternalFieldText(int fieldIndex, QByteArrayView& text) const override;
    void LoadFieldValue(int fieldIndex) const override;
    void CheckBackwards(bool moved) override;
    void ReleaseResources() override;

private:
    struct Row {
        qint64 rowid = 0;
        std::vector<QVariant> values;
        int record = -1; // its copy in the spill file; -1: none, or changed since
    };
    // Rows outside the window, as runs of consecutive spill records.
    struct Run {
        int record = 0;
        int count = 0;
    };
    class ParamLink;
    friend class ParamLink;

    QString text() const { return SQL.join(QLatin1Char('\n')); }
    void syncSql();
    void compile();
    void finalize();
    void bindParams(sqlite3_stmt* stmt);
    void start();
    bool fetchOne();
    void fetchAll();
    bool fetchTo(int count); // until count rows are known or the rows end
    int findRow(qint64 rowid);
    // ---- the window of rows (two-way) ----
    void resetRows();
    void acceptFetched(Row&& row);
    void standAt(int position); // the window comes to hold the row; it becomes current
    void trimWindow();
    const Row& rowAt(int position); // a known row, in the window or read back from the spill
    int windowEnd() const { return m_base + int(m_rows.size()); }
    bool canSpill();
    // Its record, written when it has none; the row (leaving the window) may be moved out.
    int spill(Row& row);
    // Records record..record+count-1 put after the runs, or before them, joining a run they follow.
    static void appendRun(std::deque<Run>& runs, int record, int count);
    static void prependRun(std::deque<Run>& runs, int record, int count);
    int recordAt(int position) const; // the spill record of a known row outside the window
    qint64 rowIdAt(int position);
    QByteArray blockBytes(int block) const;
    const Row& record(int index);
    qint64 recordRowId(int index);
    void dropFront();
    void dropBack();
    void takeFront();
    void takeBack();
    void flushSpill();
    bool holdsText() const; // the current row's texts are held as the engine gave them
    void rerun();
    bool sourceValuesChanged(); // a parameter filled from DataSource would take another value

    TDatabase* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_compiledText;
    bool m_compiledLive = false;
    bool m_explicitPrepare = false;
    TranslatedSql m_tr;
    QString m_parsedText;
    bool m_parsed = false;
    std::vector<std::unique_ptr<TParam>> m_params;
    std::vector<QVariant> m_boundValues;

    bool m_live = false;
    const TableDef* m_table = nullptr;
    std::vector<int> m_origin;       // per field: its field in m_table, -1 when it is none
    std::vector<TFieldType> m_types; // per field, as read
    int m_firstColumn = 0;           // 1 when column 0 is the row number

    // Two-way: the rows m_base.. held in memory around the current one; the other known rows
    // were written to a spill file as they left, so memory follows the screen, not the rows
    // walked. Forward-only: the current row alone.
    std::deque<Row> m_rows;
    int m_base = 0;
    int m_known = 0;          // rows 0..m_known-1 are known (window and spill)
    std::deque<Run> m_front;  // the rows before the window
    std::deque<Run> m_back;   // the known rows after it
    int m_spillFd = -1;
    bool m_spillFailed = false;
    qint64 m_spillSize = 0;   // bytes in the file
    std::string m_spillBuffer; // written after them
    int m_records = 0;
    std::vector<qint64> m_blockStarts; // where each block of records starts
    int m_cachedBlock = -1;
    std::vector<Row> m_blockRows;
    int m_rowIdBlock = -1; // a block's row numbers alone, for looking rows up
    std::vector<qint64> m_blockRowIds;
    struct Found {
        qint64 rowid = 0;
        int position = -1;
    } m_found; // the last row looked up
    // A read-only forward-only query keeps the current row's texts as the engine's UTF-8 and
    // makes QStrings of them only when a value is asked for: a reader that takes the text
    // (TField::AsUtf8) never converts it.
    struct TextSpan {
        int field = 0;
        int offset = 0;
        int size = -1;          // -1: null
        mutable int valid = -1; // UTF-8 checked: -1 not yet, 0 no, 1 yes
        mutable bool loaded = false; // made a QString in the row's values
    };
    std::vector<int> m_textFields; // fields read as text
    QByteArray m_text;             // their bytes, one after another
    std::vector<TextSpan> m_spans; // per text field
    bool m_pending = false; // the current row's texts are held back from its values
    int m_cur = -1;      // two-way: the current row's position; forward-only: 0 on a row
    bool m_done = true;  // the statement has no more rows
    int m_position = 0;  // forward-only: number of the current row
    QSet<qint64> m_seen; // live: rows written through this query (held already)
    int m_recordCount = -1;
    int m_rowsAffected = 0;
    std::unique_ptr<ParamLink> m_link;
};

} // namespace db
