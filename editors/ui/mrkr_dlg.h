// CMrkrDlg ("Merkerstammdaten"): the markers of the open project in a grid; add a marker,
// change its identifier and used flag, store it (also by leaving its row), delete it or mark it
// not used when no link uses it.
#pragma once

#include "controls/grid.h"
#include "editors/mrkr_card.h"
#include "platform/ui/dialog.h"

class CMrkrDlg : public CDialog
{
  public:
    enum
    {
        IDD = 141,
        IDC_NEW = 1035,
        IDC_SAVE = 1036,
        IDC_DELETE = 1037,
        IDC_EXIT = 1038,
        IDC_GRID = 1069,
    };
    // GUI-IDs of the grid columns.
    enum
    {
        COL_NAME = 1,
        COL_USED = 2,
        COL_NR = 3,
    };
    static constexpr int MAX_NAME = 50;
    static constexpr COLORREF CLR_NR = RGB(127, 127, 127);

    // Makes the marker manager when there is none.
    explicit CMrkrDlg(CWnd* pParent = nullptr);
    ~CMrkrDlg() override;
    static const NDlg::CDlgTemplate& Template();

    BOOL m_bModified = FALSE; // the current row was edited since it was loaded or stored
    CGrid m_grid;
    // The row of the marker edited (0: none), stored or new, wherever a sort has put it.
    int CurRow() const
    {
        return m_grid.GetRecordRow();
    }
    CMrkrCard m_card; // mirrors the current row

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // Enter does nothing; Escape and the close box end as "&Beenden" does.
    void OnOK() override;
    void OnCancel() override;
    void OnClose() override;

  private:
    void OnNew();
    void OnSave();
    void OnDelete();
    void OnExit();
    void OnRowEntered(int nRow);
    void RowToCard();
    void CardToRow();
    BOOL SaveCard();
    BOOL CanLeaveRow();
    // The manager's current card into the dialog's card.
    void TakeMngrCard();
    void FocusRow(int nRow);
    void EnableButton(int nID, BOOL bEnable);
    void LayoutColumns();
    void ShowDbError(const CString& strWhat, const CString& strError);

    // The edit of a cell ended: a typed identifier code page 1252 cannot hold, and "Nein" for a
    // marker that a link uses, are refused (the cell shows its text again); a change marks the
    // row modified.
    void OnEndEdit(int nRow, int nCol);
    // The refusal while a logic link or a maintenance group's link reads or drives the stored
    // marker (by its stored identifier): it names the link; empty when none does.
    CString StoredUseText();
    // The refusal of "Benutzt" off for the marker of the card, as stored; empty when it may be
    // stored so (not stored yet, not used before, or no link uses it).
    CString UnusedRefusal();
    bool IsSaveEnabled();

    bool m_bOwnMngr = false;        // the manager was made by this dialog
    CString m_strEditText;          // the cell's text when its edit began
    bool m_bSaveBeforeEdit = false; // "&Speichern" was enabled when the edit began
    BOOL m_bModifiedAtEdit = FALSE; // the modified flag then
};
