/*
 * Turns the SQL that the program writes, with tables named as files and parameters named after a
 * colon, into text that SQLite can prepare. The statement is split into tokens, and one pass over
 * them writes one output chunk per token while noting tables, aliases, parameters and the shape of
 * the query. Chunks that can be settled only after the whole statement is seen, such as
 * qualifiers, "*" and ORDER BY fields, are replaced by index afterwards, then all are joined. The
 * result also tells whether the rows come straight from one catalogue table, which is what
 * WithRowIdColumn needs to add a row id.
 */
#include "dialect.h"

#include "catalogue.h"
#include "vcl/exceptions.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace db {

namespace {

// Comments are Space too, so they pass through to the output and the parser skips them like
// blanks.
enum class Tok { Space, Word, Number, String, Quoted, Param, Punct };

// The texts of all tokens, joined in order, give the statement back exactly. The translator relies
// on this: whatever it doesn't rewrite reaches SQLite as it was written.
struct Token {
    Tok kind;
    QString text;  // as written
    QString value; // unquoted content; a parameter's name
};

bool isWordStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}
// Digits and "$" may continue a word but not start one. Parameter names use this test from their
// first character, so ":1" is a parameter named "1".
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

[[noreturn]] void invalid(const QString& why)
{
    throw vcl::EDatabaseError(QStringLiteral("Invalid SQL statement: ") + why);
}

// Raises EDatabaseError for a string, quoted name or block comment that is never closed. Other
// malformed SQL is passed on as tokens.
std::vector<Token> tokenize(const QString& s)
{
    std::vector<Token> out;
    const int n = int(s.size());
    int i = 0;
    // Reads from the opening quote at i to its closing character and leaves i just behind it. The
    // text keeps the quotes and the value drops them.
    auto quoted = [&](QChar close, Tok kind) {
        const int start = i++;
        QString value;
        for (;;) {
            if (i >= n)
                invalid(kind == Tok::String ? QStringLiteral("unterminated string")
                                            : QStringLiteral("unterminated name"));
            if (s[i] == close) {
                // A doubled quote stands for one quote inside the text: 'it''s' has the value
                // it's. Names in brackets have no such escape, so the first "]" ends them.
                if (close != QLatin1Char(']') && i + 1 < n && s[i + 1] == close) {
                    value += close;
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            value += s[i++];
        }
        out.push_back({kind, s.mid(start, i - start), value});
    };
    while (i < n) {
        const QChar c = s[i];
        const int start = i;
        if (c.isSpace()) {
            while (i < n && s[i].isSpace())
                ++i;
            out.push_back({Tok::Space, s.mid(start, i - start), {}});
        } else if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
            // The line break stays outside the comment and begins the next Space token.
            while (i < n && s[i] != QLatin1Char('\n'))
                ++i;
            out.push_back({Tok::Space, s.mid(start, i - start), {}});
        } else if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            const int end = int(s.indexOf(QLatin1String("*/"), i + 2));
            if (end < 0)
                invalid(QStringLiteral("unterminated comment"));
            i = end + 2;
            out.push_back({Tok::Space, s.mid(start, i - start), {}});
        } else if (c == QLatin1Char('\'')) {
            quoted(c, Tok::String);
        } else if (c == QLatin1Char('"') || c == QLatin1Char('`')) {
            quoted(c, Tok::Quoted);
        } else if (c == QLatin1Char('[')) {
            quoted(QLatin1Char(']'), Tok::Quoted);
        } else if (c == QLatin1Char(':') && i + 1 < n && isWordChar(s[i + 1])) {
            ++i;
            while (i < n && isWordChar(s[i]))
                ++i;
            out.push_back({Tok::Param, s.mid(start, i - start), s.mid(start + 1, i - start - 1)});
        } else if (c == QLatin1Char('?')) {
            // The digits of "?5" are swallowed and the name stays empty, so the translator numbers
            // it by its place in the statement, like a plain "?".
            ++i;
            while (i < n && s[i].isDigit())
                ++i;
            out.push_back({Tok::Param, s.mid(start, i - start), {}});
        } else if (isWordStart(c)) {
            while (i < n && isWordChar(s[i]))
                ++i;
            out.push_back({Tok::Word, s.mid(start, i - start), s.mid(start, i - start)});
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s[i + 1].isDigit())) {
            // Letters are taken too, which keeps 0x1F and 1e5 whole. A sign belongs to the number
            // only right after an "e": 1e-5 is one token, while 1-2 becomes three.
            while (i < n) {
                const QChar d = s[i];
                if (d.isLetterOrNumber() || d == QLatin1Char('.')) {
                    ++i;
                } else if ((d == QLatin1Char('+') || d == QLatin1Char('-')) &&
                           (s[i - 1] == QLatin1Char('e') || s[i - 1] == QLatin1Char('E'))) {
                    ++i;
                } else {
                    break;
                }
            }
            out.push_back({Tok::Number, s.mid(start, i - start), {}});
        } else {
            // Punctuation goes one character at a time. An operator such as ">=" becomes two
            // tokens, which end up side by side again in the output.
            ++i;
            out.push_back({Tok::Punct, QString(c), QString(c)});
        }
    }
    return out;
}

// Words that end a list of tables or cannot be an alias.
bool isClauseWord(const QString& u)
{
    // Expects upper case. DEFAULT, INDEXED and NOT are here because they can directly follow a
    // table name, as in "INSERT INTO t DEFAULT VALUES" or "FROM t NOT INDEXED", and would
    // otherwise be taken for its alias.
    static const QSet<QString> words = {
        QStringLiteral("WHERE"),   QStringLiteral("GROUP"),     QStringLiteral("ORDER"),   QStringLiteral("HAVING"),
        QStringLiteral("LIMIT"),   QStringLiteral("UNION"),     QStringLiteral("EXCEPT"),  QStringLiteral("INTERSECT"),
        QStringLiteral("ON"),      QStringLiteral("USING"),     QStringLiteral("SET"),     QStringLiteral("VALUES"),
        QStringLiteral("WINDOW"),  QStringLiteral("RETURNING"), QStringLiteral("JOIN"),    QStringLiteral("INNER"),
        QStringLiteral("LEFT"),    QStringLiteral("RIGHT"),     QStringLiteral("FULL"),    QStringLiteral("CROSS"),
        QStringLiteral("NATURAL"), QStringLiteral("OUTER"),     QStringLiteral("AS"),      QStringLiteral("SELECT"),
        QStringLiteral("FROM"),    QStringLiteral("DEFAULT"),   QStringLiteral("INDEXED"), QStringLiteral("NOT"),
    };
    return words.contains(u);
}

// True for the clause words after which a comma no longer brings another table. AS and the words
// of a join are left out, since the FROM list goes on behind them.
bool endsTableList(const QString& u)
{
    return u != QLatin1String("AS") && u != QLatin1String("JOIN") && u != QLatin1String("INNER") &&
           u != QLatin1String("LEFT") && u != QLatin1String("RIGHT") && u != QLatin1String("FULL") &&
           u != QLatin1String("CROSS") && u != QLatin1String("NATURAL") && u != QLatin1String("OUTER") &&
           isClauseWord(u);
}

// Goes by the upper-case name alone; the caller also checks for the "(" that makes it a call. MIN
// and MAX with several arguments count as well, which merely keeps such a query from being treated
// as single-table.
bool isAggregate(const QString& u)
{
    return u == QLatin1String("COUNT") || u == QLatin1String("SUM") || u == QLatin1String("MIN") ||
           u == QLatin1String("MAX") || u == QLatin1String("AVG") || u == QLatin1String("TOTAL") ||
           u == QLatin1String("GROUP_CONCAT");
}

// The table a column of the top level belongs to: by its qualifier (an alias, a table name or a
// file name), or else the one table of the FROM list that has the field.
const TableDef* tableOf(const Token* qualifier, const QString& field, const std::vector<const TableDef*>& from,
                        const QHash<QString, const TableDef*>& aliasTables)
{
    // An alias wins over a table name. An alias of a table outside the catalogue is stored with a
    // null table, so it gives null here instead of falling through to a catalogue table of the
    // same name.
    if (qualifier) {
        const QString q = qualifier->kind == Tok::Word ? qualifier->text : qualifier->value;
        const auto a = aliasTables.constFind(q.toUpper());
        return a != aliasTables.constEnd() ? a.value() : FindTable(q);
    }
    const TableDef* found = nullptr;
    for (const TableDef* t : from) {
        // A table with unknown fields might own this one too, so the owner can't be told.
        if (!t)
            return nullptr;
        if (t->FieldIndex(field) >= 0) {
            // Two tables have the field: the name is ambiguous and the ORDER BY term stays as
            // written.
            if (found)
                return nullptr;
            found = t;
        }
    }
    return found;
}

// The file keeps a case-free field that an index orders by also in its fold column (catalogue.h):
// an ORDER BY of such a field orders by the fold column, which is the same order, so the file
// walks the index instead of sorting every row; and "*" names the fields, not the fold columns.
void useFoldColumns(const std::vector<Token>& toks, std::vector<QString>& chunks,
                    const std::vector<const TableDef*>& from, const QStringList& refs,
                    const QHash<QString, const TableDef*>& aliasTables, const std::vector<int>& stars)
{
    // Without fold columns "*" already yields just the fields and no ORDER BY term has a
    // replacement, so the text can stay as it is.
    const bool folded = std::any_of(from.begin(), from.end(), [](const TableDef* t) { return t && t->HasFoldColumns(); });
    if (!folded)
        return;
    // The field lists of all the tables must be known, or the expansion would drop the columns of
    // the unknown one.
    if (std::all_of(from.begin(), from.end(), [](const TableDef* t) { return t != nullptr; })) {
        for (int star : stars) {
            QStringList names;
            // With one table the bare names are enough. With several, each is prefixed with the
            // alias or name the statement uses, so that equal field names stay distinct: FROM A x,
            // B y gives x.ID, y.ID.
            for (size_t k = 0; k < from.size(); ++k)
                for (const FieldDef& f : from[k]->Fields)
                    names << (from.size() == 1 ? QuoteIdentifier(f.Name)
                                               : refs[qsizetype(k)] + QLatin1Char('.') + QuoteIdentifier(f.Name));
            chunks[size_t(star)] = names.join(QStringLiteral(", "));
        }
    }
    // The terms of the top level's ORDER BY, each as its solid tokens.
    const int count = int(toks.size());
    int depth = 0;
    bool inOrder = false;
    std::vector<int> term;
    // Handles one finished term and replaces the field's own chunk only. For "u.Title DESC" the
    // direction is dropped from the copied list, three tokens remain, and if Title is folded its
    // chunk alone changes; "u." and "DESC" stay in the output. Column numbers and expressions
    // match neither form and are left alone.
    auto rewrite = [&] {
        // [qualifier .] field [ASC | DESC]
        std::vector<int> t = term;
        // Emptied before the early returns, so a term that isn't rewritten can't run into the next
        // one.
        term.clear();
        if (!t.empty() && toks[t.back()].kind == Tok::Word) {
            const QString u = toks[t.back()].text.toUpper();
            if (u == QLatin1String("ASC") || u == QLatin1String("DESC"))
                t.pop_back();
        }
        const bool plain = t.size() == 1;
        const bool qualified = t.size() == 3 && toks[t[1]].text == QLatin1String(".");
        if (!plain && !qualified)
            return;
        const Token& f = toks[t.back()];
        if (f.kind != Tok::Word && f.kind != Tok::Quoted)
            return;
        const QString field = f.kind == Tok::Word ? f.text : f.value;
        const TableDef* def = tableOf(qualified ? &toks[t[0]] : nullptr, field, from, aliasTables);
        const int index = def ? def->FieldIndex(field) : -1;
        if (index >= 0 && def->IsFolded(index))
            chunks[size_t(t.back())] = QuoteIdentifier(FoldColumn(def->Fields[index].Name));
    };
    for (int i = 0; i < count; ++i) {
        const Token& t = toks[i];
        if (t.kind == Tok::Space)
            continue;
        if (t.kind == Tok::Punct && t.text == QLatin1String("("))
            ++depth;
        else if (t.kind == Tok::Punct && t.text == QLatin1String(")"))
            --depth;
        // An ORDER BY inside parentheses belongs to a subquery or a window and isn't considered
        // here. Within a top-level term the tokens are kept, so that a call or expression doesn't
        // look like a plain field.
        if (depth != 0) {
            if (inOrder)
                term.push_back(i);
            continue;
        }
        const QString u = t.kind == Tok::Word ? t.text.toUpper() : QString();
        if (!inOrder) {
            if (u == QLatin1String("ORDER")) {
                int j = i + 1;
                while (j < count && toks[j].kind == Tok::Space)
                    ++j;
                if (j < count && toks[j].kind == Tok::Word && toks[j].text.toUpper() == QLatin1String("BY")) {
                    inOrder = true;
                    // Continues behind BY, so that BY doesn't become part of the first term.
                    i = j;
                }
            }
            continue;
        }
        if (u == QLatin1String("LIMIT") || u == QLatin1String("OFFSET") || t.text == QLatin1String(";") ||
            t.text == QLatin1String(")")) {
            rewrite();
            inOrder = false;
        } else if (t.text == QLatin1String(",")) {
            rewrite();
        } else {
            term.push_back(i);
        }
    }
    // An ORDER BY that ends the statement has no closing token, so its last term is still waiting.
    if (inOrder)
        rewrite();
}

} // namespace

// Raises EDatabaseError when the text can't be split into tokens; beyond that it doesn't check the
// grammar and leaves errors to SQLite. Params lists the parameter names in the order of their
// numbers.
TranslatedSql TranslateSql(const QString& sql)
{
    const std::vector<Token> toks = tokenize(sql);
    const int count = int(toks.size());
    auto nextSolid = [&](int i) {
        for (int j = i + 1; j < count; ++j)
            if (toks[j].kind != Tok::Space)
                return j;
        return -1;
    };

    TranslatedSql r;
    // chunks[k] is the output for toks[k]. Every branch below must push exactly one chunk per
    // token, an empty one if need be, because the star check, the qualifiers and useFoldColumns
    // use the same index for both.
    std::vector<QString> chunks;
    chunks.reserve(toks.size());
    // One flag per parenthesis depth: whether a comma there separates tables. In "FROM a, (SELECT
    // f(x, y) FROM b) s, c" the comma inside f( ) means nothing, while the outer list is still
    // open when the subquery ends.
    std::vector<bool> inFrom(1, false);
    int depth = 0;
    bool expectTable = false;
    bool expectAlias = false;
    bool aliasOfTop = false; // the alias that follows belongs to the statement's first table
    bool inSelectList = false;
    // Each of these means that a result row may not match one stored row of one table. compound
    // also turns off the fold columns: SQLite wants the ORDER BY terms of a UNION to match result
    // columns, and a fold column isn't one.
    bool distinct = false, join = false, group = false, compound = false, aggregate = false, subquery = false;
    int topTables = 0;
    int selectChunk = -1;
    QString topTable;
    QHash<QString, const TableDef*> aliasTables;  // upper-case alias -> its table
    std::vector<const TableDef*> topFrom;         // the top level's tables, in order; null: not ours
    QStringList topRefs;                          // how the statement refers to each: alias or name
    int lastTop = -1;                             // topFrom's entry an alias may follow
    const TableDef* lastTable = nullptr;
    std::vector<int> stars; // token positions of "*" that stand for the whole row
    struct Qualifier {
        int chunk;
        QString name;
        QString replacement;
    };
    std::vector<Qualifier> qualifiers;

    // Writes the table name at token i and returns the last token it used, from which the main
    // loop goes on.
    auto tableRef = [&](int i) -> int {
        const Token& t = toks[i];
        QString name = t.kind == Tok::Word ? t.text : t.value;
        int last = i;
        if (t.kind == Tok::Word) {
            // A file name written bare: URL.DB
            const int dot = i + 1 < count ? i + 1 : -1;
            if (dot > 0 && toks[dot].kind == Tok::Punct && toks[dot].text == QLatin1String(".") && dot + 1 < count &&
                toks[dot + 1].kind == Tok::Word && FindTable(name + QLatin1Char('.') + toks[dot + 1].text)) {
                // The dot and the extension must follow without a space. URL.DB is then one name
                // made of three tokens.
                name += QLatin1Char('.') + toks[dot + 1].text;
                last = dot + 1;
            }
        }
        // A catalogue table is written under its catalogue name. An unknown one keeps its bare
        // word, but a string or quoted name is written as an identifier, since it names a table
        // here and not a value.
        const TableDef* def = FindTable(name);
        lastTable = def;
        lastTop = -1;
        if (def)
            chunks.push_back(QuoteIdentifier(def->Name));
        else if (t.kind == Tok::Word)
            chunks.push_back(t.text);
        else
            chunks.push_back(QuoteIdentifier(name));
        // Empty chunks for the dot and the extension keep chunks and tokens in step.
        for (int j = i + 1; j <= last; ++j)
            chunks.push_back(QString());
        if (r.FirstTable.isEmpty())
            r.FirstTable = name;
        aliasOfTop = false;
        // Tables of subqueries and the targets of INSERT and UPDATE don't count as sources of the
        // result rows. lastTop then stays -1, so their aliases don't touch topRefs.
        if (depth == 0 && inFrom[0]) {
            topFrom.push_back(def);
            topRefs << (def ? QuoteIdentifier(def->Name) : QString());
            lastTop = int(topFrom.size()) - 1;
            ++topTables;
            if (topTables == 1) {
                topTable = def ? def->Name : QString();
                r.TableRef = def ? QuoteIdentifier(def->Name) : QString();
                aliasOfTop = true;
            }
        }
        expectTable = false;
        expectAlias = true;
        return last;
    };

    for (int i = 0; i < count; ++i) {
        const Token& t = toks[i];
        if (t.kind == Tok::Space) {
            chunks.push_back(t.text);
            continue;
        }
        if (expectTable && (t.kind == Tok::Word || t.kind == Tok::String || t.kind == Tok::Quoted)) {
            i = tableRef(i);
            continue;
        }
        // Something other than a name follows. At the top level a "(" there means that the rows
        // come from a subquery or a nested list; the token itself is still handled below.
        if (expectTable) {
            if (depth == 0 && t.kind == Tok::Punct && t.text == QLatin1String("("))
                subquery = true;
            expectTable = false;
        }

        if (expectAlias) {
            const QString u = t.kind == Tok::Word ? t.text.toUpper() : QString();
            if (u == QLatin1String("AS")) {
                chunks.push_back(t.text);
                // expectAlias stays set, since the alias comes after AS.
                continue;
            }
            // Cleared before the test, as just one token can be the alias. If it is a clause word
            // or punctuation, it goes on to the switch and is handled normally.
            expectAlias = false;
            if ((t.kind == Tok::Word && !isClauseWord(u)) || t.kind == Tok::Quoted) {
                aliasTables.insert((t.kind == Tok::Word ? t.text : t.value).toUpper(), lastTable);
                if (lastTop >= 0)
                    topRefs[lastTop] = t.text;
                if (aliasOfTop)
                    r.TableRef = t.text;
                chunks.push_back(t.text);
                continue;
            }
        }

        switch (t.kind) {
        case Tok::Word: {
            const QString u = t.text.toUpper();
            if (r.Verb.isEmpty())
                r.Verb = u;
            if (u == QLatin1String("SELECT")) {
                if (depth == 0) {
                    // The chunk right behind the first SELECT marks where a column can be put in.
                    // A second SELECT at the top level means a UNION or the like.
                    if (selectChunk < 0)
                        selectChunk = int(chunks.size()) + 1;
                    else
                        compound = true;
                    inSelectList = true;
                    const int j = nextSolid(i);
                    if (j >= 0 && toks[j].kind == Tok::Word && toks[j].text.toUpper() == QLatin1String("DISTINCT"))
                        distinct = true;
                }
            } else if (u == QLatin1String("FROM")) {
                inFrom[depth] = true;
                expectTable = true;
                if (depth == 0)
                    inSelectList = false;
            } else if (u == QLatin1String("JOIN")) {
                expectTable = true;
                if (depth == 0)
                    join = true;
            } else if (u == QLatin1String("INTO") ||
                       (u == QLatin1String("UPDATE") && r.Verb == QLatin1String("UPDATE"))) {
                // UPDATE names a table only as the statement's verb. In "INSERT ... ON CONFLICT DO
                // UPDATE SET" the word SET would otherwise be taken for a table.
                expectTable = true;
            } else if (endsTableList(u)) {
                inFrom[depth] = false;
                if (depth == 0 && u == QLatin1String("GROUP"))
                    group = true;
                if (depth == 0 &&
                    (u == QLatin1String("UNION") || u == QLatin1String("EXCEPT") || u == QLatin1String("INTERSECT")))
                    compound = true;
            } else if (depth == 0 && inSelectList && isAggregate(u)) {
                // Without the parenthesis it is a column that happens to be called Count or Total.
                const int j = nextSolid(i);
                if (j >= 0 && toks[j].text == QLatin1String("("))
                    aggregate = true;
            }
            chunks.push_back(t.text);
            break;
        }
        case Tok::Punct:
            if (t.text == QLatin1String("(")) {
                ++depth;
                if (int(inFrom.size()) <= depth)
                    inFrom.resize(depth + 1, false);
                // The flag may be left from an earlier group at this depth. Clearing it keeps the
                // commas of "IN (1, 2)" from announcing tables.
                inFrom[depth] = false;
            } else if (t.text == QLatin1String(")")) {
                inFrom[depth] = false;
                // A stray ")" must not take the depth below 0, as it indexes inFrom.
                if (depth > 0)
                    --depth;
            } else if (t.text == QLatin1String(",")) {
                if (inFrom[depth])
                    expectTable = true;
            } else if (t.text == QLatin1String(";")) {
                std::fill(inFrom.begin(), inFrom.end(), false);
                depth = 0;
            } else if (t.text == QLatin1String("*") && depth == 0 && inSelectList) {
                // Looks at the solid token before the star. In "SELECT 2 * Size" that is "2" and
                // in "u.*" it is ".", so neither is noted as a whole row.
                int j = int(chunks.size()) - 1;
                while (j >= 0 && toks[j].kind == Tok::Space)
                    --j;
                const QString before = j >= 0 ? toks[j].text.toUpper() : QString();
                if (before == QLatin1String("SELECT") || before == QLatin1String("DISTINCT") ||
                    before == QLatin1String("ALL") || before == QLatin1String(","))
                    stars.push_back(int(chunks.size()));
            }
            chunks.push_back(t.text);
            break;
        case Tok::String:
        case Tok::Quoted: {
            // "URL.DB".ID: a table written as a file name in front of its field.
            const int j = nextSolid(i);
            const TableDef* def = nullptr;
            if (j == i + 1 && toks[j].text == QLatin1String(".") && t.value.contains(QLatin1Char('.')))
                def = FindTable(t.value);
            if (def)
                qualifiers.push_back({int(chunks.size()), t.value.toUpper(), QuoteIdentifier(def->Name)});
            // Written unchanged for now: the select list comes before FROM, so an alias spelled
            // like the file name may still turn up.
            chunks.push_back(t.text);
            break;
        }
        case Tok::Param: {
            // A named parameter gets one number however often it occurs, letter case ignored,
            // while each "?" gets its own. ":a, ?, :A" becomes "?1, ?2, ?1", and Params holds "a"
            // and an empty name.
            int index = -1;
            if (!t.value.isEmpty())
                for (int k = 0; k < r.Params.size(); ++k)
                    if (r.Params[k].compare(t.value, Qt::CaseInsensitive) == 0)
                        index = k;
            if (index < 0) {
                r.Params.append(t.value);
                index = int(r.Params.size()) - 1;
            }
            chunks.push_back(QLatin1Char('?') + QString::number(index + 1));
            break;
        }
        default:
            chunks.push_back(t.text);
            break;
        }
    }

    // Now all aliases are known. A qualifier that is itself an alias must stay; the others become
    // the table's catalogue name.
    for (const Qualifier& q : qualifiers)
        if (!aliasTables.contains(q.name))
            chunks[q.chunk] = q.replacement;
    // "*" of a subquery or of a JOIN (USING drops a column) is left to SQLite.
    if (!compound)
        useFoldColumns(toks, chunks, topFrom, topRefs, aliasTables,
                       subquery || join ? std::vector<int>() : stars);

    // Positions are counted only now, since the replacements above change the length of chunks.
    // They count QString characters, as left() and mid() do.
    int pos = 0;
    for (int k = 0; k < int(chunks.size()); ++k) {
        if (k == selectChunk)
            r.SelectListPos = pos;
        r.Text += chunks[k];
        pos += int(chunks[k].size());
    }
    // SELECT was the last token, so no chunk follows it and the loop never reached selectChunk.
    if (selectChunk >= int(chunks.size()))
        r.SelectListPos = pos;

    // All of it must hold for a row id to identify a result row. Grouping, DISTINCT and aggregates
    // merge rows, and a table outside the catalogue leaves topTable empty. A query that begins
    // with WITH has that as its verb and so isn't single-table either.
    r.SingleTable = r.Verb == QLatin1String("SELECT") && !distinct && topTables == 1 && !join && !group && !compound &&
                    !aggregate && !subquery && !topTable.isEmpty() && r.SelectListPos >= 0;
    if (r.SingleTable)
        r.Table = topTable;
    else
        r.TableRef.clear();
    return r;
}

// Call it only for a SingleTable result; otherwise TableRef is empty and the column would have no
// table. For "SELECT ID FROM URL u" SelectListPos is 6, so " u.rowid AS ..., " lands between
// SELECT and ID. The row id becomes result column 0 and the statement's own columns start at 1.
// Parameter numbers don't change.
QString WithRowIdColumn(const TranslatedSql& t)
{
    return t.Text.left(t.SelectListPos) + QLatin1Char(' ') + t.TableRef + QStringLiteral(".rowid AS ") +
           QuoteIdentifier(QString::fromLatin1(RowIdColumn)) + QLatin1Char(',') + t.Text.mid(t.SelectListPos);
}

} // namespace db
