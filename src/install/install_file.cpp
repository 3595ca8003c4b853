// InstallFile: one file of the script through the version library, with its block in the log.
#include "install_dialog.h"

#include "install_paths.h"
#include "vcl/dialogs.h"
#include "vcl/exceptions.h"
#include "win/ver.h"

#include <QFile>
#include <QFileInfo>

namespace install {

namespace {

// The version library's texts: paths are used whole, so the buffers hold any path the system has.
constexpr uint16_t kBufferSize = 4096;

constexpr uint32_t kSharing = win::VIF_FILEINUSE | win::VIF_ACCESSVIOLATION | win::VIF_SHARINGVIOLATION;
constexpr uint32_t kCannotReadWrite = win::VIF_CANNOTCREATE | win::VIF_CANNOTREADSRC | win::VIF_CANNOTREADDST;
constexpr uint32_t kHandled = win::VIF_TEMPFILE | win::VIF_WRITEPROT | kSharing | win::VIF_OUTOFSPACE
                              | kCannotReadWrite | win::VIF_OUTOFMEMORY;

const QString kStars = QStringLiteral("*************");

// The log, opened for one call: appended to, created with its header.
class InstallLog {
public:
    InstallLog() : m_file(InstallLogPath())
    {
        const bool existed = m_file.exists();
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append))
            fail();
        if (!existed)
            for (const char* line : {"FileName", "WinDir", "AppDir", "CurDir", "DestDir", "SrcDir", ""})
                Write(QString::fromLatin1(line));
    }

    void Write(const QString& line)
    {
        const QByteArray bytes = line.toUtf8() + "\r\n";
        if (m_file.write(bytes) != bytes.size())
            fail();
    }

    void Close()
    {
        if (!m_file.flush())
            fail();
        m_file.close();
    }

private:
    [[noreturn]] void fail()
    {
        throw vcl::EInOutError(QStringLiteral("Cannot write the install log %1: %2").arg(m_file.fileName(), m_file.errorString()));
    }

    QFile m_file;
};

// What the user is told when the library answers something the install cannot act on; true when
// it counts as an error. A copy kept in place (newer, or data without a version) is no error.
bool explainUnhandled(uint32_t r, const QString& name, const QString& curDir, const QString& installed)
{
    if (r & win::VIF_SRCOLD) {
        const QString why = win::GetFileVersion(installed).isEmpty() ? QStringLiteral("the installed copy is kept.")
                                                                     : QStringLiteral("the installed copy is newer and is kept.");
        vcl::MessageDlg(name + QStringLiteral(" was not installed: ") + why, vcl::mtInformation, vcl::mbOK);
        return false;
    }
    QString text;
    if (r & win::VIF_CANNOTDELETE)
        text = name + QStringLiteral(" was installed, but its old copy in ") + curDir + QStringLiteral(" could not be deleted.");
    else if (r & win::VIF_CANNOTRENAME)
        text = QStringLiteral("Could not install ") + name + QStringLiteral(": the new copy could not be put in place of the old one.");
    else if (r & win::VIF_BUFFTOOSMALL)
        text = QStringLiteral("Could not install ") + name + QStringLiteral(": its path is too long.");
    else if (r & win::VIF_WRITEPROT)
        text = QStringLiteral("Could not install ") + name + QStringLiteral(": the installed copy is write-protected and stays so.");
    else
        text = QStringLiteral("Could not install ") + name
               + QStringLiteral(": it does not match the installed copy (result 0x%1).").arg(r, 0, 16);
    vcl::MessageDlg(text, vcl::mtError, vcl::mbOK);
    return true;
}

} // namespace

void TfrmInstall::askAbortRetryIgnore(const QString& text, const QString& abortReason, uint32_t& result)
{
    const int answer = vcl::MessageDlg(text, vcl::mtError, vcl::mbAbortRetryIgnore);
    ++ErrorCount;
    if (answer == vcl::mrIgnore)
        result = 0; // no later check of the pass applies: the file is left as it is
    else if (answer == vcl::mrAbort)
        throw EInstallError(abortReason);
}

void TfrmInstall::InstallFile(const QString& source, const QString& name, const QString& destPath, int flag)
{
    InstallLog log;
    QString fileName = name, winDir, appDir, curDir, destDir, tmpFile, srcDir;
    appDir = RemoveBackslash(destPath.left(destPath.lastIndexOf(u'/') + 1));

    const auto writeBlock = [&] {
        for (const QString* line : {&fileName, &winDir, &appDir, &curDir, &destDir, &srcDir})
            log.Write(*line);
        log.Write(kStars);
        log.Close();
    };
    try {
        uint16_t curLen = kBufferSize, destLen = kBufferSize;
        const uint16_t found = Ver.FindFile(flag == 1 ? win::VFFF_ISSHAREDFILE : 0, fileName, winDir, appDir,
                                                curDir, curLen, destDir, destLen);
        if (found == win::VFF_FILEINUSE) {
            SetScreenCursor(Qt::ArrowCursor);
            vcl::ShowMessage(fileName + QStringLiteral(" is in use. Shut down other applications and start install again"));
            SetScreenCursor(Qt::WaitCursor);
            ++ErrorCount;
            throw EInstallError(QStringLiteral("File in use."));
        }
        srcDir = source;
        const uint16_t installFlags = flag == 0 ? win::VIFF_FORCEINSTALL | win::VIFF_DONTDELETEOLD
                                      : flag == 1 ? win::VIFF_DONTDELETEOLD
                                                  : 0;
        bool protectionCleared = false;
        uint32_t r = 0;
        do {
            uint16_t tmpLen = kBufferSize;
            r = Ver.InstallFile(installFlags, fileName, fileName, srcDir, destDir, curDir, tmpFile, tmpLen);
            SetScreenCursor(Qt::ArrowCursor);
            uint32_t unhandled = r & ~kHandled;
            if ((r & win::VIF_WRITEPROT) && unhandled == 0) {
                // Cleared once; protection that stays (the file is not ours to change) ends the file.
                // A copy that the library keeps anyway keeps its protection too.
                const QString path = destDir + fileName;
                if (protectionCleared || !QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner))
                    unhandled |= win::VIF_WRITEPROT;
                protectionCleared = true;
            }
            if (r & kSharing)
                askAbortRetryIgnore(QStringLiteral("Could not install ") + fileName
                                        + QStringLiteral(" due to sharing violoations.\r\n Shut down other applications and try again"),
                                    QStringLiteral("File in use."), r);
            if (r & win::VIF_OUTOFSPACE) {
                vcl::ShowMessage(QStringLiteral("Out of space"));
                ++ErrorCount;
                throw EInstallError(QStringLiteral("Out of space"));
            }
            if (r & kCannotReadWrite)
                askAbortRetryIgnore(QStringLiteral("Could not install ") + fileName, QStringLiteral("Cannot read write/file"), r);
            if (r & win::VIF_OUTOFMEMORY) {
                vcl::ShowMessage(QStringLiteral("Out of memory"));
                ++ErrorCount;
                throw EInstallError(QStringLiteral("Out of memory."));
            }
            if (r & win::VIF_TEMPFILE)
                QFile::remove(destDir + tmpFile);
            // Answers the install cannot act on would come back on every pass: the file ends here.
            if (r != 0 && unhandled != 0) {
                // The copy the library compared with: the one the search found, else the destination's.
                const QString installed = (curDir.isEmpty() ? destDir : curDir) + fileName;
                if (explainUnhandled(unhandled, fileName, curDir, installed))
                    ++ErrorCount;
                r = 0;
            }
            SetScreenCursor(Qt::WaitCursor);
        } while (r != 0);
    } catch (...) {
        writeBlock();
        throw;
    }
    writeBlock();
}

} // namespace install
