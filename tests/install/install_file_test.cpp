// InstallFile's answers to each result of the version library, with a library that answers from
// a script: every box, the error count, the temporary copies and how often it tries.
#include "install_fixture.h"

#include "install/install_dialog.h"
#include "support/scripted.h"
#include "vcl/dialogs.h"
#include "win/ver.h"

#include <QDir>

#include <deque>

namespace {

using namespace win;
using support::Scripted;

using namespace support::final_messages;
// Boxes are compared by their whole text, line break included, so these two strings must match the
// installer's wording character for character. f is the single file that the script of the test
// installs.
const QString kSharing = QStringLiteral("Could not install f due to sharing violoations.\r\n Shut down other applications and try again");
const QString kCannot = QStringLiteral("Could not install f");

// The library is replaced through the two hooks in Dialog().Ver. No real copying happens and the
// test writes no source file, so the outcome of a run depends on the queued results alone.
class InstallFileAnswers : public support::InstallerTest {
protected:
    // Each installation answers the next result; a result with VIF_TEMPFILE leaves a temporary
    // copy in the destination folder.
    void Answer(std::deque<uint32_t> results)
    {
        // Kept in a member because the hooks run long after this method has returned and reach the
        // queue through this.
        m_results = std::move(results);
        // The folder /old/ given here as the place of the current copy is the one that the box of
        // the "old copy kept" case must name.
        Dialog().Ver.FindFile = [this](uint16_t, const QString&, const QString&, const QString&, QString& cur, uint16_t&,
                                       QString& dest, uint16_t&) {
            cur = QStringLiteral("/old/");
            dest = Dest() + u'/';
            return uint16_t(0);
        };
        Dialog().Ver.InstallFile = [this](uint16_t, const QString&, const QString&, const QString&, const QString& destDir,
                                          const QString&, QString& tmp, uint16_t&) {
            ++Calls;
            // An exhausted queue answers 0. One call too many therefore ends quietly as a success
            // and is noticed only by the count in Calls.
            const uint32_t r = m_results.empty() ? 0 : m_results.front();
            if (!m_results.empty())
                m_results.pop_front();
            if (r & VIF_TEMPFILE) {
                // The call number in the name tells which attempt left the copy: after Retry and
                // then Ignore, VIF1.tmp must be gone and VIF2.tmp must remain.
                tmp = QStringLiteral("VIF%1.tmp").arg(Calls);
                support::WriteFile(destDir + tmp, "temporary");
            }
            return r;
        };
    }
    // Everything in the destination except f itself, sorted by name so that the comparison does
    // not depend on the file system's order.
    QStringList Left() const
    {
        QStringList files = QDir(Dest()).entryList(QDir::Files, QDir::Name);
        files.removeAll(QStringLiteral("f"));
        return files;
    }

    // Counts the attempts of one case and numbers the temporary copies, so it has to go back to 0
    // before each case.
    int Calls = 0;

private:
    std::deque<uint32_t> m_results;
};

TEST_F(InstallFileAnswers, EveryResultGetsItsAnswer)
{
    struct Case {
        const char* what;
        std::deque<uint32_t> results;
        std::vector<int> answers;
        QStringList texts; // the boxes, the final one included
        int errors;
        int calls;
        QStringList left; // temporary copies left in the folder
    };
    // With the in-use and unreadable bits in one result, Retry at the first box leads on to the
    // second: two boxes, two errors, then a second call that answers 0. Ignore at the first box
    // ends the file at once: one error, one call, and VIF1.tmp stays.
    const Case cases[] = {
        {"sharing, Retry twice", {VIF_SHARINGVIOLATION | VIF_TEMPFILE, VIF_FILEINUSE | VIF_TEMPFILE, 0},
         {vcl::mrRetry, vcl::mrRetry}, {kSharing, kSharing, kSomeErrors}, 2, 3, {}},
        {"sharing, Retry then Ignore: the last temporary copy stays", {VIF_ACCESSVIOLATION | VIF_TEMPFILE, VIF_ACCESSVIOLATION | VIF_TEMPFILE},
         {vcl::mrRetry, vcl::mrIgnore}, {kSharing, kSharing, kSomeErrors}, 2, 2, {"VIF2.tmp"}},
        {"sharing and unreadable, Ignore: one box", {VIF_FILEINUSE | VIF_CANNOTREADSRC | VIF_TEMPFILE},
         {vcl::mrIgnore}, {kSharing, kSomeErrors}, 1, 1, {"VIF1.tmp"}},
        {"sharing and unreadable, Retry: both boxes", {VIF_FILEINUSE | VIF_CANNOTREADSRC | VIF_TEMPFILE, 0},
         {vcl::mrRetry, vcl::mrRetry}, {kSharing, kCannot, kSomeErrors}, 2, 2, {}},
        {"sharing, Abort", {VIF_SHARINGVIOLATION}, {vcl::mrAbort}, {kSharing, kAborted}, 1, 1, {}},
        {"cannot create, Abort", {VIF_CANNOTCREATE}, {vcl::mrAbort}, {kCannot, kAborted}, 1, 1, {}},
        {"out of space", {VIF_OUTOFSPACE}, {}, {"Out of space", kAborted}, 1, 1, {}},
        {"out of memory", {VIF_OUTOFMEMORY}, {}, {"Out of memory", kAborted}, 1, 1, {}},
        {"write protection cleared", {VIF_WRITEPROT | VIF_TEMPFILE, 0}, {}, {kCompleted}, 0, 2, {}},
        {"write protection that stays", {VIF_WRITEPROT | VIF_TEMPFILE, VIF_WRITEPROT | VIF_TEMPFILE}, {},
         {"Could not install f: the installed copy is write-protected and stays so.", kSomeErrors}, 1, 2, {}},
        {"cannot rename", {VIF_CANNOTRENAME | VIF_TEMPFILE}, {},
         {"Could not install f: the new copy could not be put in place of the old one.", kSomeErrors}, 1, 1, {}},
        {"mismatch", {VIF_MISMATCH | VIF_TEMPFILE}, {},
         {"Could not install f: it does not match the installed copy (result 0x2).", kSomeErrors}, 1, 1, {}},
        {"old copy kept", {VIF_CANNOTDELETE}, {},
         {"f was installed, but its old copy in /old/ could not be deleted.", kSomeErrors}, 1, 1, {}},
    };
    Script("[Default]\n[Groups]\nMain=%\n[Main]\nf=2\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Temporary copies that an earlier case left on purpose would otherwise turn up in Left().
        QDir(Dest()).removeRecursively();
        support::WriteFile(Dest() + "/f", "installed");
        Scripted().Reset();
        Calls = 0;
        Answer(c.results);
        // The answers must be queued before the run, since the boxes are answered inside
        // DoInstall.
        for (int a : c.answers)
            Scripted().PushAnswer(a);
        Dialog().DoInstall(Dist(), Dest());
        EXPECT_EQ(Scripted().Texts(), c.texts);
        // One dialog serves all the cases, so this also requires that each run starts counting
        // from zero.
        EXPECT_EQ(Dialog().ErrorCount, c.errors);
        EXPECT_EQ(Calls, c.calls);
        EXPECT_EQ(Left(), c.left);
        // An answer left over means that an expected box never came up.
        EXPECT_EQ(Scripted().PendingAnswers(), 0);
        // The hourglass gives way to the normal cursor while a box of the file is up.
        for (qsizetype i = 0; i + 1 < Scripted().Boxes.size(); ++i)
            EXPECT_EQ(Scripted().Boxes[i].Cursor, Qt::ArrowCursor) << Scripted().Boxes[i].Text.toStdString();
    }
}

} // namespace
