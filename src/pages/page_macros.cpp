/*
 * Finds the macros in a free page's lines and either parses them into values or replaces them in
 * place. The category and index parsers cut a macro's text at its commas and read the arguments by
 * position, while the URL and date expanders rewrite the line they are given. The URL lookup comes
 * in as a callback, so no database is touched here, and today's date comes from ShortDate.
 * Malformed numbers and missing arguments leave as exceptions for the caller.
 */
#include "page_macros.h"

#include "page_output.h"

#include "vcl/classes.h"
#include "vcl/exceptions.h"

#include <limits>

namespace pages {

namespace {

const QString CatIDStart = QStringLiteral("<<CatID");
const QString IndexStart = QStringLiteral("<<Index");
const QString UrlIDStart = QStringLiteral("<<UrlID=");
const QString DateMacro = QStringLiteral("<<Date>>");
const QString MacroEnd = QStringLiteral(">>");

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The argument text of the line macro that starts at start: after its "<<" up to its ">>". The
// ">>" is looked for from the macro on, so one earlier in the line does not count; without one
// the arguments run to the end of the line.
QString lineMacroArgs(const QString& line, qsizetype start)
{
    const qsizetype end = line.indexOf(MacroEnd, start + 2);
    return end < 0 ? line.mid(start + 2) : line.mid(start + 2, end - start - 2);
}

} // namespace

void RemoveSpaces(QString& s)
{
    s.remove(u' ');
}

void TrimSpaces(QString& s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s[b] == u' ')
        ++b;
    while (e > b && s[e - 1] == u' ')
        --e;
    s = s.mid(b, e - b);
}

QStringList SplitMacroArgs(const QString& args)
{
    QStringList parts;
    qsizetype from = 0;
    while (from < args.size()) {
        const qsizetype comma = args.indexOf(u',', from);
        if (comma < 0) {
            parts << args.mid(from);
            break;
        }
        // An empty part is kept, so the arguments after it stay in position: "CatID=7, , ul, Old
        // Cars" gives "CatID=7", "", "ul" and "Old Cars".
        parts << args.mid(from, comma - from);
        from = comma + 1;
    }
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i + 1 < parts.size())
            RemoveSpaces(parts[i]);
        else
            TrimSpaces(parts[i]);
    }
    return parts;
}

int32_t ExtractNumber(const QString& text)
{
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isDigit(text[i])) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return 0;
    const QString digits = text.mid(first, last - first + 1);
    qint64 value = 0;
    for (QChar c : digits) {
        // The limit is tested before multiplying, so value is at most 2147483647 at that point and
        // ten times it still fits 64 bits, however many digits follow. The last digit is covered
        // by the test after the loop.
        if (!isDigit(c) || value > std::numeric_limits<int32_t>::max())
            throw vcl::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(digits));
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value > std::numeric_limits<int32_t>::max())
        throw vcl::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(digits));
    return int32_t(value);
}

TCategoryMacro ParseCategoryMacro(const QString& line)
{
    TCategoryMacro macro;
    const qsizetype start = line.indexOf(CatIDStart);
    if (start < 0)
        return macro;
    const vcl::TStringList args(SplitMacroArgs(lineMacroArgs(line, start)));
    macro.CatID = ExtractNumber(args.Strings(0));
    macro.HeadTag = args.Strings(1);
    macro.ListTag = args.Strings(2);
    macro.Title = args.Strings(3);
    return macro;
}

void ParseIndexMacro(const QString& line, uint8_t& columns)
{
    const qsizetype start = line.indexOf(IndexStart);
    if (start < 0)
        return;
    const vcl::TStringList args(SplitMacroArgs(lineMacroArgs(line, start)));
    // 259 gives 3 columns and 256 gives 0, which GenerateFreePage takes as no index.
    columns = uint8_t(uint32_t(ExtractNumber(args.Strings(1))) & 0xFFu);
}

void CollectCategoryMacros(const QStringList& lines, std::vector<TCategoryMacro>& macros, QStringList& titles)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        TCategoryMacro macro = ParseCategoryMacro(lines[i]);
        if (macro.CatID == 0)
            continue;
        // GenerateFreePage compares this index with its own line counter, so both must run over
        // the same list.
        macro.Line = int(i);
        titles << macro.Title;
        macros.push_back(std::move(macro));
    }
}

void ExpandUrlMacros(QString& line, const TUrlLookup& lookup)
{
    qsizetype start = line.indexOf(UrlIDStart);
    while (start >= 0) {
        const qsizetype end = line.indexOf(MacroEnd, start + UrlIDStart.size());
        if (end < 0)
            return;
        qsizetype comma = line.indexOf(u',', start);
        // In "<<UrlID=5>> one, two" the comma belongs to the text behind the macro, so the id ends
        // at the ">>".
        if (comma < 0 || comma > end)
            comma = end;
        const int32_t id = ExtractNumber(line.mid(start, comma - start));
        QString url;
        QString name;
        QString replacement;
        if (lookup && lookup(id, url, name))
            replacement = QStringLiteral("<a href=\"") + url + QStringLiteral("\">") + name + QStringLiteral("</a>");
        line.replace(start, end + MacroEnd.size() - start, replacement);
        // The search goes on behind the inserted link, so a macro inside an address or link text
        // is not expanded by this loop and the loop ends.
        start = line.indexOf(UrlIDStart, start + replacement.size());
    }
}

void ExpandDateMacros(QString& line)
{
    qsizetype start = line.indexOf(DateMacro);
    if (start < 0)
        return;
    const QString date = ShortDate();
    while (start >= 0) {
        line.replace(start, DateMacro.size(), date);
        start = line.indexOf(DateMacro, start + date.size());
    }
}

void ExpandLineMacros(QString& line, const TUrlLookup& lookup)
{
    if (!line.contains(QStringLiteral("<<")))
        return;
    // A "<<Date>>" in a URL's link text is expanded too, because the dates are replaced after the
    // links are in the line.
    ExpandUrlMacros(line, lookup);
    ExpandDateMacros(line);
}

} // namespace pages
