// ws_ftp.exe: uploads a page for the main program's transfer command.
//   ws_ftp.exe local:<file> <remote target>
#include "upload.h"

#include <curl/curl.h>

#include <cstdio>

int main(int argc, char** argv)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const ws_ftp::Result result = ws_ftp::Run(std::vector<std::string>(argv + 1, argv + argc));
    std::fprintf(result.exitCode == 0 ? stdout : stderr, "ws_ftp.exe: %s\n", result.message.c_str());
    curl_global_cleanup();
    return result.exitCode;
}
