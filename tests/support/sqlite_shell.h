// The plain sqlite3 shell on a project file, as a user or an older tool changes it outside the
// program.
#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <string>

namespace NTest
{

// Runs the statements in the sqlite3 shell on the file: what it prints, or why it could not run.
inline std::string SqliteShell(const std::string& strPath, const char* pszSql)
{
    const QString shell = QStandardPaths::findExecutable("sqlite3");
    if (shell.isEmpty())
        return "no sqlite3 shell (scripts/deps.sh installs it)";
    QProcess p;
    p.start(shell, {QString::fromStdString(strPath), QString::fromUtf8(pszSql)});
    if (!p.waitForFinished(30000))
        return "sqlite3 shell did not end";
    return (p.readAllStandardOutput() + p.readAllStandardError()).trimmed().toStdString();
}

} // namespace NTest
