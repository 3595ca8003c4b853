#pragma once
// Starting programs as WinExec does, without a shell: the command line is split into words (blanks
// separate, double quotes group and are dropped), and the first word is the program, looked up
// beside the running program first, then on PATH. A word with a "/" is a path as given.
#include <QString>
#include <QStringList>

namespace win {

// Show commands; they are hints and may be ignored by the started program.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOWMINNOACTIVE = 7;

// WinExec's failure codes (a result below 32 is a failure).
inline constexpr unsigned kExecFailed = 0;
inline constexpr unsigned kExecFileNotFound = 2;
inline constexpr unsigned kExecAccessDenied = 5;

// The words of a command line. Outside quotes, blanks and tabs separate words; a double quote
// starts or ends a quoted part, in which blanks belong to the word; the quotes themselves are
// dropped, so "" gives an empty word. As Windows programs read their command line, backslashes
// before a double quote are halved, and an odd one left over makes that quote part of the word.
QStringList SplitCommandLine(const QString& commandLine);

// A word that SplitCommandLine gives back unchanged: as it is when it holds no blank, tab or
// double quote (an empty word too), else quoted with its double quotes escaped. With always it
// is quoted in every case, so that text after it may continue the command line ("" when empty).
QString QuoteCommandWord(const QString& word, bool always = false);

// The folder searched before PATH: the running program's folder unless set.
void SetModuleFolder(const QString& folder);
QString ModuleFolder();

// The absolute path of the program a command's first word names, or empty when there is no such
// executable file.
QString FindProgram(const QString& word);

// Starts the command line detached from this program; the show command is passed on as the hint
// VORNALIS_SHOW_COMMAND in the environment. Returns a handle of 32 or more on success, otherwise
// kExecFileNotFound (no such program, or an empty line), kExecAccessDenied (not executable) or
// kExecFailed.
unsigned WinExec(const QString& commandLine, int showCommand);

// 1 while the program started with that handle still runs, else 0.
int GetModuleUsage(unsigned handle);

} // namespace win
