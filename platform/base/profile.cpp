/*
 * Reads and writes settings entries keyed as section/entry, either in the user's native store or
 * in an INI file set with SetProfileFile. Each call builds a fresh QSettings through Profile, so
 * nothing stays open between calls, and a changed file or folder counts from the next call on.
 * Profile gives null when the INI file or its lock is not a regular file. Reads then give their
 * defaults and writes report failure.
 */
#include "platform/base/profile.h"

#include "platform/base/fileopen.h"
#include "platform/base/msgbox.h"

#include <QSettings>

#include <memory>
#include <mutex>

namespace NPlat
{
namespace
{
QString Key(const char* section, const char* entry)
{
    // A null section or entry counts as empty, e.g. (null, "Size") becomes "/Size".
    return QString::fromUtf8(section ? section : "") + "/" + QString::fromUtf8(entry ? entry : "");
}

std::mutex g_mutex;
QString g_file; // empty: the folder's file

QString File()
{
    std::lock_guard lock(g_mutex);
    return g_file;
}

std::unique_ptr<QSettings> UserProfile()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, "Varnox",
                                       QString::fromUtf8(GetAppName().GetString()));
}

// Whether QSettings may read a file of values and its lock: what is there must be a regular
// file, or its reading would wait for ever on a FIFO or a device.
bool MayRead(const QString& file)
{
    // A missing file or lock passes. Any other kind of object, or a stat that fails for another
    // reason, refuses the read.
    for (const QString& path : {file, file + ".lock"})
    {
        const EFileFault fault = CheckRegularFile(path.toUtf8().constData());
        if (fault != EFileFault::eNone && fault != EFileFault::eMissing)
            return false;
    }
    return true;
}

// The values, read when they are made; null when the folder's file is no file to read: its
// values are then the defaults, and nothing is written.
std::unique_ptr<QSettings> Profile()
{
    const QString file = File();
    if (file.isEmpty())
        return UserProfile();
    if (!MayRead(file))
        return nullptr;
    return std::make_unique<QSettings>(file, QSettings::IniFormat);
}
} // namespace

CString GetProfileString(const char* section, const char* entry, const char* defaultValue)
{
    const auto s = Profile();
    const QVariant v = s ? s->value(Key(section, entry)) : QVariant();
    // A stored value wins over the default even when it is empty; a null default gives an empty
    // string.
    return v.isValid() ? CString(v.toString().toStdString()) : CString(defaultValue ? defaultValue : "");
}

bool WriteProfileString(const char* section, const char* entry, const char* value)
{
    const auto s = Profile();
    if (!s)
        return false;
    const QString key = Key(section, entry);
    const QString text = QString::fromUtf8(value ? value : "");
    // An unchanged entry does not write the file again.
    if (s->contains(key) && s->value(key).toString() == text)
        return true;
    s->setValue(key, text);
    s->sync();
    return s->status() == QSettings::NoError;
}

int GetProfileInt(const char* section, const char* entry, int defaultValue)
{
    const auto s = Profile();
    bool ok = false;
    // A value that does not convert to an int, e.g. "abc", gives the default just as a missing key
    // does.
    const int v = s ? s->value(Key(section, entry)).toInt(&ok) : 0;
    return ok ? v : defaultValue;
}

bool WriteProfileInt(const char* section, const char* entry, int value)
{
    const auto s = Profile();
    if (!s)
        return false;
    const QString key = Key(section, entry);
    bool ok = false;
    // ok is tested too, so a stored "0" with value 0 is skipped, but a missing key with value 0 is
    // still written.
    if (s->value(key).toInt(&ok) == value && ok)
        return true;
    s->setValue(key, value);
    s->sync();
    return s->status() == QSettings::NoError;
}

bool DeleteProfileEntry(const char* section, const char* entry)
{
    const auto s = Profile();
    if (!s)
        return false;
    const QString key = Key(section, entry);
    // Deleting an absent key succeeds without touching the file.
    if (!s->contains(key))
        return true;
    s->remove(key);
    s->sync();
    return s->status() == QSettings::NoError;
}

void SetProfileFolder(const char* folder)
{
    // Later QSettings of the native format use this folder. Any INI file set before is dropped, so
    // the next call reads the native store there.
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
    const QString file = File();
    return CString((file.isEmpty() ? UserProfile()->fileName() : file).toUtf8().constData());
}

CString UserProfileFile()
{
    return CString(UserProfile()->fileName().toUtf8().constData());
}

bool CopyUserProfile(const char* exceptSection)
{
    const auto own = Profile();
    if (!own)
        return false;
    const auto user = UserProfile();
    if (own->fileName() == user->fileName())
        return true;
    // The trailing slash limits the exception to that one section, e.g. excepting "Print" still
    // copies "Printer/..." keys; the match ignores case.
    const QString except = QString::fromUtf8(exceptSection ? exceptSection : "") + "/";
    for (const QString& key : user->allKeys())
        if (!key.startsWith(except, Qt::CaseInsensitive))
            own->setValue(key, user->value(key));
    own->sync();
    return own->status() == QSettings::NoError;
}

} // namespace NPlat
