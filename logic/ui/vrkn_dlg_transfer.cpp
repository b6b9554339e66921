// The link editor's transfers: export and import of the link text, and sending the links to the
// central unit.
#include "framework/dbmanager.h"
#include "framework/excp.h"
#include "logic/ui/vrkn_dlg.h"
#include "logic/vrkn_mngr.h"
#include "logic/vrkn_send.h"
#include "logic/vrkn_text.h"
#include "logic/vrkn_zntr_prg.h"
#include "platform/base/ctime.h"
#include "platform/base/msgbox.h"
#include "platform/db/daoexception.h"
#include "platform/ui/filedlg.h"
#include "platform/ui/input.h"

#include <QDir>
#include <QFileInfo>

namespace
{

// Pairs of description and pattern separated by '|', closed by a final '|'. The .exp pair comes
// first, so it is the filter the dialog starts with.
const char c_szExportFilter[] = "Exportdatei der Verknüpfungen (*.exp)|*.exp|Alle Dateien (*.*)|*.*|";

} // namespace

CString VrknExportFolder()
{
    // Without the database manager there is no project file name to start from, so the folder is
    // empty.
    if (!g_pDbManager)
        return CString();
    // Backslashes become '/' so that QFileInfo splits the project path into folder and file name.
    const QFileInfo project(QString::fromUtf8(g_pDbManager->GetName().ToCString().GetString()).replace('\\', '/'));
    if (project.fileName().isEmpty())
        return CString();
    // section('.', 0, 0) keeps the file name up to its first dot. For "C:/p/Anlage.v1.mdb" the
    // candidate is "C:/p/Anlage".
    const QString named = project.dir().filePath(project.fileName().section('.', 0, 0));
    return CString((QFileInfo(named).isDir() ? named : project.path()).toUtf8().constData());
}

BOOL RunVrknExport(CWnd* pOwner, const std::function<void()>& write)
{
    CString strError;
    {
        // The wait cursor lives in this block only, so it is gone before the error boxes below are
        // shown.
        CWaitCursor wait;
        try
        {
            write();
            // Success returns from inside the try. Only a thrown exception reaches the boxes after
            // the block.
            return TRUE;
        }
        catch (const NLib::CExcp& e)
        {
            strError = CString(static_cast<const char*>(e.GetText()));
        }
        catch (const CDaoException& e)
        {
            strError = e.GetDescription();
        }
        catch (...)
        {
            // Any other exception still ends in the two boxes, with this general text as the
            // reason.
            strError = "Ein Fehler ist aufgetreten.";
        }
    }
    // Without an owner window the boxes are shown with a null owner handle.
    const HWND hOwner = pOwner ? pOwner->GetSafeHwnd() : nullptr;
    NPlat::MessageBox(hOwner, strError, "Export", MB_OK | MB_ICONERROR);
    NPlat::MessageBox(hOwner, "Die Verknüpfungen konnten nicht exportiert werden.", "Export", MB_OK | MB_ICONERROR);
    return FALSE;
}

namespace
{

CString ExcpText(const NLib::CExcp& e)
{
    return CString(static_cast<const char*>(e.GetText()));
}

} // namespace

void CVrknDlg::OnExport()
{
    // Export goes on only when LeaveCard(false) lets the edited link be left. Otherwise nothing is
    // asked or written.
    if (!LeaveCard(false))
        return;
    // The proposed name is "VK_" followed by today's date as year, month and day digits.
    const CString strName = "VK_" + CTime::GetCurrentTime().Format("%Y%m%d") + ".exp";
    CFileDialog dlg(FALSE, "exp", strName, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, c_szExportFilter, this);
    dlg.m_ofn.initialDir = VrknExportFolder();
    if (dlg.DoModal() != IDOK)
        return;
    UpdateWindow();
    // bWritten starts TRUE. When the write throws, RunVrknExport has already reported the failure,
    // and the "nothing to export" box must not follow it.
    BOOL bWritten = TRUE;
    if (RunVrknExport(this,
                      [&dlg, &bWritten] {
                          CVrknMngr mngr;
                          bWritten = mngr.ExportText(dlg.GetPathName());
                      }) &&
        !bWritten)
        MessageBox("Es gibt keine Verknüpfung, die exportiert werden kann (gesperrte Verknüpfungen und solche ohne "
                   "Ausgang auf einem Modul mit Busposition werden nicht exportiert).\n\nEs wurde keine Datei "
                   "geschrieben.",
                   "Export", MB_OK | MB_ICONINFORMATION);
}

void CVrknDlg::OnImport()
{
    // Import changes the links, so it needs the right that CheckRight tests before the file is
    // even chosen.
    if (!CheckRight())
        return;
    CFileDialog dlg(TRUE, "exp", "data\\*.exp", OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, "*.exp|*.exp|", this);
    if (dlg.DoModal() != IDOK)
        return;
    CString strError;
    CVrknMngr::TImportResult result;
    {
        CWaitCursor wait;
        try
        {
            CVrknMngr mngr;
            // FALSE from ImportText means the file could not be read. This is reported like an
            // exception, with the file name.
            if (!mngr.ImportText(dlg.GetPathName(), &result))
                strError = "Die Datei " + dlg.GetFileName() + " kann nicht gelesen werden.";
        }
        catch (const NLib::CExcp& e)
        {
            strError = ExcpText(e);
        }
        catch (const CDaoException& e)
        {
            strError = e.GetDescription();
        }
    }
    // The importer changes nothing unless the whole file was read: the links and the grids
    // stay as they were, an edit not stored included.
    if (!strError.IsEmpty())
    {
        MessageBox(strError + "\n\nDie Verknüpfungen wurden nicht eingelesen.", "Import", MB_OK | MB_ICONERROR);
        return;
    }
    // An import the user cancelled changed nothing, so it is neither marked nor reported.
    if (result.bCancelled)
        return;
    SetVrknChanged();
    // OnInitDialog fills the list and grids again from the imported links.
    OnInitDialog();
    // The links kept are named: they stay as they were.
    CString strText = "Die Verknüpfungen wurden eingelesen.";
    // Each list adds its own paragraph only when it names at least one link, so a plain import
    // shows the first sentence alone.
    const auto list = [&strText](const char* pszWhat, const std::vector<CString>& names) {
        if (!names.empty())
            strText += CString("\n\n") + pszWhat + "\n" + NVrknText::NamesText(names);
    };
    list("Diese gesperrten Verknüpfungen stehen nicht in der Datei und wurden behalten:", result.kept);
    list("Diese Verknüpfungen stehen nicht in der Datei, weil keiner ihrer Ausgänge auf einem Modul mit Busposition "
         "liegt, und wurden behalten:",
         result.keptOffBus);
    list("Diese Verknüpfungen stehen nicht in der Datei und wurden behalten:", result.keptNotInFile);
    list("Diese gesperrten Verknüpfungen wurden behalten; die Verknüpfungen ihres Namens aus der Datei wurden nicht "
         "eingelesen:",
         result.keptInstead);
    list("Diese Verknüpfungen wurden mit ihren Ein-/Ausgängen von Modulen ohne Busposition behalten; die "
         "Verknüpfungen ihres Namens aus der Datei wurden nicht eingelesen:",
         result.keptWhole);
    MessageBox(strText, NPlat::GetAppName(), MB_OK);
}

void CVrknDlg::OnSendZntr()
{
    if (!CheckRight())
        return;
    IVrknZntrLink& zntr = GetVrknZntrLink();
    // The resume flag is cleared first, so a flag left set by an earlier send cannot switch
    // monitoring back on after this one.
    zntr.SetWchnResume(false);
    if (m_pHost && m_pHost->IsWchnOn())
    {
        zntr.SetWchnResume(true);
        // Monitoring is switched off for the send and noted for resuming.
        m_pHost->SwitchWchn();
    }
    {
        CWaitCursor wait;
        // Sending needs both: the edited link left, and a connection to the central unit. Without
        // them only the monitoring restore below runs.
        if (LeaveCard(false) && zntr.IsConnected())
        {
            try
            {
                // A program that leaves links out replaces the unit's only when the user says so.
                CVrknMngr mngr;
                // The callback is the user's answer. Only "Ja" lets a program that leaves links
                // out replace the unit's.
                mngr.SendToZntr(GetLivePropCard(), [this](const CVrknMngr::CLeftOut& left) {
                    return MessageBox(CVrknMngr::SendLeftOutText(left) +
                                          "\n\nDas Programm ersetzt das Programm der Zentrale. Eine Busposition "
                                          "erhalten die Module mit der Inbetriebnahme.\n\nSollen die Verknüpfungen "
                                          "trotzdem an die Zentrale gesendet werden ?",
                                      "Warnung", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
                });
            }
            catch (const NLib::CExcp& e)
            {
                MessageBox(ExcpText(e), "Fehler", MB_OK | MB_ICONERROR);
            }
            catch (const CDaoException& e)
            {
                MessageBox(e.GetDescription(), "Fehler", MB_OK | MB_ICONERROR);
            }
        }
    }
    // Monitoring comes back here unless the upload runs and brings it back at its end.
    if (!zntr.IsVrknUploadRunning() && zntr.GetWchnResume())
    {
        // The flag is cleared before switching, and the host is asked again, so monitoring is
        // switched on only when it is really off.
        zntr.SetWchnResume(false);
        if (m_pHost && !m_pHost->IsWchnOn())
            m_pHost->SwitchWchn();
    }
}
