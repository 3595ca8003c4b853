#pragma once
// The text files the imports and exports write (reports of rejected lines, exported links and
// categories): created anew, each line in UTF-8 followed by CR LF, and every write checked to its
// end, the last buffered bytes included, so a full disk is reported instead of cutting the file.
#include <QByteArrayView>
#include <QFile>
#include <QString>

namespace links {

class TTextFile {
public:
    explicit TTextFile(const QString& path);
    ~TTextFile(); // closes without a word: the normal path calls Close

    TTextFile(const TTextFile&) = delete;
    TTextFile& operator=(const TTextFile&) = delete;

    // Creates the file, replacing one of that name; EInOutError "Cannot create file <path>".
    void Create();
    // Raise EInOutError "Cannot write to file <path>: <cause>" when the bytes cannot be written.
    void WriteLine(const QString& line);
    void Write(QByteArrayView bytes);
    // Writes out what is buffered, so that everything written so far is in the file.
    void Flush();
    // The bytes written so far.
    qint64 Size() const { return m_file.pos(); }
    // Closes the file keeping only its first size bytes (what was written after them is
    // dropped, also when it could not be written). Quiet: it is used on a path that has failed.
    void CloseAt(qint64 size) noexcept;
    // Writes out the rest and closes; raises when the rest, or the close, fails.
    void Close();
    bool IsOpen() const { return m_file.isOpen(); }
    QString FileName() const { return m_file.fileName(); }

private:
    [[noreturn]] void fail(int systemError);
    QFile m_file;
};

} // namespace links
