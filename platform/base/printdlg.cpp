#include "platform/base/printdlg.h"

#include <cstdio>
#include <mutex>

namespace NPlat
{
namespace
{
std::mutex g_mutex;
PrintDlgHandler g_handler;
PrinterChoice g_choice;
std::function<CString()> g_defaultSource;
} // namespace

PrintDlgAnswer PrintDialog(const PrintDlgArgs& args)
{
    PrintDlgHandler handler;
    {
        std::lock_guard lock(g_mutex);
        handler = g_handler;
    }
    if (handler)
        return handler(args);
    std::fprintf(stderr, "Druckerauswahl ohne Bildschirm: abgebrochen\n");
    return {};
}

PrintDlgHandler SetPrintDialogHandler(PrintDlgHandler handler)
{
    std::lock_guard lock(g_mutex);
    PrintDlgHandler previous = std::move(g_handler);
    g_handler = std::move(handler);
    return previous;
}

PrinterChoice GetPrinterChoice()
{
    std::function<CString()> source;
    {
        std::lock_guard lock(g_mutex);
        if (!g_defaultSource)
            return g_choice;
        source.swap(g_defaultSource);
    }
    const CString name = source();
    std::lock_guard lock(g_mutex);
    if (g_choice.IsPdf() && g_choice.pdfFile.IsEmpty() && !name.IsEmpty())
        g_choice.printer = name;
    return g_choice;
}

void SetPrinterChoice(const PrinterChoice& choice)
{
    std::lock_guard lock(g_mutex);
    g_choice = choice;
    g_defaultSource = nullptr;
}

void SetDefaultPrinterSource(std::function<CString()> source)
{
    std::lock_guard lock(g_mutex);
    g_defaultSource = std::move(source);
}

} // namespace NPlat
