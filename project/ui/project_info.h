// The dialog "Projektinformationen": project name, building location and contact person of the
// project settings. Users with the commissioning right store them; others only read them.
#pragma once

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

class ProjectInfo : public CDialog
{
  public:
    enum
    {
        IDD = 175,
        IDC_PROJ_NAME = 1247,
        IDC_PROJ_LOCATION = 1248,
        IDC_PROJ_CONTACT = 1249,
    };
    // The right that lets a user store the texts.
    static constexpr int c_nRightStore = 2;

    explicit ProjectInfo(CWnd* pParentWnd = nullptr);

    CString m_strContact;
    CString m_strLocation;
    CString m_strName;

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Takes the texts and stores them when the user may; a refused text or a failed write keeps
    // the dialog open.
    void OnOK() override;

  private:
    bool m_bProject = false; // a project is open
    CEdit m_editName;
    CEdit m_editLocation;
    CEdit m_editContact;
};
