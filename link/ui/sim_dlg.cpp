#include "link/ui/sim_dlg.h"

#include "framework/dbmanager.h"
#include "framework/values.h"
#include "link/zntr_mngr.h"
#include "platform/base/msgbox.h"
#include "platform/db/daoexception.h"
#include "platform/ui/dlgdata.h"
#include "project/mldr_mngr.h"
#include "project/mldr_sets.h"
#include "project/prop_hooks.h"

#include <algorithm>

namespace
{
constexpr UINT_PTR TIMER_REFRESH = 1;
constexpr UINT TIMER_MS = 1000;
constexpr int ROWS_PER_TICK = 10;
constexpr COLORREF CLR_TOGGLED = 255; // red text
// The right of the user administration to simulate inputs and outputs.
constexpr int RIGHT_SIM = 4;

bool UserMaySimulate()
{
    const IPropHooks* pHooks = GetPropHooks();
    return pHooks && pHooks->HasRight(RIGHT_SIM);
}

enum
{
    eColBez = 1,
    eColOrt = 2,
    eColBus = 3,
    eColTyp = 4,
    eColIoTyp = 5,
    eColNr = 6,
    eColValue = 7,
};

CSimDlg* s_pOpen = nullptr;

CZntrMngr::CMldrSlot* Slot(int nBus)
{
    return g_pZntrMngr ? g_pZntrMngr->GetMldr(nBus) : nullptr;
}

// What the window sets in the unit is kept by the owner of what the program set there.
IZntrOwed* Owed()
{
    return g_pZntrMngr ? &g_pZntrMngr->Owed() : nullptr;
}

// A mode of the unit the window switches: simulation, external access, links switched off (0:
// on although the unit's program does not fit the bus).
CWrtnOwed Mode(int nWhat, int nValue = 1)
{
    return CWrtnOwed::Mode(nWhat, eWrtnHolderSim, nValue);
}
} // namespace

const NDlg::CDlgTemplate& CSimDlg::Template()
{
    using namespace NDlg;
    static const CDlgTemplate res{
        IDD,
        "Simulation",
        {Column({
            Custom(IDC_GRID, "MFCGrid").Chars(110).Lines(22),
            Row({Check(IDC_SIM_INPUTS, "Eingänge simulieren"), Check(IDC_SET_OUTPUTS, "Ausgänge simuliert setzen"),
                 Check(IDC_LINKS_OFF, "Verknüpfungen abschalten"), Stretch(), Push(IDC_CLOSE, "&Beenden")}),
        })}};
    return res;
}

CSimDlg::CSimDlg(CWnd* pParent) : CDialog(Template(), pParent)
{
    s_pOpen = this;
    MapCommand(IDC_SIM_INPUTS, &CSimDlg::OnSimInputs);
    MapCommand(IDC_SET_OUTPUTS, &CSimDlg::OnSetOutputs);
    MapCommand(IDC_LINKS_OFF, &CSimDlg::OnLinksOff);
    MapCommand(IDC_CLOSE, &CSimDlg::OnEnd);
}

CSimDlg::~CSimDlg()
{
    if (s_pOpen == this)
        s_pOpen = nullptr;
}

CSimDlg* CSimDlg::GetOpen()
{
    return s_pOpen;
}

void CSimDlg::CloseOpen(bool bTell)
{
    if (!s_pOpen)
        return;
    s_pOpen->RestoreRows();
    s_pOpen->Finish(bTell);
}

void CSimDlg::UserChanged()
{
    if (s_pOpen && !UserMaySimulate())
        CloseOpen();
}

bool CSimDlg::CheckRight()
{
    if (UserMaySimulate())
        return true;
    NPlat::MessageBox(GetSafeHwnd(), "Sie haben keine Berechtigung für diese Funktion !", "Meldung",
                      MB_OK | MB_ICONINFORMATION);
    return false;
}

CSimDlg::CPointKey CSimDlg::KeyOf(int nRow) const
{
    return {m_grid.GetCellTextById(nRow, eColIoTyp) == "E", m_grid.GetCellIntById(nRow, eColBus),
            m_grid.GetCellIntById(nRow, eColNr)};
}

unsigned char& CSimDlg::State(int nRow)
{
    return m_states[KeyOf(nRow)];
}

unsigned CSimDlg::StateOf(int nRow) const
{
    const auto it = m_states.find(KeyOf(nRow));
    return it == m_states.end() ? 0U : it->second;
}

BOOL CSimDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_grid.SetupColumns(GRIDF_READONLY | GRIDF_ASKROWLEAVE | GRIDF_SELECTSORT,
                        {new CGridColumnDesc(eColBez, "Eingänge u. Ausgänge", 0, 100, GRIDCOL_READONLY),
                         new CGridColumnDesc(eColOrt, "Einbauort", 0, 0, GRIDCOL_READONLY),
                         new CGridColumnDesc(eColBus, "Bus-Nr.", 0, 0, GRIDCOL_READONLY),
                         new CGridColumnDesc(eColTyp, "Modultyp", 0, 0, GRIDCOL_READONLY),
                         new CGridColumnDesc(eColIoTyp, "E/A-Typ", 0, 0, GRIDCOL_READONLY),
                         new CGridColumnDesc(eColNr, "E/A-Nr.", 0, 0, GRIDCOL_READONLY),
                         new CGridColumnDesc(eColValue, "Wert", 0, 0, GRIDCOL_READONLY), nullptr});
    // One input or output is simulated at a time: the one row shown selected.
    m_grid.Allow({});
    bool bRows = false;
    if (g_pMldrMngr && g_pDbManager)
    {
        try
        {
            NMldr::CSimSet set(g_pDbManager->GetDatabase());
            if (g_pMldrMngr->OpenSimSet(&set) && !set.m_bEnd)
            {
                bRows = true;
                m_nToggles = 0;
                m_states.clear();
                while (set.ReadRow())
                {
                    const int nRow = m_grid.InsertRow("");
                    m_grid.SetRowData(nRow, static_cast<DWORD>(set.m_nBus));
                    m_grid.SetCellTextById(nRow, eColBez, set.m_strBez);
                    m_grid.SetCellTextById(nRow, eColOrt, set.m_strOrt);
                    m_grid.SetCellNumberById(nRow, eColBus, set.m_nBus);
                    m_grid.SetCellTextById(nRow, eColTyp, set.m_strTyp);
                    m_grid.SetCellTextById(nRow, eColIoTyp, set.m_strIoTyp);
                    m_grid.SetCellNumberById(nRow, eColNr, set.m_nNr);
                    ShowValue(nRow, LiveValue(nRow));
                }
            }
        }
        catch (const CDaoException&)
        {
            bRows = false;
        }
    }
    UpdateData(FALSE);
    if (!bRows)
    {
        NPlat::MessageBox(GetSafeHwnd(), "Module können nicht eingelesen werden.", "", MB_OK | MB_ICONWARNING);
        return TRUE;
    }
    LayoutColumns();
    SetTimer(TIMER_REFRESH, TIMER_MS);
    m_bTimer = true;
    return TRUE;
}

void CSimDlg::LayoutColumns()
{
    for (int nCol = 1; nCol < m_grid.GetColumnCount(); ++nCol)
        m_grid.FitColumnToText(nCol);
    m_grid.SetColumnWidth(eColBez, std::max(m_grid.GetColumnWidth(eColBez), 140));
    m_grid.SetColumnWidth(eColValue, std::max(m_grid.GetColumnWidth(eColValue), 70));
    // The location takes what is left of the window, at least its texts' width.
    m_grid.SetColumnWidth(eColOrt, 0);
    m_grid.StretchColumnsToWindow();
}

void CSimDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Grid(pDX, IDC_GRID, m_grid);
    DDX_Check(pDX, IDC_SIM_INPUTS, m_bSimInputs);
    DDX_Check(pDX, IDC_SET_OUTPUTS, m_bSetOutputs);
    DDX_Check(pDX, IDC_LINKS_OFF, m_bLinksOff);
}

int CSimDlg::LiveValue(int nRow) const
{
    const CZntrMngr::CMldrSlot* pSlot = Slot(static_cast<int>(m_grid.GetRowData(nRow)));
    if (!pSlot || !(pSlot->m_bChanged || pSlot->m_bAnswered))
        return -1;
    const int nNr = m_grid.GetCellIntById(nRow, eColNr);
    return m_grid.GetCellTextById(nRow, eColIoTyp) == "E" ? pSlot->GetInputBit(nNr) : pSlot->GetOutputBit(nNr);
}

void CSimDlg::ShowValue(int nRow, int nValue)
{
    m_grid.SetCellTextById(nRow, eColValue, nValue < 0 ? CString("?") : CString(NLib::COnOffStr(nValue)));
    m_grid.RedrawCellById(nRow, eColValue);
}

void CSimDlg::RefreshRow(int nRow)
{
    const int nValue = LiveValue(nRow);
    if (nValue < 0)
        return;
    // Until the first toggle the states follow the unit: they are what closing sets back.
    if (m_nToggles == 0)
        State(nRow) = static_cast<unsigned char>(STATE_VALID | (nValue ? STATE_VALUE : 0U));
    ShowValue(nRow, nValue);
}

BOOL CSimDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* rec = reinterpret_cast<const CGridNotifyRec*>(lParam);
    if (static_cast<int>(wParam) == IDC_GRID && rec && static_cast<int>(rec->hdr.code) == GRIDN_DBLCLICK)
    {
        if (rec->row >= 1)
            ToggleRow(rec->row);
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

void CSimDlg::ToggleRow(int nRow)
{
    if (nRow < 1 || nRow >= m_grid.GetRowCount())
        return;
    // Each simulation asks for the right of the user logged in now.
    if (!CheckRight())
        return;
    ++m_nToggles;
    if (m_nCloseCount != 0)
    {
        // A pending close is cancelled; the user presses "&Beenden" again.
        m_nCloseCount = 0;
        SetDlgItemText(IDC_CLOSE, "&Beenden");
    }
    const int nShown = NLib::COnOffStr::GetValue(m_grid.GetCellTextById(nRow, eColValue).GetString());
    if (nShown < 0)
        return;
    const bool bInput = m_grid.GetCellTextById(nRow, eColIoTyp) == "E";
    if (bInput && !m_bSimInputs)
    {
        NPlat::MessageBox(GetSafeHwnd(), "Simulation von Eingängen ist nicht aktiviert.", "", MB_OK | MB_ICONWARNING);
        return;
    }
    if (!bInput && !m_bSetOutputs)
    {
        NPlat::MessageBox(GetSafeHwnd(), "Setzen von Ausgängen ist nicht freigegeben.", "", MB_OK | MB_ICONWARNING);
        return;
    }
    // The state of the row's input or output, wherever a sort has put the row.
    unsigned char& state = State(nRow);
    // A row toggled before its value was read keeps the value shown as the one to set back.
    if (!(state & STATE_VALID))
        state = static_cast<unsigned char>(STATE_VALID | (nShown ? STATE_VALUE : 0U));
    // The unit gets the value shown after the click: the row's value may have come back without
    // the window (its close put back, the unit's links drove it), so whether the point is set
    // follows from that value, not from the number of clicks.
    const int nNew = nShown ? 0 : 1;
    const bool bSet = nNew != static_cast<int>(state & STATE_VALUE);
    state = static_cast<unsigned char>((state & (STATE_VALID | STATE_VALUE)) | (bSet ? STATE_TOGGLED : 0U));
    // Set away from its value, the point is held until the window lets go of it; set back, it is
    // let go of, and the owner sends the value and sees it confirmed.
    if (bSet)
        SendValue(nRow, nNew);
    else
        PutBack(nRow);
    m_grid.SetRowColors(nRow, bSet ? CLR_TOGGLED : CLR_GRID_DEFAULT, CLR_GRID_DEFAULT);
    ShowValue(nRow, nNew);
    m_grid.Invalidate();
}

void CSimDlg::SendValue(int nRow, int nValue)
{
    // Through the owner, which holds the point until the window lets go of it.
    if (IZntrOwed* pOwed = Owed())
        pOwed->Switch(Point(nRow), nValue);
}

CWrtnOwed CSimDlg::Point(int nRow) const
{
    CWrtnOwed o;
    o.nWhat = m_grid.GetCellTextById(nRow, eColIoTyp) == "E" ? CWrtnOwed::eInput : CWrtnOwed::eOutput;
    o.nHolder = eWrtnHolderSim;
    o.nBus = m_grid.GetCellIntById(nRow, eColBus);
    o.nNr = m_grid.GetCellIntById(nRow, eColNr);
    o.nValue = static_cast<int>(StateOf(nRow) & STATE_VALUE);
    o.strName = m_grid.GetCellTextById(nRow, eColBez);
    return o;
}

void CSimDlg::PutBack(int nRow)
{
    if (IZntrOwed* pOwed = Owed())
    {
        pOwed->PutBack(Point(nRow));
        pOwed->Pay();
    }
}

void CSimDlg::SwitchMode(int nWhat, bool bOn)
{
    IZntrOwed* pOwed = Owed();
    if (!pOwed)
        return;
    // Switched on, the mode is held (the owner sends it); switched off, the owner sends what the
    // unit must hold without it.
    if (bOn)
        pOwed->Hold(Mode(nWhat));
    else
    {
        pOwed->PutBack(Mode(nWhat));
        pOwed->Pay();
    }
}

void CSimDlg::OnSimInputs()
{
    UpdateData(TRUE);
    // Switching on asks for the right of the user logged in now; switching off puts back.
    if (m_bSimInputs && !CheckRight())
    {
        m_bSimInputs = 0;
        UpdateData(FALSE);
        return;
    }
    SwitchMode(CWrtnOwed::eSimulation, m_bSimInputs != 0);
}

void CSimDlg::OnSetOutputs()
{
    UpdateData(TRUE);
    if (m_bSetOutputs && !CheckRight())
    {
        m_bSetOutputs = 0;
        UpdateData(FALSE);
        return;
    }
    SwitchMode(CWrtnOwed::eExternal, m_bSetOutputs != 0);
}

void CSimDlg::OnLinksOff()
{
    UpdateData(TRUE);
    // Switching the links on while the unit's program does not fit the bus is no put-back: it
    // asks for the right as switching them off does.
    const bool bStale = !m_bLinksOff && g_pZntrMngr && g_pZntrMngr->GetPrgStale();
    if ((m_bLinksOff || bStale) && !CheckRight())
    {
        m_bLinksOff = m_bLinksOff ? 0 : 1;
        UpdateData(FALSE);
        return;
    }
    // The user switches them on while the unit's program does not fit the bus: warned first,
    // they run while the window holds them on; its closing gives them back to the hold.
    if (bStale)
    {
        NPlat::MessageBox(GetSafeHwnd(),
                          "Achtung: Die Zentrale hat das Verknüpfungsprogramm für die geänderten Melder nicht "
                          "erhalten !\nIhre Verknüpfungen schalten die Melder an den Bus-Nummern von vor der "
                          "Änderung. Wiederholen Sie die Inbetriebnahme.",
                          "Warnung", MB_OK | MB_ICONWARNING);
        if (IZntrOwed* pOwed = Owed())
            pOwed->Hold(Mode(CWrtnOwed::eManual, 0));
        return;
    }
    SwitchMode(CWrtnOwed::eManual, m_bLinksOff != 0);
}

void CSimDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == TIMER_REFRESH)
        Tick();
    else
        CDialog::OnTimer(nIDEvent);
}

void CSimDlg::Tick()
{
    if (m_nCloseCount != 0)
    {
        CString s;
        s.Format("%d sec", CLOSE_WAIT_SECONDS - m_nCloseCount);
        SetDlgItemText(IDC_CLOSE, s);
        if (++m_nCloseCount > CLOSE_WAIT_SECONDS)
        {
            OnEnd();
            return;
        }
    }
    const int nRows = m_grid.GetRowCount() - 1;
    for (int i = 0; i < ROWS_PER_TICK && i < nRows; ++i)
    {
        if (m_nNextRow < 1 || m_nNextRow > nRows)
            m_nNextRow = 1;
        RefreshRow(m_nNextRow++);
    }
}

int CSimDlg::RestoreRows()
{
    int nChanged = 0;
    for (int nRow = 1; nRow < m_grid.GetRowCount(); ++nRow)
    {
        const unsigned state = StateOf(nRow);
        if ((state & (STATE_VALID | STATE_TOGGLED)) != (STATE_VALID | STATE_TOGGLED))
            continue;
        const int nBefore = static_cast<int>(state & STATE_VALUE);
        if (NLib::COnOffStr::GetValue(m_grid.GetCellTextById(nRow, eColValue).GetString()) == nBefore)
            continue;
        ++nChanged;
        m_grid.SetRowColors(nRow, CLR_GRID_DEFAULT, CLR_GRID_DEFAULT);
        PutBack(nRow);
        ShowValue(nRow, nBefore);
    }
    m_grid.Invalidate();
    return nChanged;
}

void CSimDlg::OnEnd()
{
    int nChanged = 0;
    if (m_nCloseCount == 0)
    {
        nChanged = RestoreRows();
        UpdateData(TRUE);
    }
    if (nChanged > 0)
    {
        // The unit takes the values back; the window waits for it, counting down on the button.
        SwitchMode(CWrtnOwed::eExternal, false);
        SetDlgItemText(IDC_CLOSE, "Bitte warten");
        m_nCloseCount = 1;
        return;
    }
    m_nCloseCount = 4;
    m_bEnding = true;
    PostMessage(WM_CLOSE);
}

void CSimDlg::OnOK()
{
}

void CSimDlg::OnCancel()
{
}

void CSimDlg::OnClose()
{
    // The close box sets back what was toggled as "&Beenden" does; the close that "&Beenden"
    // posts once it is done ends the window.
    if (!m_bEnding)
    {
        OnEnd();
        return;
    }
    Finish(true);
}

void CSimDlg::Finish(bool bTell)
{
    if (m_bTimer)
    {
        KillTimer(TIMER_REFRESH);
        m_bTimer = false;
    }
    if (s_pOpen == this)
        s_pOpen = nullptr;
    // Simulation, external access and the unit's links back: what the window switched through
    // the owner, until the unit confirms it; the others' lines as they are. And whatever it
    // still holds (a point toggled while the window closes).
    // The owner sends each as the unit must hold it without the window, also what the window
    // never switched.
    IZntrOwed* pOwed = Owed();
    for (int nWhat : {CWrtnOwed::eSimulation, CWrtnOwed::eExternal, CWrtnOwed::eManual})
        SwitchMode(nWhat, false);
    if (pOwed)
    {
        pOwed->PutBackAll(eWrtnHolderSim);
        pOwed->Pay();
    }
    // What the link cannot carry now is sent once it is up again; the user learns which points
    // the unit may still simulate meanwhile.
    if (bTell && pOwed && pOwed->IsOwed(eWrtnHolderSim) && !(g_pProt && g_pProt->GetLinkUp()))
        NPlat::MessageBox(GetSafeHwnd(),
                          "Die Zentrale antwortet nicht: sie hat nicht bestätigt, dass die Simulation beendet ist." +
                              pOwed->Describe(eWrtnHolderSim) +
                              "\nDas Programm stellt es zurück, sobald die Zentrale wieder antwortet.",
                          "Simulation", MB_OK | MB_ICONWARNING);
    DestroyWindow();
}

void CSimDlg::PostNcDestroy()
{
    delete this;
}
