/*
 * Two choosers for a caller that reads their results after the dialog ends. COutsSearchDlg lists
 * the outputs the manager's set yields for a group and mode, leaves out those the group already
 * holds by name, and adds extra outputs by id. A text filter then narrows the grid over four
 * columns, and the caller takes m_nResult or GetSelectedOutputs. Each row's output id is its row
 * data, and its module id rides as the extra value of the serial-number cell; because the filter
 * keeps texts only, ApplyFilter puts that value back from m_mldrIds. CMldrSearchDlg lists damper
 * modules of two types that are in no maintenance group and ends with the chosen row's record id
 * and serial number.
 */
#include "editors/ui/outs_search_dlg.h"

#include "framework/dbmanager.h"
#include "platform/db/dao.h"
#include "platform/db/daoexception.h"
#include "platform/ui/dlgdata.h"
#include "project/io_find.h"
#include "project/mldr_mngr.h"

#include <QWidget>

#include <unordered_set>

namespace
{
// The width given for the serial-number column; the other columns are given 0.
constexpr int WIDTH_SNR = 100;
} // namespace

// ---------------------------------------------------------------------------------------------
// COutsSearchDlg

const NDlg::CDlgTemplate& COutsSearchDlg::Template()
{
    using namespace NDlg;
    // Built on the first call and shared by every dialog of this class; "&Neu" and "&Löschen" are
    // hidden and disabled, so the dialog only offers a choice.
    static const CDlgTemplate res{
        IDD,
        "Ausgänge auswählen",
        {Row({Field("Filter", Edit(IDC_FILTER, ES_AUTOHSCROLL).Chars(30)), Stretch()}),
         Custom(IDC_GRID, "MFCGrid").Chars(120).Lines(16),
         Buttons({Push(IDC_NEW, "&Neu").Hidden().Disabled(), Push(IDC_DELETE, "&Löschen").Hidden().Disabled(),
                  Push(IDOK, "&Auswählen", BS_DEFPUSHBUTTON), Push(IDCANCEL, "&Schließen")})}};
    return res;
}

COutsSearchDlg::COutsSearchDlg(CWnd* pParent, LONG nGrpId, int nMode, std::vector<CString> chosenNames,
                               std::vector<LONG> addIds)
    : CDialog(Template(), pParent), m_nGrpId(nGrpId), m_nMode(nMode), m_chosenNames(std::move(chosenNames)),
      m_addIds(std::move(addIds))
{
    // The filter runs again on each change of the edit's text, so the grid follows typing.
    MapControl(EN_CHANGE, IDC_FILTER, &COutsSearchDlg::OnFilterChange);
}

COutsSearchDlg::~COutsSearchDlg() = default;

void COutsSearchDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_FILTER, m_strFilter);
    DDX_Grid(pDX, IDC_GRID, m_grid);
}

// The output id becomes the row data, which OnOK, a double-click and RowOut read back. The module
// id goes both into the serial cell's extra value and into m_mldrIds, so a filter run cannot lose
// it.
void COutsSearchDlg::AddRow(LONG nIoId, const CString& strName, const CString& strNutz, const CString& strSnr,
                            LONG nMldrId, const CString& strOrt)
{
    const int nRow = m_grid.InsertRow(nullptr);
    m_grid.SetRowData(nRow, static_cast<DWORD>(nIoId));
    m_grid.SetCellTextById(nRow, COL_NAME, strName);
    // The object's name: its maintenance name, else its identifier (as the run protocol names it).
    m_grid.SetCellTextById(nRow, COL_NUTZ, strNutz.IsEmpty() ? strName : strNutz);
    // The maintenance name is kept as given, empty included, so RowOut hands the caller the stored
    // name and not the identifier shown in its place.
    m_nutz[nIoId] = strNutz;
    m_grid.SetCellTextById(nRow, COL_SNR, strSnr, static_cast<int>(nMldrId));
    m_grid.SetCellTextById(nRow, COL_ORT, strOrt);
    m_mldrIds[nIoId] = nMldrId;
}

BOOL COutsSearchDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_grid.SetupColumns(GRIDF_READONLY | GRIDF_ASKROWLEAVE | GRIDF_SELECTSORT,
                        {new CGridColumnDesc(COL_NAME, "Ausgang", 0, 0, 0),
                         new CGridColumnDesc(COL_NUTZ, "Objektname", 0, 0, 0),
                         new CGridColumnDesc(COL_SNR, "Seriennr.", 0, WIDTH_SNR, 0),
                         new CGridColumnDesc(COL_ORT, "Einbauort", 0, 0, 0), nullptr});
    // Several outputs are taken into the group at once: the rows shown selected.
    m_grid.Allow({.bSeveralRows = true});
    try
    {
        // Outputs the group holds already are not offered, whatever group the list shows: the rows
        // its names find, and those a name points at among others.
        std::unordered_set<LONG> chosen;
        // All outputs are read once, and every name is looked up in that one read.
        const NMldr::CIoFinder rows = NMldr::CIoFinder::ReadAll(g_pDbManager->GetDatabase());
        for (const CString& strName : m_chosenNames)
            rows.Named(strName, chosen);
        NMldr::CMotoSet set(g_pDbManager->GetDatabase());
        // When the set cannot be opened no group rows are listed, but the extra outputs below are
        // still added.
        if (g_pMldrMngr->OpenMotoSet(&set, m_nGrpId, m_nMode))
            while (set.ReadRow())
                if (chosen.count(set.m_nIoId) == 0)
                    AddRow(set.m_nIoId, set.m_strBez, set.m_strNutz, set.m_strSnr, set.m_nMldrId, set.m_strOrt);
        // Extra outputs bypass the chosen check; an id whose output or module card cannot be read
        // is left out without a word.
        for (LONG nId : m_addIds)
        {
            NMldr::CCard::CIo io;
            NMldr::CCard card;
            if (g_pMldrMngr->ReadIoById(nId, io) && g_pMldrMngr->ReadCardBySnr(io.m_strSnr, card))
                AddRow(io.m_nId, io.m_strBez, io.m_strNutz, card.m_strSnr, card.m_nId, card.m_strOrt);
        }
    }
    catch (const CDaoException& e)
    {
        // Rows read before the error stay in the grid and the dialog still opens.
        MessageBox("Die Ausgänge konnten nicht gelesen werden:\n" + e.GetDescription(), "Fehler", MB_OK | MB_ICONERROR);
    }
    // The window opens as wide as its columns need; they share its room.
    m_grid.AskForColumnsWidth();
    SizeToContents();
    // The filter is made after the rows are in, so it indexes them.
    m_pFilter =
        std::make_unique<CDataRecFilter>(&m_grid, COL_NAME, dbText, COL_NUTZ, dbText, COL_SNR, dbText, COL_ORT, dbText);
    try
    {
        // When the filter cannot be built, ApplyFilter is skipped: every row stays shown and the
        // buttons are not set from the focus row.
        if (!m_pFilter->Build())
            return FALSE;
    }
    catch (const CDaoException&)
    {
        return FALSE;
    }
    // "*" shows every row and, through ApplyFilter, sets focus, default button and OK state.
    ApplyFilter("*");
    return FALSE;
}

// An empty filter text counts as "*". For example, output 17 with module 42: after Apply the
// serial cell has lost its extra value, so m_mldrIds[17] gives 42 and the cell is written again
// with its text and 42.
void COutsSearchDlg::ApplyFilter(const CString& strFilter)
{
    m_pFilter->Apply(strFilter.IsEmpty() ? "*" : strFilter.GetString());
    // The index keeps the texts only: the module ids go back into their cells.
    for (int r = 1; r < m_grid.GetRowCount(); ++r)
    {
        const auto it = m_mldrIds.find(static_cast<LONG>(m_grid.GetRowData(r)));
        if (it != m_mldrIds.end())
            m_grid.SetCellTextById(r, COL_SNR, m_grid.GetCellTextById(r, COL_SNR), static_cast<int>(it->second));
    }
    // With rows, OK becomes default and focus goes to the first data cell; UpdateButtons then
    // decides again from that focus row, so a first row with output id 0 still leaves OK disabled.
    if (m_grid.GetRowCount() > 1)
    {
        if (CWnd* pOk = GetDlgItem(IDOK))
            pOk->EnableWindow(TRUE);
        SetDefID(IDOK);
        m_grid.SetFocusCell(1, 1);
    }
    else
    {
        if (CWnd* pOk = GetDlgItem(IDOK))
            pOk->EnableWindow(FALSE);
        SetDefID(IDCANCEL);
    }
    UpdateButtons();
}

void COutsSearchDlg::OnFilterChange()
{
    ApplyFilter(GetDlgItemText(IDC_FILTER));
}

void COutsSearchDlg::UpdateButtons()
{
    // A row counts as a record only when it is a data row in range whose output id is not 0.
    const int nRow = m_grid.GetFocusCell().row;
    const bool bRecord = nRow >= 1 && nRow < m_grid.GetRowCount() && m_grid.GetRowData(nRow) != 0;
    if (CWnd* pOk = GetDlgItem(IDOK))
        pOk->EnableWindow(bRecord ? TRUE : FALSE);
    // Before OnInitDialog makes the filter, the filter edit stays disabled.
    if (CWnd* pFilter = GetDlgItem(IDC_FILTER))
        pFilter->EnableWindow(m_pFilter && !m_pFilter->IsEmpty() ? TRUE : FALSE);
    SetDefID(bRecord ? IDOK : IDCANCEL);
}

// Only notifications from the grid are looked at; everything else goes straight to the base class.
BOOL COutsSearchDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* pRec = reinterpret_cast<const CGridNotifyRec*>(lParam);
    if (static_cast<int>(wParam) == IDC_GRID && pRec)
    {
        const int nRow = m_grid.GetFocusCell().row;
        // A double-click on a record row ends the dialog with that output and is reported as
        // handled, so the base class does not see it; any other grid notification updates the
        // buttons and is passed on.
        if (pRec->hdr.code == static_cast<UINT>(GRIDN_DBLCLICK) && nRow >= 1 && nRow < m_grid.GetRowCount() &&
            m_grid.GetRowData(nRow) != 0)
        {
            m_nResult = static_cast<LONG>(m_grid.GetRowData(nRow));
            EndDialog(IDOK);
            if (pResult)
                *pResult = 0;
            return TRUE;
        }
        UpdateButtons();
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

// The dialog ends with IDOK even without a usable focus row; m_nResult is then 0 (or the row's
// data, which may also be 0), and the caller reads 0 as no output.
void COutsSearchDlg::OnOK()
{
    const int nRow = m_grid.GetFocusCell().row;
    m_nResult = nRow >= 1 && nRow < m_grid.GetRowCount() ? static_cast<LONG>(m_grid.GetRowData(nRow)) : 0;
    EndDialog(IDOK);
}

// The module id comes from the serial cell's extra value, which ApplyFilter keeps current; an
// output without an m_nutz entry gets an empty maintenance name.
COutsSearchDlg::COut COutsSearchDlg::RowOut(int nRow) const
{
    COut out;
    out.nIoId = static_cast<LONG>(m_grid.GetRowData(nRow));
    int nExtra = 0;
    out.strSnr = m_grid.GetCellTextById(nRow, COL_SNR, &nExtra);
    out.nMldrId = nExtra;
    out.strName = m_grid.GetCellTextById(nRow, COL_NAME);
    if (const auto it = m_nutz.find(out.nIoId); it != m_nutz.end())
        out.strNutz = it->second;
    out.strOrt = m_grid.GetCellTextById(nRow, COL_ORT);
    return out;
}

// Rows out of range or with output id 0 are dropped, so the result may be empty even when a row is
// selected or focused.
std::vector<COutsSearchDlg::COut> COutsSearchDlg::GetSelectedOutputs() const
{
    std::vector<int> rows = m_grid.GetSelectedRows();
    if (rows.empty() && m_grid.GetFocusCell().row >= 1)
        rows.push_back(m_grid.GetFocusCell().row);
    std::vector<COut> outs;
    for (const int nRow : rows)
        if (nRow < m_grid.GetRowCount() && m_grid.GetRowData(nRow) != 0)
            outs.push_back(RowOut(nRow));
    return outs;
}

// ---------------------------------------------------------------------------------------------
// CMldrSearchDlg

const NDlg::CDlgTemplate& CMldrSearchDlg::Template()
{
    using namespace NDlg;
    static const CDlgTemplate res{
        IDD,
        "Melderauswahl",
        {Custom(IDC_GRID, "MFCGrid").Chars(90).Lines(16),
         Buttons({Push(IDC_NEW, "&Neu").Hidden().Disabled(), Push(IDC_DELETE, "&Löschen").Hidden().Disabled(),
                  Push(IDC_OK, "&OK", BS_DEFPUSHBUTTON), Push(IDC_CANCEL, "&Abbrechen")})}};
    return res;
}

CMldrSearchDlg::CMldrSearchDlg(CWnd* pParent) : CDialog(Template(), pParent)
{
    // OK and Cancel use their own command ids, so these handlers, not OnOK and OnCancel, end the
    // dialog.
    MapCommand(IDC_OK, &CMldrSearchDlg::OnChoose);
    MapCommand(IDC_CANCEL, &CMldrSearchDlg::OnAbort);
}

void CMldrSearchDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Grid(pDX, IDC_GRID, m_grid);
}

BOOL CMldrSearchDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Column id 3 is not used; the bus number has column id 8.
    m_grid.SetupColumns(GRIDF_READONLY | GRIDF_ROWSELECT | GRIDF_SELECTSORT,
                        {new CGridColumnDesc(1, "Seriennr", 0, 0, 0), new CGridColumnDesc(2, "Meldertyp", 0, 0, 0),
                         new CGridColumnDesc(4, "Einbauort", 0, 0, 0), new CGridColumnDesc(5, "Gruppe", 0, 0, 0),
                         new CGridColumnDesc(6, "Normal", 0, 0, 0), new CGridColumnDesc(7, "Benutzt", 0, 0, 0),
                         new CGridColumnDesc(8, "Bus-Nr.", 0, 0, 0), nullptr});
    // One module is chosen: the one row shown selected.
    m_grid.Allow({});
    // Only modules of these types are listed.
    CStringArray types;
    types.Add("Tirl");
    types.Add("Tirlo");
    try
    {
        // Damper modules none of whose outputs is in a maintenance group.
        g_pMldrMngr->FillCtlg(&m_grid, &types,
                              "NOT EXISTS (SELECT 1 FROM MelderEA WHERE MelderEA.MelderSnr = MelderS.MelderSNr AND "
                              "MelderEA.io_MgId <> 0)");
        // The catalogue fills by column position: this grid's last column is short of the bus
        // position's place.
        for (int r = 1; r < m_grid.GetRowCount(); ++r)
        {
            // The bus is looked up by the serial number in column 1; when the lookup fails or
            // gives 0, the cell keeps what the catalogue put there. Bus 7 is shown as "007".
            WORD nBus = 0;
            if (g_pMldrMngr->GetBusBySnr(m_grid.GetCellTextById(r, 1), nBus) && nBus != 0)
            {
                CString strBus;
                strBus.Format("%03d", nBus);
                m_grid.SetCellTextById(r, 8, strBus);
            }
        }
    }
    catch (const CDaoException& e)
    {
        MessageBox("Die Melder konnten nicht gelesen werden:\n" + e.GetDescription(), "Fehler", MB_OK | MB_ICONERROR);
    }
    // The window opens as wide as its columns need; they share its room.
    m_grid.AskForColumnsWidth();
    SizeToContents();
    m_grid.StretchColumnsToWindow();
    // With at least one module, the first row takes focus, so OK chooses it at once.
    if (m_grid.GetRowCount() > 1)
        m_grid.SetFocusCell(1, 1);
    return FALSE;
}

// The header, rows out of range and rows with record id 0 are ignored and the dialog stays open.
void CMldrSearchDlg::Choose(int nRow)
{
    if (nRow < 1 || nRow >= m_grid.GetRowCount() || m_grid.GetRowData(nRow) == 0)
        return;
    m_nResult = static_cast<LONG>(m_grid.GetRowData(nRow));
    m_strSnr = m_grid.GetCellTextById(nRow, 1);
    EndDialog(IDOK);
}

void CMldrSearchDlg::OnChoose()
{
    Choose(m_grid.GetFocusCell().row);
}

BOOL CMldrSearchDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* pRec = reinterpret_cast<const CGridNotifyRec*>(lParam);
    // The notification still goes to the base class after a choice has ended the dialog.
    if (static_cast<int>(wParam) == IDC_GRID && pRec && pRec->hdr.code == static_cast<UINT>(GRIDN_DBLCLICK))
        Choose(m_grid.GetFocusCell().row);
    return CDialog::OnNotify(wParam, lParam, pResult);
}

void CMldrSearchDlg::OnAbort()
{
    // m_nResult and m_strSnr keep their values, 0 and empty unless a choice set them.
    EndDialog(IDCANCEL);
}
