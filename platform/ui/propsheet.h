// CPropertySheet: a dialog of tabbed pages with OK and "Abbrechen"; CPropertyPage: one page, a
// dialog resource of its own whose caption is the tab's text. A page's window is made when the
// page is first shown; leaving a page reads and checks its data, and a refusal keeps it shown.
#pragma once

#include "platform/ui/dialog.h"

#include <vector>

class QTabWidget;

class CPropertyPage : public CDialog
{
  public:
    explicit CPropertyPage(const NDlg::CDlgTemplate& res);

    // The page is shown: TRUE lets it be. It loads its controls again, except the first time.
    virtual BOOL OnSetActive();
    // The page is left: reads and checks its controls; FALSE keeps it shown.
    virtual BOOL OnKillActive();
    // The sheet ends with OK or Cancel (only pages whose window exists hear it).
    void OnOK() override;
    void OnCancel() override;

  private:
    friend class CPropertySheet;
    BOOL CreatePage(CWnd* pSheet, QWidget* container);
    QWidget* CreateWidget(QWidget* parent) override;

    bool m_bFirstSetActive = true;
};

class CPropertySheet : public CDialog
{
  public:
    explicit CPropertySheet(const char* pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CPropertySheet() override;

    // The pages stay the caller's (members of the sheet, as a rule).
    void AddPage(CPropertyPage* pPage);
    int GetPageCount() const
    {
        return static_cast<int>(m_pages.size());
    }
    CPropertyPage* GetPage(int nPage) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const
    {
        return m_nActive;
    }
    // Leaves the active page (it may refuse) and shows the other; FALSE when it did not change.
    BOOL SetActivePage(int nPage);
    BOOL SetActivePage(CPropertyPage* pPage);
    BOOL DestroyWindow() override;

  protected:
    // Makes the tabs and shows the first page.
    BOOL OnInitDialog() override;
    // The active page is left (it may refuse); then every page hears OnOK and the sheet ends.
    void OnOK() override;
    void OnCancel() override;

  private:
    void OnTabChanged(int nIndex);
    bool ShowPage(int nIndex);

    CString m_strCaption;
    std::vector<CPropertyPage*> m_pages;
    QTabWidget* m_pTabs = nullptr;
    int m_nActive = -1;
    UINT m_nStartPage;
    bool m_bSwitching = false;
};
