// CUserPara ("Benutzerverwaltung"): the accounts in a grid; a user with right 3 creates, changes
// and deletes accounts with their full name, password and the four rights.
#pragma once

#include "app/core/usrcard.h"
#include "controls/grid.h"
#include "framework/str.h"
#include "platform/ui/dialog.h"

class CUserPara : public CDialog
{
  public:
    enum
    {
        IDD = 170,
        IDC_NEW = 3,
        IDC_SAVE = 4,
        IDC_DELETE = 5,
        IDC_NAME = 1238,
        IDC_PASSWORD = 1239,
        IDC_CONFIRM = 1240,
        IDC_FULLNAME = 1241,
        IDC_ACCOUNTS = 1244,
        IDC_RIGHT_INBT = 1245,
        IDC_RIGHT_WRTN = 1247,
        IDC_RIGHT_SIM = 1248,
        IDC_RIGHT_USR = 1249,
    };

    explicit CUserPara(CWnd* pParent = nullptr);
    static const NDlg::CDlgTemplate& Template();

    // Asks before the shown account's changes are lost: Yes saves, No takes the stored account
    // back, Cancel keeps everything as it is (FALSE).
    BOOL AskSave();
    BOOL Save();

    NUsr::CCard m_card; // the account shown
    CGrid m_grid;
    // The grid row of the account shown (0: none), wherever a sort has put it.
    int CurRow() const
    {
        return m_grid.GetRecordRow();
    }
    NLib::CStr m_strName;
    NLib::CStr m_strFullName;
    NLib::CStr m_strPassword; // what was typed; empty: the stored password stays
    NLib::CStr m_strConfirm;
    int m_nRightInbt = 0;
    int m_nRightWrtn = 0;
    int m_nRightSim = 0;
    int m_nRightUsr = 0;
    BOOL m_bEnNew = TRUE;
    BOOL m_bEnSave = FALSE; // also: the shown account has unsaved changes
    BOOL m_bEnDelete = FALSE;

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnOK() override;
    void OnCancel() override;

  private:
    void OnNew();
    void OnSaveButton();
    void OnDelete();
    void OnChanged();
    void OnChangedBox(UINT nID);
    void OnNameChanged();
    void EnterRow(int nRow);
    void ShowButtons();
    // An account shown as stored: "&Neu" on, "&Speichern" off, the password edits empty.
    void Settle(BOOL bDeletable);
    // Moves the grid's focus without handling it as the user's choice of a row.
    void FocusRow(int nRow);
    // The account as the file holds it (the manager's card moves to it); false when it is none.
    static bool StoredAccount(int nId, NUsr::CCard& card);
    // Whether a stored account other than nId administers users.
    bool OtherAdministrator(int nId);
    // Whether deleting the shown account would delete the user himself or lock everyone out of
    // user administration; shows why.
    bool RefuseDelete();
    // Whether saving the shown account would leave no account that administers users; shows why.
    bool RefuseSave();

    bool m_bQuietGrid = false;
};
