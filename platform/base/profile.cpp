#include "platform/base/profile.h"

#include "platform/base/msgbox.h"

#include <QSettings>

#include <mutex>

namespace NPlat
{
namespace
{
QString Key(const char* section, const char* entry)
{
    return QString::fromUtf8(section ? section : "") + "/" + QString::fromUtf8(entry ? entry : "");
}

std::mutex g_mutex;
QString g_file; // empty: the folder's file

QString File()
{
    std::lock_guard lock(g_mutex);
    return g_file;
}

QSettings UserProfile()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "Varnox",
                     QString::fromUtf8(GetAppName().GetString()));
}

QSettings Profile()
{
    const QString file = File();
    if (!file.isEmpty())
        return QSettings(file, QSettings::IniFormat);
    return UserProfile();
}
} // namespace

CString GetProfileString(const char* section, const char* entry, const char* defaultValue)
{
    const QVariant v = Profile().value(Key(section, entry));
    return v.isValid() ? CString(v.toString().toStdString()) : CString(defaultValue ? defaultValue : "");
}

bool WriteProfileString(const char* section, const char* entry, const char* value)
{
    QSettings s = Profile();
    const QString key = Key(section, entry);
    const QString text = QString::fromUtf8(value ? value : "");
    // An unchanged entry does not write the file again.
    if (s.contains(key) && s.value(key).toString() == text)
        return true;
    s.setValue(key, text);
    s.sync();
    return s.status() == QSettings::NoError;
}

int GetProfileInt(const char* section, const char* entry, int defaultValue)
{
    bool ok = false;
    const int v = Profile().value(Key(section, entry)).toInt(&ok);
    return ok ? v : defaultValue;
}

bool WriteProfileInt(const char* section, const char* entry, int value)
{
    QSettings s = Profile();
    const QString key = Key(section, entry);
    bool ok = false;
    if (s.value(key).toInt(&ok) == value && ok)
        return true;
    s.setValue(key, value);
    s.sync();
    return s.status() == QSettings::NoError;
}

bool DeleteProfileEntry(const char* section, const char* entry)
{
    QSettings s = Profile();
    const QString key = Key(section, entry);
    if (!s.contains(key))
        return true;
    s.remove(key);
    s.sync();
    return s.status() == QSettings::NoError;
}

void SetProfileFolder(const char* folder)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromUtf8(folder ? folder : ""));
    std::lock_guard lock(g_mutex);
    g_file.clear();
}

void SetProfileFile(const char* path)
{
    std::lock_guard lock(g_mutex);
    g_file = QString::fromUtf8(path ? path : "");
}

CString ProfileFile()
{
    return CString(Profile().fileName().toUtf8().constData());
}

CString UserProfileFile()
{
    return CString(UserProfile().fileName().toUtf8().constData());
}

bool CopyUserProfile(const char* exceptSection)
{
    const QSettings user = UserProfile();
    QSettings own = Profile();
    if (own.fileName() == user.fileName())
        return true;
    const QString except = QString::fromUtf8(exceptSection ? exceptSection : "") + "/";
    for (const QString& key : user.allKeys())
        if (!key.startsWith(except, Qt::CaseInsensitive))
            own.setValue(key, user.value(key));
    own.sync();
    return own.status() == QSettings::NoError;
}

} // namespace NPlat
