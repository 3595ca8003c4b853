/*
 * Matches SQL LIKE patterns without regard to case, for C++ callers through LikeMatch and for SQL
 * through a replacement of SQLite's like(). A pattern is folded, cut into tokens and run by one
 * matcher over the text. The SQL side takes plain ASCII straight from the UTF-8 bytes and turns
 * everything else into QString first. Both routes must give the same answer, so a change to
 * folding or tokens concerns both.
 */
#include "like.h"

#include "nocase.h"

#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <memory>
#include <vector>

namespace db {

namespace {

// Works in code points, so "_" stands for one character above U+FFFF and not for half of its
// surrogate pair.
std::vector<char32_t> folded(QStringView s)
{
    const QString f = FoldCase(s);
    std::vector<char32_t> out;
    out.reserve(size_t(f.size()));
    for (char32_t c : f.toUcs4())
        out.push_back(c);
    return out;
}

struct Token {
    enum Kind { Literal, One, Any } kind;
    char32_t ch;
};


// Pattern and escape must be folded alike beforehand. With "\" as escape, "5\%_" becomes literal
// 5, literal % and One. An escape that ends the pattern has nothing to quote and is read as an
// ordinary character.
std::vector<Token> tokens(const std::vector<char32_t>& pattern, char32_t escape)
{
    std::vector<Token> out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char32_t c = pattern[i];
        if (escape && c == escape && i + 1 < pattern.size())
            out.push_back({Token::Literal, pattern[++i]});
        else if (c == U'%')
            out.push_back({Token::Any, 0});
        else if (c == U'_')
            out.push_back({Token::One, 0});
        else
            out.push_back({Token::Literal, c});
    }
    return out;
}

struct NoFold {
    template <class Char> char32_t operator()(Char c) const { return char32_t(c); }
};

struct FoldAsciiByte {
    char32_t operator()(unsigned char c) const { return FoldAscii(c); }
};

// The greedy match with one point to go back to: linear for patterns like "%text%". The text
// is folded as it is read.
template <class Char, class Fold = NoFold>
bool matchFolded(const std::vector<Token>& pat, const Char* str, size_t n, Fold fold = {})
{
    // starP is the last "%" met and starS the text position its run reaches. "%ab" on "aab" fails
    // at the second "a", goes back with the run one longer, and matches from there.
    size_t p = 0, s = 0, starP = size_t(-1), starS = 0;
    while (s < n) {
        if (p < pat.size() && pat[p].kind == Token::Any) {
            starP = p++;
            starS = s;
        } else if (p < pat.size() && (pat[p].kind == Token::One || pat[p].ch == fold(str[s]))) {
            ++p;
            ++s;
        } else if (starP != size_t(-1)) {
            p = starP + 1;
            s = ++starS;
        } else {
            return false;
        }
    }
    // The text is used up, so only "%" may be left over: "a%" matches "a".
    while (p < pat.size() && pat[p].kind == Token::Any)
        ++p;
    return p == pat.size();
}

} // namespace

bool LikeMatch(QStringView pattern, QStringView text, char32_t escape)
{
    // The escape character is folded like the pattern it stands in.
    const char32_t foldedEscape = escape ? folded(QString::fromUcs4(&escape, 1)).front() : 0;
    const std::vector<Token> pat = tokens(folded(pattern), foldedEscape);
    const std::vector<char32_t> str = folded(text);
    return matchFolded(pat, str.data(), str.size());
}

namespace {

// A plain ASCII pattern read into its tokens, folded.
struct AsciiPattern {
    char32_t escape = 0;
    std::vector<Token> tokens;
};

void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const unsigned char* pattern = sqlite3_value_text(argv[0]);
    const unsigned char* text = sqlite3_value_text(argv[1]);
    if (!pattern || !text) {
        sqlite3_result_null(ctx);
        return;
    }
    char32_t escape = 0;
    if (argc == 3) {
        const QString e = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[2])));
        const QList<uint> ucs = e.toUcs4();
        if (ucs.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = ucs.first();
    }
    // Asked for after sqlite3_value_text, which may convert the value and so change its length.
    const int pn = sqlite3_value_bytes(argv[0]);
    const int tn = sqlite3_value_bytes(argv[1]);
    if (escape < 0x80 && IsAscii(QByteArrayView(reinterpret_cast<const char*>(text), tn))) {
        // Plain ASCII, the usual case, folds byte by byte without converting anything. The
        // pattern is the same for every row of a statement: it is read once and kept with it.
        AsciiPattern local;
        // SQLite keeps this only while the pattern is constant in the statement; the escape may
        // still differ from row to row, so it is compared.
        const AsciiPattern* kept = static_cast<const AsciiPattern*>(sqlite3_get_auxdata(ctx, 0));
        if ((!kept || kept->escape != escape) && IsAscii(QByteArrayView(reinterpret_cast<const char*>(pattern), pn))) {
            std::vector<char32_t> p(static_cast<size_t>(pn));
            for (int i = 0; i < pn; ++i)
                p[size_t(i)] = char32_t(FoldAscii(pattern[i]));
            local.escape = escape;
            local.tokens = tokens(p, FoldAscii(escape));
            // SQLite may discard what it is handed at once, so this call matches with its local
            // and gives away a copy.
            kept = &local;
            sqlite3_set_auxdata(ctx, 0, new AsciiPattern(local), [](void* p) { delete static_cast<AsciiPattern*>(p); });
        } else if (kept && kept->escape != escape) {
            kept = nullptr;
        }
        if (kept) {
            sqlite3_result_int(ctx, matchFolded(kept->tokens, text, size_t(tn), FoldAsciiByte{}) ? 1 : 0);
            return;
        }
    }
    const QString p = QString::fromUtf8(reinterpret_cast<const char*>(pattern), pn);
    const QString t = QString::fromUtf8(reinterpret_cast<const char*>(text), tn);
    sqlite3_result_int(ctx, LikeMatch(p, t, escape) ? 1 : 0);
}

} // namespace

void InstallLike(sqlite3* handle)
{
    // LIKE with ESCAPE calls the three-argument form; left out, it would keep SQLite's own rule.
    for (int args : {2, 3})
        sqlite3_create_function_v2(handle, "like", args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, &likeFunction,
                                   nullptr, nullptr, nullptr);
}

} // namespace db
