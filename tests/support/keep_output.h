// Keeps a file a test made for a person to look at: copied into the folder named by the
// environment variable TVX_TEST_OUTPUT when it is set; nothing otherwise.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace NTest
{

inline void KeepOutput(const QString& path)
{
    const QByteArray dir = qgetenv("TVX_TEST_OUTPUT");
    if (dir.isEmpty())
        return;
    QDir().mkpath(QString::fromUtf8(dir));
    const QString target = QDir(QString::fromUtf8(dir)).filePath(QFileInfo(path).fileName());
    QFile::remove(target);
    QFile::copy(path, target);
}

} // namespace NTest
