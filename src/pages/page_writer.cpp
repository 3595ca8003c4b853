/*
 * Turns a page's database rows into HTML in a file, or a Quick Links page into the macro text of a
 * free page. A Quick Links page is built from its template row and chosen categories: OpenTemplate
 * opens both queries, and the sections go between the two halves of the page skeleton. A free page
 * is its stored text, written line by line with the macros replaced. Both kinds go through
 * WriteThrough with the shared buffer m_chunk and take their links from m_links, so one writer
 * handles one page at a time.
 */
#include "page_writer.h"

#include "app/config.h"
#include "app/main_window.h"
#include "db/field.h"
#include "db/query.h"
#include "db/table.h"
#include "vcl/application.h"
#include "vcl/classes.h"

#include <QFileDevice>

namespace pages {

namespace {

const QString BackToIndex = QStringLiteral("<a href=\"#Index\"><i>Index</i></a><br>");

// Closes the datasets on every way out.
class Closer {
public:
    Closer(std::initializer_list<db::TDataSet*> dataSets) : m_dataSets(dataSets) {}
    ~Closer()
    {
        for (db::TDataSet* d : m_dataSets) {
            try {
                d->Close();
            } catch (...) {
                // Closing a read-only query does not fail; nothing may leave a destructor.
            }
        }
    }

private:
    std::vector<db::TDataSet*> m_dataSets;
};

QString str(db::TDataSet* d, const char* field)
{
    return d->FieldByName(QLatin1String(field))->AsString();
}

// The heading tag of the template's Head: "h" and the level, none when Head is null.
QString headTagOf(db::TQuery& tmpl)
{
    db::TField* head = tmpl.FieldByName(QStringLiteral("Head"));
    return head->IsNull() ? QString() : QStringLiteral("h") + QString::number(head->AsInteger());
}

// The anchor a category's section starts with; its start tag has no ">" before "</a>".
QString anchorLine(const QString& name)
{
    return QStringLiteral("<a name=\"") + name + QStringLiteral("\"</a>");
}

// " by " and the mail link of the address, which follows the date of a page's footer.
QString mailLinkOf(const QString& email)
{
    return QStringLiteral(" by <a href=\"mailto:") + email + QStringLiteral("\">") + email + QStringLiteral("</a>");
}

// The list tag of the template's ListeInd and ListeType: menu, ul, ol, or none.
QString listTagOf(db::TQuery& tmpl)
{
    if (!tmpl.FieldByName(QStringLiteral("ListeInd"))->AsBoolean())
        return {};
    switch (tmpl.FieldByName(QStringLiteral("ListeType"))->AsInteger()) {
    case 1: return QStringLiteral("menu");
    case 2: return QStringLiteral("ul");
    case 3: return QStringLiteral("ol");
    default: return {};
    }
}

// The skeleton splits at its first empty line into head lines and tail lines.
qsizetype headEnd(const QStringList& skeleton)
{
    // The empty line itself is the first tail line. An empty title cannot be mistaken for it, as
    // the title stands inside its tags.
    const qsizetype i = skeleton.indexOf(QString());
    return i < 0 ? skeleton.size() : i;
}

db::TQuery* makeQuery(QObject* owner, const char* name, const QStringList& sql)
{
    auto* q = new db::TQuery(owner);
    q->setObjectName(QLatin1String(name));
    q->DatabaseName = QStringLiteral("Link");
    q->SQL = sql;
    return q;
}

db::TTable* makeTable(QObject* owner, const char* name, const char* table, const char* key)
{
    auto* t = new db::TTable(owner);
    t->setObjectName(QLatin1String(name));
    t->DatabaseName = QStringLiteral("Link");
    t->TableName = QLatin1String(table);
    t->IndexFieldNames = QLatin1String(key);
    return t;
}

} // namespace

void WritePageSkeleton(const QString& title, QStringList& lines, const app::TConfig& config)
{
    QString body = QStringLiteral("<body");
    if (!config.BackGround.isEmpty())
        body += QStringLiteral(" BackGround=\"") + config.BackGround + u'"';
    if (!config.BGColor.isEmpty())
        body += QStringLiteral(" BGColor=\"") + config.BGColor + u'"';
    body += u'>';
    lines << QStringLiteral("<!doctype html public \"-//ietf//dtd html 3.0//en\" \"html.dtd\">")
          << QStringLiteral("<html>") << QStringLiteral("<head>")
          << QStringLiteral("<title>") + title + QStringLiteral("</title>") << QStringLiteral("</head>") << body
          << QString() << QStringLiteral("</body>")
          << QStringLiteral("</html>");
}

const app::TConfig& MainConfig()
{
    static const app::TConfig none;
    return app::frmMain ? app::frmMain->Config : none;
}

void WritePageSkeleton(const QString& title, QStringList& lines)
{
    WritePageSkeleton(title, lines, MainConfig());
}

void WriteIndexTable(TChunk& chunk, uint8_t columns, const QStringList& titles)
{
    // Zero columns must leave here, before the divisions by columns below.
    if (columns == 0)
        return;
    QStringList table;
    table << QStringLiteral("<a name=\"Index\"</a><h3><i>Index</i></h3>") << QStringLiteral("<table cellpadding=20>")
          << QStringLiteral("<tr>");
    const qsizetype n = titles.size();
    qsizetype next = 0;
    for (int k = 0; k < columns; ++k) {
        table << QStringLiteral("<td valign=top>");
        // The first n % columns columns take one title more: 7 titles in 3 columns are spread 3,
        // 2, 2, and 2 titles in 3 columns 1, 1, 0. The shares add up to n, so next stays within
        // titles.
        const qsizetype take = n / columns + (k < n % columns ? 1 : 0);
        for (qsizetype i = 0; i < take; ++i, ++next) {
            const QString& t = titles[next];
            table << QStringLiteral("<a href=\"#") + t + QStringLiteral("\">") + t + QStringLiteral("</a><br>");
        }
        table << QStringLiteral("</td>");
    }
    table << QStringLiteral("</tr>") << QStringLiteral("</table>");
    for (const QString& line : table)
        chunk.AddLine(line);
}

TPageWriter::TPageWriter(QObject* owner, const app::TConfig& config) : m_config(config)
{
    tblUrl = makeTable(owner, "tblUrl", "URL.DB", "ID");
    tblSide = makeTable(owner, "tblSide", "SIDE.DB", "Id");
    tblData = makeTable(owner, "tblData", "DATA.DB", "ID");
    qryUrl = makeQuery(owner, "qryUrl",
                       {QStringLiteral("SELECT D.ID, D.Url, D.Navn, D1.KatID, D2.Kategori"),
                        QStringLiteral("FROM \"URL.DB\" D, \"GRUPPE.DB\" D1, \"KATEGORI.DB\" D2"),
                        QStringLiteral("WHERE (D1.ID = D.ID)"),
                        QStringLiteral("AND (D1.KatID = :Kat) AND (D2.KatID=D1.KatID)"),
                        QStringLiteral("ORDER BY D.Navn,D.ID, D.Url, D1.KatID, D2.Kategori")});
    qryUrl->UniDirectional = true;
    // Sorted by category name, which sets the order of the sections and of the index entries.
    qryKat = makeQuery(owner, "qryKat",
                       {QStringLiteral("SELECT DISTINCT D.TmpltID, D.CatID, D1.KatID, D1.Kategori"),
                        QStringLiteral("FROM \"CAT2TMPT.DB\" D, \"KATEGORI.DB\" D1"), QStringLiteral("WHERE"),
                        QStringLiteral("(D.TmpltID=:ID) AND (D1.KatID = D.CatID)"),
                        QStringLiteral("ORDER BY D1.Kategori,D.TmpltID, D.CatID, D1.KatID")});
    // The joins make the separator and the page row mandatory: a template whose Skille matches no
    // HTML.DB row, or whose ID matches no SIDE.DB row, gives an empty result, and OpenTemplate
    // returns false.
    qryTmpl = makeQuery(
        owner, "qryTmpl",
        {QStringLiteral("SELECT DISTINCT D.ID, D.\"Index\", D.ListeType, D.Head, D.Skille, D.Mail, D.Heading, "
                        "D.ListeInd, D1.Html, D2.Title"),
         QStringLiteral("FROM \"TEMPLATE.DB\" D, \"HTML.DB\" D1, \"SIDE.DB\" D2"), QStringLiteral("WHERE"),
         QStringLiteral("(D.ID=:ID) AND (D1.ID = D.Skille) AND (D2.Id = D.ID)"),
         QStringLiteral("ORDER BY D.ID, D.\"Index\", D.ListeType, D.Head, D.Skille, D.Mail, D.Heading, D.ListeInd, "
                        "D1.Html, D2.Title")});
    m_links = std::make_unique<TCategoryLinks>(*qryUrl);
}

void TPageWriter::PrepareQueries()
{
    qryUrl->Prepare();
    qryTmpl->Prepare();
    qryKat->Prepare();
}

void TPageWriter::UnprepareQueries()
{
    qryUrl->Unprepare();
    qryTmpl->Unprepare();
    qryKat->Unprepare();
}

// Returns true with both queries open, and the caller has to close them, as the Closer in
// GenerateQuickLinksPage and QuickLinksToMacroText does. A page without a template row or without
// chosen categories gives false, and so gets no output at all.
bool TPageWriter::OpenTemplate(int32_t pageId)
{
    try {
        qryTmpl->Close();
        qryTmpl->ParamByName(QStringLiteral("ID"))->SetAsInteger(pageId);
        qryTmpl->Open();
        if (qryTmpl->IsEmpty()) {
            qryTmpl->Close();
            return false;
        }
        qryKat->Close();
        qryKat->ParamByName(QStringLiteral("ID"))->SetAsInteger(qryTmpl->FieldByName(QStringLiteral("ID"))->AsInteger());
        qryKat->Open();
        if (qryKat->IsEmpty()) {
            qryTmpl->Close();
            qryKat->Close();
            return false;
        }
        return true;
    } catch (...) {
        // The datasets are closed while the rethrown exception leaves this block, so a failed open
        // does not leave one of them open behind it.
        Closer closeBoth{qryTmpl, qryKat};
        throw;
    }
}

int TPageWriter::CountCategoryUrls(db::TQuery& query, int32_t catId)
{
    query.Close();
    query.Params().at(0)->SetAsInteger(catId);
    query.Open();
    Closer close{&query};
    return query.RecordCount();
}

int TPageWriter::WriteCategoryLinks(TChunk& chunk, int32_t catId, const QString& headTag, const QString& listTag)
{
    return m_links->Write(chunk, catId, headTag, listTag);
}

// With mail the date line ends with CR LF before the closing tag; without it the tag follows the
// date directly.
QString TPageWriter::footerText(bool mail) const
{
    QString footer = QStringLiteral("<p><address>") + CRLF + QStringLiteral("Last updated ") + ShortDate();
    if (mail)
        footer += mailLinkOf(m_config.email) + CRLF;
    footer += QStringLiteral("</address>");
    return footer;
}

void TPageWriter::GenerateQuickLinksPage(int32_t pageId, QFileDevice& file)
{
    if (!OpenTemplate(pageId))
        return;
    // Declared before the writing starts, because the fields read by writeQuickLinks need both
    // queries open until it returns or throws.
    Closer closeTemplate{qryTmpl, qryKat};
    WriteThrough(file, m_chunk, [&](TChunk& chunk) { writeQuickLinks(chunk, file); });
}

void TPageWriter::writeQuickLinks(TChunk& chunk, QFileDevice& file)
{
    QStringList skeleton;
    WritePageSkeleton(str(qryTmpl, "Title"), skeleton, m_config);
    const qsizetype split = headEnd(skeleton);

    for (qsizetype i = 0; i < split; ++i)
        chunk.AddLine(skeleton[i]);
    chunk.AddLine(QStringLiteral("<h1>") + str(qryTmpl, "Heading") + QStringLiteral("</h1>"));
    // Events are handled in the middle of the page here and below. Nothing they start may generate
    // another page with this writer: WriteThrough would empty m_chunk and OpenTemplate would
    // reopen the queries under this one.
    vcl::Application.ProcessMessages();

    struct Chosen {
        int32_t catId;
        QString name;
    };
    // The categories are copied out of qryKat because the list is gone through twice, for the
    // index and for the sections, and its ids are needed before either.
    std::vector<Chosen> chosen;
    std::vector<int32_t> ids;
    db::TField* catId = qryKat->FieldByName(QStringLiteral("CatID"));
    db::TField* kategori = qryKat->FieldByName(QStringLiteral("Kategori"));
    for (qryKat->First(); !qryKat->Eof(); qryKat->Next()) {
        chosen.push_back({catId->AsInteger(), kategori->AsString()});
        ids.push_back(chosen.back().catId);
    }
    // A named object lives to the end of the function, so it covers the index as well as the
    // sections.
    const TPageLinks pageLinks(*m_links, ids);

    const int index = qryTmpl->FieldByName(QStringLiteral("Index"))->AsInteger();
    const QString headTag = headTagOf(*qryTmpl);
    const QString listTag = listTagOf(*qryTmpl);
    const QString separator = str(qryTmpl, "Html");
    // One category's section; false, with the chunk as it was, for a category without URLs,
    // which leaves no trace.
    auto section = [&](TChunk& out, const Chosen& c) {
        // Truncate needs a size from the chunk in progress, so nothing between here and there may
        // finish or write the chunk.
        const qsizetype start = out.Size();
        if (index != 0)
            out.AddLine(anchorLine(c.name));
        if (WriteCategoryLinks(out, c.catId, headTag, listTag) == 0) {
            out.Truncate(start);
            return false;
        }
        out.AddLine(separator);
        if (index != 0)
            out.AddLine(BackToIndex);
        return true;
    };

    // The index names the categories that have URLs. Links held in memory tell their counts at
    // once; otherwise each category is read once, its section held until the index is written.
    const bool holdSections = index != 0 && !m_links->OnePass();
    TChunk held;
    if (index != 0) {
        QStringList titles;
        for (const Chosen& c : chosen) {
            if (!holdSections) {
                if (m_links->Count(c.catId) > 0)
                    titles << c.name;
                continue;
            }
            if (section(held, c)) {
                titles << c.name;
                // Ends the section as WriteTo does in the direct way below, so both ways give the
                // same bytes; besides, AddChunks copies finished chunks only.
                held.EndChunk();
            }
            vcl::Application.ProcessMessages();
        }
        WriteIndexTable(chunk, uint8_t(index), titles);
    }
    chunk.WriteTo(file);
    vcl::Application.ProcessMessages();
    if (holdSections) {
        // The held sections follow the index chunk just finished. They reach the file through the
        // last WriteTo or, when they are small, through WriteThrough.
        chunk.AddChunks(held);
    } else {
        for (const Chosen& c : chosen) {
            if (section(chunk, c))
                chunk.WriteTo(file);
            vcl::Application.ProcessMessages();
        }
    }

    // The footer text has no line end of its own; the first tail line is the empty one, and its CR
    // LF ends the footer's last line.
    chunk.Add(footerText(qryTmpl->FieldByName(QStringLiteral("Mail"))->AsBoolean()));
    for (qsizetype i = split; i < skeleton.size(); ++i)
        chunk.AddLine(skeleton[i]);
    chunk.WriteTo(file);
}

void TPageWriter::ExpandLineMacros(QString& line)
{
    // The qualifier is needed: the member of the same name hides the free function inside this
    // class.
    pages::ExpandLineMacros(line, [this](int32_t id, QString& url, QString& name) {
        // The links held for the page know every URL.
        if (m_links->OnePass())
            return m_links->FindUrl(id, url, name);
        if (!tblUrl->FindKey({id}))
            return false;
        url = str(tblUrl, "Url");
        name = str(tblUrl, "Navn");
        return true;
    });
}

void TPageWriter::GenerateFreePage(int32_t pageId, QFileDevice& file)
{
    if (!tblSide->FindKey({pageId}) || !tblData->FindKey({pageId}))
        return;
    const QStringList lines = tblData->FieldByName(QStringLiteral("Data"))->Lines();
    std::vector<TCategoryMacro> macros;
    QStringList titles;
    CollectCategoryMacros(lines, macros, titles);
    std::vector<int32_t> ids;
    for (const TCategoryMacro& m : macros)
        ids.push_back(m.CatID);
    const TPageLinks pageLinks(*m_links, ids);

    WriteThrough(file, m_chunk, [&](TChunk& chunk) {
        size_t current = 0;
        bool indexWritten = false;
        uint8_t columns = 0;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            ParseIndexMacro(lines[i], columns);
            // columns keeps its value on the lines that follow, so without indexWritten the table
            // would take the place of every later line. A second index macro is written as plain
            // text.
            if (columns != 0 && !indexWritten) {
                WriteIndexTable(chunk, columns, titles);
                indexWritten = true;
                titles.clear();
            } else if (!macros.empty() && macros[current].Line == i) {
                const TCategoryMacro& m = macros[current];
                if (indexWritten)
                    chunk.AddLine(anchorLine(m.Title));
                const int count = WriteCategoryLinks(chunk, m.CatID, m.HeadTag, m.ListTag);
                // A category without URLs still shows here, unlike on a Quick Links page:
                // "<<CatID=7, h2, ul, Cars>>" then gives the heading Cars in h2 and the note below
                // it. Without a heading tag neither is written.
                if (count == 0 && !m.HeadTag.isEmpty()) {
                    chunk.AddLine(u'<' + m.HeadTag + u'>' + m.Title + QStringLiteral("</") + m.HeadTag + u'>');
                    chunk.AddLine(QStringLiteral("<i>Empty category</i><p>"));
                }
                // current stops at the last macro, which keeps macros[current] in range; its line
                // is past by then, so it does not match again.
                if (current + 1 < macros.size())
                    ++current;
            } else {
                QString line = lines[i];
                ExpandLineMacros(line);
                chunk.Add(line); // the chunk's end gives the line its CR LF
            }
            chunk.WriteTo(file);
        }
    });
}

// Writes the page as text with macros in the places where writeQuickLinks puts generated parts, so
// the links are looked up when GenerateFreePage runs on it. Lines are appended to the list, and
// none are when OpenTemplate returns false.
void TPageWriter::QuickLinksToMacroText(int32_t pageId, QStringList& lines)
{
    if (!OpenTemplate(pageId))
        return;
    Closer closeTemplate{qryTmpl, qryKat};

    QStringList skeleton;
    WritePageSkeleton(str(qryTmpl, "Title"), skeleton, m_config);
    const qsizetype split = headEnd(skeleton);
    // The lines are whole: a cut one would break the page generated from them.
    for (qsizetype i = 0; i < split; ++i)
        lines << skeleton[i];
    lines << QStringLiteral("<h1>") + str(qryTmpl, "Heading") + QStringLiteral("</h1>");
    const int index = qryTmpl->FieldByName(QStringLiteral("Index"))->AsInteger();
    // The index line has to precede the category lines, since GenerateFreePage writes anchors only
    // after the index. The anchors themselves come from there, so none are added here.
    if (index != 0)
        lines << QStringLiteral("<<Index, ") + QString::number(index) + QStringLiteral(">>");

    // A missing tag still leaves its comma, which keeps the arguments in position: a null Head
    // with a ul list gives "<<CatID=7, , ul, Old Cars>>". The name stands last, where
    // SplitMacroArgs keeps its inner spaces.
    const QString headPart = QStringLiteral(", ") + headTagOf(*qryTmpl);
    const QString listPart = QStringLiteral(", ") + listTagOf(*qryTmpl);
    const QString separator = str(qryTmpl, "Html");
    db::TField* catId = qryKat->FieldByName(QStringLiteral("CatID"));
    db::TField* kategori = qryKat->FieldByName(QStringLiteral("Kategori"));
    for (qryKat->First(); !qryKat->Eof(); qryKat->Next()) {
        lines << QStringLiteral("<<CatID=") + QString::number(catId->AsInteger()) + headPart + listPart +
                     QStringLiteral(", ") + kategori->AsString() + QStringLiteral(">>");
        // Separator and index link are plain lines here, so they stay in the page even when the
        // category turns out empty.
        lines << separator;
        if (index != 0)
            lines << BackToIndex;
        vcl::Application.ProcessMessages();
    }

    lines << QStringLiteral("<p><address>");
    // The macro is stored rather than today's date, so the date is filled in each time the page is
    // generated.
    QString updated = QStringLiteral("Last updated <<Date>>");
    if (qryTmpl->FieldByName(QStringLiteral("Mail"))->AsBoolean())
        updated += mailLinkOf(m_config.email);
    lines << updated;
    lines << QStringLiteral("</address>");
    for (qsizetype i = split; i < skeleton.size(); ++i)
        lines << skeleton[i];
}

} // namespace pages
