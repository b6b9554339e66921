// Dialogs: a resource made into controls, a modal dialog ended by OK, Escape, Enter and the close
// box, data exchange with its checks, control notifications, a modeless dialog.
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dlgdata.h"
#include "tests/support/event_loop.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/texts_whole.h"
#include "tests/support/ui/ui_input.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

// Control ids of the demo template; 1003 to 1006 are the check box and the three radios, the range
// CDemoDlg maps for clicks.
enum
{
    IDC_NAME = 1001,
    IDC_COUNT = 1002,
    IDC_ACTIVE = 1003,
    IDC_ONE = 1004,
    IDC_TWO = 1005,
    IDC_THREE = 1006,
    IDC_KIND = 1007,
    IDC_LIST = 1008,
    IDC_PROGRESS = 1009,
    IDC_TEST = 1010,
    IDC_BYTE = 1011,
    IDC_NOTE = 1012,
};

// Held static so the reference handed to each CDemoDlg stays valid after the call; the name edit
// uppercases, the radios share one row, and OK is the default button.
const NDlg::CDlgTemplate& DemoTemplate()
{
    using namespace NDlg;
    static const CDlgTemplate res{
        500,
        "Prüfdialog für Übergänge",
        {
            Field("&Benutzername", Edit(IDC_NAME, ES_UPPERCASE | ES_AUTOHSCROLL).Chars(12)),
            Field("Anzahl der Melder", Edit(IDC_COUNT).Chars(5)),
            Field("Kanal", Edit(IDC_BYTE).Chars(4)),
            Group("Auflösung der Messung", {Check(IDC_ACTIVE, "Überwachung aktiv"),
                                            Row({Radio(IDC_ONE, "1s"), Radio(IDC_TWO, "3s"), Radio(IDC_THREE, "5s")})}),
            Field("Modultyp", Combo(IDC_KIND)),
            List(IDC_LIST).Lines(3),
            Edit(IDC_NOTE, ES_MULTILINE | ES_READONLY).Lines(2),
            Progress(IDC_PROGRESS),
            Buttons({Push(IDOK, "OK", BS_DEFPUSHBUTTON), Push(IDCANCEL, "Abbrechen"), Push(IDC_TEST, "&Prüfen")}),
        }};
    return res;
}

// Its members start with known values the controls must show, its handlers append one note per
// notification to m_notes, and two flags change how the count field and the test button behave.
class CDemoDlg : public CDialog
{
  public:
    CString m_name = "alt";
    int m_count = 5;
    BYTE m_byte = 7;
    int m_active = 1;
    // Zero-based index from IDC_ONE: 1 selects the "3s" radio.
    int m_radio = 1;
    // Index into the combo's strings in the order DDX_Fill adds them: 2 is "Duvo".
    int m_kind = 2;
    std::vector<std::string> m_notes;
    bool m_bEndOnTest = false;
    bool m_bReadWhileTyping = false; // the count is read at each change, as some dialogs do
    CComboBox m_combo;
    CListBox m_list;

    CDemoDlg() : CDialog(DemoTemplate())
    {
        MapControl(EN_CHANGE, IDC_NAME, &CDemoDlg::OnNameChange);
        MapControl(EN_KILLFOCUS, IDC_NAME, &CDemoDlg::OnNameLeft);
        MapControl(EN_CHANGE, IDC_COUNT, &CDemoDlg::OnCountChange);
        MapCommand(IDC_TEST, &CDemoDlg::OnTest);
        MapControl(CBN_SELCHANGE, IDC_KIND, &CDemoDlg::OnKindChange);
        MapControl(LBN_SELCHANGE, IDC_LIST, &CDemoDlg::OnListChange);
        // One handler for the clicks of ids 1003 to 1006; it receives the id, so the notes tell
        // the check box and each radio apart.
        MapControlRange(BN_CLICKED, IDC_ACTIVE, IDC_THREE, &CDemoDlg::OnClicked);
    }

  protected:
    // Done the other way round, DDX_CBIndex would meet an empty combo when m_kind goes in.
    BOOL OnInitDialog() override
    {
        // The boxes are filled before the data goes in, as MFC dialogs do.
        DDX_Fill();
        return CDialog::OnInitDialog();
    }
    // Each DDV follows the DDX of its own control, so a refusal points at that control and the
    // focus returns there.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, IDC_KIND, m_combo);
        DDX_Control(pDX, IDC_LIST, m_list);
        DDX_Text(pDX, IDC_NAME, m_name);
        // Going in, this sets the edit's limit to 10; coming out, a longer text is refused with a
        // box.
        DDV_MaxChars(pDX, m_name, 10);
        DDX_Text(pDX, IDC_COUNT, m_count);
        DDV_MinMaxInt(pDX, m_count, 1, 99);
        // Read into a BYTE: text outside 0 to 255 is refused, as the refusal cases show.
        DDX_Text(pDX, IDC_BYTE, m_byte);
        DDX_Check(pDX, IDC_ACTIVE, m_active);
        DDX_Radio(pDX, IDC_ONE, m_radio);
        DDX_CBIndex(pDX, IDC_KIND, m_kind);
    }

  private:
    // Binds the wrappers through an exchange of its own, so AddString works before the dialog's
    // exchange puts the members in.
    void DDX_Fill()
    {
        CDataExchange dx(this, FALSE);
        DDX_Control(&dx, IDC_KIND, m_combo);
        DDX_Control(&dx, IDC_LIST, m_list);
        for (const char* t : {"Kabo", "Tirl", "Duvo", "Pelwen"})
            m_combo.AddString(t);
        for (const char* t : {"Zeile A", "Zeile B"})
            m_list.AddString(t);
    }
    void OnNameChange()
    {
        m_notes.push_back("change " + GetDlgItemText(IDC_NAME).Str());
    }
    // Reads every control at each keystroke in the count field; the note tells whether UpdateData
    // accepted them and which count it left.
    void OnCountChange()
    {
        if (m_bReadWhileTyping)
            m_notes.push_back(UpdateData(TRUE) ? "read " + std::to_string(m_count) : "refused");
    }
    void OnNameLeft()
    {
        m_notes.push_back("left");
    }
    // With m_bEndOnTest set, the button ends the dialog with its own id without storing the
    // controls.
    void OnTest()
    {
        m_notes.push_back("test");
        if (m_bEndOnTest)
            EndDialog(IDC_TEST);
    }
    void OnKindChange()
    {
        m_notes.push_back("kind " + std::to_string(m_combo.GetCurSel()));
    }
    void OnListChange()
    {
        m_notes.push_back("list " + std::to_string(m_list.GetCurSel()));
    }
    void OnClicked(UINT nID)
    {
        m_notes.push_back("clicked " + std::to_string(nID));
    }
};

// One way to end a modal dialog: the action on its widget, the result RunModal must return, and
// whether the typed name was stored.
struct SEndCase
{
    const char* name;
    std::function<void(QWidget*)> end;
    long long result;
    bool bRead; // the typed name reached the member
};

// gtest prints a failing parameter through this overload; the name alone tells the cases apart.
void PrintTo(const SEndCase& c, std::ostream* os)
{
    *os << c.name;
}

class CModalEnd : public ::testing::TestWithParam<SEndCase>
{
};

TEST_P(CModalEnd, EndsWithItsResult)
{
    CDemoDlg dlg;
    const long long result = NTest::RunModal(dlg, [&](QWidget* w) {
        NTest::TypeInto(w, IDC_NAME, "abc");
        GetParam().end(w);
    });
    EXPECT_EQ(result, GetParam().result);
    // Typed as "abc" into an uppercase edit, the name arrives as "ABC" only for the ways that
    // store the data; the others leave "alt".
    EXPECT_EQ(dlg.m_name, GetParam().bRead ? "ABC" : "alt");
    // Once the modal run returns, the dialog has no widget left.
    EXPECT_EQ(dlg.GetWidget(), nullptr);
}

const SEndCase kEndCases[] = {
    {"OK", [](QWidget* w) { NTest::ClickButton(w, IDOK); }, IDOK, true},
    {"Enter_presses_the_default_button", [](QWidget* w) { NTest::PressEnter(w); }, IDOK, true},
    {"Escape", [](QWidget* w) { NTest::PressEscape(w); }, IDCANCEL, false},
    {"close_box", [](QWidget* w) { NTest::CloseBox(w); }, IDCANCEL, false},
    {"Cancel", [](QWidget* w) { NTest::ClickButton(w, IDCANCEL); }, IDCANCEL, false},
    {"EndDialog_with_an_id",
     [](QWidget* w) {
         // The flag is reached through the wrapper of the dialog's widget, which belongs to the
         // CDemoDlg being run.
         auto* dlg = dynamic_cast<CDemoDlg*>(CWnd::FromWidget(w));
         dlg->m_bEndOnTest = true;
         NTest::ClickButton(w, IDC_TEST);
     },
     IDC_TEST, false},
};

// The generator makes each case's name the test name, so the names use underscores instead of
// spaces.
INSTANTIATE_TEST_SUITE_P(Ways, CModalEnd, ::testing::ValuesIn(kEndCases),
                         [](const ::testing::TestParamInfo<SEndCase>& info) { return std::string(info.param.name); });

TEST(Dialog, OpensWithTheMembersInItsControls)
{
    CDemoDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Prüfdialog für Übergänge");
        EXPECT_EQ(NTest::TextOf(w, IDC_NAME), "alt");
        EXPECT_EQ(NTest::TextOf(w, IDC_COUNT), "5");
        EXPECT_TRUE(NTest::IsChecked(w, IDC_ACTIVE));
        EXPECT_TRUE(NTest::IsChecked(w, IDC_TWO));
        EXPECT_EQ(NTest::ControlAs<QComboBox>(w, IDC_KIND)->currentText(), "Duvo");
        // The first control has the focus; the limit of the name is set.
        EXPECT_EQ(QApplication::focusWidget(), NTest::Control(w, IDC_NAME));
        // The limit set by DDV_MaxChars when the data went in.
        EXPECT_EQ(NTest::ControlAs<QLineEdit>(w, IDC_NAME)->maxLength(), 10);
        EXPECT_EQ(dlg.GetDlgItemInt(IDC_COUNT), 5u);
        EXPECT_EQ(dlg.GetCheckedRadioButton(IDC_ONE, IDC_THREE), IDC_TWO);
        dlg.CheckRadioButton(IDC_ONE, IDC_THREE, IDC_THREE);
        // Set by the program, though IDC_ACTIVE lies in the mapped click range: no "clicked" note
        // may follow.
        dlg.CheckDlgButton(IDC_ACTIVE, BST_UNCHECKED);
        NTest::ClickButton(w, IDOK);
    });
    // The radio set to IDC_THREE comes back on OK as index 2, the cleared check box as 0.
    EXPECT_EQ(dlg.m_radio, 2);
    EXPECT_EQ(dlg.m_active, 0);
    // Nothing the program set was reported as the user's doing; the name lost the focus to OK.
    EXPECT_EQ(dlg.m_notes, std::vector<std::string>{"left"});
}

TEST(Dialog, TextLongerThanItsLimitIsShownWholeAndRefusedWhenRead)
{
    CDemoDlg dlg;
    dlg.m_name = "ZULUFT NORD 12"; // 14 characters, the limit is 10
    NTest::CMsgBoxAnswerer boxes({IDOK});
    const long long result = NTest::RunModal(dlg, [&](QWidget* w) {
        EXPECT_EQ(NTest::TextOf(w, IDC_NAME), "ZULUFT NORD 12");
        NTest::ClickButton(w, IDOK);
        // OK reads the data: DDV_MaxChars refuses the 14 characters, the box is answered and the
        // dialog stays open.
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().text, "Geben Sie nicht mehr als 10 Zeichen ein.");
        EXPECT_TRUE(w->isVisible());
        NTest::ClickButton(w, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    // Cancel stores nothing, so the long name stays as it was set.
    EXPECT_EQ(dlg.m_name, "ZULUFT NORD 12");
}

// A text typed into one control and the exact box it must bring on OK.
struct SRefusal
{
    int nID;
    const char* typed;
    const char* box;
};

void PrintTo(const SRefusal& c, std::ostream* os)
{
    *os << "control " << c.nID << " \"" << c.typed << "\"";
}

class CDataRefused : public ::testing::TestWithParam<SRefusal>
{
};

TEST_P(CDataRefused, ShowsItsBoxAndKeepsTheDialogOpen)
{
    CDemoDlg dlg;
    NTest::CMsgBoxAnswerer boxes({IDOK});
    const long long result = NTest::RunModal(dlg, [&](QWidget* w) {
        NTest::TypeInto(w, GetParam().nID, GetParam().typed);
        NTest::ClickButton(w, IDOK);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().text, GetParam().box);
        EXPECT_EQ(boxes.Last().flags, MB_OK | MB_ICONEXCLAMATION);
        // Still open, the refused control has the focus.
        EXPECT_TRUE(w->isVisible());
        // The refusal puts the focus on the control that failed, not on OK.
        EXPECT_EQ(QApplication::focusWidget(), NTest::Control(w, GetParam().nID));
        NTest::TypeInto(w, GetParam().nID, "42");
        NTest::ClickButton(w, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    // "42" passes every check for both fields, so the second OK brings no further box.
    EXPECT_EQ(boxes.Count(), 1);
}

// 150 and 0 lie outside 1 to 99; "12a", a blank and 99999999999, which exceeds an int, count as no
// integer at all; -1 and 256 fall outside what a BYTE holds.
const SRefusal kRefusals[] = {
    {IDC_COUNT, "150", "Geben Sie eine ganze Zahl zwischen 1 und 99 ein."},
    {IDC_COUNT, "0", "Geben Sie eine ganze Zahl zwischen 1 und 99 ein."},
    {IDC_COUNT, "12a", "Geben Sie eine ganze Zahl ein."},
    {IDC_COUNT, " ", "Geben Sie eine ganze Zahl ein."},
    {IDC_COUNT, "99999999999", "Geben Sie eine ganze Zahl ein."},
    {IDC_BYTE, "-1", "Geben Sie eine positive ganze Zahl ein."},
    {IDC_BYTE, "256", "Geben Sie eine positive ganze Zahl ein."},
};

// With no name generator, gtest numbers these cases and shows them through PrintTo.
INSTANTIATE_TEST_SUITE_P(Texts, CDataRefused, ::testing::ValuesIn(kRefusals));

// A dialog that reads its controls at every change: emptying a number field to type a new one,
// or a number on its way into its range, brings no box; storing checks.
TEST(Dialog, NumberIsCheckedWhenStoredNotWhileTyped)
{
    CDemoDlg dlg;
    dlg.m_bReadWhileTyping = true;
    NTest::CMsgBoxAnswerer boxes; // a box while typing fails the test
    const long long result = NTest::RunModal(dlg, [&](QWidget* w) {
        QWidget* count = NTest::Control(w, IDC_COUNT);
        // The name has the focus at opening, so moving it here gives the first note, "left".
        count->setFocus(Qt::TabFocusReason);
        NTest::PressKey(count, Qt::Key_End);
        NTest::PressKey(count, Qt::Key_Backspace);
        EXPECT_EQ(NTest::TextOf(w, IDC_COUNT), "");
        NTest::TypeText(count, "150");
        NTest::TypeInto(w, IDC_NAME, "zu");
        EXPECT_EQ(boxes.Count(), 0);
        // Worked trace: Backspace empties "5" and the read keeps 5; typing "150" reads 1, 15 and
        // 150 with no range check; the name edit uppercases "zu".
        EXPECT_EQ(dlg.m_notes, (std::vector<std::string>{"left", "read 5", "read 1", "read 15", "read 150", "change Z",
                                                         "change ZU"}))
            << "the empty field left the value as it was";

        // Stored: out of its range, then empty, each refused with the focus on the field.
        boxes.Answer({IDOK, IDOK});
        // Stored, the range check applies and 150 is refused.
        NTest::ClickButton(w, IDOK);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().text, "Geben Sie eine ganze Zahl zwischen 1 und 99 ein.");
        EXPECT_EQ(QApplication::focusWidget(), count);
        // Three backspaces empty "150"; the read at each change brings no box.
        for (int i = 0; i < 3; ++i)
            NTest::PressKey(count, Qt::Key_Backspace);
        ASSERT_EQ(boxes.Count(), 1);
        NTest::ClickButton(w, IDOK);
        // Stored, the empty field is refused with the text for a missing integer, not the range
        // text.
        ASSERT_EQ(boxes.Count(), 2);
        EXPECT_EQ(boxes.Last().text, "Geben Sie eine ganze Zahl ein.");
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), count);
        NTest::TypeText(count, "42");
        NTest::ClickButton(w, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(boxes.Count(), 2);
    EXPECT_EQ(dlg.m_count, 42);
    EXPECT_EQ(dlg.m_name, "ZU");
}

TEST(Dialog, NotificationsTellWhatTheUserDid)
{
    CDemoDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        NTest::TypeInto(w, IDC_NAME, "ab");
        // Text set by the program brings no "change" note, though EN_CHANGE is mapped for the
        // name.
        dlg.SetDlgItemText(IDC_NAME, "SILENT");
        NTest::ClickButton(w, IDC_ACTIVE);
        NTest::ClickButton(w, IDC_THREE);
        auto* combo = NTest::ControlAs<QComboBox>(w, IDC_KIND);
        // A selection made on the widget, as a user makes it, gives one "kind 1" note; the
        // wrapper's SetCurSel(3) after it gives none.
        combo->setCurrentIndex(1);
        Q_EMIT combo->activated(1);
        dlg.m_combo.SetCurSel(3);
        // The row set on the list widget is noted as "list 1"; the wrapper's SetCurSel(0) that
        // follows is not.
        NTest::ControlAs<QListWidget>(w, IDC_LIST)->setCurrentRow(1);
        dlg.m_list.SetCurSel(0);
        NTest::ClickButton(w, IDCANCEL);
    });
    EXPECT_EQ(dlg.m_notes, (std::vector<std::string>{"change A", "change AB", "left", "clicked 1003", "clicked 1006",
                                                     "kind 1", "list 1"}));
}

TEST(Dialog, DisabledDefaultButtonIgnoresEnter)
{
    CDemoDlg dlg;
    const long long result = NTest::RunModal(dlg, [&](QWidget* w) {
        // With OK disabled, Enter must not end the dialog through the default button.
        dlg.GetDlgItem(IDOK)->EnableWindow(FALSE);
        NTest::PressEnter(w);
        EXPECT_TRUE(w->isVisible());
        // Another default button takes Enter.
        dlg.SetDefID(IDC_TEST);
        dlg.m_bEndOnTest = true;
        NTest::PressEnter(w);
    });
    EXPECT_EQ(result, IDC_TEST);
}

TEST(Dialog, ModelessShowsAndHides)
{
    CDemoDlg dlg;
    // Create shows the dialog at once, with no modal loop, so the test drives its widget directly.
    ASSERT_TRUE(dlg.Create());
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_EQ(NTest::TextOf(dlg.GetWidget(), IDC_NAME), "alt");
    NTest::TypeInto(dlg.GetWidget(), IDC_NAME, "neu");
    NTest::ClickButton(dlg.GetWidget(), IDOK);
    // OK stores the data, uppercased to "NEU", and only hides the modeless dialog; the window is
    // destroyed explicitly afterwards.
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_EQ(dlg.m_name, "NEU");
    EXPECT_TRUE(dlg.DestroyWindow());
}

TEST(Dialog, LayoutFitsItsTexts)
{
    CDemoDlg dlg;
    ASSERT_TRUE(dlg.Create());
    QWidget* w = dlg.GetWidget();
    NTest::PumpFor(5);
    NTest::SavePicture(w, "dialog_demo");
    // Every label, box and button shows its whole text, and none lies over another.
    std::vector<QWidget*> shown;
    // Only visible labels, buttons and line edits that have a parent widget are checked.
    for (QWidget* child : w->findChildren<QWidget*>())
        if (child->isVisible() && child->parentWidget() &&
            (qobject_cast<QLabel*>(child) || qobject_cast<QAbstractButton*>(child) || qobject_cast<QLineEdit*>(child)))
        {
            // Line edits stay out of the width check but take part in the overlap check.
            if (!qobject_cast<QLineEdit*>(child))
            {
                EXPECT_GE(child->width(), child->sizeHint().width()) << NPlat::GetWidgetText(child).GetString();
            }
            shown.push_back(child);
        }
    // Each pair once, compared in the dialog's coordinates through mapTo.
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j)
        {
            const QRect a(shown[i]->mapTo(w, QPoint()), shown[i]->size());
            const QRect b(shown[j]->mapTo(w, QPoint()), shown[j]->size());
            EXPECT_FALSE(a.intersects(b))
                << NPlat::GetWidgetText(shown[i]).GetString() << " / " << NPlat::GetWidgetText(shown[j]).GetString();
        }
    dlg.DestroyWindow();
}

// A list, a text of many lines and a grid's place ask for their characters and lines, and may be
// made smaller down to a few of them (what they hold scrolls inside): the window opens at the size
// they ask for as far as its screen has room with the window's frame, and can be made much
// smaller, its texts whole even then.
TEST(Dialog, ListsAskForTheirSizeAndMayBeMadeSmaller)
{
    enum
    {
        IDC_PLACE = 1020,
        IDC_LABEL = 1021,
        IDC_PUSH = 1022,
    };
    using namespace NDlg;
    // The top row asks for more width than a screen has; the bottom row asks for 4 and 2
    // characters for far longer texts, which must still show whole at the smallest size.
    static const CDlgTemplate res{
        501,
        "Listen",
        {Row({Custom(IDC_PLACE, "MFCGrid").Chars(120).Lines(30), List(IDC_LIST).Chars(60).Lines(30),
              Edit(IDC_NOTE, ES_MULTILINE).Chars(80).Lines(30)}),
         Row({Static(IDC_LABEL, "Übertragung der Datenbanktabellen").Chars(4),
              Push(IDC_PUSH, "Übernehmen").Chars(2)})}};
    CDialog dlg(res, nullptr);
    ASSERT_TRUE(dlg.Create());
    QWidget* w = dlg.GetWidget();
    // The sizes below are in average character widths and line spacings of the dialog's font.
    const int nChar = w->fontMetrics().averageCharWidth();
    const struct
    {
        int nId, nChars, nLines;
    } lists[] = {{IDC_PLACE, 120, 30}, {IDC_LIST, 60, 30}, {IDC_NOTE, 80, 30}};
    for (const auto& l : lists)
    {
        QWidget* c = NTest::Control(w, l.nId);
        ASSERT_NE(c, nullptr) << l.nId;
        // Worked: at an average width of 7 pixels, the list's 60 characters ask for 420.
        EXPECT_EQ(c->sizeHint().width(), l.nChars * nChar) << l.nId;
        // Each may shrink to 12 characters wide and 3 lines plus 8 pixels high.
        EXPECT_EQ(c->minimumWidth(), 12 * nChar) << l.nId;
        EXPECT_EQ(c->minimumHeight(), 3 * w->fontMetrics().lineSpacing() + 8) << l.nId;
    }
    NTest::PumpFor(5);
    // The smallest the window can get is the larger of its minimum size and its minimum size hint.
    const QSize smallest = w->minimumSize().expandedTo(w->minimumSizeHint());
    const QRect room = w->screen()->availableGeometry();
    const QSize asked = w->sizeHint();
    // Together the three ask for 260 characters, wider than the screen, so the window must be
    // capped.
    EXPECT_GT(asked.width(), room.width());
    // With no other window to tell the frame beforehand, the window takes the screen's width
    // with its frame once the frame is there.
    EXPECT_TRUE(NTest::PumpUntil([&] { return w->frameGeometry().width() == room.width(); }, 2000))
        << w->frameGeometry().width();
    EXPECT_TRUE(room.contains(w->frameGeometry())) << w->frameGeometry().x() << "," << w->frameGeometry().y();
    // The height is at most what was asked, capped by the screen, unless the minimum is larger.
    EXPECT_LE(w->height(), std::max(std::min(asked.height(), room.height()), smallest.height()));
    // Worked: at 7 pixels per character the bound is 260 × 7 / 2 = 910 pixels.
    EXPECT_LT(smallest.width(), (120 + 60 + 80) * nChar / 2);
    EXPECT_LT(smallest.height(), 30 * w->fontMetrics().lineSpacing() / 2);
    w->resize(smallest);
    NTest::PumpFor(5);
    NTest::SavePicture(w, "dialog_lists_smallest");
    EXPECT_EQ(NTest::ClippedTexts(w), std::vector<std::string>{});
    dlg.DestroyWindow();
}

// Rows given a share of the room grow by it: a window made taller gives the row of share 3 at least
// three times what it gives the row of share 1; without shares the lists grow alike.
TEST(Dialog, RowsShareTheRoomByTheirGrowth)
{
    enum
    {
        IDC_TOP = 1030,
        IDC_BOTTOM = 1031,
    };
    using namespace NDlg;
    static const CDlgTemplate shared{502,
                                     "Anteile",
                                     {Row({Custom(IDC_TOP, "MFCGrid").Chars(20).Lines(5)}).Grow(1),
                                      Row({Custom(IDC_BOTTOM, "MFCGrid").Chars(20).Lines(5)}).Grow(3)}};
    static const CDlgTemplate alike{503,
                                    "Gleich",
                                    {Row({Custom(IDC_TOP, "MFCGrid").Chars(20).Lines(5)}),
                                     Row({Custom(IDC_BOTTOM, "MFCGrid").Chars(20).Lines(5)})}};
    for (const CDlgTemplate* pRes : {&shared, &alike})
    {
        CDialog dlg(*pRes, nullptr);
        ASSERT_TRUE(dlg.Create());
        QWidget* w = dlg.GetWidget();
        NTest::PumpFor(5);
        QWidget* top = NTest::Control(w, IDC_TOP);
        QWidget* bottom = NTest::Control(w, IDC_BOTTOM);
        ASSERT_TRUE(top && bottom);
        const int nTop = top->height(), nBottom = bottom->height();
        // The 400 extra pixels must go wholly to the two grids.
        w->resize(w->width(), w->height() + 400);
        NTest::PumpFor(5);
        const int nTopGrew = top->height() - nTop, nBottomGrew = bottom->height() - nBottom;
        EXPECT_EQ(nTopGrew + nBottomGrew, 400) << pRes->caption;
        if (pRes == &shared)
        {
            EXPECT_GT(nTopGrew, 0);
            // Worked: of 400 pixels, top 100 and bottom 300 just meet this; rounding must not
            // favour the top.
            EXPECT_GE(nBottomGrew, 3 * nTopGrew);
        }
        else
        {
            // Without shares each grid takes about 200, with one pixel of rounding allowed.
            EXPECT_NEAR(nTopGrew, nBottomGrew, 1);
        }
        dlg.DestroyWindow();
    }
}

} // namespace
