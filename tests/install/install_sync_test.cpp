// The installed file reaches the disk before it takes the old one's place. This test program
// defines fsync, fdatasync and rename itself, so that the version library's calls come here; each
// is noted while a test listens and then handed to the C library's own.
#include "install_fixture.h"

#include "install/install_dialog.h"
#include "support/scripted.h"

#include <QFileInfo>

#include <dlfcn.h>
#include <mutex>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::mutex callsLock;
bool listening = false;
std::vector<std::string> calls; // "sync <file name>", "rename <file name> <file name>"

std::string fileName(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string fileNameOf(int fd)
{
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    return n < 0 ? std::string("?") : fileName(std::string(target, size_t(n)));
}

void note(const std::string& call)
{
    const std::lock_guard guard(callsLock);
    if (listening)
        calls.push_back(call);
}

template <typename F>
F libc(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int fsync(int fd)
{
    note("sync " + fileNameOf(fd));
    return libc<int (*)(int)>("fsync")(fd);
}

extern "C" int fdatasync(int fd)
{
    note("sync " + fileNameOf(fd));
    return libc<int (*)(int)>("fdatasync")(fd);
}

extern "C" int rename(const char* from, const char* to) __THROW
{
    note("rename " + fileName(from) + " " + fileName(to));
    return libc<int (*)(const char*, const char*)>("rename")(from, to);
}

namespace {

class InstallSync : public support::InstallerTest {
protected:
    InstallSync() { setListening(true); }
    ~InstallSync() override { setListening(false); }

    static void setListening(bool on)
    {
        const std::lock_guard guard(callsLock);
        listening = on;
        calls.clear();
    }
    static std::vector<std::string> Calls()
    {
        const std::lock_guard guard(callsLock);
        return calls;
    }
};

TEST_F(InstallSync, TheTemporaryCopyIsSyncedBeforeItReplacesTheFile)
{
    Script("[Default]\nFileCount=1\n[Groups]\nMain=%\n[Main]\nprog=0\n");
    Source("prog", "new program");
    support::WriteFile(Dest() + "/prog", "old program");
    Dialog().DoInstall(Dist(), Dest());
    ASSERT_EQ(support::Scripted().Texts(), QStringList{"Install completed."});
    ASSERT_EQ(support::ReadFile(Dest() + "/prog"), "new program");

    const std::vector<std::string> seen = Calls();
    std::string temporary;
    size_t renamedAt = 0;
    for (size_t i = 0; i < seen.size(); ++i) {
        const std::string& c = seen[i];
        if (c.rfind("rename ", 0) == 0 && c.size() > 12 && c.compare(c.size() - 5, 5, " prog") == 0) {
            temporary = c.substr(7, c.size() - 12);
            renamedAt = i;
        }
    }
    ASSERT_FALSE(temporary.empty()) << "the file was not put in place by a rename";
    const std::vector<std::string> before(seen.begin(), seen.begin() + std::ptrdiff_t(renamedAt));
    EXPECT_NE(std::find(before.begin(), before.end(), "sync " + temporary), before.end())
        << temporary << " was renamed over prog without being synced first";
}

} // namespace
