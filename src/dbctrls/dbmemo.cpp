/*
 * Keeps a plain-text editor and one dataset field in step through the callbacks of m_link. Showing
 * the field replaces the text while m_showing is set, which lets the change handler tell this from
 * typing. A user's change first puts the row into editing and then sets m_modified; updateData
 * writes only when that flag is set, and both showing and writing clear it.
 */
#include "dbmemo.h"

#include "db/dataset.h"
#include "db/field.h"
#include "vcl/guard.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>

namespace dbctrls {

namespace {

// The editor's text uses LF alone; the field keeps CR LF.
QString toShown(QString stored)
{
    // The pair must go first: with lone CRs replaced before it, one CR LF would become two line
    // ends.
    stored.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    stored.replace(u'\r', u'\n');
    return stored;
}

} // namespace

TDBMemo::TDBMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabChangesFocus(false);
    m_link.OnShow = [this] { showField(); };
    m_link.OnUpdate = [this] { updateData(); };
    m_link.OnBind = [this] { bind(); };
    vcl::Connect(document(), &QTextDocument::contentsChanged, this, [this] { contentsChangedByUser(); });
    bind();
}

TDBMemo::~TDBMemo()
{
    // m_link is destroyed after this body, so its callbacks are emptied here and cannot reach a
    // half-destroyed memo.
    m_link.OnShow = nullptr;
    m_link.OnUpdate = nullptr;
    m_link.OnBind = nullptr;
}

void TDBMemo::SetDataSource(db::TDataSource* source)
{
    m_link.SetDataSource(source);
    m_link.Bind();
    showField();
}

void TDBMemo::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    m_link.ReadOnly = readOnly;
    bind();
}

void TDBMemo::bind()
{
    setReadOnly(!m_link.CanModify());
}

QString TDBMemo::Text() const
{
    QString text = toPlainText();
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

void TDBMemo::showField()
{
    const QString value = m_link.Field() ? toShown(m_link.Field()->AsString()) : QString();
    m_showing = true;
    // Setting an equal text would still reset the caret and the undo history, so it is skipped.
    if (toPlainText() != value)
        setPlainText(value);
    m_showing = false;
    m_modified = false;
}

bool TDBMemo::StartEdit()
{
    if (!m_link.CanModify())
        return false;
    return m_link.StartEdit();
}

bool TDBMemo::InsertText(const QString& text)
{
    // Editing starts before the insertion, so contentsChangedByUser finds the row in edit and only
    // sets m_modified.
    if (!StartEdit())
        return false;
    setFocus();
    textCursor().insertText(toShown(text));
    return true;
}

void TDBMemo::contentsChangedByUser()
{
    if (m_showing)
        return;
    if (!m_link.Field())
        return;
    if (!m_link.Editing()) {
        bool editing = false;
        try {
            editing = StartEdit();
        } catch (...) {
            // The refused change is already in the editor; showing the field again removes it
            // before the exception goes on.
            showField();
            throw;
        }
        if (!editing) {
            showField();
            return;
        }
    }
    m_modified = true;
}

void TDBMemo::updateData()
{
    if (!m_link.Field() || !m_modified)
        return;
    const QString text = Text();
    if (m_link.Field()->AsString() != text)
        m_link.Field()->SetAsString(text);
    m_modified = false;
}

void TDBMemo::insertFromMimeData(const QMimeData* source)
{
    // Pasted text comes in with LF line ends, whatever the clipboard held.
    if (source->hasText()) {
        textCursor().insertText(toShown(source->text()));
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}

void TDBMemo::keyPressEvent(QKeyEvent* event)
{
    // Escape after a change shows the field's value again, as the data-aware edit does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_modified) {
        // showField clears m_modified, so a second Escape goes to the base class.
        showField();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TDBMemo::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (m_modified && m_link.Editing())
        vcl::Guard([this] { m_link.UpdateRecord(); });
}

} // namespace dbctrls
