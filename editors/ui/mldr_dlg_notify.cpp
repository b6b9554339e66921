// CMldrDlg: what the two grids tell the editor.
#include "editors/ui/mldr_dlg.h"

#include "framework/values.h"
#include "platform/base/msgbox.h"
#include "project/io_rename.h"
#include "project/mldr_mngr.h"

namespace
{

// Grid positions of the module grid whose choice lists count as a change when their text differs.
bool IsComparedMldrCol(int nCol)
{
    // Compares grid positions (rec.col), not the GUI ids of the column enums.
    return nCol == 2 || nCol == 3 || nCol == 7 || nCol == 8;
}

} // namespace

BOOL CMldrDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // lParam is read as a grid record for every notification; a null one goes to the base class.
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
    // Notifications from other controls go to the base class; after any grid notification the
    // buttons are updated and TRUE is returned.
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
        // The text and the modified flag at edit start are what RefuseTypedText puts back.
        m_strEditText = m_mldrGrid.GetCellText(rec.row, rec.col);
        m_bModifiedAtEdit = m_bModified;
        break;
    case GRIDN_ENDEDIT: {
        // A refused text ends here: the modified flag and the card stay as before the edit.
        if (m_mldrGrid.WasEdited() && RefuseTypedText(m_mldrGrid, rec))
            break;
        // A compared choice column counts as changed when its text differs from the edit start
        // even if the grid does not report an edit.
        const bool bChanged = m_mldrGrid.WasEdited() ||
                              (IsComparedMldrCol(rec.col) && m_mldrGrid.GetCellText(rec.row, rec.col) != m_strEditText);
        if (bChanged)
        {
            m_bModified = TRUE;
            // A change in a row other than the record row only marks the card modified; the card's
            // own follow-up runs only for the record row.
            if (rec.row == CurRow())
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
        // A changed cell marks the card modified without the checks of an ended edit.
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
    // Turning off use is checked against the links with the stored card; when refused, the card
    // and cell go back to used and the rows stay as they were.
    case COL_USED: {
        RowToCard();
        if (!m_card.m_nBenutzt)
        {
            CString strMsg;
            if (!g_pMldrMngr->CheckCardNotLinked(StoredCard(), strMsg))
            {
                m_card.m_nBenutzt = 1;
                m_mldrGrid.SetCellYesNoById(CurRow(), COL_USED, TRUE);
                CardToRow();
                MessageBox(strMsg, "Meldung", MB_OK | MB_ICONWARNING);
                return;
            }
        }
        // Otherwise every I/O row takes the module's used value, and the norm case below copies
        // the norm the same way.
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
        OnTypeChanged();
        break;
    case COL_SPSDB:
    case COL_SPSDW:
        // The data block and word only need a repaint; the card takes them later.
        Invalidate();
        break;
    default:
        break;
    }
}

bool CMldrDlg::RefuseTypedText(CGrid& grid, const CGridNotifyRec& rec)
{
    // Row 0 and rows past the end are never refused.
    if (rec.row < 1 || rec.row >= grid.GetRowCount())
        return false;
    const CString strText = grid.GetCellText(rec.row, rec.col);
    CString strMsg;
    UINT nFlags = MB_OK | MB_ICONWARNING;
    CString strCaption = "Meldung";
    if (&grid == &m_mldrGrid && rec.guiId == COL_SNR)
    {
        // An empty serial is given the module's record id when it is stored; a valid one shows
        // what will be stored (leading zeros past the unit's seven places go).
        if (strText.IsEmpty() || NMldr::IsValidSnr(strText))
        {
            // Even a valid serial may be rewritten in the cell, so the user sees the stored form
            // before saving.
            if (const CString strStored = NMldr::SnrToStore(strText); strStored != strText)
                grid.SetCellText(rec.row, rec.col, strStored);
            return false;
        }
        strMsg = NMldr::SnrRuleText();
        strCaption = NPlat::GetAppName();
        // A refused serial shows the serial rule with the application's name as caption and no
        // icon.
        nFlags = MB_OK;
    }
    else if ((&grid == &m_mldrGrid && (rec.guiId == COL_ORT || rec.guiId == COL_GRUPPE)) ||
             (&grid == &m_ioGrid && (rec.guiId == IO_BEZ || rec.guiId == IO_NUTZ)))
        strMsg = NLib::Cp1252Refusal(strText);
    if (strMsg.IsEmpty())
        return false;
    // The cell shows what it held before the edit, and the edit counts for nothing.
    grid.SetCellText(rec.row, rec.col, m_strEditText);
    grid.Invalidate();
    // A refused edit on an unmodified card leaves it unmodified.
    m_bModified = m_bModifiedAtEdit;
    MessageBox(strMsg, strCaption, nFlags);
    return true;
}

CString CMldrDlg::StoredIdentifier(int nIoRow) const
{
    // The row's data is the stored record id; a new row has 0 and never matches a stored row.
    const auto nId = static_cast<LONG>(m_ioGrid.GetRowData(nIoRow));
    for (const NMldr::CCard::CIo& io : StoredCard().m_arrIo)
        if (nId != 0 && io.m_nId == nId)
            return io.m_strBez;
    return CString();
}

bool CMldrDlg::RefuseEmptiedIdentifier(int nRow, int nCol, const CString& strBefore)
{
    // Only an identifier whose name part is now empty is checked; rows out of range pass.
    if (nRow < 1 || nRow >= m_ioGrid.GetRowCount() || !NMldr::IoName(m_ioGrid.GetCellText(nRow, nCol)).IsEmpty())
        return false;
    // The card takes the emptied name first, so the lost uses compare the stored rows with the
    // card as now edited.
    RowToCard();
    const std::vector<NMldr::CIoUse> uses = NMldr::CMngr::GetLostUses(StoredCard().m_arrIo, m_card);
    if (uses.empty())
        return false;
    m_ioGrid.SetCellText(nRow, nCol, strBefore);
    m_ioGrid.Invalidate();
    // Read again so the card holds the restored identifier, not the empty one.
    RowToCard();
    MessageBox("Die Kennung kann nicht geleert werden, solange sie benutzt wird:\r\n\n" + NMldr::CMngr::UsesText(uses) +
                   "\r\n\nBitte zuerst aus der Verknüpfung entfernen.",
               "Meldung", MB_OK | MB_ICONWARNING);
    return true;
}

void CMldrDlg::OnTypeChanged()
{
    // The type before this edit: the card's, also for a new row whose cell was still empty.
    const CString strOldTyp = m_card.m_strTyp;
    RowToCard();
    // The copy carries the old type, so ChangeType converts the rows from it to the new type while
    // m_card keeps the row's text until the check passes.
    NMldr::CCard changed = m_card;
    changed.m_strTyp = strOldTyp;
    NMldr::CMngr::ChangeType(changed, m_card.m_strTyp);
    // Uses are looked up only for stored rows, so unstored rows dropped by the new type never
    // block it.
    const std::vector<NMldr::CIoUse> uses = NMldr::CMngr::GetLostUses(StoredCard().m_arrIo, changed);
    if (!uses.empty())
    {
        const CString strNewTyp = m_card.m_strTyp;
        m_card.m_strTyp = strOldTyp;
        m_mldrGrid.SetCellTextById(CurRow(), COL_TYP, strOldTyp);
        CardToRow();
        CString strMsg;
        strMsg.Format(
            "Der Meldertyp kann nicht auf %s geändert werden: diese Ein-/Ausgänge entfielen, werden aber noch "
            "benutzt:\r\n\n%s\r\n\nBitte zuerst aus den Verknüpfungen entfernen.",
            strNewTyp.GetString(), NMldr::CMngr::UsesText(uses).GetString());
        MessageBox(strMsg, "Meldung", MB_OK | MB_ICONWARNING);
        return;
    }
    // The converted rows are taken only when no link would lose its row.
    m_card = changed;
    CardToRow();
}

void CMldrDlg::OnRowEntered(int nRow, int nCol)
{
    // Row 0 and rows past the end start nothing.
    if (nRow < 1 || nRow >= m_mldrGrid.GetRowCount())
        return;
    // The module edited entered again (the focus left its row and came back) goes on.
    if (m_mldrGrid.IsRecordRow(nRow))
        return;
    if (CurRow() > 0)
        CanLeaveRow();
    m_mldrGrid.SetRecordRow(nRow);
    const auto nId = static_cast<LONG>(m_mldrGrid.GetRowData(nRow));
    // Below a new module not yet stored no second one: back to it.
    if (nId == 0 && nRow >= 3 && m_mldrGrid.GetRowData(nRow - 1) == 0)
    {
        m_mldrGrid.SetRecordRow(nRow - 1);
        FocusRow(CurRow());
        m_mldrGrid.Invalidate();
        return;
    }
    if (nId == 0)
    {
        // An empty row starts a new card that counts as unmodified until it is edited.
        NewCard();
        m_bModified = FALSE;
        CardToRow();
        return;
    }
    const BOOL bTaken = LoadModule(nId);
    m_bModified = FALSE;
    // A module that cannot be read leaves the row as it is; the database error was already shown.
    if (!bTaken)
        return;
    CardToRow();
    // Loading may move the focus; it goes back to the cell entered, unless nCol is below 1.
    if (nCol >= 1 && m_mldrGrid.GetFocusCell() != CGridCellPos(nRow, nCol))
        m_mldrGrid.SetFocusCell(nRow, nCol);
}

void CMldrDlg::OnIoNotify(const CGridNotifyRec& rec)
{
    switch (static_cast<int>(rec.hdr.code))
    {
    case GRIDN_BEGINEDIT:
        m_strEditText = m_ioGrid.GetCellText(rec.row, rec.col);
        m_bModifiedAtEdit = m_bModified;
        break;
    case GRIDN_ENDEDIT: {
        if (m_ioGrid.WasEdited() && RefuseTypedText(m_ioGrid, rec))
            break;
        // Grid positions 4 and 5 count as changed when their text differs from the edit start,
        // like the compared module columns.
        const bool bChanged = m_ioGrid.WasEdited() || ((rec.col == 4 || rec.col == 5) &&
                                                       m_ioGrid.GetCellText(rec.row, rec.col) != m_strEditText);
        if (!bChanged)
            break;
        if (rec.guiId == IO_BEZ && RefuseEmptiedIdentifier(rec.row, rec.col, m_strEditText))
            break;
        m_bModified = TRUE;
        // Only the used column of a valid row goes on to the card; other columns only mark it
        // modified.
        if (rec.guiId != IO_USED || rec.row < 1 || rec.row >= m_ioGrid.GetRowCount())
            break;
        RowToCard();
        // Grid row r is card row r - 1: row 1 is m_arrIo[0].
        const std::size_t i = static_cast<std::size_t>(rec.row - 1);
        if (i < m_card.m_arrIo.size() && !m_card.m_arrIo[i].m_nBenutzt)
        {
            // The links know the row by its stored identifier.
            NMldr::CCard::CIo io = m_card.m_arrIo[i];
            // A row renamed but not yet stored is checked under its stored identifier.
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
        // The module counts as used when any row is: three rows with one used give 1, none give 0.
        m_card.m_nBenutzt = 0;
        for (const NMldr::CCard::CIo& io : m_card.m_arrIo)
            if (io.m_nBenutzt)
                m_card.m_nBenutzt = 1;
        // The module's own cell follows its rows.
        m_mldrGrid.SetCellYesNoById(CurRow(), COL_USED, m_card.m_nBenutzt != 0);
        CardToRow();
        break;
    }
    case GRIDN_FILLCHOICES:
        // Filling a choice list counts as a change.
        m_bModified = TRUE;
        break;
    case GRIDN_CELLCHANGED:
        // The Delete key empties the cell before it tells: the stored identifier comes back.
        if (rec.guiId == IO_BEZ && RefuseEmptiedIdentifier(rec.row, rec.col, StoredIdentifier(rec.row)))
            break;
        m_bModified = TRUE;
        m_ioGrid.Invalidate();
        break;
    default:
        break;
    }
}
