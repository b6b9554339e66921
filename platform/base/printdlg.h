// The print dialog goes through NPlat::PrintDialog, like the message boxes: the printing layer
// installs the real dialog, tests install an answerer. The application's printer (the last
// choice made) is kept here too; print jobs and previews use it.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/seam.h"
#include "platform/base/wintypes.h"

#include <functional>

// Print dialog flags
inline constexpr DWORD PD_ALLPAGES = 0x0;
inline constexpr DWORD PD_SELECTION = 0x1;
inline constexpr DWORD PD_PAGENUMS = 0x2;
inline constexpr DWORD PD_NOSELECTION = 0x4;
inline constexpr DWORD PD_NOPAGENUMS = 0x8;
inline constexpr DWORD PD_USEDEVMODECOPIES = 0x40000;
inline constexpr DWORD PD_HIDEPRINTTOFILE = 0x100000;

// Paper orientation
inline constexpr int DMORIENT_PORTRAIT = 1;
inline constexpr int DMORIENT_LANDSCAPE = 2;

namespace NPlat
{

// A printer of the system by its name, or a PDF file when the name is empty.
struct PrinterChoice
{
    CString printer;
    CString pdfFile;
    int orientation = DMORIENT_PORTRAIT;
    CString paper; // the page size's key ("A4", "Letter"); empty: the printer's default
    int copies = 1;

    bool IsPdf() const
    {
        return printer.IsEmpty();
    }
};

struct PrintDlgArgs
{
    HWND hOwner = nullptr;
    DWORD flags = PD_ALLPAGES;
    int minPage = 1;
    int maxPage = 0xFFFF;
    PrinterChoice current;
};

struct PrintDlgAnswer
{
    int result = IDCANCEL; // IDOK prints
    PrinterChoice choice;
    int fromPage = 0; // 0: every page
    int toPage = 0;
};

using PrintDlgHandler = CSeam<PrintDlgAnswer(const PrintDlgArgs&)>::Handler;

// Shows the print dialog. Without an installed dialog nobody can choose: the answer is Cancel.
PrintDlgAnswer PrintDialog(const PrintDlgArgs& args);
// Installs the handler that shows the dialog; returns the previous one.
PrintDlgHandler SetPrintDialogHandler(PrintDlgHandler handler);

// The application's printer: what the print dialog offers first and what previews lay out on.
PrinterChoice GetPrinterChoice();
void SetPrinterChoice(const PrinterChoice& choice);
// The system's default printer, asked once when the application's printer is first needed
// (asking the system takes a while): it replaces a PDF choice without a file. A choice set before
// that stands and the source is not asked.
void SetDefaultPrinterSource(std::function<CString()> source);

} // namespace NPlat
