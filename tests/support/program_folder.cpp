/*
 * Builds a throwaway program folder and points the global Application at it, then puts the earlier
 * name back on destruction. Because ExeName is shared by the whole process, folders that overlap
 * must be destroyed in reverse order.
 */
#include "program_folder.h"

#include "vcl/application.h"

#include <QDir>
#include <QFile>

namespace support {

namespace {

void copyInto(const QString& from, const QString& to)
{
    if (!QFile::copy(from, to)) {
        ADD_FAILURE() << "cannot copy " << from.toStdString() << " to " << to.toStdString();
        return;
    }
    // QFile::copy also copies permissions, so a read-only source would otherwise give the test a
    // database it cannot write.
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

} // namespace

ProgramFolder::ProgramFolder() : m_savedExeName(vcl::Application.ExeName())
{
    if (!m_dir.isValid()) {
        ADD_FAILURE() << "cannot make a temporary folder";
        return;
    }
    QDir(m_dir.path()).mkdir(QStringLiteral("system"));
    copyInto(QStringLiteral(VORNALIS_SHIPPED_DB), Database());
    copyInto(QStringLiteral(VORNALIS_HELP_FILE), File(QStringLiteral("VORNALIS.html")));
    vcl::Application.SetExeName(ExeName());
}

ProgramFolder::~ProgramFolder()
{
    vcl::Application.SetExeName(m_savedExeName);
}

QString ProgramFolder::Dir() const
{
    return m_dir.path() + u'/';
}

} // namespace support
