/*
 * Ties a line edit to one field of a dataset through a data link. Notices from the link look the
 * field up again or reload its text; typing goes the other way, first putting the row into
 * editing, then trimming the text to the field's size and marking it modified. The text reaches
 * the field only in updateData, when the link asks for it. m_shown holds the last accepted text: a
 * refused change falls back to it and the next change is compared with it.
 */
#include "dbedit.h"

#include "vcl/guard.h"
#include "vcl/strutils.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace dbctrls {

namespace {

// Counts a surrogate pair as one character: "a" plus one emoji has size() 3 but counts 2.
int characters(const QString& s)
{
    int n = 0;
    for (int i = 0; i < s.size(); ++i, ++n)
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            ++i;
    return n;
}

} // namespace

class TDBEdit::Link : public db::TDataLink {
public:
    explicit Link(TDBEdit& edit) : m_edit(edit) {}
    void ActiveChanged() override
    {
        m_edit.bind();
        m_edit.showField();
    }
    void RecordChanged(db::TField* field) override
    {
        if (m_edit.m_starting)
            return;
        if (!field || field == m_edit.m_field)
            m_edit.showField();
    }
    void LayoutChanged() override
    {
        m_edit.bind();
        m_edit.showField();
    }
    // Only the field and the read-only state are worked out again; reloading the text here would
    // drop what the user is typing.
    void EditingChanged() override { m_edit.bind(); }
    void UpdateData() override { m_edit.updateData(); }

private:
    TDBEdit& m_edit;
};

TDBEdit::TDBEdit(QWidget* parent) : QLineEdit(parent), m_link(std::make_unique<Link>(*this))
{
    vcl::Connect(this, &QLineEdit::textEdited, this, [this](const QString& text) { textEditedByUser(text); });
    bind();
}

TDBEdit::~TDBEdit() = default;

void TDBEdit::SetDataSource(db::TDataSource* source)
{
    m_link->SetDataSource(source);
    bind();
    showField();
}

db::TDataSource* TDBEdit::DataSource() const { return m_link->DataSource(); }

void TDBEdit::SetDataField(const QString& name)
{
    m_dataField = name;
    bind();
    showField();
}

void TDBEdit::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    m_link->ReadOnly = readOnly;
    bind();
}

void TDBEdit::bind()
{
    db::TDataSet* ds = m_link->Active() ? m_link->DataSet() : nullptr;
    m_field = ds && !m_dataField.isEmpty() ? ds->FindField(m_dataField) : nullptr;
    setReadOnly(m_readOnly || !m_field || m_field->ReadOnly() || !ds->CanModify());
}

int TDBEdit::maxChars() const
{
    return m_field && m_field->DataType() == db::ftString && m_field->Size() > 0 ? m_field->Size() : -1;
}

void TDBEdit::showField()
{
    const QString value = m_field ? m_field->AsString() : QString();
    // setText moves the cursor to the end and clears the undo history, so equal text is left
    // alone.
    if (text() != value)
        setText(value);
    m_shown = value;
    m_modified = false;
}

void TDBEdit::Reset()
{
    showField();
}

void TDBEdit::textEditedByUser(const QString& typed)
{
    if (!m_field) {
        setText(m_shown);
        return;
    }
    if (!m_link->Editing()) {
        const QString before = m_shown;
        m_starting = true;
        bool editing = false;
        try {
            editing = m_link->Edit();
        } catch (...) {
            // Left set, the flag would make the box ignore later RecordChanged notices.
            m_starting = false;
            setText(before);
            throw;
        }
        m_starting = false;
        if (!editing) {
            setText(before);
            return;
        }
        // Starting the edit may have brought a new row (an empty dataset inserts): the typed
        // text stays what the user sees.
        if (text() != typed)
            setText(typed);
    }
    const int max = maxChars();
    if (max >= 0 && characters(typed) > max) {
        // Keep what was there and as much of the newly typed or pasted text as fits.
        const QString& old = m_shown;
        // Comparing from both ends isolates the inserted part. With max 5, "abcd" edited to
        // "abXYZcd" gives p = 2 and s = 2, so room is 1 and the result is "abXcd" with the cursor
        // at 3.
        int p = 0;
        while (p < old.size() && p < typed.size() && old[p] == typed[p])
            ++p;
        // Two different pairs can share a high surrogate; stepping back keeps the cut from
        // splitting one.
        if (p > 0 && typed[p - 1].isHighSurrogate())
            --p;
        int s = 0;
        while (s < old.size() - p && s < typed.size() - p && old[old.size() - 1 - s] == typed[typed.size() - 1 - s])
            ++s;
        if (s > 0 && typed[typed.size() - s].isLowSurrogate())
            --s;
        const QString prefix = typed.left(p), suffix = typed.right(s);
        const int room = max - characters(prefix) - characters(suffix);
        QString result;
        int cursor;
        // The kept ends alone exceed max when the old text was already too long.
        if (room < 0) {
            result = vcl::cut(typed, max);
            cursor = result.size();
        } else {
            const QString inserted = vcl::cut(typed.mid(p, typed.size() - p - s), room);
            result = prefix + inserted + suffix;
            cursor = prefix.size() + inserted.size();
        }
        setText(result);
        setCursorPosition(cursor);
    }
    m_shown = text();
    m_modified = true;
}

void TDBEdit::updateData()
{
    if (!m_field || !m_modified)
        return;
    if (m_field->AsString() != text())
        m_field->SetAsString(text());
    // Cleared only after the write, so a value that SetAsString refuses with an exception still
    // counts as modified.
    m_modified = false;
}

void TDBEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_modified) {
        Reset();
        selectAll();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TDBEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (m_modified && m_link->Editing())
        vcl::Guard([this] { m_link->UpdateRecord(); });
}

} // namespace dbctrls
