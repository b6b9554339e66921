/*
 * Shows the project name, location and contact person from the live settings card in three edits
 * and, on OK, writes them through the global settings manager. Editing and storing need both an
 * open project and the store right from the property hooks. Without them the edits are disabled or
 * read-only, and OK only closes the dialog. The live card changes only after the row was written.
 */
#include "project/ui/project_info.h"

#include "platform/base/msgbox.h"
#include "platform/ui/controls.h"
#include "platform/ui/dlgdata.h"
#include "project/prop_hooks.h"
#include "project/prop_mngr.h"

namespace
{

const char c_szNotStored[] = "Die Projektinformationen konnten nicht gespeichert werden.";

const NDlg::CDlgTemplate& InfoTemplate()
{
    using namespace NDlg;
    using C = ProjectInfo;
    static const CDlgTemplate res{C::IDD, "Projektinformationen", {
        Field("Projektbezeichnung", Edit(C::IDC_PROJ_NAME).Chars(50)),
        Field("Standort des Gebäudes", Edit(C::IDC_PROJ_LOCATION).Chars(50)),
        Field("Kontaktperson", Edit(C::IDC_PROJ_CONTACT).Chars(50)),
        Buttons({Push(IDOK, "&OK", BS_DEFPUSHBUTTON), Push(IDCANCEL, "&Beenden")}),
    }};
    return res;
}

// Without hooks no user has the right, so the texts stay read-only.
bool MayStore()
{
    const IPropHooks* pHooks = GetPropHooks();
    return pHooks && pHooks->HasRight(ProjectInfo::c_nRightStore);
}

} // namespace

ProjectInfo::ProjectInfo(CWnd* pParentWnd) : CDialog(InfoTemplate(), pParentWnd)
{
}

BOOL ProjectInfo::OnInitDialog()
{
    // Without an open project there is nothing to show or store.
    m_bProject = g_pPropMngr != nullptr;
    // The members are filled before the base OnInitDialog, whose data exchange puts them into the
    // edits.
    if (m_bProject)
    {
        const CPropCard& card = GetLivePropCard();
        m_strName = card.m_strProjName;
        m_strLocation = card.m_strProjLocation;
        m_strContact = card.m_strProjContact;
    }
    const BOOL bResult = CDialog::OnInitDialog();
    const bool bEdit = m_bProject && MayStore();
    for (CEdit* pEdit : {&m_editName, &m_editLocation, &m_editContact})
    {
        pEdit->EnableWindow(m_bProject);
        // Read-only rather than disabled, so a user without the right still sees the texts in
        // normal edits.
        pEdit->SetReadOnly(bEdit ? FALSE : TRUE);
    }
    return bResult;
}

void ProjectInfo::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_PROJ_NAME, m_editName);
    DDX_Control(pDX, IDC_PROJ_LOCATION, m_editLocation);
    DDX_Control(pDX, IDC_PROJ_CONTACT, m_editContact);
    DDX_Text(pDX, IDC_PROJ_CONTACT, m_strContact);
    DDV_MaxChars(pDX, m_strContact, 60);
    DDX_Text(pDX, IDC_PROJ_LOCATION, m_strLocation);
    DDV_MaxChars(pDX, m_strLocation, 60);
    DDX_Text(pDX, IDC_PROJ_NAME, m_strName);
    DDV_MaxChars(pDX, m_strName, 60);
}

void ProjectInfo::OnOK()
{
    // With no project or no right the dialog closes as OK and nothing is written.
    if (!m_bProject || !MayStore())
    {
        EndDialog(IDOK);
        return;
    }
    if (!UpdateData(TRUE))
        return;
    // A copy of the live card, so a failed write leaves the live card as it was.
    CPropCard card = GetLivePropCard();
    card.m_strProjName = m_strName;
    card.m_strProjLocation = m_strLocation;
    card.m_strProjContact = m_strContact;
    if (!g_pPropMngr || !g_pPropMngr->OnWrite(card))
    {
        NPlat::MessageBox(GetSafeHwnd(), c_szNotStored, nullptr, MB_OK | MB_ICONERROR);
        return;
    }
    GetLivePropCard() = card;
    EndDialog(IDOK);
}
