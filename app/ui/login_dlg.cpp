/*
 * Builds the login dialog from a static template, with a gradient banner drawn for its picture
 * when no bitmap of that ID is registered yet. On OK the entered user and password go to g_login.
 * A match ends the dialog with IDOK, and once the allowed wrong attempts are used up it ends with
 * IDCANCEL.
 */
#include "app/ui/login_dlg.h"

#include "app/core/login.h"
#include "platform/ui/dlgdata.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

namespace
{
// The banner at the top of the login dialog, drawn once.
QPixmap MakeBanner()
{
    QPixmap banner(360, 64);
    QPainter p(&banner);
    QLinearGradient fill(0, 0, 360, 0);
    fill.setColorAt(0, QColor(0x10, 0x2a, 0x5c));
    fill.setColorAt(1, QColor(0x3a, 0x6e, 0xb5));
    p.fillRect(banner.rect(), fill);
    p.setPen(Qt::white);
    QFont big("Liberation Sans", 22, QFont::Bold);
    p.setFont(big);
    p.drawText(QRect(16, 4, 330, 36), Qt::AlignLeft | Qt::AlignVCenter, "TVX4800");
    QFont small("Liberation Sans", 10);
    p.setFont(small);
    p.drawText(QRect(16, 38, 330, 20), Qt::AlignLeft | Qt::AlignVCenter, "Quarnel Projektierung");
    return banner;
}
} // namespace

const NDlg::CDlgTemplate& CLoginDlg::Template()
{
    using namespace NDlg;
    // Built on the first call and shared by every dialog made after it.
    static const CDlgTemplate res{IDD,
                                  "Anmeldung zur TVX4800 Quarnel",
                                  {
                                      Picture(IDC_STATIC, IDB_LOGO),
                                      Group("Benutzerinformationen",
                                            {
                                                Field("Benutzername", Edit(IDC_USER, ES_UPPERCASE | ES_AUTOHSCROLL)),
                                                Field("Kennwort", Edit(IDC_PASSWORD, ES_PASSWORD | ES_AUTOHSCROLL)),
                                            }),
                                      Buttons({Push(IDOK, "&OK", BS_DEFPUSHBUTTON)}),
                                  }};
    return res;
}

CLoginDlg::CLoginDlg(CWnd* pParent) : CDialog(Template(), pParent)
{
    RegisterBanner();
}

void CLoginDlg::RegisterBanner()
{
    // Draws the banner only when nothing is registered under IDB_LOGO, so a bitmap set earlier is
    // kept and later dialogs draw nothing.
    if (NPlat::GetBitmap(IDB_LOGO).isNull())
        NPlat::SetBitmap(IDB_LOGO, MakeBanner());
}

void CLoginDlg::SetTries(int n)
{
    // Allows n + 1 attempts: SetTries(2) allows 3, and any n of -1 or less allows 30.
    m_nTries = n + 1 > 0 ? n + 1 : 30;
}

void CLoginDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_PASSWORD, m_strPassword);
    // A password longer than 8 characters or a user name longer than 10 fails UpdateData, and OnOK
    // then returns without using up an attempt.
    DDV_MaxChars(pDX, m_strPassword, 8);
    DDX_Text(pDX, IDC_USER, m_strUser);
    DDV_MaxChars(pDX, m_strUser, 10);
}

void CLoginDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (g_login.CheckLogin(NLib::CStr(m_strUser), NLib::CStr(m_strPassword)))
    {
        EndDialog(IDOK);
        return;
    }
    // With m_nTries at 3, the first two wrong entries show the message and the third ends the
    // dialog with IDCANCEL and no message.
    if (--m_nTries <= 0)
    {
        EndDialog(IDCANCEL);
        return;
    }
    MessageBox("Sie haben ein falsches Kennwort eingegeben.\r\n\r\nBitte beachten Sie die Gross- und "
               "Kleinschreibung bei der Eingabe",
               "Zugriff verweigert", MB_OK);
}
