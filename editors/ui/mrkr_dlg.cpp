#include "editors/ui/mrkr_dlg.h"

#include "editors/ask_flags.h"
#include "editors/mrkr_mngr.h"
#include "editors/ui/confirm_boxes.h"
#include "framework/excp.h"
#include "framework/values.h"
#include "platform/base/msgbox.h"
#include "platform/db/daoexception.h"
#include "platform/ui/dlgdata.h"
#include "platform/ui/input.h"
#include "project/io_rename.h"
#include "project/vrkn_services.h"

#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace
{
constexpr int WIDTH_HEADING = 15;
} // namespace

const NDlg::CDlgTemplate& CMrkrDlg::Template()
{
    using namespace NDlg;
    static const CDlgTemplate res{
        IDD,
        "Merkerstammdaten",
        {Row({Custom(IDC_GRID, "MFCGrid").Chars(60).Lines(18),
              ButtonColumn({Push(IDC_NEW, "&Neu"), Push(IDC_SAVE, "&Speichern"), Push(IDC_DELETE, "&Löschen"),
                            Stretch(), Push(IDC_EXIT, "&Beenden")})})}};
    return res;
}

CMrkrDlg::CMrkrDlg(CWnd* pParent) : CDialog(Template(), pParent)
{
    if (!g_pMrkrMngr)
    {
        g_pMrkrMngr = new CMrkrMngr();
        m_bOwnMngr = true;
    }
    m_card.Clear();
    MapCommand(IDC_NEW, &CMrkrDlg::OnNew);
    MapCommand(IDC_SAVE, &CMrkrDlg::OnSave);
    MapCommand(IDC_DELETE, &CMrkrDlg::OnDelete);
    MapCommand(IDC_EXIT, &CMrkrDlg::OnExit);
}

CMrkrDlg::~CMrkrDlg()
{
    // A run that did not end through "&Beenden" leaves no manager behind either.
    if (m_bOwnMngr && g_pMrkrMngr)
    {
        delete g_pMrkrMngr;
        g_pMrkrMngr = nullptr;
    }
}

void CMrkrDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Grid(pDX, IDC_GRID, m_grid);
}

BOOL CMrkrDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_grid.SetRecordRow(0);
    try
    {
        // The grid asks before its focus leaves a row: a changed row that cannot be left keeps
        // the focus and the selection where the user sees them.
        m_grid.SetupColumns(
            GRIDF_ROWSELECT | GRIDF_SELECTSORT | GRIDF_ASKROWLEAVE,
            {new CGridColumnDesc(COL_NAME, "Kennung", MAX_NAME, 0, 0),
             new CGridColumnDesc(COL_USED, "Benutzt", 0, 0, GRIDCOL_CHOICES, NLib::CYesNoStr::GetOptions().release()),
             new CGridColumnDesc(COL_NR, "Nummer", 0, 0, GRIDCOL_READONLY), nullptr});
        // A marker is added at the end of the list (as by "&Neu"); the Delete key on a marker's
        // row asks as "&Löschen" does, which deletes the one marker shown selected.
        m_grid.Allow({.bNewRows = true, .nDeleteKey = IDC_DELETE});
    }
    catch (const std::bad_alloc&)
    {
        MessageBox("Nicht genügend Arbeitsspeicher.", "Fehler", MB_OK | MB_ICONERROR);
        return FALSE;
    }
    try
    {
        g_pMrkrMngr->OnFillCtlg(&m_grid);
        g_pMrkrMngr->OnCloseCard();
    }
    catch (const CDaoException& e)
    {
        ShowDbError("Die Merker konnten nicht gelesen werden", e.GetDescription());
    }
    for (int r = 1; r < m_grid.GetRowCount(); ++r)
        m_grid.SetCellTextColor(r, COL_NR, CLR_NR);
    // The window takes its size now, so that the columns share the grid's final width.
    SizeToContents();
    LayoutColumns();
    m_grid.SetFocus();
    const int nLast = m_grid.GetRowCount() - 1;
    if (nLast > 0)
        FocusRow(nLast);
    // Until a row is entered only "&Neu" and "&Beenden".
    EnableButton(IDC_DELETE, FALSE);
    EnableButton(IDC_SAVE, FALSE);
    return FALSE;
}

void CMrkrDlg::LayoutColumns()
{
    // The number and "Benutzt" as wide as their texts, the identifier takes the rest.
    m_grid.FitAllColumnsToText();
    m_grid.SetColumnWidth(0, WIDTH_HEADING);
    m_grid.SetColumnWidth(COL_NAME, 0);
    m_grid.StretchColumnsToWindow();
}

void CMrkrDlg::EnableButton(int nID, BOOL bEnable)
{
    if (CWnd* pButton = GetDlgItem(nID))
        pButton->EnableWindow(bEnable);
}

void CMrkrDlg::FocusRow(int nRow)
{
    m_grid.EnsureCellVisible(nRow, COL_NAME);
    m_grid.SelectRow(nRow);
    m_grid.SetFocusCell(nRow, COL_NAME);
}

void CMrkrDlg::ShowDbError(const CString& strWhat, const CString& strError)
{
    MessageBox(strWhat + ":\n" + strError, "Fehler", MB_OK | MB_ICONERROR);
}

void CMrkrDlg::TakeMngrCard()
{
    CMrkrCard* pCard = nullptr;
    if (g_pMrkrMngr->GetCard(&pCard) && pCard)
        m_card = *pCard;
}

void CMrkrDlg::RowToCard()
{
    if (CurRow() <= 0 || CurRow() >= m_grid.GetRowCount())
        return;
    UpdateData(TRUE);
    m_card.Clear();
    m_card.m_nId = static_cast<int>(m_grid.GetRowData(CurRow()));
    m_card.m_strName = NMldr::IoName(m_grid.GetCellTextById(CurRow(), COL_NAME));
    m_card.m_bUsed = NLib::CYesNoStr::IsYesText(m_grid.GetCellTextById(CurRow(), COL_USED));
    m_card.m_nNr = std::atoi(m_grid.GetCellTextById(CurRow(), COL_NR));
}

void CMrkrDlg::CardToRow()
{
    if (CurRow() <= 0 || CurRow() >= m_grid.GetRowCount())
        return;
    const auto nRowId = static_cast<int>(m_grid.GetRowData(CurRow()));
    if (nRowId != 0 && nRowId != m_card.m_nId)
        return;
    m_grid.SetRowData(CurRow(), static_cast<DWORD>(m_card.m_nId));
    // A new marker is stored as used: its row shows so, and it is chosen once it is stored.
    int nUsedCol = 0;
    if (m_grid.GetColumns().FindById(COL_USED, nUsedCol))
    {
        const UINT nState = m_grid.GetCellState(CurRow(), nUsedCol);
        m_grid.SetCellState(CurRow(), nUsedCol, m_card.m_nId != 0 ? nState & ~GVIS_READONLY : nState | GVIS_READONLY);
    }
    m_grid.SetCellYesNoById(CurRow(), COL_USED, m_card.m_nId != 0 ? m_card.m_bUsed : TRUE);
    if (m_card.m_nId != 0)
    {
        // A stored marker loses the mark of the new row.
        m_grid.SetRowHeadingText(CurRow(), "");
        m_grid.SetCellTextById(CurRow(), COL_NAME, m_card.m_strName);
        CString strNr;
        strNr.Format("%03d", m_card.m_nNr);
        m_grid.SetCellTextById(CurRow(), COL_NR, strNr);
        m_grid.SetCellTextColor(CurRow(), COL_NR, CLR_NR);
    }
    else if (m_grid.GetCellTextById(CurRow(), COL_NAME).IsEmpty())
        m_grid.SetRowHeadingText(CurRow(), "*");
    UpdateData(FALSE);
    m_grid.StretchColumnsToWindow();
}

BOOL CMrkrDlg::SaveCard()
{
    CWaitCursor wait;
    if (CurRow() <= 0)
        return FALSE;
    RowToCard();
    if (m_card.m_strName.IsEmpty())
    {
        MessageBox("Bitte eine Kennung eingeben.\r\n\nSpeichern nicht möglich.", "Meldung", MB_OK);
        return FALSE;
    }
    // The identifier goes to the central unit in code page 1252.
    if (const CString strRefusal = NLib::Cp1252Refusal(m_card.m_strName); !strRefusal.IsEmpty())
    {
        MessageBox(strRefusal + "\r\n\nSpeichern nicht möglich.", "Meldung", MB_OK | MB_ICONWARNING);
        return FALSE;
    }
    BOOL bOk = FALSE;
    try
    {
        if (g_pMrkrMngr->IsNameUsed(m_card))
        {
            MessageBox("Merker bereits vorhanden.\r\n\nSpeichern nicht möglich.", "Meldung", MB_OK);
            return FALSE;
        }
        // "Nein" that came another way than the choice list (pasted, the cell emptied).
        if (const CString strRefusal = UnusedRefusal(); !strRefusal.IsEmpty())
        {
            MessageBox(strRefusal + "\r\n\nSpeichern nicht möglich.", "Meldung", MB_OK | MB_ICONWARNING);
            return FALSE;
        }
        if (m_card.m_nId != 0)
            bOk = g_pMrkrMngr->OnModifyCard(&m_card);
        else
        {
            int nId = 0;
            bOk = g_pMrkrMngr->OnMakeCard(&m_card, &nId);
            m_card.m_nId = nId;
        }
        if (bOk)
        {
            g_pMrkrMngr->OnCloseCard();
            if (g_pMrkrMngr->OnTakeCard(m_card.m_nId))
                TakeMngrCard();
            CardToRow();
        }
    }
    catch (const CDaoException& e)
    {
        ShowDbError("Der Merker konnte nicht gespeichert werden", e.GetDescription());
        bOk = FALSE;
    }
    catch (const NLib::CExcp& e)
    {
        // Refused by the manager (a word of the link language, links that name the identifier).
        MessageBox(e.GetText(), "Meldung", MB_OK | MB_ICONWARNING);
        bOk = FALSE;
    }
    if (bOk)
    {
        m_bModified = FALSE;
        EnableButton(IDC_NEW, TRUE);
        EnableButton(IDC_DELETE, TRUE);
        // Nothing left to store, as in the other editors.
        EnableButton(IDC_SAVE, FALSE);
    }
    return bOk;
}

BOOL CMrkrDlg::CanLeaveRow()
{
    BOOL bOk = TRUE;
    if (m_bModified)
    {
        bOk = SaveCard();
        if (!bOk)
        {
            switch (MessageBox("Sollen die Änderungen gespeichert werden ?", "", MB_YESNOCANCEL | MB_ICONQUESTION))
            {
            case IDYES:
                bOk = SaveCard();
                break;
            case IDNO:
                // The marker as stored goes back into the row.
                TakeMngrCard();
                CardToRow();
                bOk = TRUE;
                break;
            default:
                return FALSE;
            }
        }
    }
    if (bOk)
    {
        try
        {
            g_pMrkrMngr->OnCloseCard();
        }
        catch (const CDaoException&)
        {
        }
        m_card.Clear();
        m_bModified = FALSE;
        CardToRow();
    }
    return bOk;
}

BOOL CMrkrDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* pRec = reinterpret_cast<const CGridNotifyRec*>(lParam);
    if (static_cast<int>(wParam) == IDC_GRID && pRec)
    {
        switch (static_cast<int>(pRec->hdr.code))
        {
        case GRIDN_CELLCHANGED:
            m_bModified = TRUE;
            EnableButton(IDC_SAVE, TRUE);
            break;
        case GRIDN_BEGINEDIT:
            // "&Speichern" takes the edit while it is open.
            m_strEditText = m_grid.GetCellText(pRec->row, pRec->col);
            m_bSaveBeforeEdit = IsSaveEnabled();
            m_bModifiedAtEdit = m_bModified;
            EnableButton(IDC_SAVE, TRUE);
            break;
        case GRIDN_ENDEDIT:
            OnEndEdit(pRec->row, pRec->col);
            break;
        case GRIDN_ROWENTERED:
            OnRowEntered(pRec->row);
            break;
        case GRIDN_ROWLEAVEQUERY:
            // Leaving the row stores it; when that fails and the user cancels, he stays.
            if (pRec->data)
                *static_cast<BOOL*>(pRec->data) = pRec->row != CurRow() || CanLeaveRow();
            break;
        default:
            return CDialog::OnNotify(wParam, lParam, pResult);
        }
        if (pResult)
            *pResult = 0;
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

CString CMrkrDlg::StoredUseText()
{
    // The links know the marker by its stored identifier, not by an edit not yet stored.
    CString strName = m_card.m_strName;
    CMrkrCard* pStored = nullptr;
    if (g_pMrkrMngr->GetCard(&pStored) && pStored && pStored->m_nId != 0 && pStored->m_nId == m_card.m_nId)
        strName = pStored->m_strName;
    CString strLink;
    NMldr::IVrknServices* pLinks = NMldr::GetVrknServices();
    if (!pLinks || !pLinks->IsUsed(strName, strLink))
        return CString();
    CString strText;
    strText.Format("Merker ist benutzt. Bitte zuerst Merker aus der Verknüpfung %s entfernen.", strLink.GetString());
    return strText;
}

CString CMrkrDlg::UnusedRefusal()
{
    CMrkrCard* pStored = nullptr;
    if (m_card.m_bUsed || m_card.m_nId == 0 || !g_pMrkrMngr->GetCard(&pStored) || !pStored ||
        pStored->m_nId != m_card.m_nId || !pStored->m_bUsed)
        return CString();
    return StoredUseText();
}

void CMrkrDlg::OnEndEdit(int nRow, int nCol)
{
    if (nCol == COL_USED && nRow == CurRow() && m_grid.GetCellText(nRow, nCol) != m_strEditText)
    {
        RowToCard();
        if (const CString strRefusal = UnusedRefusal(); !strRefusal.IsEmpty())
        {
            m_grid.SetCellText(nRow, nCol, m_strEditText);
            m_grid.Invalidate();
            RowToCard();
            m_bModified = m_bModifiedAtEdit;
            EnableButton(IDC_SAVE, m_bModified || m_bSaveBeforeEdit);
            MessageBox(strRefusal, "Meldung", MB_OK | MB_ICONWARNING);
            return;
        }
    }
    if (m_grid.WasEdited() && nCol == COL_NAME && nRow >= 1 && nRow < m_grid.GetRowCount())
        if (const CString strRefusal = NLib::Cp1252Refusal(m_grid.GetCellText(nRow, nCol)); !strRefusal.IsEmpty())
        {
            m_grid.SetCellText(nRow, nCol, m_strEditText);
            m_grid.Invalidate();
            m_bModified = m_bModifiedAtEdit;
            EnableButton(IDC_SAVE, m_bModified || m_bSaveBeforeEdit);
            MessageBox(strRefusal, "Meldung", MB_OK | MB_ICONWARNING);
            return;
        }
    if (m_grid.WasEdited())
        m_bModified = TRUE;
    // An edit that changed nothing leaves "&Speichern" as it was before.
    EnableButton(IDC_SAVE, m_bModified || m_bSaveBeforeEdit);
}

bool CMrkrDlg::IsSaveEnabled()
{
    CWnd* pButton = GetDlgItem(IDC_SAVE);
    return pButton && pButton->IsWindowEnabled();
}

void CMrkrDlg::OnRowEntered(int nRow)
{
    BOOL bChanged = FALSE;
    // The marker edited entered again (the focus left its row and came back) goes on.
    if (nRow >= 1 && !m_grid.IsRecordRow(nRow) && nRow < m_grid.GetRowCount())
    {
        if (CurRow() > 0)
            CanLeaveRow();
        m_grid.SetRecordRow(nRow);
        bChanged = TRUE;
    }
    // A new marker left unstored right above: back to it.
    if (CurRow() >= 3 && m_grid.GetRowData(CurRow() - 1) == 0)
    {
        m_grid.SetRecordRow(CurRow() - 1);
        FocusRow(CurRow());
        try
        {
            g_pMrkrMngr->OnTakeCard(static_cast<int>(m_grid.GetRowData(CurRow())));
        }
        catch (const CDaoException&)
        {
        }
        CardToRow();
        return;
    }
    if (bChanged)
    {
        const auto nId = static_cast<int>(m_grid.GetRowData(CurRow()));
        BOOL bTaken = TRUE;
        if (nId != 0)
        {
            try
            {
                bTaken = g_pMrkrMngr->OnTakeCard(nId);
            }
            catch (const CDaoException& e)
            {
                ShowDbError("Der Merker konnte nicht gelesen werden", e.GetDescription());
                bTaken = FALSE;
            }
        }
        else
        {
            m_card.Clear();
            CardToRow();
        }
        if (bTaken)
        {
            TakeMngrCard();
            CardToRow();
            m_bModified = FALSE;
            EnableButton(IDC_NEW, TRUE);
        }
    }
    EnableButton(IDC_DELETE, TRUE);
    EnableButton(IDC_SAVE, TRUE);
}

void CMrkrDlg::OnNew()
{
    if (!CanLeaveRow())
        return;
    m_card.Clear();
    const int nRow = m_grid.InsertRow(nullptr);
    m_grid.SetRecordRow(nRow);
    CardToRow();
    m_grid.SetFocus();
    FocusRow(nRow);
    EnableButton(IDC_NEW, FALSE);
    EnableButton(IDC_DELETE, FALSE);
    EnableButton(IDC_SAVE, TRUE);
}

void CMrkrDlg::OnSave()
{
    SaveCard();
}

void CMrkrDlg::OnDelete()
{
    if (CurRow() <= 0)
        return;
    if (!NAsk::ConfirmDelete(NAsk::eDeleteMrkr, "Möchten Sie den Merker wirklich löschen ?", this))
        return;
    RowToCard();
    if (const CString strText = StoredUseText(); !strText.IsEmpty())
    {
        MessageBox(strText, "Meldung", MB_OK | MB_ICONWARNING);
        return;
    }
    BOOL bDeleted = FALSE;
    try
    {
        bDeleted = g_pMrkrMngr->OnDeleteCard();
    }
    catch (const CDaoException& e)
    {
        ShowDbError("Der Merker konnte nicht gelöscht werden", e.GetDescription());
    }
    if (!bDeleted)
        return;
    const int nDeleted = CurRow();
    m_grid.DeleteRow(nDeleted);
    m_grid.Invalidate();
    g_pMrkrMngr->OnCloseCard();
    m_card.Clear();
    m_bModified = FALSE;
    // The row that took the deleted one's place, or the last.
    if (const int nRow = std::min(nDeleted, m_grid.GetRowCount() - 1); nRow > 0)
    {
        m_grid.SetRecordRow(nRow);
        FocusRow(nRow);
        try
        {
            if (g_pMrkrMngr->OnTakeCard(static_cast<int>(m_grid.GetRowData(nRow))))
                TakeMngrCard();
        }
        catch (const CDaoException&)
        {
        }
    }
    CardToRow();
}

void CMrkrDlg::OnExit()
{
    RunClose([this] {
        // "Abbrechen" on the question keeps the editor open with the edit.
        if (!CanLeaveRow())
            return;
        delete g_pMrkrMngr;
        g_pMrkrMngr = nullptr;
        m_bOwnMngr = false;
        EndDialog(IDOK);
    });
}

void CMrkrDlg::OnOK()
{
}

void CMrkrDlg::OnCancel()
{
    PostMessage(WM_CLOSE);
}

void CMrkrDlg::OnClose()
{
    m_grid.SetFocus();
    PostMessage(WM_COMMAND, IDC_EXIT);
}
