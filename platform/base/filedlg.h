// File and folder choosers go through NPlat::FileDialog, like the message boxes and the print
// dialog: the window layer installs the real chooser, tests install an answerer. Whoever
// answers, a save chooser with OFN_OVERWRITEPROMPT asks before it names a file that is there.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/seam.h"
#include "platform/base/wintypes.h"

// Chooser flags
inline constexpr DWORD OFN_READONLY = 0x00000001;
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr DWORD OFN_EXPLORER = 0x00080000;

namespace NPlat
{

enum class EFileChooser
{
    Open,
    Save,
    Folder,
};

struct FileDlgArgs
{
    HWND hOwner = nullptr;
    EFileChooser kind = EFileChooser::Open;
    CString title;    // empty: "Öffnen", "Speichern unter" or "Ordner auswählen"
    CString okText;   // empty: the chooser's own
    CString folder;   // where it starts
    CString fileName; // the name it proposes
    CString defExt;   // added to a name typed without extension
    CString filter;   // "Text (*.txt)|*.txt|Alle Dateien (*.*)|*.*||"
    int filterIndex = 1;
    DWORD flags = 0;
};

struct FileDlgAnswer
{
    int result = IDCANCEL; // IDOK: path holds the choice
    CString path;
    int filterIndex = 1;
};

using FileDlgHandler = CSeam<FileDlgAnswer(const FileDlgArgs&)>::Handler;

// Shows the chooser. Without an installed one nobody can choose: the answer is Cancel. A save
// chooser answers the name with the default extension when it was given without one; with
// OFN_OVERWRITEPROMPT a name that is there is asked about ("... ist bereits vorhanden. Möchten
// Sie sie ersetzen?"), and "Nein" shows the chooser again.
FileDlgAnswer FileDialog(const FileDlgArgs& args);
// The path with the default extension ("txt" or ".txt") added when its name has none.
CString WithDefaultExt(const CString& path, const CString& defExt);
// Installs the handler that shows the chooser; returns the previous one.
FileDlgHandler SetFileDialogHandler(FileDlgHandler handler);

} // namespace NPlat
