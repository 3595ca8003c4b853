/*
 * Resolves a remote target into an upload URL and sends one local file there with libcurl.
 * ResolveTarget works on the text alone and reports a refusal in Target::error. Run calls it
 * first, then checks the local file, the target's error and the login file, and only then creates
 * the curl handle. The file, the handle and the strings live in Run, and progress goes from
 * libcurl through reportProgress to the caller's function. Each way out of Run is a Result with an
 * exit code and a message.
 */
#include "upload.h"

#include <curl/curl.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ws_ftp {

namespace {

// Maps A to Z only, whatever the locale, so "SFTP" and "sftp" compare equal as schemes.
std::string lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// "/web/a.htm" gives "a.htm", a path without "/" is returned whole, and one that ends in "/" gives
// an empty name.
std::string baseName(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Percent-encodes each segment of a path, keeping the "/" between them.
std::string escapePath(const std::string& path)
{
    std::string out;
    std::string segment;
    // Each segment is escaped on its own because curl_easy_escape would turn a "/" into "%2F". "/a
    // b/c" comes out as "/a%20b/c".
    auto flush = [&] {
        if (char* e = curl_easy_escape(nullptr, segment.c_str(), int(segment.size()))) {
            out += e;
            curl_free(e);
        }
        segment.clear();
    };
    for (char c : path) {
        if (c == '/') {
            flush();
            out += '/';
        } else {
            segment += c;
        }
    }
    flush();
    return out;
}

// A typed URL path as libcurl is to take it: "%" and two hex digits stay an escape; "#" and "?"
// (an upload has no fragment or query, and libcurl would drop what follows), a blank, a "%"
// that starts no escape and every other byte a URL cannot hold are escaped, so the remote file
// takes the name as it was typed.
std::string escapeTypedPath(const std::string& path)
{
    static const char* const kept = "-._~!$&'()*+,;=:@/";
    auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    std::string out;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        const auto u = static_cast<unsigned char>(c);
        // isalnum follows the locale, so bytes from 0x80 up are ruled out here and end up escaped.
        if (std::isalnum(u) && u < 0x80) {
            out += c;
        } else if (c == '%' && i + 2 < path.size() && hex(path[i + 1]) && hex(path[i + 2])) {
            // Just the "%" is copied; its two digits pass as alphanumerics in the next rounds.
            // "a%20b" stays as it is, while "100%" becomes "100%25".
            out += c;
        } else if (c != '\0' && std::strchr(kept, c)) {
            // strchr also finds the terminating zero of its string, so without the test for '\0' a
            // zero byte would pass as kept.
            out += c;
        } else {
            static const char digits[] = "0123456789ABCDEF";
            out += '%';
            out += digits[u >> 4];
            out += digits[u & 15];
        }
    }
    return out;
}

Target fail(std::string why)
{
    Target t;
    t.error = std::move(why);
    return t;
}

constexpr const char* netrcHint = "put the login in ~/.netrc";

// Host keys must match ~/.ssh/known_hosts; an unknown or changed key is refused.
int checkHostKey(CURL*, const curl_khkey*, const curl_khkey*, curl_khmatch match, void*)
{
    return match == CURLKHMATCH_OK ? CURLKHSTAT_FINE : CURLKHSTAT_REJECT;
}

// The caller's false becomes 1, and a nonzero return makes curl_easy_perform end with
// CURLE_ABORTED_BY_CALLBACK, which Run reports as a cancelled upload.
int reportProgress(void* data, curl_off_t, curl_off_t, curl_off_t total, curl_off_t sent)
{
    return (*static_cast<const Progress*>(data))(sent, total) ? 0 : 1;
}

// An empty HOME counts as unset, and the user database is asked instead. The result may still be
// empty, which Run has to allow for.
std::string homeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return std::string();
}

// unique_ptr calls its deleter only for a non-null pointer, so neither deleter tests for null.
struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

Target ResolveTarget(const std::string& remote, const std::string& localFile)
{
    if (remote.empty())
        return fail("no remote target given");
    const std::string name = baseName(localFile);
    const auto scheme = remote.find("://");
    if (scheme != std::string::npos) {
        const std::string kind = lower(remote.substr(0, scheme));
        if (kind != "ftp" && kind != "ftps" && kind != "sftp")
            return fail("unsupported remote target \"" + remote + "\": use ftp://, ftps:// or sftp://");
        const std::string rest = remote.substr(scheme + 3);
        const std::string authority = rest.substr(0, rest.find('/'));
        // The search stops at the first "/", so an "@" in the path is still accepted.
        if (authority.find('@') != std::string::npos)
            return fail(std::string("a login in the remote target is not accepted: ") + netrcHint);
        Target t;
        // The port is cut off for the messages: "host:2121" gives "host", while the URL keeps the
        // whole authority.
        t.host = authority.substr(0, authority.rfind(':') == std::string::npos ? authority.size() : authority.rfind(':'));
        if (t.host.empty())
            return fail("no host in remote target \"" + remote + "\"");
        const auto pathStart = rest.find('/');
        t.url = remote.substr(0, scheme + 3) + authority + '/';
        if (pathStart != std::string::npos)
            t.url += escapeTypedPath(rest.substr(pathStart + 1));
        // The local name is no typed URL, so a "%" in it is escaped even before two hex digits:
        // "a%20b" is sent as "a%2520b".
        if (t.url.back() == '/')
            t.url += escapePath(name);
        return t;
    }
    const auto colon = remote.find(':');
    const auto slash = remote.find('/');
    // A "/" before the colon makes the colon part of a path, so "web/a:b" names no host.
    if (colon == std::string::npos || colon == 0 || (slash != std::string::npos && slash < colon))
        return fail("no host in remote target \"" + remote + "\"");
    // "user@host:/dir", also with a password: an "@" before the path.
    if (remote.substr(0, slash).find('@') != std::string::npos)
        return fail(std::string("a login in the remote target is not accepted: ") + netrcHint);
    Target t;
    t.host = remote.substr(0, colon);
    std::string path = remote.substr(colon + 1);
    if (path.empty() || path.back() == '/')
        path += name;
    // "%2F" makes the path start at the server's root rather than at the login folder.
    t.url = "ftp://" + t.host + "/" + (path.front() == '/' ? "%2F" + escapePath(path.substr(1)) : escapePath(path));
    return t;
}

Result Run(const std::vector<std::string>& args, const Progress& progress)
{
    if (args.empty() || args.size() > 2 || args[0].rfind("local:", 0) != 0)
        return {2, "usage: ws_ftp.exe [--quiet] local:<file> <remote target>"};
    const std::string local = args[0].substr(6);
    // The target's error waits until the file has been checked, so when both are wrong the file is
    // reported.
    const Target target = ResolveTarget(args.size() == 2 ? args[1] : std::string(), local);

    struct stat st {};
    // An empty name skips stat, so errno says nothing about it and the fixed text is used.
    if (local.empty() || ::stat(local.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return {1, "cannot read local file \"" + local + "\": " + (local.empty() || errno == 0 ? "no such file" : std::strerror(errno))};
    // Declared before the curl handle, the file is closed after the handle that reads from it is
    // cleaned up.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(local.c_str(), "rb"));
    if (!file)
        return {1, "cannot read local file \"" + local + "\": " + std::strerror(errno)};
    if (!target.error.empty())
        return {1, target.error};

    const std::string home = homeFolder();
    // SFTP hosts are checked against ~/.ssh/known_hosts, always: without the file nothing is known.
    if (home.empty() && lower(target.url).rfind("sftp:", 0) == 0)
        return {1, "cannot check the identity of " + target.host + ": no home folder for ~/.ssh/known_hosts"};
    // As the standard FTP clients do, a login file that others can read or change is not used.
    const std::string netrc = home + "/.netrc";
    // Any group or other bit stops the run: mode 0600 passes, 0644 does not. A login file that
    // does not exist passes too.
    if (struct stat ns {}; !home.empty() && ::stat(netrc.c_str(), &ns) == 0 && (ns.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return {1, netrc + " can be read or changed by others: make it private with chmod 600 " + netrc};

    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        return {1, "cannot start libcurl"};
    // Zeroed, so that an empty first byte after the transfer means libcurl left no detail and
    // curl_easy_strerror is used.
    char errors[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, target.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp,ftps,sftp");
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    // With no read callback set, libcurl reads from this FILE itself.
    curl_easy_setopt(c, CURLOPT_READDATA, file.get());
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(st.st_size));
    curl_easy_setopt(c, CURLOPT_NETRC, long(CURL_NETRC_OPTIONAL));
    if (!home.empty())
        curl_easy_setopt(c, CURLOPT_NETRC_FILE, netrc.c_str());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errors);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    // A stalled transfer ends instead of hanging: less than one byte a second for a minute.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    const std::string knownHosts = home + "/.ssh/known_hosts";
    curl_easy_setopt(c, CURLOPT_SSH_KNOWNHOSTS, knownHosts.c_str());
    curl_easy_setopt(c, CURLOPT_SSH_KEYFUNCTION, checkHostKey);
    // An empty function leaves libcurl's progress calls off, as they are by default. The pointer
    // to it holds because curl_easy_perform returns only when the transfer is over.
    if (progress) {
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, reportProgress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &progress);
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    }

    const CURLcode rc = curl_easy_perform(c);
    if (rc == CURLE_OK)
        return {0, "sent \"" + local + "\" to " + target.url};
    const std::string detail = errors[0] ? std::string(errors) : std::string(curl_easy_strerror(rc));
    switch (rc) {
    case CURLE_LOGIN_DENIED:
        return {1, "login refused by " + target.host + ": check its entry in ~/.netrc"};
    case CURLE_COULDNT_RESOLVE_HOST:
        return {1, "cannot find the host " + target.host};
    case CURLE_COULDNT_CONNECT:
        return {1, "cannot connect to " + target.host + ": " + detail};
    case CURLE_ABORTED_BY_CALLBACK:
        return {1, "upload to " + target.url + " cancelled"};
    case CURLE_PEER_FAILED_VERIFICATION:
        return {1, "the identity of " + target.host + " could not be verified: " + detail};
    default:
        return {1, "upload to " + target.url + " failed: " + detail};
    }
}

} // namespace ws_ftp
