#include "platform/base/filedlg.h"

#include <cstdio>
#include <mutex>

namespace NPlat
{
namespace
{
std::mutex g_mutex;
FileDlgHandler g_handler;
} // namespace

FileDlgAnswer FileDialog(const FileDlgArgs& args)
{
    FileDlgHandler handler;
    {
        std::lock_guard lock(g_mutex);
        handler = g_handler;
    }
    if (handler)
        return handler(args);
    std::fprintf(stderr, "Dateiauswahl ohne Bildschirm: abgebrochen\n");
    return {};
}

FileDlgHandler SetFileDialogHandler(FileDlgHandler handler)
{
    std::lock_guard lock(g_mutex);
    FileDlgHandler previous = std::move(g_handler);
    g_handler = std::move(handler);
    return previous;
}

} // namespace NPlat
