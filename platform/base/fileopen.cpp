/*
 * Applies the regular-file rule in four steps: a kind check by stat, an open that cannot wait, a
 * second check on the open descriptor, and the translation of errno values into EFileFault and
 * German sentences. OpenRegularFile runs all of these steps, while CheckRegularFile is the first
 * step alone. FileFaultText builds the line a caller shows for any fault.
 */
#include "platform/base/fileopen.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace NPlat
{
namespace
{
// Any kind not tested here, such as a character or block device, counts as eDevice.
EFileFault KindFault(mode_t mode)
{
    if (S_ISREG(mode))
        return EFileFault::eNone;
    if (S_ISDIR(mode))
        return EFileFault::eFolder;
    if (S_ISFIFO(mode))
        return EFileFault::eFifo;
    if (S_ISSOCK(mode))
        return EFileFault::eSocket;
    return EFileFault::eDevice;
}
} // namespace

EFileFault FaultOfErrno(int nErrno, bool bCreating)
{
    switch (nErrno)
    {
    case 0:
        return EFileFault::eFailed;
    case ENOENT:
        // With O_CREAT the file itself may be absent, so ENOENT means a folder on the way is
        // missing, e.g. when creating /no/such/dir/a.txt.
        return bCreating ? EFileFault::eNoFolder : EFileFault::eMissing;
    case ENOTDIR:
        return EFileFault::eNoFolder;
    case EACCES:
    case EPERM:
        return EFileFault::eNoRights;
    case EROFS:
    case ETXTBSY:
        return EFileFault::eReadOnly;
    case EISDIR:
        return EFileFault::eFolder;
    case ENXIO:
    case ENODEV:
        return EFileFault::eDevice;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return EFileFault::eFull;
    default:
        return EFileFault::eFailed;
    }
}

EFileFault CheckRegularFile(const char* pszPath)
{
    if (!pszPath || !*pszPath)
        return EFileFault::eMissing;
    struct stat st
    {
    };
    if (::stat(pszPath, &st) != 0)
        return FaultOfErrno(errno);
    return KindFault(st.st_mode);
}

int OpenRegularFile(const char* pszPath, int nFlags, unsigned nMode, EFileFault& fault)
{
    fault = EFileFault::eNone;
    if (!pszPath || !*pszPath)
    {
        fault = EFileFault::eMissing;
        return -1;
    }
    const bool bCreating = (nFlags & O_CREAT) != 0;
    // What is there is looked at first: a FIFO or a device is never opened.
    struct stat st
    {
    };
    // With O_NOFOLLOW, lstat shows a link itself, and a link found that way is refused as eFailed.
    const int nStat = (nFlags & O_NOFOLLOW) ? ::lstat(pszPath, &st) : ::stat(pszPath, &st);
    // A missing path passes only when the open creates the file; any other failure of stat becomes
    // the fault at once.
    if (nStat == 0)
        fault = S_ISLNK(st.st_mode) ? EFileFault::eFailed : KindFault(st.st_mode);
    else if (errno != ENOENT || !bCreating)
        fault = FaultOfErrno(errno, bCreating);
    if (fault != EFileFault::eNone)
        return -1;
    // Without waiting: what took its place meanwhile is seen below, before anything reads it.
    int fd;
    // O_TRUNC is left out until the file is known to be regular. O_NONBLOCK keeps the open of a
    // FIFO from waiting for its other end, and an open cut short by a signal is repeated.
    do
        fd = ::open(pszPath, (nFlags & ~O_TRUNC) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, static_cast<mode_t>(nMode));
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
    {
        fault = FaultOfErrno(errno, bCreating);
        return -1;
    }
    if (::fstat(fd, &st) != 0)
        fault = FaultOfErrno(errno);
    else
        fault = KindFault(st.st_mode);
    // Only a file with bytes is truncated; a failed ftruncate becomes the fault, and the
    // descriptor is closed below.
    if (fault == EFileFault::eNone && (nFlags & O_TRUNC) && st.st_size != 0 && ::ftruncate(fd, 0) != 0)
        fault = FaultOfErrno(errno);
    // Blocking mode is restored last: the status flags are read and written back without
    // O_NONBLOCK, and a failure of either fcntl counts as a fault.
    const int nStatus = fault == EFileFault::eNone ? ::fcntl(fd, F_GETFL) : -1;
    if (fault == EFileFault::eNone && (nStatus < 0 || ::fcntl(fd, F_SETFL, nStatus & ~O_NONBLOCK) != 0))
        fault = FaultOfErrno(errno);
    if (fault != EFileFault::eNone)
    {
        ::close(fd);
        return -1;
    }
    return fd;
}

CString FileFaultReason(EFileFault fault)
{
    switch (fault)
    {
    case EFileFault::eNone:
        return CString();
    case EFileFault::eMissing:
        return "sie ist nicht vorhanden";
    case EFileFault::eNoFolder:
        return "ihr Ordner ist nicht vorhanden";
    case EFileFault::eFolder:
        return "sie ist ein Ordner";
    case EFileFault::eFifo:
        return "sie ist eine Pipe (FIFO), keine gewöhnliche Datei";
    case EFileFault::eDevice:
        return "sie ist ein Gerät, keine gewöhnliche Datei";
    case EFileFault::eSocket:
        return "sie ist ein Socket, keine gewöhnliche Datei";
    case EFileFault::eNoRights:
        return "es fehlen die Zugriffsrechte";
    case EFileFault::eReadOnly:
        return "der Datenträger ist schreibgeschützt";
    case EFileFault::eFull:
        return "der Datenträger ist voll";
    case EFileFault::eTooLarge:
        return "sie ist zu groß";
    case EFileFault::eNotWhole:
        return "sie wurde nicht vollständig geschrieben (ist der Datenträger voll?)";
    case EFileFault::eFailed:
        break;
    }
    return "der Zugriff ist fehlgeschlagen";
}

CString FileFaultText(const char* pszPath, EFileFault fault, bool bWrite)
{
    return CString("Die Datei ") + CString(pszPath ? pszPath : "") +
           (bWrite ? " kann nicht geschrieben werden: " : " kann nicht gelesen werden: ") + FileFaultReason(fault) +
           ".";
}

} // namespace NPlat
