#include "platform/base/filedlg.h"

#include "platform/base/msgbox.h"

#include <QFileInfo>

#include <cstdio>

namespace NPlat
{
namespace
{
CSeam<FileDlgAnswer(const FileDlgArgs&)> g_seam;

// Without an installed chooser nobody can choose.
FileDlgAnswer NoScreenAnswer(const FileDlgArgs&)
{
    std::fprintf(stderr, "Dateiauswahl ohne Bildschirm: abgebrochen\n");
    return {};
}

QFileInfo InfoOf(const CString& path)
{
    return QFileInfo(QString::fromUtf8(path.GetString()).replace('\\', '/'));
}

// Whether a save onto the path would replace what is there (also a link, whatever it points at).
bool IsTaken(const CString& path)
{
    const QFileInfo info = InfoOf(path);
    return info.exists() || info.isSymLink();
}
} // namespace

CString WithDefaultExt(const CString& path, const CString& defExt)
{
    if (defExt.IsEmpty() || path.IsEmpty() || !InfoOf(path).suffix().isEmpty())
        return path;
    const char* ext = defExt.GetString();
    return path + "." + (ext[0] == '.' ? ext + 1 : ext);
}

FileDlgAnswer FileDialog(const FileDlgArgs& args)
{
    FileDlgArgs shown = args;
    for (;;)
    {
        FileDlgAnswer answer = g_seam.Call(NoScreenAnswer, shown);
        if (answer.result != IDOK || answer.path.IsEmpty() || args.kind != EFileChooser::Save)
            return answer;
        // The name the caller writes is the one asked about.
        answer.path = WithDefaultExt(answer.path, args.defExt);
        if (!(args.flags & OFN_OVERWRITEPROMPT) || !IsTaken(answer.path))
            return answer;
        const QFileInfo info = InfoOf(answer.path);
        const CString text =
            CString(info.fileName().toUtf8().constData()) + " ist bereits vorhanden.\nMöchten Sie sie ersetzen?";
        if (MessageBox(args.hOwner, text, args.title.IsEmpty() ? "Speichern unter" : args.title.GetString(),
                       MB_YESNO | MB_ICONEXCLAMATION) == IDYES)
            return answer;
        // "Nein": the chooser comes back where the user was, the file stays as it is.
        shown.folder = info.path().toUtf8().constData();
        shown.fileName = info.fileName().toUtf8().constData();
        shown.filterIndex = answer.filterIndex;
    }
}

FileDlgHandler SetFileDialogHandler(FileDlgHandler handler)
{
    return g_seam.Set(std::move(handler));
}

} // namespace NPlat
