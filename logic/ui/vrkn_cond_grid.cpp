/*
 * Drives two grid controls for a link editor. The condition grid holds one token line per row
 * (prefix, operand, suffix, operator) and converts rows to and from symbol lists through
 * NVrknCond. The outputs grid holds driven outputs, each with an "=" or "N" choice and a row data
 * word. In both grids row 0 is the heading row and data rows start at 1. The columns must be set
 * up before filling; each fill method cuts the grid back to its heading row and lays the columns
 * out again. IsChangeNotify compares the cells saved at the start of an edit with those at its
 * end, so each begin-edit must come before the end-edit of the same row.
 */
#include "logic/ui/vrkn_cond_grid.h"

#include "platform/base/msgbox.h"
#include "platform/ui/wnd.h"

#include <memory>

namespace
{

// The column index of a GUI-ID (the columns follow the heading column in GUI-ID order).
int ColOf(const CGrid& grid, int nGuiId)
{
    // nCol stays -1 when FindById fails, so a result of -1 means that no column carries the
    // GUI-ID.
    int nCol = -1;
    return grid.GetColumns().FindById(nGuiId, nCol) ? nCol : -1;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Condition

void CVrknCondGrid::SetupCondColumns(const char* pszOperandTitle)
{
    // The operator choices begin with an empty string so that a row's operator can be left blank;
    // the texts from CVrknOpStr::GetOptions follow in their order. release() hands the array over
    // to the column description.
    auto pOps = std::make_unique<CStringArray>();
    pOps->Add("");
    const std::unique_ptr<CStringArray> pTexts = CVrknOpStr::GetOptions();
    for (int i = 0; i < pTexts->GetSize(); ++i)
        pOps->Add(pTexts->GetAt(i));
    // The descriptor list ends with nullptr. The operand column is read-only, so its text comes in
    // through AppendOperand or SetCondition rather than by typing.
    SetupColumns(GRIDF_ROWSELECT,
                 {new CGridColumnDesc(COL_PREFIX, "N/(..", 5, WIDTH_PREFIX, 0),
                  new CGridColumnDesc(COL_OPERAND, pszOperandTitle, 0, 0, GRIDCOL_READONLY),
                  new CGridColumnDesc(COL_SUFFIX, "..)", 5, WIDTH_SUFFIX, GRIDCOL_RIGHT),
                  new CGridColumnDesc(COL_OP, "Operand", 0, WIDTH_OP, GRIDCOL_CHOICES, pOps.release()), nullptr});
    // The operands come from the inputs list; the Delete key on a row takes it out of the
    // condition, and an operator may be emptied (the last row's is).
    Allow({.nDeleteKey = DELETE_KEY_REMOVES_ROW, .bEmptyChoices = true});
    KeepHeadingsInView();
}

void CVrknCondGrid::LayoutCondColumns()
{
    StretchColumnsToWindow();
}

void CVrknCondGrid::SetCondition(const CSymbolList& condition)
{
    // SetRowCount(1) keeps only the heading row, so no rows of the previous condition remain under
    // the new ones.
    SetRowCount(1);
    for (const NVrknCond::CRow& row : NVrknCond::FromSymbols(condition))
    {
        const int r = InsertRow(nullptr);
        SetCellTextById(r, COL_PREFIX, row.strPrefix);
        SetCellTextById(r, COL_OPERAND, row.strOperand);
        SetCellTextById(r, COL_SUFFIX, row.strSuffix);
        SetCellTextById(r, COL_OP, row.strOp);
    }
    LayoutCondColumns();
}

std::vector<NVrknCond::CRow> CVrknCondGrid::GetRows() const
{
    std::vector<NVrknCond::CRow> rows;
    // Starts at 1 to skip the heading row. Every data row is returned, including empty ones such
    // as the trailing empty row that AppendOperand keeps.
    for (int r = 1; r < GetRowCount(); ++r)
        rows.push_back({GetCellTextById(r, COL_PREFIX), GetCellTextById(r, COL_OPERAND), GetCellTextById(r, COL_SUFFIX),
                        GetCellTextById(r, COL_OP)});
    return rows;
}

CInfixExpression CVrknCondGrid::GetCondition() const
{
    return NVrknCond::ToSymbols(GetRows());
}

BOOL CVrknCondGrid::CheckSyntax(CWnd* pOwner) const
{
    CString strError;
    if (NVrknCond::CheckSyntax(GetCondition(), strError))
        return TRUE;
    // With a null pOwner the box has no owner window; strError holds the text that
    // NVrknCond::CheckSyntax filled in.
    NPlat::MessageBox(pOwner ? pOwner->GetSafeHwnd() : nullptr, strError, "Error", MB_OK | MB_ICONWARNING);
    return FALSE;
}

int CVrknCondGrid::AppendOperand(const CString& strOperand, int nOpType, bool bGoToRow)
{
    CVrknOpStr op;
    op.SetType(nOpType);
    // A focus row below 1 (none, or the heading) means the end of the grid. An index equal to the
    // row count is then created by InsertRow at that position.
    int t = GetFocusRowIndex();
    if (t < 1)
        t = GetRowCount();
    if (t >= GetRowCount())
        t = InsertRow(nullptr, t);
    // An occupied row keeps its operand, and the new operand goes into a fresh row just below it.
    if (!GetCellTextById(t, COL_OPERAND).IsEmpty())
        t = InsertRow(nullptr, t + 1);
    SetCellTextById(t, COL_OPERAND, strOperand);
    // Kept before t can move on to the trailing empty row below.
    const int nWritten = t;
    // Row 1 has no row above, so the first operand gets no operator. Otherwise the row above is
    // joined by op. A row that was inserted between two rows (its own operator empty, an operand
    // in the next row) also gets op, so the chain to the next row stays joined.
    if (t > 1)
    {
        if (GetCellTextById(t, COL_OP).IsEmpty() && !GetCellTextById(t + 1, COL_OPERAND).IsEmpty())
            SetCellTextById(t, COL_OP, op);
        SetCellTextById(t - 1, COL_OP, op);
    }
    // Example: rows 1 "A" and 2 empty, focus on row 2. "B" goes into row 2, row 1 gets the
    // operator, and since 2 >= 3-1 an empty row 3 is appended and receives the focus. The return
    // value is 2.
    if (t >= GetRowCount() - 1)
        t = InsertRow(nullptr, t + 1);
    LayoutCondColumns();
    // GoToCell moves with the grid's notifications; SetFocusCellQuiet moves to the heading cell
    // without them.
    if (bGoToRow)
        GoToCell(t, ColOf(*this, COL_OPERAND));
    else
        SetFocusCellQuiet(t, 0);
    EnsureCellVisible(t, 0);
    return nWritten;
}

BOOL CVrknCondGrid::IsChangeNotify(const CGridNotifyRec& rec, bool bLinkCurrent)
{
    switch (static_cast<int>(rec.hdr.code))
    {
    // Saves the row's three editable cells so that the end of the edit can tell whether anything
    // really changed; starting an edit changes nothing.
    case GRIDN_BEGINEDIT:
        m_strEditPrefix = GetCellTextById(rec.row, COL_PREFIX);
        m_strEditSuffix = GetCellTextById(rec.row, COL_SUFFIX);
        m_strEditOp = GetCellTextById(rec.row, COL_OP);
        return FALSE;
    case GRIDN_ENDEDIT:
        // WasEdited decides first. Otherwise only prefix, suffix and operator edits count, and
        // only when a saved text differs.
        if (WasEdited())
            return TRUE;
        if (rec.guiId != COL_PREFIX && rec.guiId != COL_SUFFIX && rec.guiId != COL_OP)
            return FALSE;
        return GetCellTextById(rec.row, COL_PREFIX) != m_strEditPrefix ||
               GetCellTextById(rec.row, COL_SUFFIX) != m_strEditSuffix ||
               GetCellTextById(rec.row, COL_OP) != m_strEditOp;
    case GRIDN_CELLCHANGED:
        return TRUE;
    case GRIDN_ROWDELETING:
        // A row deletion counts only while a link is being edited, and never for the heading row.
        return bLinkCurrent && rec.row > 0;
    default:
        return FALSE;
    }
}

// ---------------------------------------------------------------------------------------------
// Driven outputs

void CVrknOutGrid::SetupOutColumns(const char* pszTitle, int nNotWidth)
{
    // GetOutputs maps "N" to bNot TRUE and every other text to FALSE.
    auto pChoices = std::make_unique<CStringArray>();
    pChoices->Add("=");
    pChoices->Add("N");
    CString strNot;
    strNot.Format("=/%s", "N");
    SetupColumns(GRIDF_ROWSELECT | GRIDF_SELECTSORT,
                 {new CGridColumnDesc(COL_NAME, pszTitle, 0, 0, GRIDCOL_READONLY),
                  new CGridColumnDesc(COL_NOT, strNot, 0, nNotWidth, GRIDCOL_CHOICES, pChoices.release()), nullptr});
    // The outputs come from the free outputs; the Delete key on a row gives the output back.
    Allow({.nDeleteKey = DELETE_KEY_REMOVES_ROW});
    KeepHeadingsInView();
}

void CVrknOutGrid::LayoutOutColumns()
{
    StretchColumnsToWindow();
}

void CVrknOutGrid::SetOutputs(const std::vector<COutRow>& outs)
{
    SetRowCount(1);
    for (const COutRow& out : outs)
    {
        const int r = InsertRow(nullptr);
        // The row data travels with the row, so GetOutputs returns the same nData that was set
        // here.
        SetRowData(r, out.nData);
        SetCellTextById(r, COL_NAME, out.strName);
        SetCellTextById(r, COL_NOT, out.bNot ? "N" : "=");
    }
    LayoutOutColumns();
}

std::vector<CVrknOutGrid::COutRow> CVrknOutGrid::GetOutputs() const
{
    std::vector<COutRow> outs;
    for (int r = 1; r < GetRowCount(); ++r)
    {
        // Rows with an empty name are skipped, so they never reach the link.
        COutRow out{GetCellTextById(r, COL_NAME), GetCellTextById(r, COL_NOT) == "N", GetRowData(r)};
        if (!out.strName.IsEmpty())
            outs.push_back(out);
    }
    return outs;
}

int CVrknOutGrid::InsertOutputs(const std::vector<COutRow>& outs)
{
    int t = GetFocusRowIndex();
    if (t < 1)
        t = GetRowCount();
    int nLast = -1;
    for (const COutRow& out : outs)
    {
        // Each one below the one before (an insertion resets the focus).
        nLast = InsertRow(nullptr, nLast < 0 ? t : nLast + 1);
        SetRowData(nLast, out.nData);
        SetCellTextById(nLast, COL_NAME, out.strName);
        SetCellTextById(nLast, COL_NOT, out.bNot ? "N" : "=");
    }
    LayoutOutColumns();
    // For an empty outs nLast stays -1: nothing is scrolled and -1 comes back.
    if (nLast > 0)
        EnsureCellVisible(nLast, 0);
    return nLast;
}

BOOL CVrknOutGrid::IsChangeNotify(const CGridNotifyRec& rec)
{
    switch (static_cast<int>(rec.hdr.code))
    {
    case GRIDN_BEGINEDIT:
        // The "=/N" choice is saved so that the end of the edit can tell whether it was switched.
        m_strEditNot = GetCellTextById(rec.row, COL_NOT);
        return FALSE;
    case GRIDN_ENDEDIT:
        return WasEdited() || GetCellTextById(rec.row, COL_NOT) != m_strEditNot;
    case GRIDN_CELLCHANGED:
        return TRUE;
    default:
        return FALSE;
    }
}
