// The print dialog of the widget layer: Qt's print dialog, which offers the system's printers
// and printing to a PDF file.
#include "platform/print/printjob.h"
#include "platform/ui/wnd.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTranslator>

namespace NPlat
{
namespace
{
// The dialog is parented to the CWnd behind the handle; when the handle does not map to a CWnd,
// the dialog gets no parent widget.
QWidget* OwnerWidget(HWND hOwner)
{
    auto* wnd = dynamic_cast<CWnd*>(CMsgTarget::FromHandle(hOwner));
    return wnd ? wnd->GetWidget() : nullptr;
}

// Opens Qt's dialog on a printer built from the current choice and reads back what the user
// picked. A cancelled dialog returns a default answer.
PrintDlgAnswer ShowPrintDialog(const PrintDlgArgs& args)
{
    std::unique_ptr<QPrinter> printer = MakePrinter(args.current);
    if (!printer)
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dlg(printer.get(), OwnerWidget(args.hOwner));
    dlg.setWindowTitle(QString::fromUtf8("Drucken"));
    QAbstractPrintDialog::PrintDialogOptions options = dlg.options();
    options.setFlag(QAbstractPrintDialog::PrintToFile, true);
    options.setFlag(QAbstractPrintDialog::PrintPageRange, !(args.flags & PD_NOPAGENUMS));
    // A selection is offered only when the flags ask for one and do not forbid it; the
    // current-page option is always switched off.
    options.setFlag(QAbstractPrintDialog::PrintSelection, !(args.flags & PD_NOSELECTION) && (args.flags & PD_SELECTION));
    options.setFlag(QAbstractPrintDialog::PrintCurrentPage, false);
    dlg.setOptions(options);
    // A min/max is set only for a usable range, such as the default 1..0xFFFF; a maximum below the
    // minimum leaves Qt's own range.
    if (args.minPage >= 1 && args.maxPage >= args.minPage)
        dlg.setMinMax(args.minPage, args.maxPage);
    if (dlg.exec() != QDialog::Accepted)
        return {};

    PrintDlgAnswer answer;
    answer.result = IDOK;
    PrinterChoice& choice = answer.choice;
    // A PDF output fills only pdfFile and a real printer fills only printer, so exactly one of the
    // two names is set.
    if (printer->outputFormat() == QPrinter::PdfFormat)
        choice.pdfFile = CString(printer->outputFileName().toUtf8().constData());
    else
        choice.printer = CString(printer->printerName().toUtf8().constData());
    const QPageLayout layout = printer->pageLayout();
    choice.orientation = layout.orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    choice.paper = CString(layout.pageSize().key().toUtf8().constData());
    choice.copies = std::max(1, printer->copyCount());
    // A range is reported only when the user chose one; otherwise fromPage and toPage keep their
    // defaults.
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0)
    {
        answer.fromPage = printer->fromPage();
        answer.toPage = printer->toPage();
    }
    return answer;
}
} // namespace

// Installs the German Qt translation once, then registers this dialog and Qt's default printer
// name as the handlers the print code calls.
void InstallWidgetPrintDialog()
{
    // Qt's dialog in German (Debian's qt6-translations-l10n); English where that is missing.
    static QTranslator translator;
    // The translator is static because it must stay alive while installed; isEmpty keeps a second
    // call from loading and installing it again.
    if (translator.isEmpty() &&
        translator.load("qtbase_de", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&translator);
    SetPrintDialogHandler(ShowPrintDialog);
    SetDefaultPrinterSource([] { return CString(QPrinterInfo::defaultPrinterName().toUtf8().constData()); });
}

} // namespace NPlat
