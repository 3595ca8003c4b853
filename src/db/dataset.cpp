/*
 * Implements the state machine that dataset subclasses share: closed, browsing, editing or
 * inserting. The Internal* methods and CurrentValues supply the rows, while the code here checks
 * the state, fires the before and after events, keeps the begin and end flags and tells the
 * attached data sources. An edit works on m_buffer, a copy of the row, which Post hands to
 * InternalPost and Cancel drops. Moves and other row changes go through CheckBrowseMode first, so
 * a pending edit is settled before the cursor leaves its row.
 */
#include "dataset.h"

#include "database.h"
#include "datasource.h"
#include "vcl/exceptions.h"

#include <algorithm>

namespace db {

TDataSet::TDataSet(QObject* parent) : QObject(parent) {}

TDataSet::~TDataSet()
{
    // The subclass has closed the cursor already; the data sources forget this dataset.
    const std::vector<TDataSource*> sources = m_sources;
    // Emptied before the calls, so a source that detaches itself in response finds nothing left to
    // remove while the copy is walked.
    m_sources.clear();
    for (TDataSource* s : sources)
        s->DataSetDestroyed(this);
}

void TDataSet::Error(const QString& message) const
{
    const QString name = Name();
    throw vcl::EDatabaseError(name.isEmpty() ? message : name + QStringLiteral(": ") + message);
}

void TDataSet::CheckActive() const
{
    if (m_state == dsInactive)
        Error(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TDataSet::CheckInactive() const
{
    if (m_state != dsInactive)
        Error(QStringLiteral("Cannot perform this operation on an open dataset"));
}

void TDataSet::checkCanModify() const
{
    if (!CanModify())
        Error(QStringLiteral("Cannot modify a read-only dataset"));
}

// Opens the database on first use, so a dataset can be opened without anyone connecting first.
// Never returns nullptr: an unknown name raises, and so does a failed Open.
TDatabase* TDataSet::FindDatabase(const QString& name)
{
    TDatabase* db = TDatabase::FindDatabase(name);
    if (!db)
        Error(QStringLiteral("Unknown database: ") + name);
    if (!db->Connected())
        db->Open();
    return db;
}

void TDataSet::setState(TDataSetState state)
{
    if (m_state == state)
        return;
    // Stored before the event goes out, so sources that ask for the state in response see the new
    // one.
    m_state = state;
    DataEvent(TDataEvent::UpdateState);
}

void TDataSet::DataEvent(TDataEvent event, TField* field, int info)
{
    if (m_disableCount == 0) {
        // Walks a copy and looks each source up again, because a handler may attach or detach
        // sources. One detached by an earlier handler is skipped, and one added meanwhile waits
        // for the next event.
        const std::vector<TDataSource*> sources = m_sources;
        for (TDataSource* s : sources)
            if (std::find(m_sources.begin(), m_sources.end(), s) != m_sources.end())
                s->DataEvent(event, field, info);
    } else if ((event == TDataEvent::UpdateState && m_state == dsInactive) || event == TDataEvent::LayoutChange) {
        // While controls are disabled events are dropped, not queued. Only a close or a layout
        // change leaves a trace: it turns the single event that EnableControls sends into a
        // LayoutChange, since the fields may differ after a reopen.
        m_enableEvent = TDataEvent::LayoutChange;
    }
}

void TDataSet::AddDataSource(TDataSource* source)
{
    if (std::find(m_sources.begin(), m_sources.end(), source) == m_sources.end())
        m_sources.push_back(source);
}

void TDataSet::RemoveDataSource(TDataSource* source)
{
    m_sources.erase(std::remove(m_sources.begin(), m_sources.end(), source), m_sources.end());
}

void TDataSet::DisableControls()
{
    // Calls nest, and only the outermost one records the state and resets the event to send.
    if (m_disableCount == 0) {
        m_disableState = m_state;
        m_enableEvent = TDataEvent::DataSetChange;
    }
    ++m_disableCount;
}

void TDataSet::EnableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0) {
        // Compares only the end points. A dataset browsing before and after, but closed and
        // reopened in between, sends no UpdateState, just the LayoutChange noted in DataEvent.
        if (m_disableState != m_state)
            DataEvent(TDataEvent::UpdateState);
        if (m_disableState != dsInactive && m_state != dsInactive)
            DataEvent(m_enableEvent);
    }
}

// ---- fields ----

void TDataSet::BindFields(const std::vector<FieldDef>& defs, const std::vector<bool>& readOnly)
{
    // TField objects are matched by name and reused, so pointers that callers hold survive a
    // reopen or a changed query. A field that drops out moves to m_retired instead of being
    // destroyed, and comes back from there when its name returns.
    std::vector<std::unique_ptr<TField>> old = std::move(m_fields);
    m_fields.clear();
    auto take = [](std::vector<std::unique_ptr<TField>>& from, const QString& name) -> std::unique_ptr<TField> {
        for (auto it = from.begin(); it != from.end(); ++it)
            if ((*it)->FieldName().compare(name, Qt::CaseInsensitive) == 0) {
                std::unique_ptr<TField> f = std::move(*it);
                // Taken out of the list, so two definitions with the same name never share one
                // object.
                from.erase(it);
                return f;
            }
        return nullptr;
    };
    for (int i = 0; i < int(defs.size()); ++i) {
        std::unique_ptr<TField> f = take(old, defs[i].Name);
        if (!f)
            f = take(m_retired, defs[i].Name);
        if (f) {
            f->m_def = defs[i];
            f->m_index = i;
        } else {
            f = std::make_unique<TField>(this, defs[i], i);
        }
        // readOnly may be shorter than defs; fields beyond its end count as writable unless they
        // are ftAutoInc.
        f->m_fixedReadOnly = defs[i].DataType == ftAutoInc || (i < int(readOnly.size()) && readOnly[i]);
        m_fields.push_back(std::move(f));
    }
    for (auto& f : old) {
        // With index -1 a retired field reads as an invalid QVariant, and SetFieldValue refuses it
        // with "not found".
        f->m_index = -1;
        m_retired.push_back(std::move(f));
    }
}

void TDataSet::SetFieldType(int index, TFieldType type, int size)
{
    if (index < 0 || index >= int(m_fields.size()))
        return;
    m_fields[index]->m_def.DataType = type;
    m_fields[index]->m_def.Size = size;
}

TField* TDataSet::FindField(const QString& name)
{
    // An empty list means the fields are not bound yet, so they are prepared on demand, even on a
    // closed dataset.
    if (m_fields.empty())
        PrepareFields();
    for (auto& f : m_fields)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

TField* TDataSet::FieldByName(const QString& name)
{
    TField* f = FindField(name);
    if (!f)
        Error(QStringLiteral("Field '%1' not found").arg(name));
    return f;
}

TField* TDataSet::Fields(int index)
{
    if (m_fields.empty())
        PrepareFields();
    if (index < 0 || index >= int(m_fields.size()))
        throw vcl::EListError();
    return m_fields[index].get();
}

int TDataSet::FieldCount()
{
    if (m_fields.empty())
        PrepareFields();
    return int(m_fields.size());
}

QVariant TDataSet::FieldValue(int index) const
{
    if (index < 0 || m_state == dsInactive)
        return QVariant();
    // During an edit or insert the buffer is the only source, so readers see values that are not
    // stored yet.
    if (m_state == dsEdit || m_state == dsInsert)
        return index < int(m_buffer.size()) ? m_buffer[index] : QVariant();
    // Must run before the row is fetched: it gives the subclass the chance to fill in this one
    // value.
    LoadFieldValue(index);
    const std::vector<QVariant>* row = CurrentValues();
    return row && index < int(row->size()) ? (*row)[index] : QVariant();
}

bool TDataSet::FieldText(int index, QByteArrayView& text) const
{
    // Works only while browsing. In an edit the text could differ from the buffer, so the caller
    // gets false.
    return index >= 0 && m_state == dsBrowse && InternalFieldText(index, text);
}

void TDataSet::SetFieldValue(TField* field, const QVariant& value)
{
    if (m_state != dsEdit && m_state != dsInsert)
        Error(QStringLiteral("Dataset not in edit or insert mode"));
    if (field->ReadOnly())
        throw vcl::EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(field->DisplayLabel()));
    const int i = field->Index();
    if (i < 0 || i >= int(m_buffer.size()))
        throw vcl::EDatabaseError(QStringLiteral("Field '%1' not found").arg(field->FieldName()));
    m_buffer[i] = field->Normalize(value);
    // Marked even when the new value equals the old one; InternalPost receives these flags along
    // with the buffer.
    m_changed[i] = true;
    m_modified = true;
    DataEvent(TDataEvent::FieldChange, field);
}

void TDataSet::FieldLayoutChanged()
{
    if (Active())
        DataEvent(TDataEvent::LayoutChange);
}

void TDataSet::checkRequiredFields()
{
    for (auto& f : m_fields) {
        if (!f->Required() || f->DataType() == ftAutoInc)
            continue;
        const QVariant& v = m_buffer[f->Index()];
        // An empty string counts as missing, just like null. Auto-increment fields are skipped
        // above because they get their value only when the row is stored.
        if (!v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
            throw vcl::EDatabaseError(QStringLiteral("Field '%1' must have a value").arg(f->DisplayLabel()));
    }
}

// ---- open and close ----

void TDataSet::SetActive(bool active)
{
    if (active)
        Open();
    else
        Close();
}

void TDataSet::Open()
{
    if (Active())
        return;
    fire(BeforeOpen);
    InternalOpen();
    m_buffer.clear();
    m_modified = false;
    const bool empty = CurrentValues() == nullptr;
    // A newly opened dataset is at the beginning, and also at the end if it has no row. Set before
    // the state change, so sources notified by it find the right flags.
    SetBofEof(true, empty);
    RowsChanged();
    setState(dsBrowse);
    fire(AfterOpen);
    if (!empty)
        fire(AfterScroll);
}

void TDataSet::Close()
{
    if (!Active())
        return;
    fire(BeforeClose);
    // A pending edit is discarded here, not posted; a caller who wants to keep it must post before
    // closing.
    m_buffer.clear();
    m_modified = false;
    setState(dsInactive);
    InternalClose();
    SetBofEof(true, true);
    RowsChanged();
    fire(AfterClose);
}

// Close without events or notices to data sources, for times when handlers may belong to objects
// that are being destroyed.
void TDataSet::closeQuietly()
{
    if (m_state == dsInactive)
        return;
    m_buffer.clear();
    m_modified = false;
    m_state = dsInactive;
    InternalClose();
    SetBofEof(true, true);
    RowsChanged();
}

void TDataSet::DatabaseClosing()
{
    Close();
    ReleaseResources();
}

void TDataSet::DatabaseGone()
{
    closeQuietly();
    ReleaseResources();
}

// ~TDataSet closes nothing itself, so the cursor has to be closed this way before the base
// destructor runs.
void TDataSet::Destroying()
{
    closeQuietly();
    ReleaseResources();
}

// ---- moving ----

bool TDataSet::IsEmpty() const
{
    // A closed dataset counts as empty, but one that is inserting does not, even if no row is
    // stored yet.
    return m_state == dsInactive || (m_state != dsInsert && CurrentValues() == nullptr);
}

void TDataSet::First()
{
    CheckActive();
    CheckBrowseMode();
    CheckBackwards(!m_bof);
    fire(BeforeScroll);
    InternalFirst();
    const bool empty = CurrentValues() == nullptr;
    SetBofEof(true, empty);
    DataEvent(TDataEvent::DataSetChange);
    fire(AfterScroll);
}

void TDataSet::Last()
{
    CheckActive();
    CheckBrowseMode();
    fire(BeforeScroll);
    InternalLast();
    const bool empty = CurrentValues() == nullptr;
    SetBofEof(empty, true);
    DataEvent(TDataEvent::DataSetChange);
    fire(AfterScroll);
}

void TDataSet::Next()
{
    MoveBy(1);
}

void TDataSet::Prior()
{
    MoveBy(-1);
}

// Returns the rows really moved, with the sign of the direction. With 3 rows after the current
// one, MoveBy(5) moves 3, sets m_eof and returns 3. Standing on the last row does not set m_eof;
// only a move that falls short does, so a Next loop still handles that row.
int TDataSet::MoveBy(int distance)
{
    CheckActive();
    CheckBrowseMode();
    if (distance == 0 || (distance > 0 && m_eof) || (distance < 0 && m_bof))
        return 0;
    if (distance < 0)
        CheckBackwards(true);
    fire(BeforeScroll);
    const int moved = InternalMoveBy(distance);
    m_bof = false;
    m_eof = false;
    if (moved != distance) {
        if (distance > 0)
            m_eof = true;
        else
            m_bof = true;
    }
    if (moved != 0)
        DataEvent(TDataEvent::DataSetScroll, nullptr, moved);
    fire(AfterScroll);
    return moved;
}

void TDataSet::Reposition(const std::function<bool()>& step)
{
    CheckActive();
    CheckBrowseMode();
    fire(BeforeScroll);
    // A step that returns false leaves the flags alone and sends no further events, though
    // BeforeScroll has fired by then.
    if (!step())
        return;
    const bool empty = CurrentValues() == nullptr;
    // Both flags are false whenever there is a row, even if it happens to be the first or last.
    SetBofEof(empty, empty);
    DataEvent(TDataEvent::DataSetChange);
    fire(AfterScroll);
}

int TDataSet::RecordCount()
{
    CheckActive();
    return InternalRecordCount();
}

int TDataSet::RecNo()
{
    if (!Active())
        return 0;
    return CurrentValues() ? InternalRecNo() : 0;
}

void TDataSet::SetRecNo(int recNo)
{
    CheckActive();
    CheckBrowseMode();
    const int current = CurrentValues() ? InternalRecNo() : 0;
    if (current > 0 && recNo == current)
        return;
    if (recNo < current)
        CheckBackwards(true);
    fire(BeforeScroll);
    InternalSetRecNo(recNo);
    const bool empty = CurrentValues() == nullptr;
    SetBofEof(empty, empty);
    DataEvent(TDataEvent::DataSetChange);
    fire(AfterScroll);
}

QVariant TDataSet::ValueAt(int recNo, int fieldIndex)
{
    if (!Active() || recNo < 1 || fieldIndex < 0 || fieldIndex >= int(m_fields.size()))
        return QVariant();
    // The row being edited shows its unsaved values, so a grid reading by row number agrees with
    // the fields.
    if (m_state == dsEdit && recNo == RecNo())
        return m_buffer[fieldIndex];
    return InternalValueAt(recNo, fieldIndex);
}

// ---- bookmarks ----

TBookmark TDataSet::GetBookmark()
{
    TBookmark b;
    if (!Active() || CurrentValues() == nullptr)
        return b;
    // Returning to a bookmark can mean moving backwards, so this is checked when the bookmark is
    // taken, not only when it is used.
    CheckBackwards(true);
    b.m_value = InternalBookmark();
    b.m_owner = this;
    b.m_valid = true;
    return b;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark)
{
    if (bookmark.IsNull())
        return;
    CheckActive();
    if (bookmark.m_owner != this)
        Error(QStringLiteral("Bookmark of another dataset"));
    CheckBrowseMode();
    CheckBackwards(true);
    fire(BeforeScroll);
    if (!InternalGotoBookmark(bookmark.m_value))
        Error(QStringLiteral("Record not found"));
    SetBofEof(false, false);
    DataEvent(TDataEvent::DataSetChange);
    fire(AfterScroll);
}

void TDataSet::FreeBookmark(TBookmark& bookmark)
{
    bookmark = TBookmark();
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark)
{
    if (bookmark.IsNull() || bookmark.m_owner != this || !Active())
        return false;
    return InternalBookmarkValid(bookmark.m_value);
}

// ---- changing rows ----

void TDataSet::beginInsertAppend()
{
    CheckActive();
    CheckBrowseMode();
    checkCanModify();
    fire(BeforeInsert);
    fire(BeforeScroll);
}

void TDataSet::endInsertAppend()
{
    m_buffer.assign(m_fields.size(), QVariant());
    m_changed.assign(m_fields.size(), false);
    InternalInitRecord(m_buffer);
    setState(dsInsert);
    // A failing OnNewRecord handler drops the half-made row and returns to browsing before the
    // error goes on.
    try {
        fire(OnNewRecord);
    } catch (...) {
        m_buffer.clear();
        setState(dsBrowse);
        throw;
    }
    // Defaults set by OnNewRecord do not count as changes, so CheckBrowseMode cancels a new row
    // that nobody touched instead of storing it.
    m_modified = false;
    DataEvent(TDataEvent::DataSetChange);
    fire(AfterInsert);
    fire(AfterScroll);
}

void TDataSet::Insert()
{
    beginInsertAppend();
    // Set only after beginInsertAppend, which may still post an earlier new row that was begun
    // under the old value.
    m_appending = false;
    endInsertAppend();
}

void TDataSet::Append()
{
    beginInsertAppend();
    m_appending = true;
    endInsertAppend();
}

void TDataSet::Edit()
{
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    CheckActive();
    if (IsEmpty()) {
        // With no row to edit, Edit starts a new one, and the insert events fire instead of the
        // edit events.
        Insert();
        return;
    }
    CheckBrowseMode();
    checkCanModify();
    fire(BeforeEdit);
    // Comes before the row is read, so the buffer is copied from whatever the subclass has made
    // current.
    InternalEdit();
    const std::vector<QVariant>* row = CurrentValues();
    if (!row)
        Error(QStringLiteral("Record not found"));
    m_buffer = *row;
    // Pads a short row, so every field index has a slot in the buffer.
    m_buffer.resize(m_fields.size());
    m_changed.assign(m_fields.size(), false);
    setState(dsEdit);
    m_modified = false;
    DataEvent(TDataEvent::RecordChange);
    fire(AfterEdit);
}

void TDataSet::UpdateRecord()
{
    if (m_state != dsEdit && m_state != dsInsert)
        Error(QStringLiteral("Dataset not in edit or insert mode"));
    DataEvent(TDataEvent::UpdateRecord);
}

void TDataSet::Post()
{
    UpdateRecord();
    DataEvent(TDataEvent::CheckBrowseMode);
    fire(BeforePost);
    // A before-post handler may have ended the edit itself.
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    // If this check or InternalPost raises, the state and buffer are untouched, so the user can
    // correct the values and post again.
    checkRequiredFields();
    InternalPost(m_state == dsInsert, m_buffer, m_changed);
    m_buffer.clear();
    m_modified = false;
    SetBofEof(false, false);
    // The buffer is gone and the rows are announced as changed before the state switches, so
    // sources reading during UpdateState get the stored row.
    RowsChanged();
    setState(dsBrowse);
    DataEvent(TDataEvent::DataSetChange);
    fire(AfterPost);
}

void TDataSet::Cancel()
{
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    DataEvent(TDataEvent::CheckBrowseMode);
    fire(BeforeCancel);
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    // The cursor stays on the row it stood on before, also after an append: undoing a new row
    // shows again what was shown.
    m_buffer.clear();
    m_modified = false;
    const bool empty = CurrentValues() == nullptr;
    SetBofEof(empty, empty);
    setState(dsBrowse);
    DataEvent(TDataEvent::DataSetChange);
    fire(AfterCancel);
}

void TDataSet::Delete()
{
    CheckActive();
    // A row being inserted is not stored yet, so deleting it is just a cancel and no delete events
    // fire.
    if (m_state == dsInsert) {
        Cancel();
        return;
    }
    if (IsEmpty())
        Error(QStringLiteral("Cannot perform this operation on an empty dataset"));
    checkCanModify();
    DataEvent(TDataEvent::CheckBrowseMode);
    fire(BeforeDelete);
    fire(BeforeScroll);
    InternalDelete();
    m_buffer.clear();
    m_modified = false;
    const bool empty = CurrentValues() == nullptr;
    SetBofEof(empty, empty);
    RowsChanged();
    setState(dsBrowse);
    DataEvent(TDataEvent::DataSetChange);
    fire(AfterDelete);
    fire(AfterScroll);
}

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    DataEvent(TDataEvent::CheckBrowseMode);
    if (m_state == dsEdit || m_state == dsInsert) {
        // Must come before m_modified is tested: sources may write their pending input through
        // SetFieldValue now, which sets the flag. If Post raises, the caller's move or close-out
        // stops there and the edit stays open.
        UpdateRecord();
        if (m_modified)
            Post();
        else
            Cancel();
    }
}

void TDataSet::Refresh()
{
    // Settles a pending edit first, so a changed row is posted and then included in what is read
    // again.
    CheckBrowseMode();
    InternalRefresh();
    const bool empty = CurrentValues() == nullptr;
    SetBofEof(empty, empty);
    RowsChanged();
    DataEvent(TDataEvent::DataSetChange);
}

} // namespace db
