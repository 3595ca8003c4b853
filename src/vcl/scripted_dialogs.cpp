/*
 * Stands in for the real dialogs by taking answers from two queues, one for message boxes and one
 * for file dialogs. Tests push answers first, run the code, then look at Boxes, FileDialogs and
 * Unexpected. Both kinds of request are recorded with the answer given, whether it came from a
 * queue or from the fallback.
 */
#include "scripted_dialogs.h"

#include <QCursor>
#include <QGuiApplication>

namespace vcl {

namespace {

int resultOf(TMsgDlgBtn b)
{
    switch (b) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    }
    return mrNone;
}

bool offers(TMsgDlgButtons buttons, int result)
{
    for (TMsgDlgBtn b : {mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore})
        if (buttons.testFlag(b) && resultOf(b) == result)
            return true;
    return false;
}

Qt::CursorShape screenCursor()
{
    // The override cursor belongs to QGuiApplication, so a program without one reports the arrow.
    const QCursor* c = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::overrideCursor() : nullptr;
    return c ? c->shape() : Qt::ArrowCursor;
}

} // namespace

void ScriptedDialogs::PushAnswer(int modalResult)
{
    m_answers.push_back(modalResult);
}

void ScriptedDialogs::PushFile(const QString& path, int filterIndex)
{
    m_files.push_back({true, path, filterIndex});
}

void ScriptedDialogs::PushCancel()
{
    m_files.push_back({false, QString(), 0});
}

void ScriptedDialogs::Reset()
{
    // OnUnexpected is kept, so a test's callback outlasts a reset.
    Boxes.clear();
    FileDialogs.clear();
    Unexpected = false;
    m_answers.clear();
    m_files.clear();
}

QStringList ScriptedDialogs::Texts() const
{
    QStringList texts;
    for (const Box& b : Boxes)
        texts.append(b.Text);
    return texts;
}

void ScriptedDialogs::unexpected(const QString& what)
{
    Unexpected = true;
    if (OnUnexpected)
        OnUnexpected(what);
}

int ScriptedDialogs::ShowMessageBox(const MessageRequest& r)
{
    Box box{r.Type, r.Caption, r.Text, r.Buttons, r.HelpCtx, mrNone, screenCursor()};
    // A box with OK alone, or with no buttons at all, leaves the queue untouched.
    if (r.Buttons == mbOK || !r.Buttons) {
        box.Answer = mrOk;
    } else if (m_answers.empty() || !offers(r.Buttons, m_answers.front())) {
        // Yes/No gives mrNo, Yes/No/Cancel gives mrCancel, and Abort/Retry/Ignore gives mrAbort.
        // Other sets fall to mrCancel, even when they have no Cancel button.
        box.Answer = r.Buttons.testFlag(mbNo) && !r.Buttons.testFlag(mbCancel) ? mrNo
                     : r.Buttons.testFlag(mbAbort)                              ? mrAbort
                                                                                : mrCancel;
        // Built before the queue is popped, because the text quotes its front entry.
        const QString why = m_answers.empty() ? QStringLiteral("no answer queued")
                                              : QStringLiteral("queued answer %1 is not a button of it").arg(m_answers.front());
        // The unfitting answer is dropped, so the next box gets the entry after it.
        if (!m_answers.empty())
            m_answers.pop_front();
        // Recorded before unexpected() runs, so the callback already finds this box in Boxes.
        Boxes.append(box);
        unexpected(QStringLiteral("message box \"%1\" (%2): %3").arg(r.Text, r.Caption, why));
        return box.Answer;
    } else {
        box.Answer = m_answers.front();
        m_answers.pop_front();
    }
    Boxes.append(box);
    return box.Answer;
}

FileAnswer ScriptedDialogs::ShowFileDialog(const FileRequest& r)
{
    FileAnswer answer{false, QString(), r.FilterIndex};
    if (m_files.empty()) {
        FileDialogs.append({r, answer});
        unexpected(QStringLiteral("file dialog \"%1\": no answer queued").arg(r.Title));
        return answer;
    }
    answer = m_files.front();
    m_files.pop_front();
    // 0 stands for "not given", so the request's own filter index is returned, also after
    // PushCancel.
    if (answer.FilterIndex == 0)
        answer.FilterIndex = r.FilterIndex;
    FileDialogs.append({r, answer});
    return answer;
}

} // namespace vcl
