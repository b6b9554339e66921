// The one rule by which the program opens a file by its name: only a regular file, also behind
// links. A FIFO, a device, a socket or a folder is refused before anything could wait on it: its
// kind is read without opening it, the open does not wait, and the file opened is checked again
// (another program may have put something else in its place meanwhile). Every open of a file by
// name goes through OpenRegularFile (NLib::CWinFile, the user file, the key file, the printer's
// PDF) or, where a library opens the file itself (SQLite, QSettings), through CheckRegularFile
// just before.
#pragma once

#include "platform/base/cstring.h"

namespace NPlat
{

// Why a file was not opened, read or written.
enum class EFileFault
{
    eNone,
    eMissing,  // nothing is there
    eNoFolder, // the folder it would be made in is not there
    eFolder,
    eFifo,
    eDevice,
    eSocket,
    eNoRights,
    eReadOnly, // a file system mounted read-only
    eFull,     // no room left on the disk (or in the user's quota, or for a file that large)
    eTooLarge, // larger than its reader takes
    eNotWhole, // written, but not whole
    eFailed,   // another fault of the system
};

// What is at the path (links followed), without opening it: eNone for a regular file,
// eMissing when nothing is there, else the fault.
EFileFault CheckRegularFile(const char* pszPath);

// Opens the path as open(2) does with the flags (and the mode for a file O_CREAT makes) when it
// is a regular file; the descriptor, or -1 with the fault. O_TRUNC empties the file only once it
// is known to be a regular one; with O_NOFOLLOW a link is refused. The descriptor blocks as
// usual and is closed on exec.
int OpenRegularFile(const char* pszPath, int nFlags, unsigned nMode, EFileFault& fault);

// The fault an errno of an open (bCreating: one that makes the file) or a write stands for.
EFileFault FaultOfErrno(int nErrno, bool bCreating = false);

// The reason, to follow a colon in a German sentence on the file ("sie ist eine Pipe (FIFO),
// keine gewöhnliche Datei").
CString FileFaultReason(EFileFault fault);
// The box's text: "Die Datei <path> kann nicht gelesen werden: <reason>." (geschrieben with bWrite).
CString FileFaultText(const char* pszPath, EFileFault fault, bool bWrite);

} // namespace NPlat
