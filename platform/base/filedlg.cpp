#include "platform/base/filedlg.h"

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
} // namespace

FileDlgAnswer FileDialog(const FileDlgArgs& args)
{
    return g_seam.Call(NoScreenAnswer, args);
}

FileDlgHandler SetFileDialogHandler(FileDlgHandler handler)
{
    return g_seam.Set(std::move(handler));
}

} // namespace NPlat
