#pragma once
// A table of the link database seen through one of its indexes. The table is a cursor over the
// index order (the index fields, then the row number): moving, seeking a key and storing a row
// touch only the rows concerned, whatever the size of the table.
#include "dataset.h"
#include "property.h"

#include <QHash>
#include <QVariantList>

#include <deque>
#include <memory>

namespace db {

class TTable : public TDataSet {
public:
    explicit TTable(QObject* parent = nullptr);
    ~TTable() override;

    QString DatabaseName;
    QString TableName; // "URL.DB", "Gruppe.DB", "cat2tmpt", ... in any letter case
    // A named index ("UrlIndex", "idxKategori") or the fields of an index ("KatID"); both empty:
    // the primary key. Setting one clears the other; an open table keeps its current row.
    TProperty<QString> IndexName;
    TProperty<QString> IndexFieldNames;
    bool ReadOnly = false;
    // A linked table holds only the rows whose leading index fields equal MasterFields of the
    // master's current row, and follows the master. Clearing MasterSource keeps the current row.
    TProperty<TDataSource*> MasterSource;
    TProperty<QString> MasterFields; // "Id", or several joined by ";"

    // Looks the values up on the current order's first fields: settles a pending edit first;
    // a found row becomes current, otherwise the position stays.
    bool FindKey(const QVariantList& keyValues);

    bool CanModify() const override { return !ReadOnly; }
    const TableDef* Definition() const { return m_def; }
    QStringList IndexFields() const; // the current order's fields

protected:
    void InternalOpen() override;
    void InternalClose() override;
    void InternalFirst() override;
    void InternalLast() override;
    int InternalMoveBy(int distance) override;
    const std::vector<QVariant>* CurrentValues() const override;
    void InternalEdit() override;
    void InternalInitRecord(std::vector<QVariant>& values) override;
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
    void PrepareFields() override;

private:
    struct Row {
        qint64 rowid = 0;
        std::vector<QVariant> values;
    };
    struct Cond {
        QString sql;
        std::vector<QVariant> binds;
    };
    class MasterLink;
    friend class MasterLink;

    const TableDef* resolve() const;
    void setupOrder();
    void buildStatements();
    QString column(int field) const;
    // What the order compares for a field, and the mark of a value compared with it: a
    // case-free field's fold column and the value folded alike, so the file seeks its index.
    QString keyColumn(int field) const;
    QString keyMark(int field) const;
    std::vector<Cond> seekAfter(const Row& from, bool backward) const;
    Cond keyCompare(const Row& from, bool backward) const;
    QString where(const Cond& extra, std::vector<const QVariant*>& binds) const;
    void select(const Cond& extra, bool desc, int limit, int offset, std::vector<Row>& out);
    std::vector<Row> fetch(bool backward, const Row* from, int limit);
    int count(const Cond& extra);
    bool readRow(qint64 rowid, Row& out, bool inRange);
    void standOn(Row row);
    void standAfterRemoval(const Row& gone);
    void invalidate();
    void trimWindow();

    void masterSourceChanged();
    void masterChanged();
    std::vector<QVariant> masterValues() const; // the master's current MasterFields values
    bool isMasterField(const TField* field) const;
    void indexChanged(bool byName);

    TDatabase* m_db = nullptr;
    const TableDef* m_def = nullptr;
    void extendToIndex(std::vector<int>& seek) const;
    std::vector<int> m_keyFields;  // the order's fields
    std::vector<int> m_seekFields; // the same, empty when the order is the row number itself
    QString m_select, m_orderAsc, m_orderDesc, m_from;
    QByteArray m_insertSql, m_readSql;

    // The rows around the cursor, in order; m_rows[m_cur] is the current row.
    std::deque<Row> m_rows;
    int m_cur = -1;
    bool m_headKnown = false; // m_rows.front() is the first row
    bool m_tailKnown = false; // m_rows.back() is the last row
    int m_recNo = 0;          // of the current row; 0 while unknown
    int m_recordCount = -1;   // -1 while unknown

    // Linked to a master: the first m_rangeValues.size() order fields are fixed.
    bool m_rangeOn = false;
    std::vector<QVariant> m_rangeValues;
    std::unique_ptr<MasterLink> m_masterLink;
    bool m_settingMaster = false;

    // Rows by position for ValueAt, in pages.
    QHash<int, std::vector<Row>> m_pages;
    std::deque<int> m_pageOrder;
};

} // namespace db
