/*
 * Routes the print dialog through a replaceable seam and keeps the application's printer under one
 * mutex. GetPrinterChoice asks the default-printer source at most once. SetDefaultPrinterSource
 * arms the source, and both the first read and SetPrinterChoice disarm it.
 */
#include "platform/base/printdlg.h"

#include <cstdio>
#include <mutex>

namespace NPlat
{
namespace
{
CSeam<PrintDlgAnswer(const PrintDlgArgs&)> g_seam;
std::mutex g_mutex; // of the application's printer
PrinterChoice g_choice;
std::function<CString()> g_defaultSource;

// Without an installed dialog nobody can choose.
PrintDlgAnswer NoScreenAnswer(const PrintDlgArgs&)
{
    std::fprintf(stderr, "Druckerauswahl ohne Bildschirm: abgebrochen\n");
    return {};
}
} // namespace

PrintDlgAnswer PrintDialog(const PrintDlgArgs& args)
{
    return g_seam.Call(NoScreenAnswer, args);
}

PrintDlgHandler SetPrintDialogHandler(PrintDlgHandler handler)
{
    return g_seam.Set(std::move(handler));
}

PrinterChoice GetPrinterChoice()
{
    std::function<CString()> source;
    {
        std::lock_guard lock(g_mutex);
        if (!g_defaultSource)
            return g_choice;
        // The source is moved out under the lock and called without it, since asking the system is
        // slow. The swap also empties it, so later reads return the choice directly.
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
