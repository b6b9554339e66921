/*
 * Runs the commissioning of the bus modules from a dialog. The constructor uses the global
 * manager, creating and then owning it if there is none, and registers the window for its
 * notifications. OnStart checks the link and the module master data, writes the chosen numbering
 * and stub options into the live settings card, raises the ping interval and starts the manager.
 * The manager reports back through WM_MNGR_NOTIFY to OnMngrNotify, which fills the log and one of
 * three grid layouts. The user picks module actions in the grid and confirms them with OnExecute.
 * End restores the links and the ping interval, frees an owned manager and stores the settings.
 */
#include "link/ui/inbt_dlg.h"

#include "link/ui/inbt_dlg_shared.h"

#include "framework/excp.h"
#include "framework/logfile.h"
#include "framework/mr.h"
#include "link/inbt_mngr.h"
#include "link/prot_dp.h"
#include "link/zntr_hooks.h"
#include "link/zntr_mngr.h"
#include "platform/base/msgbox.h"
#include "platform/db/daoexception.h"
#include "platform/ui/controls.h"
#include "platform/ui/dlgdata.h"
#include "project/mldr_mngr.h"
#include "project/mldr_typ.h"
#include "project/prop_card.h"
#include "project/prop_mngr.h"

#include <cstdlib>
#include <vector>

namespace
{
using NInbtDlg::Box;
using NInbtDlg::c_szMeldung;
using NInbtDlg::TICK_MS;
using NInbtDlg::Zntr;

using NInbtDlg::TIMER_STEP;
// Ping intervals handed to SetPingInterval: the first while a commissioning runs, the second
// restored when the dialog ends.
constexpr int PING_COMMISSIONING = 1200;
constexpr int PING_NORMAL = 10;

// The transfer flags survive from one opening of the dialog to the next.
int s_bIoIds = 1;
int s_bDispq = 1;

// GUI-IDs of the grid's columns
enum
{
    // The module columns and the link columns reuse the same ids, because SetupGrid installs only
    // one column set at a time and every reader checks m_gridMode first.
    eColBus = 1,
    eColSerial = 2,
    eColType = 3,
    eColStatus = 4,
    eColAction = 5,
    eColVrkn = 1,
    eColIo = 2,
    eColInput = 3,
    eColOutput = 4,
    eColKind = 5,
    eColVrknStatus = 6,
    eColVrknAction = 7,
};
} // namespace

const NDlg::CDlgTemplate& CInbtDlg::Template()
{
    using namespace NDlg;
    // Built once on first use and shared by every opening of the dialog.
    static const CDlgTemplate res{
        IDD,
        "Inbetriebnahme",
        {Row({
            Column({
                Edit(IDC_LOG, ES_MULTILINE | ES_READONLY).Chars(70).Lines(9),
                Static(IDC_STATUS, "Status :"),
                Custom(IDC_GRID, "MFCGrid").Chars(70).Lines(14),
            }),
            Column({
                Group(IDC_STUB_GROUP, "Stichleitung",
                      {
                          Check(IDC_STUB, "Stichleitung von Busseite A"),
                          Field(IDC_STUB_LABEL, "Melder", Edit(IDC_STUB_COUNT, ES_NUMBER).Chars(4)),
                      }),
                Group(IDC_NUMBERING, "Registerzuordnung",
                      {
                          Radio(IDC_NUMBER_1TO1, "Busnr. = Registernr. ( 1:1 )"),
                          Radio(IDC_NUMBER_CONTINUE, "Registernummern weiterzählen"),
                      }),
                Check(IDC_DISPQ, "DISPQ-Zuordnung übertragen"),
                Check(IDC_IOIDS, "E/A-Kennungen übertragen"),
                Group(IDC_BACNET_GROUP, "BACnet Zuordnung", {Check(IDC_BACNET_1TO1, "Instanzen 1:1 zuordnen")}),
                Stretch(),
                Push(IDC_START, "&Start"),
                Push(IDC_EXECUTE, "Du&rchführen"),
                Push(IDC_PRINT, "&Drucken"),
                Push(IDC_ABORT, "&Abbruch"),
                Push(IDC_CLOSE, "&Beenden"),
            }),
        })}};
    return res;
}

CInbtDlg::CInbtDlg(CWnd* pParent) : CDialog(Template(), pParent)
{
    // The dialog deletes the manager later only if it created it here (m_bOwnMngr).
    if (!g_pInbtMngr)
    {
        g_pInbtMngr = new CInbtMngr;
        m_bOwnMngr = true;
    }
    m_pMngr = g_pInbtMngr;
    m_pMngr->AddWnd(this);

    m_bIoIds = s_bIoIds;
    m_bDispq = s_bDispq;
    // A box for a transfer the unit's firmware lacks starts cleared, whatever was chosen last
    // time.
    if (!Zntr() || !Zntr()->GetFwBacnet())
        m_bIoIds = 0;
    if (!Zntr() || !Zntr()->GetFwDispq())
        m_bDispq = 0;
    m_strStatus = "Status : ";
    // The stub module count comes from the settings card, and OnInitDialog checks the stub box
    // when it is nonzero.
    m_nStubCount = GetLivePropCard().m_opt.m_nModuls;
    m_strStubCount.Format("%d", m_nStubCount);

    MapCommand(IDC_START, &CInbtDlg::OnStart);
    MapCommand(IDC_EXECUTE, &CInbtDlg::OnExecute);
    MapCommand(IDC_ABORT, &CInbtDlg::OnAbort);
    MapCommand(IDC_PRINT, &CInbtDlg::OnPrint);
    MapCommand(IDC_CLOSE, &CInbtDlg::OnEnd);
    MapCommand(IDC_STUB, &CInbtDlg::OnStub);
    MapCommand(IDC_NUMBER_1TO1, &CInbtDlg::OnNumbering);
    MapCommand(IDC_NUMBER_CONTINUE, &CInbtDlg::OnNumbering);
}

CInbtDlg::~CInbtDlg()
{
    if (m_bTimer)
        KillTimer(TIMER_STEP);
    // Unregisters only when the global still points at this manager, and deletes it only when the
    // dialog created it. End sets m_pMngr to null, so this does nothing after End.
    if (g_pInbtMngr == m_pMngr && m_pMngr)
    {
        m_pMngr->RemoveWnd(this);
        if (m_bOwnMngr)
        {
            delete m_pMngr;
            g_pInbtMngr = nullptr;
        }
    }
}

BOOL CInbtDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The columns must exist before AskForModuleColumns fills sample rows to measure them.
    SetupGrid(eGridModules);
    AskForModuleColumns();
    m_bStub = m_nStubCount != 0 ? 1 : 0;
    Enable(IDC_STUB_COUNT, m_bStub);
    Enable(IDC_STUB_LABEL, m_bStub);

    const CPropCard& prop = GetLivePropCard();
    const int nProt = prop.m_prot.m_nProtId;
    // The numbering group only applies to the 3964R and Modbus protocols and stays disabled
    // otherwise. Its radio index 1 ("continue") is preselected when the stored next data word or
    // last register is above zero.
    const BOOL bNumbering = nProt == CPropCard::eProt3964R || nProt == CPropCard::eProtModbus;
    if (nProt == CPropCard::eProt3964R)
    {
        m_nNumbering = prop.m_prot.m_nSpsNextVdw > 0 ? 1 : 0;
        SetDlgItemText(IDC_NUMBERING, "Datenwortzuordnung:");
        SetDlgItemText(IDC_NUMBER_1TO1, "DW = Busnr. - 1 ( 1:1 )");
        SetDlgItemText(IDC_NUMBER_CONTINUE, "Datenworte weiterzählen");
    }
    else if (nProt == CPropCard::eProtModbus)
    {
        m_nNumbering = prop.m_prot.m_nLastRegNr > 0 ? 1 : 0;
        SetDlgItemText(IDC_NUMBERING, "MODBUS Register");
        SetDlgItemText(IDC_NUMBER_1TO1, "Busnr.= Registernr. (1:1)");
        SetDlgItemText(IDC_NUMBER_CONTINUE, "Registernummer weiterzählen");
    }
    Enable(IDC_NUMBERING, bNumbering);
    Enable(IDC_NUMBER_1TO1, bNumbering);
    Enable(IDC_NUMBER_CONTINUE, bNumbering);
    Enable(IDC_STUB, TRUE);
    Enable(IDC_STUB_GROUP, TRUE);
    Enable(IDC_IOIDS, Zntr() && Zntr()->GetFwBacnet());
    Enable(IDC_DISPQ, Zntr() && Zntr()->GetFwDispq());
    Enable(IDC_START, TRUE);
    Enable(IDC_EXECUTE, FALSE);
    Enable(IDC_PRINT, FALSE);
    Enable(IDC_ABORT, FALSE);
    UpdateData(FALSE);
    // The step timer runs until End or the destructor kills it, and m_bTimer records whether it is
    // set.
    SetTimer(TIMER_STEP, TICK_MS);
    m_bTimer = true;
    return TRUE;
}

void CInbtDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Grid(pDX, IDC_GRID, m_grid);
    DDX_Control(pDX, IDC_LOG, m_editLog);
    DDX_Text(pDX, IDC_LOG, m_strLog);
    DDX_Check(pDX, IDC_STUB, m_bStub);
    DDX_Radio(pDX, IDC_NUMBER_1TO1, m_nNumbering);
    DDX_Text(pDX, IDC_STUB_COUNT, m_strStubCount);
    DDV_MaxChars(pDX, m_strStubCount, 3);
    if (pDX->m_bSaveAndValidate)
    {
        // The number in the text, at most 999; a negative number also gives 999.
        const long n = std::strtol(m_strStubCount.GetString(), nullptr, 10);
        m_nStubCount = n < 0 || n > 999 ? 999 : static_cast<int>(n);
    }
    // The status line is recalculated from the manager's step on every exchange, in both
    // directions.
    m_strStatus = StatusText();
    DDX_Text(pDX, IDC_STATUS, m_strStatus);
    DDX_Check(pDX, IDC_IOIDS, m_bIoIds);
    DDX_Check(pDX, IDC_DISPQ, m_bDispq);
    DDX_Check(pDX, IDC_BACNET_1TO1, m_bBacnet1to1);
    // The user's choices are kept for the next opening; a box the unit's firmware cleared and
    // disabled is not the user's choice.
    if (pDX->m_bSaveAndValidate)
    {
        if (IsEnabledItem(IDC_IOIDS))
            s_bIoIds = m_bIoIds;
        if (IsEnabledItem(IDC_DISPQ))
            s_bDispq = m_bDispq;
    }
}

CString CInbtDlg::StatusText() const
{
    CString s("Status : ");
    if (!m_pMngr)
        return s;
    const int nStep = m_pMngr->GetStep();
    const int nFound = m_pMngr->GetFoundCount();
    if (nStep >= 30 && nStep <= 35)
        s = "Status : gestartet...";
    else if (nStep == CInbtMngr::eStepScan && nFound == 0)
    {
        // A seconds count is shown only when it is nonzero and below 600, otherwise the general
        // waiting text. During the scan the shown count is nFound + 1, so two modules found reads
        // as 3.
        const int nSec = Zntr() ? Zntr()->GetScanCount() : 0;
        if (nSec != 0 && nSec < 600)
            s.Format("Status : Bitte warten, Ringbusentladung für %d Sekunden", nSec);
        else
            s = "Status : Bitte warten, Ringbus wird entladen";
    }
    else if (nStep == CInbtMngr::eStepScan)
        s.Format("Status : %d Feldbus-Module erkannt", nFound + 1);
    else if (nStep == CInbtMngr::eStepScanEnd && nFound == 0)
        s = "Status : Abbruch, Es wurde kein Moddul gefunden !";
    else if (nStep == CInbtMngr::eStepScanEnd)
        s.Format("Status : %d Feldbus-Module erkannt, Suche beendet", nFound);
    else if (nStep == CInbtMngr::eStepScanDone)
        s = "Status : Inbetriebnahme beendet";
    return s;
}

bool CInbtDlg::IsEnabledItem(int nID) const
{
    const CWnd* pWnd = GetDlgItem(nID);
    // A control that does not exist counts as disabled.
    return pWnd && pWnd->IsWindowEnabled();
}

void CInbtDlg::Enable(int nID, BOOL bEnable)
{
    if (CWnd* pWnd = GetDlgItem(nID))
        pWnd->EnableWindow(bEnable);
}

// ---------------------------------------------------------------------------------------------
// The log

void CInbtDlg::Log(const CString& sText)
{
    // Reads the controls first, because UpdateData(FALSE) writes every member back. Without the
    // read, an unsaved edit in the stub count or the check boxes would be overwritten by the old
    // member value.
    UpdateData(TRUE);
    m_strLog += sText;
    UpdateData(FALSE);
    // Scrolls by the full line count so that the newest text stays in view.
    if (m_editLog.GetWidget())
        m_editLog.LineScroll(m_editLog.GetLineCount());
}

void CInbtDlg::LogToMngr(const CString& sText)
{
    CString s(sText);
    // Code 7 with value 1 and a string is the form OnMngrNotify logs as a text line.
    m_pMngr->Notify(7, 1, &s);
}

// ---------------------------------------------------------------------------------------------
// The grid

void CInbtDlg::SetupGrid(EGridMode mode)
{
    // The mode is stored so that notifications and the action editor only write columns that
    // exist.
    m_gridMode = mode;
    constexpr UINT RO = GRIDCOL_READONLY;
    switch (mode)
    {
    case eGridModules:
        m_grid.SetupColumns(
            GRIDF_ASKROWLEAVE | GRIDF_SELECTSORT,
            {new CGridColumnDesc(eColBus, "Bus-Nr.", 0, 0, RO), new CGridColumnDesc(eColSerial, "Serien-Nr.", 0, 0, RO),
             new CGridColumnDesc(eColType, "Modultyp", 0, 0, RO), new CGridColumnDesc(eColStatus, "Status", 0, 0, RO),
             new CGridColumnDesc(eColAction, "Aktion", 0, 0, GRIDCOL_CHOICES), nullptr});
        break;
    case eGridSymbols:
        m_grid.SetupColumns(GRIDF_ASKROWLEAVE | GRIDF_SELECTSORT,
                            {new CGridColumnDesc(eColVrkn, "Verknüpfung", 0, 0, RO),
                             new CGridColumnDesc(eColIo, "Ein-/Ausgang", 0, 0, RO),
                             new CGridColumnDesc(eColKind, "Typ", 0, 0, RO),
                             new CGridColumnDesc(eColVrknStatus, "Status", 0, 0, RO),
                             new CGridColumnDesc(eColVrknAction, "Aktion", 0, 0, RO), nullptr});
        break;
    case eGridRecords:
        m_grid.SetupColumns(GRIDF_ASKROWLEAVE | GRIDF_SELECTSORT,
                            {new CGridColumnDesc(eColVrkn, "Verknüpfung", 0, 0, RO),
                             new CGridColumnDesc(eColInput, "Eingang", 0, 0, RO),
                             new CGridColumnDesc(eColOutput, "Ausgang", 0, 0, RO),
                             new CGridColumnDesc(eColVrknStatus, "Status", 0, 0, RO),
                             new CGridColumnDesc(eColVrknAction, "Aktion", 0, 0, RO), nullptr});
        break;
    }
    // The rows are the bus and the links as the unit reports them: no key adds or takes away one,
    // and each module keeps an action.
    m_grid.Allow({});
    LayoutColumns();
}

int CInbtDlg::RowOfBus(int nBus) const
{
    // Data rows start at 1, and the row data holds the bus number. A result of 0 means no row has
    // it.
    for (int nRow = 1; nRow < m_grid.GetRowCount(); ++nRow)
        if (static_cast<int>(m_grid.GetRowData(nRow)) == nBus)
            return nRow;
    return 0;
}

int CInbtDlg::TakeRowOfBus(int nBus)
{
    // A bus number below 1 gets no row, and the caller skips the record.
    if (nBus < 1)
        return 0;
    if (const int nRow = RowOfBus(nBus))
        return nRow;
    // Rows stay in bus order; positions may have gaps.
    int nBefore = -1;
    // Inserts before the first row with a higher bus number. For example, with rows for buses 2
    // and 5, bus 3 goes before 5, while bus 7 finds none and is passed -1.
    for (int nRow = 1; nRow < m_grid.GetRowCount(); ++nRow)
        if (static_cast<int>(m_grid.GetRowData(nRow)) > nBus)
        {
            nBefore = nRow;
            break;
        }
    const int nRow = m_grid.InsertRow("", nBefore);
    m_grid.SetRowData(nRow, static_cast<DWORD>(nBus));
    return nRow;
}

void CInbtDlg::AskForModuleColumns()
{
    // The texts the list of modules can show, a row each while the grid measures them: the
    // window opens as wide as their columns need (its screen allowing), so that the action
    // stays in view beside the longest status.
    std::vector<int> rows;
    // One sample row per module type code from 1 up to the one before eTypDispq. Status texts go
    // only on rows whose index is a check code, and action texts only on rows whose index is an
    // action code.
    for (int i = 0; i < NMldr::eTypDispq; ++i)
    {
        const int nRow = m_grid.InsertRow("");
        rows.push_back(nRow);
        m_grid.SetCellTextById(nRow, eColBus, "000");
        m_grid.SetCellTextById(nRow, eColSerial, "0000000");
        m_grid.SetCellTextById(nRow, eColType, NMldr::CTyp::NameFromCode(i + 1));
        if (i <= CInbtMngr::eChkInserted)
            m_grid.SetCellTextById(nRow, eColStatus, CInbtMngr::GetChkText(i));
        if (i <= CInbtMngr::eActSkip)
            m_grid.SetCellTextById(nRow, eColAction, CInbtMngr::GetActionText(i));
    }
    m_grid.AskForColumnsWidth();
    // Deletes from the last row backwards so that the row numbers still to be deleted stay valid.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        m_grid.DeleteRow(*it);
    // Resizes the window to the measured widths before the columns are spread over it.
    SizeToContents();
    LayoutColumns();
}

void CInbtDlg::LayoutColumns()
{
    for (int nCol = 1; nCol < m_grid.GetColumnCount(); ++nCol)
        m_grid.FitColumnToText(nCol);
    m_grid.StretchColumnsToWindow();
}

void CInbtDlg::ShowRow(int nRow)
{
    LayoutColumns();
    m_grid.EnsureCellVisible(nRow, 1);
    m_grid.Invalidate();
}

void CInbtDlg::ShowFirstToDecide()
{
    // The found list is indexed by bus number minus one. A record counts only when it carries the
    // same bus, so a gap or a stale row is skipped.
    const std::vector<CInbtMngr::CMldrRec>& found = m_pMngr->GetFound();
    int nCol = 0;
    if (m_gridMode != eGridModules || !m_grid.GetColumns().FindById(eColAction, nCol))
        return;
    for (int nRow = 1; nRow < m_grid.GetRowCount(); ++nRow)
    {
        const int nBus = static_cast<int>(m_grid.GetRowData(nRow));
        if (nBus < 1 || nBus > static_cast<int>(found.size()))
            continue;
        const CInbtMngr::CMldrRec& rec = found[static_cast<std::size_t>(nBus - 1)];
        if (rec.nBus != nBus || rec.nResult == CInbtMngr::eChkOk)
            continue;
        // Scrolling to column 1 and then to the action column shows both the bus number and the
        // choice. The first row whose check is not OK receives the focus.
        m_grid.EnsureCellVisible(nRow, 1);
        m_grid.EnsureCellVisible(nRow, nCol);
        m_grid.SetFocusCell(nRow, nCol);
        m_grid.SelectRow(nRow);
        m_grid.Invalidate();
        return;
    }
}

void CInbtDlg::FillChoices(int nRow, CStringArray* pChoices) const
{
    if (!pChoices)
        return;
    pChoices->RemoveAll();
    // What the manager takes for the module found at the row's position; a row it no longer
    // holds (after "Abbruch") keeps its action.
    const int nBus = static_cast<int>(m_grid.GetRowData(nRow));
    const std::vector<CInbtMngr::CMldrRec>& found = m_pMngr->GetFound();
    // For example, a row for bus 3 with only two records found offers just its current action
    // text, so the edit cannot change it.
    if (nBus < 1 || nBus > static_cast<int>(found.size()) || found[static_cast<std::size_t>(nBus - 1)].nBus != nBus)
    {
        pChoices->Add(m_grid.GetCellTextById(nRow, eColAction));
        return;
    }
    for (int nAction : CInbtMngr::Choices(found[static_cast<std::size_t>(nBus - 1)]))
        pChoices->Add(CInbtMngr::GetActionText(nAction));
}

BOOL CInbtDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* rec = reinterpret_cast<const CGridNotifyRec*>(lParam);
    // Only edits of the action column on the module grid are handled here, and everything else
    // goes to the base class.
    if (static_cast<int>(wParam) != IDC_GRID || !rec || m_gridMode != eGridModules || rec->guiId != eColAction ||
        rec->row < 1)
        return CDialog::OnNotify(wParam, lParam, pResult);
    switch (static_cast<int>(rec->hdr.code))
    {
    case GRIDN_FILLCHOICES:
        FillChoices(rec->row, static_cast<CStringArray*>(rec->data));
        return TRUE;
    case GRIDN_BEGINEDIT:
        return TRUE;
    case GRIDN_ENDEDIT: {
        // The bus column holds the number zero-padded, so "007" gives 7 for the manager.
        const int nBus = std::atoi(m_grid.GetCellTextById(rec->row, eColBus).GetString());
        m_pMngr->SetMldrAction(nBus, CInbtMngr::GetActionCode(m_grid.GetCellTextById(rec->row, eColAction)));
        return TRUE;
    }
    default:
        return CDialog::OnNotify(wParam, lParam, pResult);
    }
}

// ---------------------------------------------------------------------------------------------
// The manager's notifications

BOOL CInbtDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Every manager notification is consumed here. It is passed on only when it is of the
    // commissioning kind and the window still exists.
    if (wParam == WM_MNGR_NOTIFY)
    {
        const auto* rec = reinterpret_cast<const NMr::CNotifyRec*>(lParam);
        if (rec && rec->nKind == NMr::eKindInbt && GetWidget())
            OnMngrNotify(rec->nCode, rec->nValue, rec->pData);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// Each code and value pair names the type behind pData. The payload is cast only after the value
// and the current grid mode both match, so a late record from another phase is ignored.
void CInbtDlg::OnMngrNotify(int nCode, int nValue, const void* pData)
{
    switch (nCode)
    {
    case 1:
        Log("\r\nZentrale wird initialisiert...");
        Log(CString("\r\nvorherige Signatur : ") + (Zntr() ? Zntr()->GetSignature() : CString()));
        break;
    case 2:
        Log("\r\nBus wird aufgebaut...");
        break;
    case 3: {
        // Value 4 carries one found module. Its row is taken or inserted in bus order, so a
        // repeated report updates the same row.
        if (nValue != 4 || !pData || m_gridMode != eGridModules)
            break;
        const auto& mldr = *static_cast<const CInbtMngr::CMldrRec*>(pData);
        const int nRow = TakeRowOfBus(mldr.nBus);
        if (nRow == 0)
            break;
        CString s;
        // For example, bus 7 is shown as "007", which OnNotify parses back.
        s.Format("%03d", mldr.nBus);
        m_grid.SetCellTextById(nRow, eColBus, s);
        m_grid.SetCellTextById(nRow, eColSerial, mldr.sSerial);
        // A type the program does not know as the unit wrote it.
        m_grid.SetCellTextById(nRow, eColType,
                               mldr.nType != 0 ? NMldr::CTyp::NameFromCode(mldr.nType) : mldr.sTypeText);
        m_grid.SetCellTextById(nRow, eColStatus, CInbtMngr::GetChkText(mldr.nResult));
        m_grid.SetCellTextById(nRow, eColAction, CInbtMngr::GetActionText(mldr.nAction));
        ShowRow(nRow);
        UpdateData(FALSE);
        break;
    }
    case 4:
        Log("\r\nBus-Aufbau abgeschlossen.");
        Enable(IDC_CLOSE, TRUE);
        Enable(IDC_STUB, TRUE);
        Enable(IDC_STUB_GROUP, TRUE);
        break;
    case 5:
        if (nValue == 0)
        {
            Log("\r\nMelder werden geprüft...");
            Enable(IDC_CLOSE, TRUE);
        }
        else if (nValue == 3 && pData && m_gridMode == eGridModules)
        {
            const auto& chk = *static_cast<const CInbtMngr::CChkRec*>(pData);
            // A check result for a bus that has no row is dropped.
            if (const int nRow = RowOfBus(chk.nBus))
            {
                m_grid.SetCellTextById(nRow, eColStatus, CInbtMngr::GetChkText(chk.nResult));
                m_grid.SetCellTextById(nRow, eColAction, CInbtMngr::GetActionText(chk.nAction));
                ShowRow(nRow);
            }
        }
        break;
    case 6:
    case 7:
        if (nValue == 1 && pData)
            Log(CString("\r\n") + *static_cast<const CString*>(pData));
        break;
    case 8:
    case 10:
        // Codes 8 and 10 replace the module grid with a link grid, and printing and the decision
        // buttons stay off during that check.
        SetupGrid(nCode == 8 ? eGridSymbols : eGridRecords);
        Log(nCode == 8 ? "\r\nVerknüpfungen werden nach Symbolen geprüft..."
                       : "\r\nVerknüpfungen werden nach Rekursionen geprüft...Bitte warten !");
        Enable(IDC_EXECUTE, FALSE);
        Enable(IDC_PRINT, FALSE);
        Enable(IDC_ABORT, FALSE);
        break;
    case 9:
        if (nValue == 6 && pData && m_gridMode == eGridSymbols)
        {
            const auto& ios = *static_cast<const CInbtMngr::CVrknIosCrRec*>(pData);
            const int nRow = m_grid.InsertRow("");
            m_grid.SetCellTextById(nRow, eColVrkn, ios.sVrkn);
            m_grid.SetCellTextById(nRow, eColIo, ios.sIo);
            m_grid.SetCellTextById(nRow, eColKind, ios.nKind == 'A' ? "Ausgang" : "Bedingung");
            m_grid.SetCellTextById(nRow, eColVrknStatus, CInbtMngr::GetIosChkText(ios.nResult));
            m_grid.SetCellTextById(nRow, eColVrknAction, CInbtMngr::GetIosActionText(ios.nAction));
            ShowRow(nRow);
        }
        break;
    case 11:
        if (nValue == 7 && pData && m_gridMode == eGridRecords)
        {
            const auto& rec = *static_cast<const CInbtMngr::CVrknRecCrRec*>(pData);
            const int nRow = m_grid.InsertRow("");
            m_grid.SetCellTextById(nRow, eColVrkn, rec.sVrkn);
            m_grid.SetCellTextById(nRow, eColInput, rec.sInput);
            m_grid.SetCellTextById(nRow, eColOutput, rec.sOutput);
            m_grid.SetCellTextById(nRow, eColVrknStatus, CInbtMngr::GetRecChkText(rec.nResult));
            m_grid.SetCellTextById(nRow, eColVrknAction, CInbtMngr::GetRecActionText(rec.nAction));
            ShowRow(nRow);
        }
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Buttons

void CInbtDlg::OnStart()
{
    // Starting requires the module manager, the central-unit manager and an open protocol link.
    if (!g_pMldrMngr || !Zntr() || !g_pProt || !g_pProt->GetLinkUp())
    {
        Box(this,
            "Es besteht keine Schnittstellenverbindung zur Zentrale !\r\nDie Inbetriebnahme kann nicht gestartet "
            "werden",
            c_szMeldung, MB_OK | MB_ICONWARNING);
        return;
    }
    try
    {
        // A duplicate found in the module master data stops the start with the exception's text. A
        // database error is logged and reported instead.
        g_pMldrMngr->CheckDuplicates();
    }
    catch (const NLib::CExcp& e)
    {
        Box(this, e.GetText(), "Inbetriebnahme starten", MB_OK | MB_ICONSTOP);
        return;
    }
    catch (const CDaoException& e)
    {
        g_logErrorAct.Write(CString("Commissioning: the modules cannot be checked: ") + e.GetDescription());
        Box(this,
            "Die Melder-Stammdaten konnten nicht gelesen werden.\r\nDie Inbetriebnahme kann nicht gestartet werden",
            "Inbetriebnahme starten", MB_OK | MB_ICONSTOP);
        return;
    }
    Enable(IDC_STUB, FALSE);
    Enable(IDC_STUB_GROUP, FALSE);
    Enable(IDC_START, FALSE);
    Enable(IDC_CLOSE, TRUE);
    // Reads the controls before the numbering, stub check and count are written into the live
    // settings card.
    UpdateData(TRUE);
    CPropCard& prop = GetLivePropCard();
    // 1:1 numbering clears the continuing data word or register counter for the protocol in use.
    if (m_nNumbering == 0 && prop.m_prot.m_nProtId == CPropCard::eProt3964R)
        prop.m_prot.m_nSpsNextVdw = 0;
    if (m_nNumbering == 0 && prop.m_prot.m_nProtId == CPropCard::eProtModbus)
        prop.m_prot.m_nLastRegNr = 0;
    // The count is 0 to 999 after DoDataExchange, so it fits the WORD field.
    prop.m_opt.m_nModuls = static_cast<WORD>(m_bStub ? m_nStubCount : 0);
    m_strLog = "Inbetriebnahme gestartet.";
    UpdateData(FALSE);
    SetupGrid(eGridModules);
    m_grid.Invalidate();
    g_pProt->SetPingInterval(PING_COMMISSIONING);
    // The display state of each run is cleared before the manager is reset and started, so nothing
    // from the previous run carries over.
    m_stopsShown.clear();
    m_bDecisionShown = false;
    m_nSuccessTicks = 0;
    m_bFailShowing = false;
    m_pMngr->Reset();
    m_pMngr->Start();
}

void CInbtDlg::OnExecute()
{
    // Works only while the manager waits for the user's decision, and any other step ignores the
    // click.
    if (m_pMngr->GetStep() != CInbtMngr::eStepWaitUser)
        return;
    Enable(IDC_EXECUTE, FALSE);
    Enable(IDC_ABORT, FALSE);
    Enable(IDC_START, FALSE);
    m_bDecisionShown = false;
    m_pMngr->ConfirmMldrChanges();
}

void CInbtDlg::OnAbort()
{
    // Resetting discards the manager's run, but the grid keeps its rows. FillChoices then offers
    // only each row's current action.
    m_pMngr->Reset();
    Log("\r\nInbetriebnahme abgebrochen.");
    Enable(IDC_START, TRUE);
    Enable(IDC_CLOSE, TRUE);
    Enable(IDC_EXECUTE, FALSE);
    Enable(IDC_ABORT, FALSE);
    ShowLinksNote();
}

void CInbtDlg::ShowLinksNote()
{
    if (m_pMngr && !m_pMngr->GetLinksNote().IsEmpty())
        Box(this, m_pMngr->GetLinksNote().GetString(), "Warnung", MB_OK | MB_ICONWARNING);
}

void CInbtDlg::OnPrint()
{
    const int nStep = m_pMngr->GetStep();
    int nStatusCol = 0;
    // The printout needs a matching status column: module status while waiting for the user, link
    // status during either link check. In any other state nothing is printed.
    if (nStep == CInbtMngr::eStepWaitUser && m_gridMode == eGridModules)
        nStatusCol = eColStatus;
    else if ((nStep == CInbtMngr::eStepLinkSymbols || nStep == CInbtMngr::eStepLinkRecords) &&
             m_gridMode != eGridModules)
        nStatusCol = eColVrknStatus;
    if (nStatusCol == 0)
        return;
    // The rows that are "OK" are left out of the printout; afterwards they are back in their
    // places with their texts and data.
    struct CSavedRow
    {
        int nRow;
        DWORD nData;
        std::vector<CString> texts;
    };
    std::vector<CSavedRow> saved;
    // The OK rows are collected in ascending order, saving every column from 0 together with the
    // row data.
    for (int nRow = 1; nRow < m_grid.GetRowCount(); ++nRow)
        if (m_grid.GetCellTextById(nRow, nStatusCol) == "OK")
        {
            CSavedRow row{nRow, m_grid.GetRowData(nRow), {}};
            for (int nCol = 0; nCol < m_grid.GetColumnCount(); ++nCol)
                row.texts.push_back(m_grid.GetCellText(nRow, nCol));
            saved.push_back(std::move(row));
        }
    // Deletion runs backwards so that the saved row numbers stay correct.
    for (auto it = saved.rbegin(); it != saved.rend(); ++it)
        m_grid.DeleteRow(it->nRow);
    m_grid.Print();
    for (const CSavedRow& row : saved)
    {
        // Reinserting in ascending order puts each row back at its old index. For example, OK rows
        // 2 and 4 among five go back at 2 and then 4. A row that would fall past the end is
        // appended with -1.
        const int nRow = m_grid.InsertRow("", row.nRow < m_grid.GetRowCount() ? row.nRow : -1);
        for (int nCol = 0; nCol < static_cast<int>(row.texts.size()); ++nCol)
            m_grid.SetCellText(nRow, nCol, row.texts[static_cast<std::size_t>(nCol)]);
        m_grid.SetRowData(nRow, row.nData);
    }
    m_grid.Invalidate();
}

void CInbtDlg::OnStub()
{
    UpdateData(TRUE);
    Enable(IDC_STUB_COUNT, m_bStub);
    Enable(IDC_STUB_LABEL, m_bStub);
}

void CInbtDlg::OnNumbering()
{
    UpdateData(TRUE);
}

// Left empty so that Enter does not end the dialog, which ends only through End.
void CInbtDlg::OnOK()
{
}

// Left empty so that Escape does not end the dialog.
void CInbtDlg::OnCancel()
{
}

void CInbtDlg::OnClose()
{
    // Closing the window asks the same question as the close button.
    OnEnd();
}

bool CInbtDlg::CanClose()
{
    // The dialog closes without asking only when the manager is idle (step 0) and its result is
    // complete. Otherwise the question depends on whether the table transfer phase has been
    // reached, and only "Yes" allows closing.
    const int nPhase = m_pMngr->GetResult();
    if (m_pMngr->GetStep() == 0 && nPhase == ePhaseComplete)
        return true;
    const char* pszText = nPhase >= ePhaseTables
                              ? "Die Übertragung der Datenbanktabbelen ist noch aktiv! \n\r Soll die Übertragung "
                                "abgebrochen werden?"
                              : "Die Inbetriebnahme ist noch aktiv! \n\r Soll die Inbetriebnahme wirklich abgebrochen "
                                "werden?";
    return Box(this, pszText, "Übertragung", MB_YESNO | MB_ICONSTOP) == IDYES;
}

void CInbtDlg::OnEnd()
{
    RunClose([this] { End(); });
}

void CInbtDlg::End()
{
    // When the user declines, nothing is changed and the dialog stays open.
    if (!CanClose())
        return;
    if (m_bTimer)
    {
        KillTimer(TIMER_STEP);
        m_bTimer = false;
    }
    if (g_pProt)
        g_pProt->SetPingInterval(PING_NORMAL);
    if (m_pMngr)
    {
        // The links are restored before their note is shown. The note is shown before the manager
        // is removed, because it is read from the manager.
        m_pMngr->RestoreLinks();
        ShowLinksNote();
        m_pMngr->RemoveWnd(this);
        if (m_bOwnMngr && g_pInbtMngr == m_pMngr)
        {
            delete m_pMngr;
            g_pInbtMngr = nullptr;
        }
        // Set to null so that the destructor skips unregistering and deleting.
        m_pMngr = nullptr;
    }
    try
    {
        // Stores the settings card, including the numbering and stub options OnStart wrote. A
        // database error is logged and shown, but the dialog still ends.
        CPropMngr props;
        props.OnWrite(GetLivePropCard());
    }
    catch (const CDaoException& e)
    {
        g_logErrorAct.Write(CString("Commissioning: the settings cannot be stored: ") + e.GetDescription());
        Box(this, "Die Einstellungen konnten nicht gespeichert werden.", c_szMeldung, MB_OK | MB_ICONSTOP);
    }
    EndDialog(IDOK);
}
