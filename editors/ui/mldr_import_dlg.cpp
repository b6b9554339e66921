/*
 * A dialog that imports chosen fields from a CSV or text file, letting the user pick the fields
 * and the file and then running the import in slices. OnStartImport starts m_import, and a timer
 * that runs for the dialog's whole life calls Step on each tick while the import is in its import
 * phase. Each Step is passed the current Choices(), so a box ticked during a run applies to the
 * lines read after it. When the phase reaches done, the counts are copied into public fields and
 * the import is closed. OnOK and OnCancel stop the timer and close any import still open. The file
 * name is kept in s_strLastFile, which outlives the dialog.
 */
#include "editors/ui/mldr_import_dlg.h"

#include "editors/zntr_area.h"
#include "platform/base/filedlg.h"
#include "platform/ui/dlgdata.h"

#include <algorithm>

namespace
{
// The file chosen last, offered again when the dialog opens.
CString s_strLastFile;
// Only the five visible boxes are listed; the hidden, disabled alarm-value and event-enable boxes
// get no OnChoice handler.
const int c_choiceIds[] = {CMldrImportDlg::IDC_IO_NAME, CMldrImportDlg::IDC_IO_NAME2, CMldrImportDlg::IDC_MARKER,
                           CMldrImportDlg::IDC_LOCATION, CMldrImportDlg::IDC_DESCRIPTION};
} // namespace

const NDlg::CDlgTemplate& CMldrImportDlg::Template()
{
    using namespace NDlg;
    // Built once on the first call and shared by every instance of the dialog.
    static const CDlgTemplate res{
        IDD,
        "Import von Melderdaten",
        {Row({Group("zu importierende Felder",
                    {Check(IDC_IO_NAME, "E/A Kennung"), Check(IDC_IO_NAME2, "E/A Bezeichnung auf GLT"),
                     Check(IDC_MARKER, "Merker Kennungen"), Check(IDC_LOCATION, "Einbauort / Gruppe"),
                     Check(IDC_DESCRIPTION, "BACnet Description"),
                     Check(IDC_ALARM_VALUE, "BACnet AlarmValue").Hidden().Disabled(),
                     Check(IDC_EVENT_ENABLE, "BACnet EventEnable Bits").Hidden().Disabled(), Stretch()}),
              Column({Static(IDC_PROGRESS_TEXT, "Fortschritt").Chars(28).Lines(11), Stretch()})}),
         Static("Importdatei  (Trennzeichen , oder ; )"),
         Row({Edit(IDC_FILE, ES_AUTOHSCROLL).Chars(56), Push(IDC_BROWSE, "&Durchsuchen")}),
         Progress(IDC_PROGRESS).Hidden(),
         Buttons({Push(IDC_START, "&Import starten "), Push(IDOK, "Be&enden", BS_DEFPUSHBUTTON)})}};
    return res;
}

// Starting from s_strLastFile offers the path last browsed to or started with.
CMldrImportDlg::CMldrImportDlg(CWnd* pParent) : CDialog(Template(), pParent), m_strFile(s_strLastFile)
{
    for (int nId : c_choiceIds)
        MapCommand(nId, &CMldrImportDlg::OnChoice);
    // EN_CHANGE arrives on each keystroke, so the Start button follows the typed name at once.
    MapControl(EN_CHANGE, IDC_FILE, &CMldrImportDlg::OnFileChanged);
    MapCommand(IDC_BROWSE, &CMldrImportDlg::OnBrowse);
    MapCommand(IDC_START, &CMldrImportDlg::OnStartImport);
}

CMldrImportDlg::~CMldrImportDlg() = default;

BOOL CMldrImportDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // This range applies only until a start; OnStartImport replaces it with 0 to the project's row
    // count.
    m_progress.SetRange(0, 100);
    // The timer is never stopped by an import ending; OnTimer simply ignores ticks while nothing
    // runs.
    SetTimer(c_nTimer, c_nTimerMs);
    m_progress.ShowWindow(SW_HIDE);
    // Start is enabled only while no import runs and the name is longer than 3 characters: "a.c"
    // keeps it off, while "a.csv" turns it on.
    EnableStart();
    return TRUE;
}

void CMldrImportDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_PROGRESS, m_progress);
    DDX_Check(pDX, IDC_IO_NAME, m_bIoName);
    DDX_Check(pDX, IDC_IO_NAME2, m_bIoName2);
    DDX_Check(pDX, IDC_MARKER, m_bMarker);
    DDX_Check(pDX, IDC_LOCATION, m_bLocation);
    DDX_Check(pDX, IDC_ALARM_VALUE, m_bAlarmValue);
    DDX_Check(pDX, IDC_EVENT_ENABLE, m_bEventEnable);
    DDX_Check(pDX, IDC_DESCRIPTION, m_bDescription);
    DDX_Text(pDX, IDC_FILE, m_strFile);
    DDV_MaxChars(pDX, m_strFile, 300);
    // The progress text is a static, so it is only written to the control and never read back.
    if (!pDX->m_bSaveAndValidate)
        DDX_Text(pDX, IDC_PROGRESS_TEXT, m_strProgress);
    // Called on every exchange in either direction, so the button follows both the file name and
    // the import state.
    EnableStart();
}

void CMldrImportDlg::EnableStart()
{
    if (CWnd* pStart = GetDlgItem(IDC_START))
        pStart->EnableWindow(!m_import.IsRunning() && m_strFile.GetLength() > 3);
}

// A check box: the choices (and the file name typed so far) are taken and shown again. An
// import that runs reads them for each line.
void CMldrImportDlg::OnChoice()
{
    UpdateData(TRUE);
    UpdateData(FALSE);
}

void CMldrImportDlg::OnFileChanged()
{
    // Only the edit is read here, not the check boxes.
    m_strFile = GetDlgItemText(IDC_FILE);
    EnableStart();
}

void CMldrImportDlg::OnBrowse()
{
    // Taking the check boxes and typed name first keeps them when UpdateData(FALSE) writes
    // everything back after a choice.
    UpdateData(TRUE);
    NPlat::FileDlgArgs args;
    args.hOwner = GetSafeHwnd();
    args.kind = NPlat::EFileChooser::Open;
    args.folder = NZntrArea::ProjectFolder();
    args.defExt = "csv";
    args.filter = "CSV Dateiformat (*.csv)|*.csv|Textdateien (*.txt)|*.txt|";
    args.flags = OFN_HIDEREADONLY;
    const NPlat::FileDlgAnswer answer = NPlat::FileDialog(args);
    // A cancelled file dialog leaves both the name and s_strLastFile as they were.
    if (answer.result != IDOK)
        return;
    m_strFile = answer.path;
    s_strLastFile = m_strFile;
    UpdateData(FALSE);
}

NMldrImport::TChoices CMldrImportDlg::Choices() const
{
    NMldrImport::TChoices choices;
    choices.bIoName = m_bIoName;
    choices.bIoName2 = m_bIoName2;
    choices.bMarker = m_bMarker;
    choices.bLocation = m_bLocation;
    choices.bAlarmValue = m_bAlarmValue;
    choices.bEventEnable = m_bEventEnable;
    choices.bDescription = m_bDescription;
    return choices;
}

void CMldrImportDlg::OnStartImport()
{
    UpdateData(TRUE);
    // This repeats EnableStart's condition, checked against the name just read.
    if (m_import.IsRunning() || m_strFile.GetLength() <= 3)
        return;
    s_strLastFile = m_strFile;
    // The wait cursor lives in m_pWait across timer ticks until the import is done or stopped. It
    // is dropped at once if Start fails.
    m_pWait = std::make_unique<CWaitCursor>();
    if (!m_import.Start(m_strFile))
    {
        m_pWait.reset();
        return;
    }
    // Resetting the counts makes a second import in the same dialog start from zero.
    m_nModulesUpdated = m_nImported = 0;
    m_nTicks = 0;
    // The bar runs to the project's row count, as the percentage of the progress text does.
    m_progress.SetRange32(0, std::max(m_import.GetIoCount(), 1));
    m_progress.SetPos(0);
    m_progress.ShowWindow(SW_SHOW);
    ShowProgress();
}

void CMldrImportDlg::ShowProgress()
{
    // The position is clamped to the bar's range. With zero rows the range is 0..1, so any number
    // of lines read shows as 1.
    m_progress.SetPos(std::min(m_import.GetLinesRead(), std::max(m_import.GetIoCount(), 1)));
    m_strProgress = m_import.GetProgressText();
    UpdateData(FALSE);
}

void CMldrImportDlg::OnTimer(UINT_PTR nIDEvent)
{
    // A box of the import keeps its slice open; ticks meanwhile do nothing.
    if (nIDEvent != c_nTimer || m_bBusy || !m_import.IsRunning())
        return;
    m_bBusy = true;
    ++m_nTicks;
    // Step can finish the import, so the done check follows in the same tick.
    if (m_import.GetPhase() == NMldrImport::ePhaseImport)
        m_import.Step(Choices());
    if (m_import.GetPhase() == NMldrImport::ePhaseDone)
    {
        // The counts go into the public fields before Close.
        m_nModulesUpdated = m_import.GetModulesUpdated();
        m_nImported = m_import.GetImported();
        ShowProgress();
        m_import.Close();
        m_pWait.reset();
        EnableStart();
    }
    else if (m_nTicks % 3 == 0)
        ShowProgress();
    m_bBusy = false;
}

void CMldrImportDlg::StopImport()
{
    // The timer is killed before Close, so no tick can step a closed import.
    KillTimer(c_nTimer);
    m_import.Close();
    m_pWait.reset();
}

void CMldrImportDlg::OnOK()
{
    StopImport();
    CDialog::OnOK();
}

void CMldrImportDlg::OnCancel()
{
    StopImport();
    CDialog::OnCancel();
}
