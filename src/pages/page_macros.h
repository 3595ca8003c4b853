#pragma once
// The macros of a free page's text: the category macro "<<CatID=7, h2, ul, Cars>>" and the index
// macro "<<Index, 3>>" stand for whole lines; the URL macro "<<UrlID=12, text>>" and the date
// macro "<<Date>>" are expanded inside a line. Start texts are matched with their case.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace pages {

struct TCategoryMacro {
    int32_t CatID = 0; // 0: the line holds no category macro
    QString HeadTag;   // empty: no heading
    QString ListTag;   // empty: links separated by <br>
    QString Title;     // anchor name, index entry, heading of an empty category
    int Line = 0;      // index of the line holding the macro
};

// Removes every space character (only ' '; tabs stay).
void RemoveSpaces(QString& s);
// Removes leading and trailing space characters.
void TrimSpaces(QString& s);

// Cuts the argument text at every comma. Every part but the last loses all its spaces, the last
// its leading and trailing ones. A comma at the very end adds no part; an empty text gives none.
QStringList SplitMacroArgs(const QString& args);

// The decimal number from the first digit to the last; what stands before or after them is
// skipped. A non-digit between them, or a number beyond 32 bits, raises EConvertError
// "'<digits>' is not a valid integer value". A text without digits gives 0, which leaves the
// macro without effect (the line is then written as plain text), rather than stopping the page.
int32_t ExtractNumber(const QString& text);

// The first category macro of the line; only CatID (0) is set when the line has no "<<CatID".
// Fewer than four arguments raise EListError "List index out of bounds".
TCategoryMacro ParseCategoryMacro(const QString& line);

// When the line holds "<<Index", columns becomes the macro's second argument, taken to its low
// 8 bits; otherwise it stays. Fewer than two arguments raise EListError.
void ParseIndexMacro(const QString& line, uint8_t& columns);

// The category macros with a non-zero id, in line order, and their titles (the index titles).
void CollectCategoryMacros(const QStringList& lines, std::vector<TCategoryMacro>& macros, QStringList& titles);

// Looks a URL up by its ID: true with its address and link text, false when there is none.
using TUrlLookup = std::function<bool(int32_t id, QString& url, QString& name)>;

// Every "<<UrlID=" of the line becomes the whole link of its URL, or nothing
// when there is no such URL. The id is read up to the first comma after the macro's start, or up
// to its ">>" when no comma stands before it, so "<<UrlID=5>>" names URL 5 and no text after
// the macro is lost. A macro without ">>" after it is left as it stands.
void ExpandUrlMacros(QString& line, const TUrlLookup& lookup);
// Every "<<Date>>" becomes today's short date, whole.
void ExpandDateMacros(QString& line);
// URL macros, then date macros; a line without "<<" is left untouched.
void ExpandLineMacros(QString& line, const TUrlLookup& lookup);

} // namespace pages
