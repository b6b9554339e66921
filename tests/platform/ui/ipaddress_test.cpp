// The IP address control: the address in and out through data exchange, typing with dots, full
// fields and arrow keys, values above 255, and what the dialog hears of it.
#include "platform/ui/dialog.h"
#include "platform/ui/dlgdata.h"
#include "platform/ui/ipaddress.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/ui_input.h"

#include <QApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

enum
{
    IDC_IP = 1281,
    IDC_NAME = 1287,
};

const NDlg::CDlgTemplate& IpTemplate()
{
    using namespace NDlg;
    static const CDlgTemplate res{204, "Adresse", {
        Field("Gerätename", Edit(IDC_NAME).Chars(20)),
        Field("IP Adresse (statisch)", IpAddress(IDC_IP)),
        Buttons({Push(IDOK, "OK", BS_DEFPUSHBUTTON), Push(IDCANCEL, "Abbrechen")}),
    }};
    return res;
}

class CIpDlg : public CDialog
{
  public:
    CIpDlg() : CDialog(IpTemplate())
    {
        MapControl(EN_CHANGE, IDC_IP, &CIpDlg::OnIpChange);
    }

    DWORD m_nAddress = 0xC0A8001E;
    CIPAddressCtrl m_ip;
    int m_nChanges = 0;
    std::vector<std::string> m_notes;
    int m_nReplaceField = -1; // a field whose new value the dialog replaces by 7

  protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, IDC_IP, m_ip);
        DDX_IPAddress(pDX, IDC_IP, m_nAddress);
    }
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        auto* nm = reinterpret_cast<NMIPADDRESS*>(lParam);
        if (wParam == IDC_IP && nm->hdr.code == IPN_FIELDCHANGED)
        {
            EXPECT_EQ(nm->hdr.idFrom, static_cast<UINT_PTR>(IDC_IP));
            m_notes.push_back("field " + std::to_string(nm->iField) + " = " + std::to_string(nm->iValue));
            if (nm->iField == m_nReplaceField)
                nm->iValue = 7;
            return TRUE;
        }
        return CDialog::OnNotify(wParam, lParam, pResult);
    }

  private:
    void OnIpChange()
    {
        ++m_nChanges;
    }
};

QLineEdit* FocusField()
{
    return qobject_cast<QLineEdit*>(QApplication::focusWidget());
}

TEST(IpAddress, ShowsTheAddressAndReadsTypedOneBack)
{
    CIpDlg dlg;
    const long long result = NTest::RunModal(dlg, [&](QWidget* w) {
        EXPECT_EQ(NTest::TextOf(w, IDC_IP), "192.168.0.30");
        NTest::TypeInto(w, IDC_IP, "10.1.22.254");
        EXPECT_EQ(NTest::TextOf(w, IDC_IP), "10.1.22.254");
        DWORD address = 0;
        EXPECT_EQ(dlg.m_ip.GetAddress(address), 4);
        EXPECT_EQ(address, MAKEIPADDRESS(10, 1, 22, 254));
        NTest::SavePicture(w, "ipaddress");
        NTest::ClickButton(w, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlg.m_nAddress, 0x0A0116FEu);
}

TEST(IpAddress, KeysMoveBetweenFieldsAsInTheAddressBox)
{
    CIpDlg dlg;
    dlg.m_nAddress = 0;
    NTest::RunModal(dlg, [&](QWidget* w) {
        dlg.m_ip.ClearAddress();
        EXPECT_TRUE(dlg.m_ip.IsBlank());
        dlg.m_ip.SetFieldFocus(0);
        // Keys reach the box as they reach the field being edited.
        QWidget* box = NTest::Control(w, IDC_IP);
        // A dot in an empty field stays there; a third digit moves on by itself.
        NTest::TypeText(box, ".255");
        QLineEdit* second = FocusField();
        NTest::TypeText(box, "1");
        EXPECT_EQ(NTest::TextOf(w, IDC_IP), "255.1..");
        // Left at the start of a field goes to the end of the one before, Right at the end to the
        // start of the next; Backspace at the start goes back.
        NTest::PressKey(box, Qt::Key_Left);
        NTest::PressKey(box, Qt::Key_Left);
        EXPECT_NE(FocusField(), second);
        NTest::PressKey(box, Qt::Key_Right);
        EXPECT_EQ(FocusField(), second);
        NTest::PressKey(box, Qt::Key_Backspace);
        NTest::PressKey(box, Qt::Key_Backspace);
        NTest::TypeText(box, "0");
        EXPECT_EQ(NTest::TextOf(w, IDC_IP), "250.1..");
        DWORD address = 0;
        EXPECT_EQ(dlg.m_ip.GetAddress(address), 2);
        EXPECT_EQ(address, MAKEIPADDRESS(250, 1, 0, 0));
        NTest::ClickButton(w, IDCANCEL);
    });
}

TEST(IpAddress, ValueAbove255BecomesTheLimitWhenTheFieldIsLeft)
{
    CIpDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        NTest::TypeInto(w, IDC_IP, "300");
        EXPECT_EQ(NTest::TextOf(w, IDC_IP), "255.168.0.30");
        NTest::ClickButton(w, IDOK);
    });
    EXPECT_EQ(dlg.m_nAddress, 0xFFA8001Eu);
}

TEST(IpAddress, DialogHearsTypingAndChangedFieldsOnly)
{
    CIpDlg dlg;
    dlg.m_nReplaceField = 2;
    NTest::RunModal(dlg, [&](QWidget* w) {
        dlg.m_ip.SetAddress(10, 0, 0, 1); // set by the program: nobody hears it
        EXPECT_EQ(dlg.m_nChanges, 0);
        // Field 0 typed anew with the same value, field 1 kept, field 2 changed.
        NTest::TypeInto(w, IDC_IP, "10.0.5.");
        NTest::TypeInto(w, IDC_NAME, "QMT");
        NTest::ClickButton(w, IDOK);
    });
    // Field 2's value was replaced by the dialog.
    EXPECT_EQ(dlg.m_nAddress, MAKEIPADDRESS(10, 0, 7, 1));
    EXPECT_GE(dlg.m_nChanges, 3);
    EXPECT_EQ(dlg.m_notes, std::vector<std::string>{"field 2 = 5"});
}

TEST(IpAddress, EscapeAndEnterInAFieldReachTheDialog)
{
    for (const bool bEnter : {false, true})
    {
        CIpDlg dlg;
        const long long result = NTest::RunModal(dlg, [&](QWidget* w) {
            NTest::TypeInto(w, IDC_IP, "10.0.0.1");
            // A letter the field refuses goes nowhere.
            NTest::TypeText(QApplication::focusWidget(), "x");
            EXPECT_EQ(NTest::TextOf(w, IDC_IP), "10.0.0.1");
            if (bEnter)
                NTest::PressEnter(w);
            else
                NTest::PressEscape(w);
        });
        EXPECT_EQ(result, bEnter ? IDOK : IDCANCEL);
    }
}

} // namespace
