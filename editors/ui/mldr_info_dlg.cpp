/*
 * A dialog that shows one bus module found by its serial number, with its inputs and outputs in
 * two grids and a diagnosis remark. The constructor copies the module's card from g_pMldrMngr, and
 * OnInitDialog sets up both grids before MakeDiagnosis fills them. MakeDiagnosis compares each
 * entry's normal state with its bit in the live input or output word and colours the row by the
 * result. Ending an edit in a normal-state cell calls StoreNorm, which writes the card through the
 * manager, reloads it and rebuilds both grids. The destructor makes the central unit forget its
 * answer for the module's bus.
 */
#include "editors/ui/mldr_info_dlg.h"

#include "editors/mldr_diag.h"
#include "framework/excp.h"
#include "link/zntr_edit_hooks.h"
#include "platform/base/msgbox.h"
#include "platform/db/daoexception.h"
#include "platform/ui/dlgdata.h"
#include "project/mldr_mngr.h"

#include <algorithm>
#include <utility>

namespace
{
// Column widths in pixels besides the identifier, which takes the rest.
constexpr int WIDTH_HEADING = 1;
// These are minimums in LayoutColumns; a column fitted narrower to its text is widened to them.
constexpr int WIDTH_NR = 30;
constexpr int WIDTH_NORM = 60;
constexpr int WIDTH_LIVE = 50;
} // namespace

const NDlg::CDlgTemplate& CMldrInfoDlg::Template()
{
    using namespace NDlg;
    static const CDlgTemplate res{
        IDD,
        "Melder - Information",
        {Row({
             Column({
                 Field("Melder", Edit(IDC_SERIAL, ES_READONLY).Chars(10)),
                 Field("Modultyp", Edit(IDC_TYPE, ES_READONLY).Chars(10)),
                 Field("Bus-Nr.", Edit(IDC_BUS, ES_READONLY).Chars(10)),
             }),
             Column({
                 Field("Einbauort", Edit(IDC_LOCATION, ES_READONLY).Chars(40)),
                 Field("Gruppe", Edit(IDC_GROUP, ES_READONLY).Chars(40)),
                 Stretch(),
             }),
         }),
         Row({
             Column({Static("Eingänge"), Custom(IDC_GRID_IN, "MFCGrid").Chars(52).Lines(14)}),
             Column({Static("Ausgänge"), Custom(IDC_GRID_OUT, "MFCGrid").Chars(52).Lines(14)}),
         }),
         Static("Bemerkung:"), Edit(IDC_REMARK, ES_MULTILINE | ES_READONLY).Chars(104).Lines(3),
         Buttons({Push(IDOK, "&Beenden", BS_DEFPUSHBUTTON)})}};
    return res;
}

CMldrInfoDlg::CMldrInfoDlg(const CString& strSerial, DWORD nInputs, DWORD nOutputs, CWnd* pParent)
    : CDialog(Template(), pParent), m_strSnr(strSerial), m_nInputs(nInputs), m_nOutputs(nOutputs)
{
    // Without a manager, m_card keeps its default and the grids stay empty.
    if (g_pMldrMngr)
    {
        try
        {
            // Any card the manager still holds is closed before this serial is taken. An unknown
            // serial leaves m_card as it was.
            g_pMldrMngr->OnCloseCard();
            NMldr::CCard* pCard = nullptr;
            if (g_pMldrMngr->OnTakeCardBySnr(strSerial) && g_pMldrMngr->GetCard(&pCard) && pCard)
                m_card = *pCard;
        }
        catch (const CDaoException&)
        {
            // An unreadable module shows as an unknown one: empty grids.
            m_card.Clear();
        }
    }
    // These are copied after the try, so after a database error they come from the cleared card.
    m_strTyp = m_card.m_strTyp;
    m_nBus = m_card.m_nBus;
    m_strOrt = m_card.m_strOrt;
    m_strGruppe = m_card.m_strGruppe;
}

CMldrInfoDlg::~CMldrInfoDlg()
{
    // The central unit's words of the module are read afresh.
    if (IZntrEdit* pZntr = GetZntrEdit())
        pZntr->ForgetAnswer(m_nBus);
}

BOOL CMldrInfoDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The input grid's columns get GUI-IDs 101..104 and the output grid's 111..114.
    SetupGrid(m_gridIn, COL_BEZ);
    SetupGrid(m_gridOut, COL_BEZ + COL_OUT_OFFSET);
    MakeDiagnosis();
    return TRUE;
}

void CMldrInfoDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_LOCATION, m_strOrt);
    DDX_Text(pDX, IDC_GROUP, m_strGruppe);
    DDX_Text(pDX, IDC_SERIAL, m_strSnr);
    DDX_Text(pDX, IDC_TYPE, m_strTyp);
    DDX_Text(pDX, IDC_BUS, m_nBus);
    DDX_Grid(pDX, IDC_GRID_IN, m_gridIn);
    DDX_Grid(pDX, IDC_GRID_OUT, m_gridOut);
    DDX_Text(pDX, IDC_REMARK, m_strRemark);
}

void CMldrInfoDlg::SetupGrid(CGrid& grid, int nIdBase)
{
    // The four columns are identifier, number, normal state with a choice list, and live state;
    // the trailing nullptr ends the list. release() gives up the unique_ptr's hold on the list.
    grid.SetupColumns(
        GRIDF_ROWSELECT | GRIDF_SELECTSORT,
        {new CGridColumnDesc(nIdBase, "Kennung", 0, 0, GRIDCOL_READONLY),
         new CGridColumnDesc(nIdBase + 1, "E/A", 0, 0, GRIDCOL_READONLY),
         new CGridColumnDesc(nIdBase + 2, "Sollwert", 0, 0, GRIDCOL_CHOICES, NMldr::NewStateTextList().release()),
         new CGridColumnDesc(nIdBase + 3, "Istwert", 0, 0, GRIDCOL_READONLY), nullptr});
    // The rows are the module's inputs and outputs: no key adds or takes away one, and each keeps
    // a set value.
    grid.Allow({});
}

void CMldrInfoDlg::AddRow(CGrid& grid, int nIdBase, std::size_t nIndex, DWORD nWord)
{
    const NMldr::CCard::CIo& io = m_card.m_arrIo[nIndex];
    const int nRow = grid.InsertRow("");
    // The row data holds the index into m_arrIo, so StoreNorm finds the entry whatever position
    // the row has after sorting.
    grid.SetRowData(nRow, static_cast<DWORD>(nIndex));
    grid.SetCellTextById(nRow, nIdBase, io.m_strBez);
    CString strNr;
    // The number is shown with two digits, so 5 becomes "05".
    strNr.Format("%02d", static_cast<int>(io.m_nNr));
    grid.SetCellTextById(nRow, nIdBase + 1, strNr);
    grid.SetCellTextById(nRow, nIdBase + 2, NMldr::StateToText(io.m_nNorm));
    // Numbers outside 1..32 have no bit in the word: off.
    const bool bOn = io.m_nNr >= 1 && io.m_nNr <= 32 && (nWord >> (io.m_nNr - 1)) & 1U;
    // Entry number n tests bit n-1 of the word. For example, number 3 with a word of 0x4 tests bit
    // 2, which is set, so the cell shows "An".
    grid.SetCellTextById(nRow, nIdBase + 3, bOn ? "An" : "Aus");
    // Unused entries are grey. A row is black when its normal state is "any" or matches the live
    // bit, and red otherwise: a normal state of on with a live "Aus" gives red.
    COLORREF color = CLR_DEVIATING;
    if (!io.m_nBenutzt)
        color = CLR_UNUSED;
    else if (io.m_nNorm == NMldr::eNormAny || io.m_nNorm == (bOn ? NMldr::eNormOn : NMldr::eNormOff))
        color = CLR_AS_NORMAL;
    grid.SetRowColors(nRow, color, CLR_GRID_DEFAULT);
}

void CMldrInfoDlg::LayoutColumns(CGrid& grid)
{
    grid.SetColumnWidth(0, WIDTH_HEADING);
    // At least as wide as the column's heading and texts at the font in use; the identifier
    // takes the rest of the window.
    for (const auto& [nCol, nWidth] : {std::pair{2, WIDTH_NR}, std::pair{3, WIDTH_NORM}, std::pair{4, WIDTH_LIVE}})
    {
        grid.FitColumnToText(nCol);
        grid.SetColumnWidth(nCol, std::max(grid.GetColumnWidth(nCol), nWidth));
    }
    // Width zero leaves all the remaining width to the identifier column when
    // StretchColumnsToWindow runs.
    grid.SetColumnWidth(1, 0);
    grid.StretchColumnsToWindow();
}

bool CMldrInfoDlg::SupplyFailed() const
{
    const IZntrEdit* pZntr = GetZntrEdit();
    // Without a central unit the supply is reported as not failed.
    return pZntr && pZntr->IsSupplyFailed(m_card.m_nBus);
}

void CMldrInfoDlg::MakeDiagnosis()
{
    // Only the heading row is kept, so each rebuild after a stored state replaces the rows instead
    // of appending to them.
    m_gridIn.SetRowCount(1);
    m_gridOut.SetRowCount(1);
    for (std::size_t i = 0; i < m_card.m_arrIo.size(); ++i)
    {
        // Entries of type 'E' go to the input grid; every other type goes to the output grid.
        if (m_card.m_arrIo[i].m_cTyp == 'E')
            AddRow(m_gridIn, COL_BEZ, i, m_nInputs);
        else
            AddRow(m_gridOut, COL_BEZ + COL_OUT_OFFSET, i, m_nOutputs);
    }
    LayoutColumns(m_gridIn);
    LayoutColumns(m_gridOut);
    m_strRemark = MldrDiagnosis(m_card.m_strTyp, m_nInputs, m_nOutputs, SupplyFailed());
    // Only the remark control is written here, not the grids.
    SetDlgItemText(IDC_REMARK, m_strRemark);
    m_gridIn.Invalidate();
    m_gridOut.Invalidate();
    Invalidate();
}

BOOL CMldrInfoDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Every notification's lParam is read as a grid record but is handled only for the two grid
    // IDs.
    const auto* pRec = reinterpret_cast<const CGridNotifyRec*>(lParam);
    if (pRec)
    {
        BOOL bHandled = FALSE;
        if (static_cast<int>(wParam) == IDC_GRID_IN)
            bHandled = OnNotifyIn(*pRec);
        else if (static_cast<int>(wParam) == IDC_GRID_OUT)
            bHandled = OnNotifyOut(*pRec);
        if (bHandled)
        {
            if (pResult)
                *pResult = 0;
            return TRUE;
        }
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

BOOL CMldrInfoDlg::OnNotifyIn(const CGridNotifyRec& rec)
{
    return OnNotifyGrid(m_gridIn, m_nRowIn, COL_BEZ, rec, true);
}

BOOL CMldrInfoDlg::OnNotifyOut(const CGridNotifyRec& rec)
{
    return OnNotifyGrid(m_gridOut, m_nRowOut, COL_BEZ + COL_OUT_OFFSET, rec, false);
}

BOOL CMldrInfoDlg::OnNotifyGrid(CGrid& grid, int& nCurRow, int nIdBase, const CGridNotifyRec& rec, bool bInput)
{
    switch (static_cast<int>(rec.hdr.code))
    {
    case GRIDN_ROWENTERED:
        // Row 0 is the heading, so only data rows become the current row.
        if (rec.row > 0 && rec.row != nCurRow)
            nCurRow = rec.row;
        return FALSE;
    case GRIDN_ENDEDIT:
        // Only an edit in the normal-state column of a data row is stored: GUI-ID 103 in the input
        // grid, 113 in the output grid.
        if (rec.guiId != nIdBase + 2 || rec.row < 1 || rec.row >= grid.GetRowCount())
            return FALSE;
        StoreNorm(grid, rec.row, nIdBase);
        // The rebuild makes the colours and the remark follow the new normal state.
        MakeDiagnosis();
        return TRUE;
    case GRIDN_CELLCHANGED:
        return TRUE;
    case GRIDN_BEGINEDIT:
        return bInput ? TRUE : FALSE;
    default:
        return FALSE;
    }
}

void CMldrInfoDlg::StoreNorm(CGrid& grid, int nRow, int nIdBase)
{
    // An index outside the card, for example from a stale row, is ignored.
    const std::size_t nIndex = grid.GetRowData(nRow);
    if (nIndex >= m_card.m_arrIo.size())
        return;
    // The card in memory changes first, so without a manager or for a module with id 0 the rebuilt
    // grid still shows the choice, unstored.
    m_card.m_arrIo[nIndex].m_nNorm = NMldr::StateFromText(grid.GetCellTextById(nRow, nIdBase + 2));
    if (m_card.m_nId == 0 || !g_pMldrMngr)
        return;
    NMldr::CMngr& mngr = *g_pMldrMngr;
    CString strError;
    try
    {
        // A false answer and both kinds of exception each become one error text, shown only after
        // the reload.
        if (!mngr.OnModifyCard(&m_card))
            strError = "Der Melder wurde nicht geändert.";
    }
    catch (const CDaoException& e)
    {
        strError = e.GetDescription();
    }
    catch (const NLib::CExcp& e)
    {
        strError = e.GetText().ToCString();
    }
    // The grids show what is stored now, also after a refusal.
    try
    {
        // A database error on reload is ignored, leaving m_card with the edited state.
        mngr.OnCloseCard();
        NMldr::CCard* pCard = nullptr;
        if (mngr.OnTakeCardBySnr(m_strSnr) && mngr.GetCard(&pCard) && pCard)
            m_card = *pCard;
    }
    catch (const CDaoException&)
    {
    }
    if (!strError.IsEmpty())
        MessageBox(CString("Der Sollwert konnte nicht gespeichert werden:\n") + strError, "Fehler",
                   MB_OK | MB_ICONERROR);
}
