/*
 * Builds the two yes/no question boxes from one template maker. Each box gets its text and check
 * box through data exchange. NAsk shows a box only while its ask flag is set and clears the flag
 * when the user ticks the check box, so the question stays off for later calls.
 */
#include "editors/ui/confirm_boxes.h"

#include "editors/ask_flags.h"
#include "platform/ui/dlgdata.h"

#include <QApplication>
#include <QLayout>
#include <QStyle>
#include <QWidget>

namespace
{
// The label of the check box in every question box.
constexpr const char* kDontAsk = "Diese Meldung zukünftig nicht mehr anzeigen";

// The question mark of the system, unless the program registered a picture of its own.
void RegisterIcon(int nId)
{
    // Registers only when nothing is registered under that id and a style is available.
    if (NPlat::GetBitmap(nId).isNull() && QApplication::style())
        NPlat::SetBitmap(nId, QApplication::style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
}
} // namespace

CConfirmBox::CConfirmBox(const NDlg::CDlgTemplate& res, int nIcon, int nText, int nCheck, const char* pszText,
                         CWnd* pParent)
    : CDialog(res, pParent), m_strText(pszText), m_nText(nText), m_nCheck(nCheck)
{
    // Registered before the dialog is created, so the template's picture finds it.
    RegisterIcon(nIcon);
}

NDlg::CDlgTemplate CConfirmBox::MakeTemplate(int nIdd, const char* pszCaption, int nIcon, int nText, int nCheck)
{
    using namespace NDlg;
    // The question text starts empty, 40 characters wide, and is filled by the data exchange.
    return CDlgTemplate{nIdd,
                        pszCaption,
                        {Row({Picture(IDC_STATIC, nIcon), Static(nText, "").Chars(40), Stretch()}),
                         Check(nCheck, kDontAsk),
                         Buttons({Push(IDOK, "&Ja", BS_DEFPUSHBUTTON), Push(IDCANCEL, "&Nein")})}};
}

void CConfirmBox::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, m_nText, m_strText);
    DDX_Check(pDX, m_nCheck, m_bDontAsk);
}

BOOL CConfirmBox::OnInitDialog()
{
    // Keeps the base class's focus result to return it.
    const BOOL bFocus = CDialog::OnInitDialog();
    // The question came after the layout measured the box: measured again with it.
    if (QWidget* pWidget = GetWidget())
    {
        for (QLayout* pLayout : pWidget->findChildren<QLayout*>())
            pLayout->invalidate();
        SizeToContents();
    }
    return bFocus;
}

const NDlg::CDlgTemplate& CAskSaving::Template()
{
    // Built once for every instance.
    static const NDlg::CDlgTemplate res = MakeTemplate(IDD, "Eintrag speichern", IDI_QUESTION, IDC_TEXT, IDC_DONT_ASK);
    return res;
}

CAskSaving::CAskSaving(CWnd* pParent)
    : CConfirmBox(Template(), IDI_QUESTION, IDC_TEXT, IDC_DONT_ASK, "Sollen die Änderungen gespeichert werden ?",
                  pParent)
{
}

const NDlg::CDlgTemplate& CDeleteBox::Template()
{
    static const NDlg::CDlgTemplate res = MakeTemplate(IDD, "Eintrag löschen", IDI_QUESTION, IDC_TEXT, IDC_DONT_ASK);
    return res;
}

CDeleteBox::CDeleteBox(CWnd* pParent)
    : CConfirmBox(Template(), IDI_QUESTION, IDC_TEXT, IDC_DONT_ASK, "Möchten Sie den Eintrag wirklich löschen ?",
                  pParent)
{
}

namespace NAsk
{

BOOL ConfirmDelete(int nAsk, const CString& strText, CWnd* pParent)
{
    // With the flag off, the deletion goes ahead without a question.
    if (!CheckAskFlag(nAsk))
        return TRUE;
    CDeleteBox box(pParent);
    // The caller's text replaces the default question.
    box.m_strText = strText;
    const INT_PTR nResult = box.DoModal();
    // The flag is cleared for every later call once the user ticked the check box.
    if (box.m_bDontAsk)
        AskFlag(nAsk) = FALSE;
    // Only "&Ja" allows the deletion.
    return nResult == IDOK ? TRUE : FALSE;
}

int AskSave(int nAsk, CWnd* pParent)
{
    // With the flag off, the caller stores the record without a question.
    if (!CheckAskFlag(nAsk))
        return IDOK;
    CAskSaving box(pParent);
    const INT_PTR nResult = box.DoModal();
    if (box.m_bDontAsk)
        AskFlag(nAsk) = FALSE;
    // The dialog result is passed on unchanged to the caller.
    return static_cast<int>(nResult);
}

} // namespace NAsk
