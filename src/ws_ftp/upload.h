#pragma once
// The FTP program's work: one local file uploaded to a remote target with libcurl. The login
// comes from ~/.netrc only; a target that carries one is refused, so that no password stands on
// a command line.
#include <functional>
#include <string>
#include <vector>

namespace ws_ftp {

struct Target {
    std::string url;   // the URL to upload to; empty when error is set
    std::string host;
    std::string error; // why the remote target is not one
};

// The upload URL for a remote target: "ftp://host/path", "ftps://host/path", "sftp://host/path",
// or "host:/path" (FTP). A target that ends in "/" gets the local file's name appended. A URL's
// path keeps its "%" escapes; a "host:/path" holds the path as it is.
Target ResolveTarget(const std::string& remote, const std::string& localFile);

struct Result {
    int exitCode = 0;    // 0 success, 1 failure, 2 a command line that is not "local:<file> <target>"
    std::string message; // one line
};

// Told the bytes sent so far and the file's size while the upload goes on; false stops it.
using Progress = std::function<bool(long long sent, long long total)>;

// Runs the program on its arguments (without the program name and "--quiet"): "local:" + file,
// then the target. A login file ~/.netrc that others can read or change is refused.
Result Run(const std::vector<std::string>& args, const Progress& progress = {});

} // namespace ws_ftp
