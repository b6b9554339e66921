/*
 * Shows the BACnet objects of g_pBACnetMngr in an editable grid and runs the buttons' actions
 * through Guarded. Guarded turns DAO errors and CExcp refusals into message boxes. A 250 ms timer
 * walks the grid in slices and colours each object cell by its alarm state. Closing saves pending
 * changes, and a refused description keeps the dialog open. The events dialog reads its starting
 * values from the six g_bBacEvt globals and writes them back, so OnSetEvents and later openings
 * see the last choices.
 */
#include "editors/ui/bacnet_dlg.h"

#include "framework/excp.h"
#include "framework/values.h"
#include "platform/base/msgbox.h"
#include "platform/db/daoexception.h"
#include "platform/ui/dlgdata.h"
#include "platform/ui/input.h"

#include <QWidget>

#include <algorithm>
#include <iterator>
#include <utility>

// By default all three transitions are set and no scope is chosen.
BOOL g_bBacEvtToOffnormal = TRUE;
BOOL g_bBacEvtToFault = TRUE;
BOOL g_bBacEvtToNormal = TRUE;
BOOL g_bBacEvtInputs = FALSE;
BOOL g_bBacEvtOutputs = FALSE;
BOOL g_bBacEvtSensors = FALSE;

namespace
{
// Widths of the row heading and the columns "ID" to "Description".
constexpr int c_widths[] = {10, 35, 60, 280, 260};
// The live marking's row, kept for the program run.
int s_nLiveRow = 0;

// A new list is made on each call and given to the column description in OnInitDialog.
CStringArray* AlarmChoices()
{
    auto* pChoices = new CStringArray();
    pChoices->Add("TRUE");
    pChoices->Add("FALSE");
    return pChoices;
}

// One text per value 0 to 7, the range that the three bits combined in OnSetEvents can take.
CStringArray* EventChoices()
{
    auto* pChoices = new CStringArray();
    for (int n = 0; n < 8; ++n)
        pChoices->Add(CBACnetMngr::EventEnableText(n));
    return pChoices;
}
} // namespace

const NDlg::CDlgTemplate& CBACnetEventDlg::Template()
{
    using namespace NDlg;
    // Built once and shared by every instance of the dialog.
    static const CDlgTemplate res{
        IDD,
        "Alarming Events einstellen",
        {Group("EventEnable Bits", {Check(IDC_TO_OFFNORMAL, "to Off-Normal"), Check(IDC_TO_FAULT, "to Fault"),
                                    Check(IDC_TO_NORMAL, "to Normal")}),
         Static("Änderung anwenden auf"), Check(IDC_INPUTS, "alle Eingänge"), Check(IDC_OUTPUTS, "alle Ausgänge"),
         Check(IDC_SENSORS, "QMB/Tirl-E3 Stromsensoren"),
         Buttons({Push(IDOK, "OK", BS_DEFPUSHBUTTON), Push(IDCANCEL, "Abbrechen")})}};
    return res;
}

// Each member starts from its global, so the dialog opens with the last choices.
CBACnetEventDlg::CBACnetEventDlg(CWnd* pParent)
    : CDialog(Template(), pParent), m_bToOffnormal(g_bBacEvtToOffnormal), m_bToFault(g_bBacEvtToFault),
      m_bToNormal(g_bBacEvtToNormal), m_bInputs(g_bBacEvtInputs), m_bOutputs(g_bBacEvtOutputs),
      m_bSensors(g_bBacEvtSensors)
{
}

void CBACnetEventDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, IDC_TO_OFFNORMAL, m_bToOffnormal);
    DDX_Check(pDX, IDC_TO_FAULT, m_bToFault);
    DDX_Check(pDX, IDC_TO_NORMAL, m_bToNormal);
    DDX_Check(pDX, IDC_INPUTS, m_bInputs);
    DDX_Check(pDX, IDC_OUTPUTS, m_bOutputs);
    DDX_Check(pDX, IDC_SENSORS, m_bSensors);
    // The globals are copied from the members on every exchange; when loading, they get back the
    // values they supplied, and when reading, they take the user's choices.
    g_bBacEvtToOffnormal = m_bToOffnormal;
    g_bBacEvtToFault = m_bToFault;
    g_bBacEvtToNormal = m_bToNormal;
    g_bBacEvtInputs = m_bInputs;
    g_bBacEvtOutputs = m_bOutputs;
    g_bBacEvtSensors = m_bSensors;
}

const NDlg::CDlgTemplate& CBACnetDlg::Template()
{
    using namespace NDlg;
    static const CDlgTemplate res{
        IDD,
        "BACnet Objekte",
        {Row({Custom(IDC_GRID, "MFCGrid").Chars(150).Lines(30),
              ButtonColumn({Push(IDC_CLEAR_ALARMS, "Alle  &Alarme löschen"), Push(IDC_EVENTS, "&Events setzen"),
                            Push(IDC_ASSIGN, "Instanzen 1:1\nzuordnen"),
                            Push(IDC_REFRESH, "Objektliste aktualisieren").Hidden().Disabled(),
                            Push(IDC_SEND, "Objektliste an Zentrale senden"), Stretch(),
                            Push(IDCANCEL, "Be&enden")})})}};
    return res;
}

CBACnetDlg::CBACnetDlg(CWnd* pParent, std::function<void()> resetAlarms)
    : CDialog(Template(), pParent), m_resetAlarms(std::move(resetAlarms))
{
    // The manager is created here when missing and is not deleted by the dialog.
    if (!g_pBACnetMngr)
        g_pBACnetMngr = new CBACnetMngr();
    MapCommand(IDC_CLEAR_ALARMS, &CBACnetDlg::OnClearAlarms);
    MapCommand(IDC_ASSIGN, &CBACnetDlg::OnAssign1to1);
    MapCommand(IDC_REFRESH, &CBACnetDlg::OnRefreshList);
    MapCommand(IDC_SEND, &CBACnetDlg::OnSendObjects);
    MapCommand(IDC_EVENTS, &CBACnetDlg::OnSetEvents);
}

// For example, 300 rows give 10 per tick, and 1000 rows give 25, so at 250 ms a full pass of 1000
// rows takes 40 ticks, about 10 seconds.
int CBACnetDlg::LiveRowsPerTick(int nRows)
{
    if (nRows <= 500)
        return 10;
    return nRows <= 1500 ? 25 : 40;
}

void CBACnetDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Grid(pDX, IDC_GRID, m_grid);
}

BOOL CBACnetDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_grid.SetupColumns(
        GRIDF_ROWSELECT | GRIDF_SELECTSORT,
        {new CGridColumnDesc(CBACnetMngr::eColId, "ID", 8, 0, 0),
         new CGridColumnDesc(CBACnetMngr::eColObject, "Objekt", 8, 0, GRIDCOL_READONLY),
         new CGridColumnDesc(CBACnetMngr::eColName, "Object name", 240, 0, GRIDCOL_READONLY),
         new CGridColumnDesc(CBACnetMngr::eColDescr, "Description", 240, 0, 0),
         new CGridColumnDesc(CBACnetMngr::eColAlarm, "AlarmValue", 0, 0, GRIDCOL_CHOICES, AlarmChoices()),
         new CGridColumnDesc(CBACnetMngr::eColEvent, "EventEnable", 0, 0, GRIDCOL_CHOICES, EventChoices()), nullptr});
    // The objects follow the modules: no key adds or takes away one, and each keeps its alarm
    // value and event bits.
    m_grid.Allow({});
    // After a DAO error the box is shown and the dialog still opens with whatever was filled.
    Guarded([this] {
        g_pBACnetMngr->OnRefreshObjects();
        g_pBACnetMngr->OnFillCtlg(&m_grid);
    });
    // The window is sized first so the columns are stretched to its final width.
    SizeToContents();
    LayoutColumns();
    // Starts the live marking; Finish stops it.
    SetTimer(c_nTimer, c_nTimerMs);
    return TRUE;
}

void CBACnetDlg::LayoutColumns()
{
    // "ID" to "Description" at least at their widths, the choices as wide as their texts; no
    // column narrower than its texts, and the room left shared among them all.
    m_grid.FitAllColumnsToText();
    for (int nCol = 0; nCol < static_cast<int>(std::size(c_widths)); ++nCol)
        m_grid.SetColumnWidth(nCol, nCol == 0 ? c_widths[nCol] : std::max(c_widths[nCol], m_grid.GetColumnWidth(nCol)));
    m_grid.StretchColumnsToWindow();
}

bool CBACnetDlg::Guarded(const std::function<void()>& handler)
{
    // Reset on each call so it describes only the last handler; other exceptions are not caught.
    m_bDbFailed = false;
    try
    {
        handler();
        return true;
    }
    catch (const CDaoException& e)
    {
        m_bDbFailed = true;
        MessageBox(CString("Die BACnet Objekte konnten nicht bearbeitet werden:\n") + e.GetDescription(), "Fehler",
                   MB_OK | MB_ICONERROR);
    }
    catch (const NLib::CExcp& e)
    {
        // A description refused: nothing was stored or sent.
        MessageBox("Die BACnet Objekte wurden nicht gespeichert:\n" + e.GetText().ToCString(), "Warnung",
                   MB_OK | MB_ICONWARNING);
    }
    return false;
}

void CBACnetDlg::Refill()
{
    g_pBACnetMngr->OnFillCtlg(&m_grid);
    m_grid.Invalidate();
    // Pushes the filled grid into the control after it has been redrawn.
    UpdateData(FALSE);
}

void CBACnetDlg::OnClearAlarms()
{
    Guarded([this] {
        // Without a reset function the button only refills the grid.
        if (m_resetAlarms)
            m_resetAlarms();
        Refill();
    });
}

void CBACnetDlg::OnAssign1to1()
{
    if (MessageBox("Möchten Sie wirklich die Standardzuordnung einstellen ?\r\n", "", MB_YESNO | MB_ICONQUESTION) !=
        IDYES)
        return;
    Guarded([this] {
        g_pBACnetMngr->OnReassignObjects();
        g_pBACnetMngr->OnFillCtlg(&m_grid);
        // The reassignment can change the texts, so the widths are laid out again.
        LayoutColumns();
        m_grid.Invalidate();
        UpdateData(FALSE);
    });
}

void CBACnetDlg::OnRefreshList()
{
    Guarded([this] {
        g_pBACnetMngr->OnRefreshObjects();
        Refill();
    });
}

void CBACnetDlg::OnSendObjects()
{
    Guarded([this] {
        {
            CWaitCursor wait;
            // Saved first, so the list sent to the central unit matches what the grid shows; if
            // the save throws, nothing is refreshed or sent.
            g_pBACnetMngr->SaveGrid(&m_grid);
        }
        g_pBACnetMngr->OnRefreshObjects();
        Refill();
        g_pBACnetMngr->OnUplObjectList();
    });
}

void CBACnetDlg::OnSetEvents()
{
    CBACnetEventDlg dlg(this);
    if (dlg.DoModal() != IDOK)
        return;
    int nScopes = 0;
    if (g_bBacEvtInputs)
        nScopes |= CBACnetMngr::eScopeInputs;
    if (g_bBacEvtOutputs)
        nScopes |= CBACnetMngr::eScopeOutputs;
    if (g_bBacEvtSensors)
        nScopes |= CBACnetMngr::eScopeSensors;
    // For example, "to Off-Normal" with "to Normal" gives 1 + 4 = 5.
    const int nBits = (g_bBacEvtToOffnormal ? 1 : 0) + (g_bBacEvtToFault ? 2 : 0) + (g_bBacEvtToNormal ? 4 : 0);
    Guarded([&] {
        int nSelected = 0;
        {
            CWaitCursor wait;
            nSelected = g_pBACnetMngr->SetEventBits(nBits, nScopes);
        }
        // Refilled only when the manager reports at least one object selected, so no scope means
        // no refill.
        if (nSelected > 0)
            Refill();
    });
}

void CBACnetDlg::OnTimer(UINT_PTR nIDEvent)
{
    // Timers other than the live marking go to the base class.
    if (nIDEvent != c_nTimer)
    {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    const int nRows = m_grid.GetRowCount();
    const int nSlice = LiveRowsPerTick(nRows);
    for (int n = 0; n < nSlice; ++n)
    {
        UpdateLiveRows(s_nLiveRow);
        // Visits rows 0 to nRows, then wraps; with 30 rows that is 31 positions per pass.
        if (++s_nLiveRow > nRows)
            s_nLiveRow = 0;
    }
}

void CBACnetDlg::UpdateLiveRows(int nRow)
{
    BOOL bAlarm = FALSE;
    try
    {
        // A FALSE result leaves the cell colour as it was.
        if (!g_pBACnetMngr->UpdateLiveRow(&m_grid, nRow, &bAlarm))
            return;
    }
    catch (const CDaoException&)
    {
        // The next pass tries again; a box every tick would stop the user.
        return;
    }
    COLORREF color = CBACnetMngr::c_crAlarm;
    if (!bAlarm)
        color = m_grid.GetCellTextById(nRow, CBACnetMngr::eColObject).Find("BI_") >= 0 ? CBACnetMngr::c_crInput
                                                                                       : CBACnetMngr::c_crOutput;
    int nCol = 0;
    // The colour is set only when the object column exists.
    if (m_grid.GetColumns().FindById(CBACnetMngr::eColObject, nCol))
        m_grid.SetCellBackColor(nRow, nCol, color);
    m_grid.Invalidate();
}

BOOL CBACnetDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* pRec = reinterpret_cast<const CGridNotifyRec*>(lParam);
    if (!pRec)
        return CDialog::OnNotify(wParam, lParam, pResult);
    const auto nCode = static_cast<int>(pRec->hdr.code);
    // A changed cell from any control marks the grid as modified.
    if (nCode == GRIDN_CELLCHANGED)
        m_bModified = TRUE;
    if (static_cast<int>(wParam) == IDC_GRID)
    {
        if (nCode == GRIDN_BEGINEDIT)
            m_strEditText = m_grid.GetCellText(pRec->row, pRec->col);
        if (nCode == GRIDN_ENDEDIT)
        {
            // The end of an edit is handled here and does not reach the base class; it counts as a
            // change only when the text was edited and not refused.
            if (m_grid.WasEdited() && !RefuseTypedDescription(*pRec))
                m_bModified = TRUE;
            if (pResult)
                *pResult = 0;
            return TRUE;
        }
        if (nCode == GRIDN_ROWENTERED)
            m_bModified = TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

bool CBACnetDlg::RefuseTypedDescription(const CGridNotifyRec& rec)
{
    // Only the Description column, in rows 1 up to the last one, is checked.
    if (rec.guiId != CBACnetMngr::eColDescr || rec.row < 1 || rec.row >= m_grid.GetRowCount())
        return false;
    // The unit would get "?" for a character code page 1252 lacks.
    const CString strRefusal = NLib::Cp1252Refusal(m_grid.GetCellText(rec.row, rec.col));
    if (strRefusal.IsEmpty())
        return false;
    // The cell shows what it held before the edit.
    m_grid.SetCellText(rec.row, rec.col, m_strEditText);
    m_grid.Invalidate();
    MessageBox(strRefusal, "Meldung", MB_OK | MB_ICONWARNING);
    return true;
}

void CBACnetDlg::Finish()
{
    bool bSaved = true;
    // Saves when the grid or the manager's descriptions changed; with neither, the dialog ends at
    // once.
    if (m_bModified || g_pBACnetMngr->m_bDescrChanged)
        bSaved = Guarded([this] {
            CWaitCursor wait;
            g_pBACnetMngr->SaveGrid(&m_grid);
        });
    // A description refused stays for the user to mend; a database error would stay.
    if (!bSaved && !m_bDbFailed)
        return;
    KillTimer(c_nTimer);
    EndDialog(IDCANCEL);
}

void CBACnetDlg::OnOK()
{
}

void CBACnetDlg::OnCancel()
{
    Finish();
}

void CBACnetDlg::OnClose()
{
    Finish();
}
