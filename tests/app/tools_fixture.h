#pragma once
// The main window on a fresh program folder with its own DDE folder, pages put straight into the
// database, settings written into the ini file, and fake external programs that record their
// arguments.
#include "app/main_window.h"
#include "db/dataset.h"
#include "db/field.h"
#include "db/query.h"
#include "support/dde_folder.h"
#include "support/program_folder.h"
#include "support/raw_sql.h"
#include "support/recorder.h"
#include "support/scripted.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace tools_test {

class ToolsTest : public support::ProgramFolderTest {
protected:
    void TearDown() override
    {
        if (window) {
            window->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            window = nullptr;
        }
    }

    // A page row: title, file name and kind.
    void addPage(const QString& title, const QString& file, int kind)
    {
        support::ExecSql(folder.Database(), QStringLiteral("INSERT INTO SIDE (Title, Comment, \"File name\", Edit) "
                                                           "VALUES ('%1', '', '%2', %3)")
                                                .arg(title, file)
                                                .arg(kind));
    }

    // A file with some text; its folders are made.
    QString makeFile(const QString& path, const QByteArray& text = "<html></html>")
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(text);
        return path;
    }

    QString makeRecorder(const QString& path, const QString& recordFile)
    {
        return support::MakeRecorder(path, recordFile);
    }

    static QStringList recorded(const QString& recordFile, int ms = 5000) { return support::Recorded(recordFile, ms); }

    // Lines of the ini file, "[Configuration]" and the rest, as written.
    void writeIni(const QString& text)
    {
        makeFile(folder.IniFile(), text.toUtf8());
    }

    app::TfrmMain* open()
    {
        window = new app::TfrmMain();
        window->CaptionPrefix = QStringLiteral("Vornalis - ");
        window->show();
        QApplication::setActiveWindow(window);
        return window;
    }

    // Makes the list row with this title current.
    void select(const QString& title)
    {
        for (window->qrySide->First(); !window->qrySide->Eof(); window->qrySide->Next())
            if (window->qrySide->FieldByName(QStringLiteral("Title"))->AsString() == title)
                return;
        ADD_FAILURE() << "no page " << title.toStdString();
    }

    support::DdeFolder ddeFolder;
    app::TfrmMain* window = nullptr;
};

} // namespace tools_test
