// CMldrDlg: what the two grids tell the editor.
#include "editors/ui/mldr_dlg.h"

#include "project/mldr_mngr.h"

namespace
{

// Grid positions of the module grid whose choice lists count as a change when their text differs.
bool IsComparedMldrCol(int nCol)
{
    return nCol == 2 || nCol == 3 || nCol == 7 || nCol == 8;
}

} // namespace

BOOL CMldrDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* pRec = reinterpret_cast<const CGridNotifyRec*>(lParam);
    if (!pRec)
        return CDialog::OnNotify(wParam, lParam, pResult);
    BOOL bHandled = FALSE;
    if (static_cast<int>(wParam) == IDC_MLDR_GRID)
    {
        bHandled = TRUE;
        OnMldrNotify(*pRec, pResult);
    }
    else if (static_cast<int>(wParam) == IDC_IO_GRID)
    {
        bHandled = TRUE;
        OnIoNotify(*pRec);
    }
    if (!bHandled)
        return CDialog::OnNotify(wParam, lParam, pResult);
    UpdateButtons();
    return TRUE;
}

void CMldrDlg::OnMldrNotify(const CGridNotifyRec& rec, LRESULT* pResult)
{
    switch (static_cast<int>(rec.hdr.code))
    {
    case GRIDN_BEGINEDIT:
        m_strEditText = m_mldrGrid.GetCellText(rec.row, rec.col);
        break;
    case GRIDN_ENDEDIT: {
        const bool bChanged = m_mldrGrid.WasEdited() ||
                              (IsComparedMldrCol(rec.col) && m_mldrGrid.GetCellText(rec.row, rec.col) != m_strEditText);
        if (bChanged)
        {
            m_bModified = TRUE;
            FollowCurRow();
            if (rec.row == m_nCurRow)
                OnMldrEndEdit(rec.guiId);
        }
        break;
    }
    case GRIDN_ROWENTERED:
        OnRowEntered(rec.row, rec.col);
        break;
    case GRIDN_ROWLEAVEQUERY:
        if (rec.data)
            *static_cast<BOOL*>(rec.data) = CanLeaveRow();
        break;
    case GRIDN_CELLCHANGED:
        m_bModified = TRUE;
        m_mldrGrid.Invalidate();
        break;
    default:
        break;
    }
    if (pResult)
        *pResult = 0;
}

void CMldrDlg::OnMldrEndEdit(int nGuiId)
{
    switch (nGuiId)
    {
    case COL_USED: {
        RowToCard();
        if (!m_card.m_nBenutzt)
        {
            CString strMsg;
            if (!g_pMldrMngr->CheckCardNotLinked(StoredCard(), strMsg))
            {
                m_card.m_nBenutzt = 1;
                m_mldrGrid.SetCellYesNoById(m_nCurRow, COL_USED, TRUE);
                CardToRow();
                MessageBox(strMsg, "Meldung", MB_OK | MB_ICONWARNING);
                return;
            }
        }
        for (NMldr::CCard::CIo& io : m_card.m_arrIo)
            io.m_nBenutzt = m_card.m_nBenutzt;
        CardToRow();
        break;
    }
    case COL_NORM:
        RowToCard();
        for (NMldr::CCard::CIo& io : m_card.m_arrIo)
            io.m_nNorm = m_card.m_nNorm;
        CardToRow();
        break;
    case COL_TYP:
        RowToCard();
        NMldr::CMngr::FitIoToType(m_card);
        CardToRow();
        break;
    case COL_SPSDB:
    case COL_SPSDW:
        Invalidate();
        break;
    default:
        break;
    }
}

void CMldrDlg::OnRowEntered(int nRow, int nCol)
{
    if (nRow < 1 || nRow >= m_mldrGrid.GetRowCount())
        return;
    FollowCurRow();
    if (nRow == m_nCurRow)
        return;
    if (m_nCurRow > 0)
        CanLeaveRow();
    m_nCurRow = nRow;
    const auto nId = static_cast<LONG>(m_mldrGrid.GetRowData(nRow));
    // Below a new module not yet stored no second one: back to it.
    if (nId == 0 && nRow >= 3 && m_mldrGrid.GetRowData(nRow - 1) == 0)
    {
        m_nCurRow = nRow - 1;
        FocusRow(m_nCurRow);
        m_mldrGrid.Invalidate();
        return;
    }
    if (nId == 0)
    {
        m_card.Clear();
        m_bModified = FALSE;
        CardToRow();
        return;
    }
    const BOOL bTaken = LoadModule(nId);
    m_bModified = FALSE;
    if (!bTaken)
        return;
    CardToRow();
    if (nCol >= 1 && m_mldrGrid.GetFocusCell() != CGridCellPos(nRow, nCol))
        m_mldrGrid.SetFocusCell(nRow, nCol);
}

void CMldrDlg::OnIoNotify(const CGridNotifyRec& rec)
{
    switch (static_cast<int>(rec.hdr.code))
    {
    case GRIDN_BEGINEDIT:
        m_strEditText = m_ioGrid.GetCellText(rec.row, rec.col);
        break;
    case GRIDN_ENDEDIT: {
        const bool bChanged = m_ioGrid.WasEdited() || ((rec.col == 4 || rec.col == 5) &&
                                                       m_ioGrid.GetCellText(rec.row, rec.col) != m_strEditText);
        if (!bChanged)
            break;
        m_bModified = TRUE;
        if (rec.guiId != IO_USED || rec.row < 1 || rec.row >= m_ioGrid.GetRowCount())
            break;
        FollowCurRow();
        RowToCard();
        const std::size_t i = static_cast<std::size_t>(rec.row - 1);
        if (i < m_card.m_arrIo.size() && !m_card.m_arrIo[i].m_nBenutzt)
        {
            // The links know the row by its stored identifier.
            NMldr::CCard::CIo io = m_card.m_arrIo[i];
            const NMldr::CCard stored = StoredCard();
            for (const NMldr::CCard::CIo& old : stored.m_arrIo)
                if (old.m_nId != 0 && old.m_nId == io.m_nId)
                    io.m_strBez = old.m_strBez;
            CString strMsg;
            if (!g_pMldrMngr->CheckIoNotLinked(io, strMsg))
            {
                m_card.m_arrIo[i].m_nBenutzt = 1;
                CardToRow();
                MessageBox(strMsg, "Meldung", MB_OK | MB_ICONWARNING);
                break;
            }
        }
        m_card.m_nBenutzt = 0;
        for (const NMldr::CCard::CIo& io : m_card.m_arrIo)
            if (io.m_nBenutzt)
                m_card.m_nBenutzt = 1;
        // The module's own cell follows its rows.
        m_mldrGrid.SetCellYesNoById(m_nCurRow, COL_USED, m_card.m_nBenutzt != 0);
        CardToRow();
        break;
    }
    case GRIDN_FILLCHOICES:
        m_bModified = TRUE;
        break;
    case GRIDN_CELLCHANGED:
        m_bModified = TRUE;
        m_ioGrid.Invalidate();
        break;
    default:
        break;
    }
}
