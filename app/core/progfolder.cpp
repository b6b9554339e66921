#include "app/core/progfolder.h"

#include "platform/base/profile.h"

#include <QDir>

namespace NApp
{

CString ProgramFolder()
{
    const QByteArray home = qgetenv("TVX_HOME");
    if (!home.isEmpty())
        return CString(QDir(QString::fromLocal8Bit(home)).absolutePath().toUtf8().constData());
    QString data = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    if (data.isEmpty())
        data = QDir::homePath() + "/.local/share";
    return CString((data + "/Varnox/tvx4800").toUtf8().constData());
}

bool EnterProgramFolder(CString& strError)
{
    const QString folder = QString::fromUtf8(ProgramFolder().GetString());
    if (!QDir().mkpath(folder))
    {
        strError.Format("Der Programmordner %s kann nicht angelegt werden.", folder.toUtf8().constData());
        return false;
    }
    if (!QDir::setCurrent(folder))
    {
        strError.Format("Der Programmordner %s kann nicht geöffnet werden.", folder.toUtf8().constData());
        return false;
    }
    if (!qgetenv("TVX_HOME").isEmpty())
        NPlat::SetProfileFile(QDir(folder).filePath(kProfileFileName).toUtf8().constData());
    return true;
}

} // namespace NApp
