// The two questions of the master-data editors: CAskSaving (store a changed record?) and
// CDeleteBox (delete the record?), each with a check box that switches the question off for
// the program run, and the rules by which the editors show them under their ask flags.
#pragma once

#include "platform/ui/dialog.h"

// A question with "&Ja", "&Nein" and the check box that switches it off.
class CConfirmBox : public CDialog
{
  public:
    CString m_strText;
    // The check box, read only when the box is closed with "&Ja".
    BOOL m_bDontAsk = FALSE;

  protected:
    CConfirmBox(const NDlg::CDlgTemplate& res, int nIcon, int nText, int nCheck, const char* pszText, CWnd* pParent);
    void DoDataExchange(CDataExchange* pDX) override;
    // The box takes the size its question needs once the question is in it.
    BOOL OnInitDialog() override;
    // The template of such a box.
    static NDlg::CDlgTemplate MakeTemplate(int nIdd, const char* pszCaption, int nIcon, int nText, int nCheck);

  private:
    int m_nText;
    int m_nCheck;
};

class CAskSaving : public CConfirmBox
{
  public:
    enum
    {
        IDD = 179,
        IDI_QUESTION = 181,
        IDC_TEXT = 1262,
        IDC_DONT_ASK = 1263,
    };
    explicit CAskSaving(CWnd* pParent = nullptr);
    static const NDlg::CDlgTemplate& Template();
};

class CDeleteBox : public CConfirmBox
{
  public:
    enum
    {
        IDD = 177,
        IDI_QUESTION = 178,
        IDC_DONT_ASK = 1259,
        IDC_TEXT = 1261,
    };
    explicit CDeleteBox(CWnd* pParent = nullptr);
    static const NDlg::CDlgTemplate& Template();
};

namespace NAsk
{
// Before a delete: asks with the text under the ask flag (NAsk::EAsk) unless the flag or the
// project's setting silences it. TRUE when the deletion may go on.
BOOL ConfirmDelete(int nAsk, const CString& strText, CWnd* pParent);
// Before leaving a changed record: IDOK to store it (also without a question), IDCANCEL to
// throw the edits away, anything else when the box could not be shown (stay on the record).
int AskSave(int nAsk, CWnd* pParent);
} // namespace NAsk
