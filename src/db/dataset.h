#pragma once
// The dataset: rows seen through a cursor, with the states, events and notices that forms and
// data-aware controls rely on. TTable and TQuery supply the cursor.
#include "catalogue.h"
#include "field.h"

#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace db {

class TDataSet;
class TDataSource;
class TDatabase;

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

enum class TDataEvent {
    FieldChange,     // a field of the current row was set (field given)
    RecordChange,    // the current row changed as a whole
    DataSetChange,   // the rows changed: open, post, cancel, delete, first, last, ...
    DataSetScroll,   // the cursor moved by a distance
    LayoutChange,    // fields' display settings changed
    UpdateRecord,    // controls are asked to write their pending text
    UpdateState,     // the state changed
    CheckBrowseMode, // a pending edit is about to be settled
};

// A remembered row. Take it with GetBookmark, give it back with FreeBookmark.
class TBookmark {
public:
    TBookmark() = default;
    bool IsNull() const { return !m_valid; }

private:
    friend class TDataSet;
    qint64 m_value = 0;
    const TDataSet* m_owner = nullptr;
    bool m_valid = false;
};

using TDataSetNotifyEvent = std::function<void(TDataSet&)>;

class TDataSet : public QObject {
public:
    explicit TDataSet(QObject* parent = nullptr);
    ~TDataSet() override;

    // A before-event that throws (vcl::Abort()) ends the operation; the exception goes on to the
    // caller and the dataset stays as it was.
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, OnNewRecord, BeforeScroll, AfterScroll;

    // The object name; messages about the dataset begin with it.
    QString Name() const { return objectName(); }
    void SetName(const QString& name) { setObjectName(name); }

    void Open();
    void Close(); // a row not yet stored is dropped (after BeforeClose, which may store it)
    bool Active() const { return m_state != dsInactive; }
    void SetActive(bool active);
    TDataSetState State() const { return m_state; }

    // Moving settles a pending edit first: a changed row is stored, an unchanged one cancelled.
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance); // the distance actually moved
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    bool IsEmpty() const;
    int RecordCount();
    int RecNo(); // 1-based; 0 when there is no row
    void SetRecNo(int recNo);

    TBookmark GetBookmark();
    void GotoBookmark(const TBookmark& bookmark);
    void FreeBookmark(TBookmark& bookmark);
    bool BookmarkValid(const TBookmark& bookmark);

    void Append();
    void Insert();
    void Edit(); // on an empty dataset it starts an insert
    void Post();
    void Cancel();
    void Delete();
    void CheckBrowseMode();
    void Refresh(); // reads the rows again, staying on the current row
    bool Modified() const { return m_modified; }
    void UpdateRecord(); // has the controls write their pending text

    void DisableControls();
    void EnableControls(); // the last one sends one DataSetChange
    bool ControlsDisabled() const { return m_disableCount > 0; }

    TField* FieldByName(const QString& name); // raises "Field 'x' not found"
    TField* FindField(const QString& name);   // nullptr when there is none
    TField* Fields(int index);
    int FieldCount();

    virtual bool CanModify() const { return true; }

    // Row recNo (1-based) without moving the cursor; an invalid value when there is no such row.
    // Cheap for rows near each other (a grid's screen).
    QVariant ValueAt(int recNo, int fieldIndex);
    // Rises whenever the set of rows changes, so a model over them knows to reset.
    quint64 ChangeCount() const { return m_changeCount; }

    // ---- for TField and TDataSource ----
    QVariant FieldValue(int index) const;
    // The current row's text of the field as the engine holds it (UTF-8, the bytes
    // FieldValue(index).toString().toUtf8() would give), when the dataset keeps it so; false
    // otherwise. Valid until the cursor moves.
    bool FieldText(int index, QByteArrayView& text) const;
    void SetFieldValue(TField* field, const QVariant& value);
    void FieldLayoutChanged();
    void AddDataSource(TDataSource* source);
    void RemoveDataSource(TDataSource* source);
    // ---- for TDatabase ----
    virtual void DatabaseClosing(); // the database closes: close, with the usual events
    virtual void DatabaseGone();    // the database is destroyed: let go without events

protected:
    // The cursor. Positions are rows of the dataset in its order; "current" is the stored row
    // the cursor stands on (while inserting: the row it stood on before).
    virtual void InternalOpen() = 0; // binds the fields and stands on the first row
    virtual void InternalClose() = 0;
    virtual void InternalFirst() = 0;
    virtual void InternalLast() = 0;
    virtual int InternalMoveBy(int distance) = 0;
    virtual const std::vector<QVariant>* CurrentValues() const = 0; // nullptr: no row
    virtual void InternalEdit() {}                                  // fresh values before editing
    virtual void InternalInitRecord(std::vector<QVariant>& /*values*/) {}
    // Writes the row and stands on it. changed: fields set since the edit began.
    virtual void InternalPost(bool inserting, std::vector<QVariant>& values, const std::vector<bool>& changed) = 0;
    virtual void InternalDelete() = 0; // then stands on the next row, else the prior one
    virtual void InternalRefresh() = 0;
    virtual int InternalRecordCount() = 0;
    virtual int InternalRecNo() = 0;
    virtual void InternalSetRecNo(int recNo) = 0;
    virtual qint64 InternalBookmark() = 0;
    virtual bool InternalGotoBookmark(qint64 value) = 0; // false: the row is gone
    virtual bool InternalBookmarkValid(qint64 value) = 0;
    virtual QVariant InternalValueAt(int recNo, int fieldIndex) = 0;
    // The current row's field as the engine's valid UTF-8 text, without making a QString.
    virtual bool InternalFieldText(int /*fieldIndex*/, QByteArrayView& /*text*/) const { return false; }
    // Puts a value held back until it is asked for into the current row's values.
    virtual void LoadFieldValue(int /*fieldIndex*/) const {}
    // Forward-only datasets refuse to go back: called before First (moved = the cursor has left
    // the first row) and before every move backwards.
    virtual void CheckBackwards(bool /*moved*/) {}
    // Fields known before opening (a table's), so forms can set them up early.
    virtual void PrepareFields() {}
    virtual void ReleaseResources() {} // statements held beyond Close

    // Binds the fields to a row layout, keeping the field objects (and their display settings)
    // of names that stay.
    void BindFields(const std::vector<FieldDef>& defs, const std::vector<bool>& readOnly = {});
    bool HasFields() const { return !m_fields.empty(); }
    // A computed column's type, known once its first value is read.
    void SetFieldType(int index, TFieldType type, int size);
    bool Appending() const { return m_appending; } // while inserting: the row goes at the end
    void DataEvent(TDataEvent event, TField* field = nullptr, int info = 0);
    [[noreturn]] void Error(const QString& message) const; // "Name: message"
    void CheckActive() const;
    void CheckInactive() const;
    void DoBeforeScroll() { fire(BeforeScroll); }
    void DoAfterScroll() { fire(AfterScroll); }
    void SetBofEof(bool bof, bool eof)
    {
        m_bof = bof;
        m_eof = eof;
    }
    void RowsChanged() { ++m_changeCount; }
    // Runs a positioning step of a subclass (a key lookup) as a move: settles, events, notice.
    void Reposition(const std::function<bool()>& step);
    TDatabase* FindDatabase(const QString& name);
    // For the subclass's destructor: closes without events and lets go of the database.
    void Destroying();

private:
    void fire(const TDataSetNotifyEvent& event)
    {
        if (event)
            event(*this);
    }
    void setState(TDataSetState state);
    void beginInsertAppend();
    void endInsertAppend();
    void checkRequiredFields();
    void checkCanModify() const;
    void closeQuietly();

    TDataSetState m_state = dsInactive;
    bool m_bof = true;
    bool m_eof = true;
    bool m_modified = false;
    bool m_appending = false;
    std::vector<QVariant> m_buffer; // the row being edited or inserted
    std::vector<bool> m_changed;
    std::vector<std::unique_ptr<TField>> m_fields;
    std::vector<std::unique_ptr<TField>> m_retired; // fields of an earlier layout, kept alive
    std::vector<TDataSource*> m_sources;
    int m_disableCount = 0;
    TDataSetState m_disableState = dsInactive;
    TDataEvent m_enableEvent = TDataEvent::DataSetChange;
    quint64 m_changeCount = 0;
};

} // namespace db
