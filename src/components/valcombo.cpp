#include "valcombo.h"

#include "db/dataset.h"
#include "db/field.h"
#include "vcl/guard.h"
#include "vcl/strutils.h"
#include "win/beep.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace components {

class TDBValueComboBox::Link : public db::TDataLink {
public:
    explicit Link(TDBValueComboBox& box) : m_box(box) {}

    db::TField* field() const
    {
        db::TDataSet* ds = Active() ? DataSet() : nullptr;
        return ds && !m_box.m_dataField.isEmpty() ? ds->FindField(m_box.m_dataField) : nullptr;
    }
    void ActiveChanged() override
    {
        m_modified = false;
        m_box.FieldValueChanged();
        m_box.SyncEditReadOnly();
    }
    void RecordChanged(db::TField* f) override
    {
        // Starting the edit of the shown row tells of that row again, which would undo the
        // choice that asked for the edit; a new row (an edit started on an empty dataset)
        // brings values of its own, which are to be shown.
        if (m_starting && DataSet()->State() != db::dsInsert)
            return;
        if (!f || f == field()) {
            m_modified = false;
            m_box.FieldValueChanged();
        }
    }
    void EditingChanged() override { m_box.SyncEditReadOnly(); }
    void UpdateData() override
    {
        if (!m_modified)
            return;
        m_box.StoreSelectedValue();
        m_modified = false;
    }

    bool m_modified = false;
    bool m_starting = false; // the edit being started is ours

private:
    TDBValueComboBox& m_box;
};

TDBValueComboBox::TDBValueComboBox(QWidget* parent) : QComboBox(parent), m_link(std::make_unique<Link>(*this))
{
    setMaxVisibleItems(8);
    SetStyle(csDropDown);
    vcl::Connect(this, qOverload<int>(&QComboBox::activated), this, [this](int index) { userActivated(index); });
}

TDBValueComboBox::~TDBValueComboBox() = default;

void TDBValueComboBox::SetStyle(TComboBoxStyle style)
{
    m_style = style;
    const bool edit = style == csDropDown || style == csSimple;
    setEditable(edit);
    if (edit) {
        vcl::Connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) { userEdited(t); });
        // NoInsert keeps Enter from adding typed text to the items, which would break their match
        // with m_values by index.
        setInsertPolicy(QComboBox::NoInsert);
    }
    SyncEditReadOnly();
    FieldValueChanged();
}

void TDBValueComboBox::SetDataSource(db::TDataSource* source)
{
    m_link->SetDataSource(source);
    FieldValueChanged();
    SyncEditReadOnly();
}

db::TDataSource* TDBValueComboBox::DataSource() const { return m_link->DataSource(); }

void TDBValueComboBox::SetDataField(const QString& name)
{
    m_dataField = vcl::cut(name, 255);
    FieldValueChanged();
}

bool TDBValueComboBox::ReadOnly() const { return m_link->ReadOnly; }

void TDBValueComboBox::SetReadOnly(bool readOnly)
{
    m_link->ReadOnly = readOnly;
    SyncEditReadOnly();
}

db::TField* TDBValueComboBox::Field() const { return m_link->field(); }

QStringList TDBValueComboBox::Items() const
{
    QStringList items;
    for (int i = 0; i < count(); ++i)
        items << itemText(i);
    return items;
}

void TDBValueComboBox::SetItems(const QStringList& items)
{
    m_showing = true;
    clear();
    addItems(items);
    m_showing = false;
    FieldValueChanged();
}

void TDBValueComboBox::SetValues(const QStringList& values)
{
    m_values = values;
    FieldValueChanged();
}

// The key is looked up in m_values, the first match winning, and its index is applied to the
// items. With values 10, 20 and items Red, Green, the key 20 shows Green; if only Red is listed,
// index 1 is not below the count and the box shows nothing.
void TDBValueComboBox::SelectByValue(const QString& value)
{
    int index = -1;
    if (!value.isEmpty())
        for (int i = 0; i < m_values.size(); ++i)
            if (m_values[i].compare(value, Qt::CaseInsensitive) == 0) {
                index = i;
                break;
            }
    m_showing = true;
    setCurrentIndex(index < count() ? index : -1);
    if (isEditable())
        setEditText(index >= 0 && index < count() ? itemText(index) : QString());
    m_showing = false;
}

// In an editable box the text decides, not the current index, which may still point to the earlier
// choice. With items Red, Green and values 10, 20, the text "green" gives index 1 and the key 20;
// "Blue" gives -1 and an empty key.
QString TDBValueComboBox::SelectedValue(const QString& text)
{
    int index = currentIndex();
    if (isEditable()) {
        index = -1;
        if (!text.isEmpty())
            for (int i = 0; i < count(); ++i)
                if (itemText(i).compare(text, Qt::CaseInsensitive) == 0) {
                    index = i;
                    break;
                }
        m_showing = true;
        setCurrentIndex(index);
        // Setting the index can replace the text with the item's own spelling, or clear it for -1,
        // so the text is put back as typed.
        setEditText(text);
        m_showing = false;
    }
    return index >= 0 && index < m_values.size() ? m_values[index] : QString();
}

void TDBValueComboBox::FieldValueChanged()
{
    db::TField* f = m_link->field();
    SelectByValue(f ? f->AsString() : QString());
}

void TDBValueComboBox::StoreSelectedValue()
{
    // Text that matches no item stores an empty string in the field.
    if (db::TField* f = m_link->field())
        f->SetAsString(SelectedValue(currentText()));
}

void TDBValueComboBox::SyncEditReadOnly()
{
    if (isEditable() && lineEdit())
        lineEdit()->setReadOnly(!m_link->Editing());
}

bool TDBValueComboBox::startEdit()
{
    // A dataset that cannot be changed simply stays as it is: the box refuses the change.
    db::TDataSet* ds = m_link->Active() ? m_link->DataSet() : nullptr;
    if (!ds || !m_link->field() || !ds->CanModify() || m_link->field()->ReadOnly())
        return false;
    m_link->m_starting = true;
    try {
        m_link->Edit();
    } catch (...) {
        // Reset before rethrowing: left set, the flag would make the link ignore every later
        // RecordChanged until another edit is started.
        m_link->m_starting = false;
        throw;
    }
    m_link->m_starting = false;
    return m_link->Editing();
}

bool TDBValueComboBox::fieldAccepts(const QString& ch) const
{
    db::TField* f = m_link->field();
    if (!f || ch.isEmpty())
        return true;
    const QChar c = ch[0];
    switch (f->DataType()) {
    case db::ftInteger:
    case db::ftSmallint:
    case db::ftAutoInc:
        return c.isDigit() || c == u'+' || c == u'-';
    default:
        return true;
    }
}

void TDBValueComboBox::markModified()
{
    m_link->m_modified = true;
    if (OnChange)
        OnChange();
}

void TDBValueComboBox::userActivated(int)
{
    if (m_showing || m_keying) // a key's move is taken after the key
        return;
    const int chosen = currentIndex();
    if (!startEdit()) {
        // The choice is refused: the list closes and the field's value shows again.
        if (m_style != csSimple)
            hidePopup();
        FieldValueChanged();
        return;
    }
    // An edit started on an empty dataset shows the new row's values: the choice goes on.
    if (currentIndex() != chosen) {
        m_showing = true;
        setCurrentIndex(chosen);
        m_showing = false;
    }
    markModified();
}

void TDBValueComboBox::userEdited(const QString& text)
{
    if (m_showing)
        return;
    if (!startEdit()) {
        FieldValueChanged();
        return;
    }
    // Starting the edit can run code that shows the field again; what was typed is then put back.
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
    markModified();
}

void TDBValueComboBox::TypeCharacter(const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    keyPressEvent(&press);
}

void TDBValueComboBox::showPopup()
{
    // Only a false result from Guard keeps the list closed. A refused edit still opens it, and the
    // choice is then turned down in userActivated.
    if (!vcl::Guard([this] { startEdit(); }))
        return;
    QComboBox::showPopup();
}

void TDBValueComboBox::hidePopup()
{
    QComboBox::hidePopup();
    if (!m_link->Editing())
        FieldValueChanged();
}

void TDBValueComboBox::keyPressEvent(QKeyEvent* event)
{
    if (OnKeyDown) {
        bool handled = false;
        OnKeyDown(event, handled);
        if (handled)
            return;
    }
    const int key = event->key();
    const QString text = event->text();
    const bool printable = !text.isEmpty() && text[0].unicode() >= 32 && text[0].unicode() != 127;
    if (key == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        FieldValueChanged();
        m_link->m_modified = false;
        if (isEditable())
            lineEdit()->selectAll();
        if (OnEscape)
            vcl::Guard([this] { OnEscape(); });
        return;
    }
    // What is typed into an edit part becomes the text that is looked up among the names, so the
    // field's characters apply to it; without an edit part a typed character chooses the entry
    // whose name begins with what was typed, whatever the key's type.
    if (printable && isEditable() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
        !fieldAccepts(text)) {
        win::MessageBeep();
        return;
    }
    const bool moves = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown ||
                       key == Qt::Key_Home || key == Qt::Key_End;
    const bool changes = moves || printable || key == Qt::Key_Backspace ||
                         (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut));
    if (changes && !startEdit()) {
        // Without an edit the selection cannot move.
        if (moves || !isEditable())
            return;
    }
    const int before = currentIndex();
    m_keying = true;
    QComboBox::keyPressEvent(event);
    m_keying = false;
    if (currentIndex() != before && m_link->Editing())
        markModified();
}

void TDBValueComboBox::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    if (event->reason() != Qt::PopupFocusReason && OnEnter)
        vcl::Guard([this] { OnEnter(); });
}

void TDBValueComboBox::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason)
        return;
    const bool stored = vcl::Guard([this] {
        // The dataset tells its links one after another: the focus may leave (the box hidden
        // by another link's handler) while the dataset closes and before this link has heard
        // that no record is being edited any more; such a record takes no choice.
        const db::TDataSet* ds = m_link->DataSet();
        if (m_link->Editing() && ds && (ds->State() == db::dsEdit || ds->State() == db::dsInsert))
            m_link->UpdateRecord();
    });
    if (!stored) {
        if (isEditable())
            lineEdit()->selectAll();
        setFocus();
        return;
    }
    if (OnExit)
        vcl::Guard([this] { OnExit(); });
}

} // namespace components
