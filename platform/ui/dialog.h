// CDialog: a window made from a dialog resource (platform/ui/dlgres.h), modal with its own event
// loop (DoModal) or modeless (Create). Escape and the close box cancel, Enter presses the default
// button (IDOK when there is none); the buttons and controls notify the dialog through WM_COMMAND.
#pragma once

#include "platform/ui/dlgres.h"
#include "platform/ui/wnd.h"

#include <functional>

// Messages of dialogs
inline constexpr UINT DM_GETDEFID = WM_USER + 0;
inline constexpr UINT DM_SETDEFID = WM_USER + 1;
inline constexpr WORD DC_HASDEFID = 0x534B;

// Button states
inline constexpr UINT BST_UNCHECKED = 0;
inline constexpr UINT BST_CHECKED = 1;
inline constexpr UINT BST_INDETERMINATE = 2;

class CDialog : public CWnd
{
  public:
    // The template must outlive the dialog (a static of the dialog's own code).
    explicit CDialog(const NDlg::CDlgTemplate& res, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Runs the dialog until EndDialog: IDOK, IDCANCEL or the id given to EndDialog; -1 when the
    // window could not be made.
    virtual INT_PTR DoModal();
    // Makes the dialog modeless and shows it.
    virtual BOOL Create(CWnd* pParentWnd = nullptr);
    // Ends the modal loop with the result (a modeless dialog is hidden).
    void EndDialog(int nResult);
    BOOL DestroyWindow() override;

    const NDlg::CDlgTemplate& GetTemplate() const
    {
        return m_res;
    }
    int GetDlgTemplateId() const
    {
        return m_res.id;
    }

    // Controls by id
    void SetDlgItemText(int nID, const char* text);
    int GetDlgItemText(int nID, CString& text) const;
    CString GetDlgItemText(int nID) const;
    void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
    UINT GetDlgItemInt(int nID, BOOL* pTranslated = nullptr, BOOL bSigned = TRUE) const;
    void CheckDlgButton(int nID, UINT nCheck);
    UINT IsDlgButtonChecked(int nID) const;
    // Checks nIDCheck and clears the other radio buttons from nIDFirst to nIDLast.
    void CheckRadioButton(int nIDFirst, int nIDLast, int nIDCheck);
    // The checked one from nIDFirst to nIDLast, 0 when none is.
    int GetCheckedRadioButton(int nIDFirst, int nIDLast) const;
    void GotoDlgCtrl(CWnd* pCtrl);
    // The default button (the one Enter presses).
    void SetDefID(UINT nID);
    DWORD GetDefID() const;

  protected:
    // Called once the controls exist; the default loads them (UpdateData(FALSE)). TRUE lets the
    // dialog put the focus on its first control.
    virtual BOOL OnInitDialog();
    // IDOK: reads and checks the controls and ends with IDOK when they are right.
    virtual void OnOK();
    // IDCANCEL (also Escape and the close box): ends with IDCANCEL.
    virtual void OnCancel();

    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnClose() override;
    QWidget* CreateWidget(QWidget* parent) override;
    // Makes the window with its controls and runs OnInitDialog.
    BOOL CreateDlg(CWnd* pParentWnd, bool bModal);
    // Runs close, the window's own close (its exit command, which Escape and the close box post),
    // unless one runs, the window has ended or a box or window it opened is still open: a close
    // handled in such an event loop (of the first close's question, or of a row change that
    // still uses what the close would free) does nothing. Done or refused, the next one runs.
    void RunClose(const std::function<void()>& close);

    CWnd* m_pParentWnd;
    bool m_bModal = false;
    int m_nModalLevel = 0; // modal loops open on the thread while this window's own runs

  private:
    friend class CDialogWidget;
    // Enter and Escape as the dialog box handles them; false for other keys.
    bool DialogKey(int key, bool bCtrl, bool bShift);

    const NDlg::CDlgTemplate& m_res;
    int m_nResult = IDCANCEL;
    bool m_bEnded = false;
    bool m_bClosing = false;
    int m_nDefId = 0;
};
