#pragma once
// The dialogs service for tests: answers from queues the test fills and records every box and
// file dialog shown. It never blocks: a box or dialog that finds no answer queued is recorded,
// answered with Cancel (or No), and sets Unexpected.
#include "dialogs.h"

#include <QList>

#include <deque>
#include <functional>

namespace vcl {

class ScriptedDialogs : public Dialogs {
public:
    struct Box {
        TMsgDlgType Type;
        QString Caption;
        QString Text;
        TMsgDlgButtons Buttons;
        int HelpCtx;
        int Answer;
        Qt::CursorShape Cursor; // the screen cursor while the box was up
    };
    struct FileDialog {
        FileRequest Request;
        FileAnswer Answer;
    };

    // The next box with a choice answers this modal result. A box whose only button is OK needs
    // no answer and takes none from the queue.
    void PushAnswer(int modalResult);
    // The next file or folder dialog returns this path (and, when given, this filter index)...
    void PushFile(const QString& path, int filterIndex = 0);
    // ...or is cancelled.
    void PushCancel();

    // Forgets the records and the queues.
    void Reset();
    int PendingAnswers() const { return int(m_answers.size()); }
    int PendingFiles() const { return int(m_files.size()); }

    // The texts of the boxes, in order.
    QStringList Texts() const;

    QList<Box> Boxes;
    QList<FileDialog> FileDialogs;
    // Set by a box or dialog that found no fitting answer; the description goes to OnUnexpected.
    bool Unexpected = false;
    std::function<void(const QString& what)> OnUnexpected;

    int ShowMessageBox(const MessageRequest& request) override;
    FileAnswer ShowFileDialog(const FileRequest& request) override;

private:
    void unexpected(const QString& what);

    std::deque<int> m_answers;
    std::deque<FileAnswer> m_files;
};

} // namespace vcl
