#pragma once
// The version library: VerFindFile recommends where a file goes and reports an existing copy;
// VerInstallFile copies it there after comparing versions.
//
// A file's version is the one the build stamps into the project's binaries (see
// vornalis_stamp_version in src/win/CMakeLists.txt); a file without a stamp has no version. A
// file with a version and one without are installed as if the comparison allowed it; when neither
// has a version, the installed copy counts as not older and is kept (VIF_SRCOLD unless
// VIFF_FORCEINSTALL). Folders come back ending in "/". A file is replaced
// by renaming a finished, flushed copy over it, so a stop at any moment leaves the old file or
// the new one, never a part.
#include <QString>

#include <cstdint>

namespace win {

// Search flags.
inline constexpr uint16_t VFFF_ISSHAREDFILE = 0x0001;
// Search results.
inline constexpr uint16_t VFF_CURNEDEST = 0x0001;
inline constexpr uint16_t VFF_FILEINUSE = 0x0002;
inline constexpr uint16_t VFF_BUFFTOOSMALL = 0x0004;

// Installation flags.
inline constexpr uint16_t VIFF_FORCEINSTALL = 0x0001;
inline constexpr uint16_t VIFF_DONTDELETEOLD = 0x0002;
// Installation results.
inline constexpr uint32_t VIF_TEMPFILE = 0x00000001;
inline constexpr uint32_t VIF_MISMATCH = 0x00000002;
inline constexpr uint32_t VIF_SRCOLD = 0x00000004;
inline constexpr uint32_t VIF_DIFFLANG = 0x00000008;
inline constexpr uint32_t VIF_DIFFCODEPG = 0x00000010;
inline constexpr uint32_t VIF_DIFFTYPE = 0x00000020;
inline constexpr uint32_t VIF_WRITEPROT = 0x00000040;
inline constexpr uint32_t VIF_FILEINUSE = 0x00000080;
inline constexpr uint32_t VIF_OUTOFSPACE = 0x00000100;
inline constexpr uint32_t VIF_ACCESSVIOLATION = 0x00000200;
inline constexpr uint32_t VIF_SHARINGVIOLATION = 0x00000400;
inline constexpr uint32_t VIF_CANNOTCREATE = 0x00000800;
inline constexpr uint32_t VIF_CANNOTDELETE = 0x00001000;
inline constexpr uint32_t VIF_CANNOTRENAME = 0x00002000;
inline constexpr uint32_t VIF_OUTOFMEMORY = 0x00008000;
inline constexpr uint32_t VIF_CANNOTREADSRC = 0x00010000;
inline constexpr uint32_t VIF_CANNOTREADDST = 0x00020000;
inline constexpr uint32_t VIF_BUFFTOOSMALL = 0x00040000;

// Recommends a folder for fileName: appDir for a private file, the system folder
// (GetSystemDirectory) for a shared one. curDir gets the folder of an existing copy (the
// recommended folder, appDir or the system folder, looked in in that order), empty when there is
// none. A copy outside the recommended folder adds VFF_CURNEDEST; a copy that a running program
// was started from is VFF_FILEINUSE. A folder longer than its size variable is not filled: the
// variable gets the length needed and VFF_BUFFTOOSMALL is set. winDir is accepted and unused.
uint16_t VerFindFile(uint16_t flags, const QString& fileName, const QString& winDir, const QString& appDir,
                     QString& curDir, uint16_t& curDirLen, QString& destDir, uint16_t& destDirLen);

// Copies srcDir/srcFileName to a temporary file in destDir, then, unless a check objects, renames
// it to destDir/destFileName and, without VIFF_DONTDELETEOLD, deletes a copy found in another
// folder (curDir). 0 on success. The checks: a source that cannot be read (VIF_CANNOTREADSRC), a
// temporary copy that cannot be made (VIF_CANNOTCREATE, VIF_OUTOFSPACE), an existing copy that
// cannot be read (VIF_CANNOTREADDST), that is newer or, like the source, has no version (VIF_SRCOLD,
// unless VIFF_FORCEINSTALL), that is write-protected (VIF_WRITEPROT) or that a running program was
// started from (VIF_FILEINUSE).
// When a check objects after the temporary copy was made, it stays, VIF_TEMPFILE is set and
// tmpFile holds its name (no folder).
uint32_t VerInstallFile(uint16_t flags, const QString& srcFileName, const QString& destFileName,
                        const QString& srcDir, const QString& destDir, const QString& curDir, QString& tmpFile,
                        uint16_t& tmpFileLen);

// The stamped version of a file as four numbers "a.b.c.d"; empty when it has none or cannot be read.
QString GetFileVersion(const QString& path);
// -1, 0 or 1 as version a is older than, equal to or newer than b (missing parts count 0).
int CompareVersions(const QString& a, const QString& b);
// The bytes that stamp version v into a file, as the build writes them.
QByteArray VersionStamp(const QString& v);

// The folder for files shared by several programs: $XDG_DATA_HOME/vornalis/system (by default
// ~/.local/share/vornalis/system), ending in "/".
QString GetSystemDirectory();

// Whether a running program was started from this file.
bool FileIsRunningProgram(const QString& path);

} // namespace win
