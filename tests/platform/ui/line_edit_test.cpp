// Fields of one line as the user pastes into them: Ctrl+V of lines a spreadsheet put on the
// clipboard into each kind the dialogs have (a text, one in upper case, a number, the text of an
// editable combo box, a field of the IP address), judged by what the dialog reads when it is
// closed with OK. A field of several lines keeps them all; a text the program sets stays as it is.
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dlgdata.h"
#include "platform/ui/ipaddress.h"
#include "tests/support/event_loop.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/ui_input.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{

enum
{
    IDC_NAME = 1001,
    IDC_UPPER = 1002,
    IDC_NUMBER = 1003,
    IDC_KIND = 1004,
    IDC_ADDRESS = 1005,
    IDC_NOTE = 1006,
};

const NDlg::CDlgTemplate& PasteTemplate()
{
    using namespace NDlg;
    static const CDlgTemplate res{510,
                                  "Eingaben",
                                  {
                                      Field("Bezeichnung", Edit(IDC_NAME, ES_AUTOHSCROLL).Chars(30)),
                                      Field("Gruppe", Edit(IDC_UPPER, ES_UPPERCASE | ES_AUTOHSCROLL).Chars(20)),
                                      Field("Verzögerung", Edit(IDC_NUMBER, ES_NUMBER).Chars(6)),
                                      Field("Modul", Combo(IDC_KIND, CBS_DROPDOWN).Chars(20)),
                                      Field("Adresse", IpAddress(IDC_ADDRESS)),
                                      Field("Bemerkung", Edit(IDC_NOTE, ES_MULTILINE).Lines(3)),
                                      Buttons({Push(IDOK, "OK", BS_DEFPUSHBUTTON), Push(IDCANCEL, "Abbrechen")}),
                                  }};
    return res;
}

class CPasteDlg : public CDialog
{
  public:
    CString m_name = "K1.";
    CString m_upper = "EG";
    int m_number = 5;
    CString m_kind = "Kabo";
    DWORD m_address = 0x0A000001; // 10.0.0.1
    CString m_note;
    CComboBox m_combo;

    CPasteDlg() : CDialog(PasteTemplate())
    {
    }

  protected:
    BOOL OnInitDialog() override
    {
        CDataExchange dx(this, FALSE);
        DDX_Control(&dx, IDC_KIND, m_combo);
        for (const char* t : {"Kabo", "Tirl", "Duvo"})
            m_combo.AddString(t);
        return CDialog::OnInitDialog();
    }
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, IDC_NAME, m_name);
        DDX_Text(pDX, IDC_UPPER, m_upper);
        DDX_Text(pDX, IDC_NUMBER, m_number);
        DDX_CBString(pDX, IDC_KIND, m_kind);
        DDX_IPAddress(pDX, IDC_ADDRESS, m_address);
        DDX_Text(pDX, IDC_NOTE, m_note);
    }
};

// The field the keys go to: an edit, the text of a combo box, the first field of the address.
QWidget* KeysOf(QWidget* w, int nID)
{
    QWidget* control = NTest::Control(w, nID);
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->lineEdit();
    if (nID == IDC_ADDRESS)
        return control->findChildren<QLineEdit*>().value(0);
    return control;
}

// Into the field with a click, its text selected with Ctrl+A unless the caret is to stay at the
// end, and Ctrl+V.
void PasteInto(QWidget* w, int nID, const QString& text, bool bSelectAll)
{
    QWidget* field = KeysOf(w, nID);
    ASSERT_NE(field, nullptr) << nID;
    NTest::Click(field, field->rect().center());
    NTest::PressKey(field, Qt::Key_End);
    if (bSelectAll)
        NTest::PressKey(field, Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(text);
    NTest::PressKey(field, Qt::Key_V, Qt::ControlModifier);
    NTest::PumpFor(0);
}

TEST(LineEdit, APasteIntoAFieldOfOneLineTakesItsFirstLine)
{
    const struct
    {
        int nID;
        const char* clip;
        bool bSelectAll;
        std::function<std::string(const CPasteDlg&)> read;
        std::string stored;
    } cases[] = {
        {IDC_NAME, "Zuluft Nord\r\nAbluft Süd\r\n", true, [](const CPasteDlg& d) { return d.m_name.Str(); },
         "Zuluft Nord"},
        // Where the caret stands, and also a paste beginning with its line end takes nothing more.
        {IDC_NAME, "Motor\nStörung\n", false, [](const CPasteDlg& d) { return d.m_name.Str(); }, "K1.Motor"},
        {IDC_NAME, "\r\nMotor", false, [](const CPasteDlg& d) { return d.m_name.Str(); }, "K1."},
        {IDC_UPPER, "og süd\r\nug\r\n", true, [](const CPasteDlg& d) { return d.m_upper.Str(); }, "OG SÜD"},
        {IDC_NUMBER, "12\n13\n", true, [](const CPasteDlg& d) { return std::to_string(d.m_number); }, "12"},
        {IDC_KIND, "Tirlo\r\nKabo\r\n", true, [](const CPasteDlg& d) { return d.m_kind.Str(); }, "Tirlo"},
        {IDC_ADDRESS, "192\n168\n", true,
         [](const CPasteDlg& d) {
             return std::to_string(d.m_address >> 24) + "." + std::to_string(d.m_address & 0xFF);
         },
         "192.1"},
        // The field of several lines takes them all, as lines of its own.
        {IDC_NOTE, "Zeile 1\nZeile 2", true, [](const CPasteDlg& d) { return d.m_note.Str(); }, "Zeile 1\r\nZeile 2"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.clip);
        CPasteDlg dlg;
        const long long nResult = NTest::RunModal(dlg, [&](QWidget* w) {
            PasteInto(w, c.nID, QString::fromUtf8(c.clip), c.bSelectAll);
            NTest::ClickButton(w, IDOK);
        });
        EXPECT_EQ(nResult, IDOK);
        EXPECT_EQ(c.read(dlg), c.stored);
    }
}

// A paste whose lines resemble the field's text, as neighbouring rows of a spreadsheet do: the
// field takes the first line pasted, where the caret stood or over the selection, and keeps the
// text around it.
TEST(LineEdit, APasteLikeTheTextAroundItTakesItsOwnFirstLine)
{
    const struct
    {
        const char* before;
        int from, to; // the selection, or the caret where both are the same
        const char* clip;
        const char* taken;
    } cases[] = {
        {"Klappe 3", 0, 8, "Klappe 2\r\nKlappe 3", "Klappe 2"},
        {"Klappe 3", 0, 8, "Klappe 3\r\nKlappe 4\r\n", "Klappe 3"},
        {"K12 Nord", 1, 3, "1\n2", "K1 Nord"},
        {"ab", 1, 1, "b\nx", "abb"},
        {"Zuluft", 0, 0, "Z\n", "ZZuluft"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.clip);
        CPasteDlg dlg;
        dlg.m_name = c.before;
        NTest::RunModal(dlg, [&](QWidget* w) {
            auto* edit = NTest::ControlAs<QLineEdit>(w, IDC_NAME);
            NTest::Click(edit, edit->rect().center());
            if (c.from == c.to)
                edit->setCursorPosition(c.from);
            else
                edit->setSelection(c.from, c.to - c.from);
            QGuiApplication::clipboard()->setText(QString::fromUtf8(c.clip));
            NTest::PressKey(edit, Qt::Key_V, Qt::ControlModifier);
            NTest::ClickButton(w, IDOK);
        });
        EXPECT_EQ(dlg.m_name, c.taken);
    }
}

// What the program sets (a text stored with a line end by an older version) is shown and read
// back as it is; typing into it keeps it, and only what is pasted is cut.
TEST(LineEdit, ATextTheProgramSetsStaysAsItIs)
{
    CPasteDlg dlg;
    dlg.m_name = "Alt\r\nText";
    NTest::RunModal(dlg, [&](QWidget* w) {
        auto* edit = NTest::ControlAs<QLineEdit>(w, IDC_NAME);
        EXPECT_EQ(edit->text(), "Alt\r\nText");
        NTest::Click(edit, edit->rect().center());
        NTest::PressKey(edit, Qt::Key_End);
        NTest::TypeText(edit, "!");
        EXPECT_EQ(edit->text(), "Alt\r\nText!");
        QGuiApplication::clipboard()->setText("?\nweg");
        NTest::PressKey(edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(edit->text(), "Alt\r\nText!?");
        NTest::ClickButton(w, IDOK);
    });
    EXPECT_EQ(dlg.m_name, "Alt\r\nText!?");
}

} // namespace
