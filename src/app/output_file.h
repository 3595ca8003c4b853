#pragma once
// A page's output file. The new page goes to a temporary file in the target's folder, which
// takes the target's place only when the page is complete, so a failed page, a full disk or a
// killed program leaves the page that was there before.
#include <QFile>
#include <QString>

namespace app {

// Why a write to the file failed. A short write (a full disk, a file-size limit) gives the
// device no reason of its own; then the system's, systemError (errno), is given.
QString WriteErrorText(const QFileDevice& file, int systemError);

class TOutputFile : public QFile {
public:
    TOutputFile() = default;
    ~TOutputFile() override;

    // Checks that the target can be created or written, as opening it for writing would, and
    // opens the new content for writing. False, with ErrorText set, when it cannot.
    bool OpenFor(const QString& target);
    // The file that Commit replaces, as given to OpenFor.
    const QString& Target() const { return m_target; }
    // Why the last OpenFor failed, in the system's words ("Permission denied").
    const QString& ErrorText() const { return m_error; }

    // Puts the new content in the target's place. Raises EInOutError naming the file and the cause.
    void Commit();
    // Drops the new content; the target stays as it was. Also done when the object goes.
    void Discard() noexcept;

private:
    [[noreturn]] void fail(const QString& cause);
    void clearState() noexcept;

    QString m_target;
    QString m_final; // the target with its links followed: the file that is replaced
    QString m_temp;  // a named temporary file, when the folder takes no anonymous one
    bool m_anonymous = false;
    bool m_direct = false;          // written in place: not a regular file, or a folder we may not write
    bool m_createdByCheck = false;  // the check made an empty target that did not exist
    QString m_error;
};

} // namespace app
