// The display-channel assignment dialog on a project database, driven through its controls: the
// stored channels shown, another damper chosen from a list and stored, the filter that keeps the
// choices, OK without a change, and a refused store that keeps the dialog open.
#include "editors/ui/flap_status_dlg.h"

#include "tests/editors/zntr_db.h"
#include "tests/support/event_loop.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/ui_input.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

namespace
{

class FlapStatusDlgTest : public NTest::CZntrDb
{
  protected:
    void SetUp() override
    {
        CZntrDb::SetUp();
        AddModule(1, "0000900", "DISPQ", 3);
        AddModule(2, "0000011", "Tirl", 11);
        AddModule(3, "0000012", "Tirlo", 12);
        AddModule(4, "0000013", "Kabo", 13);
        AddModule(5, "0000014", "Duvo", 14);
        Exec("INSERT INTO DISPQ_Zuordnung (Id,DISPQBusNr,DISPQSnr,DISPQ_Channel,MelderSnr,MelderBusNr,MelderEAID,"
             "MelderType,Active) VALUES (1,3,'0000900',1,'0000011',11,1,'Tirl',1)");
    }

    static QComboBox* Combo(QWidget* w, int nChannel)
    {
        return NTest::ControlAs<QComboBox>(w, CFlapStatusDlg::ChannelId(nChannel));
    }
    // Picks the list entry as the user does.
    static void Pick(QWidget* w, int nChannel, const QString& entry)
    {
        QComboBox* combo = Combo(w, nChannel);
        const int i = combo->findText(entry);
        ASSERT_GE(i, 0) << entry.toStdString();
        combo->setCurrentIndex(i);
    }

    std::string Channels()
    {
        return Rows("SELECT DISPQ_Channel,MelderSnr,MelderBusNr,MelderEAID,Active FROM DISPQ_Zuordnung WHERE "
                    "DISPQ_Channel <= 3 ORDER BY DISPQ_Channel");
    }
};

TEST_F(FlapStatusDlgTest, ShowsTheStoredChannelAndStoresAnotherDamper)
{
    CFlapStatusDlg dlg;
    dlg.m_strDispSnr = "0000900";
    dlg.m_nDispBus = 3;
    const long long nResult = NTest::RunModal(dlg, [&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Zuordnung Klappenanzeige QMB/DISPQ D0000900 (BP003)");
        EXPECT_EQ(Combo(w, 1)->currentText(), "0000011  Tirl   (E1,E2)");
        EXPECT_EQ(Combo(w, 2)->currentText(), "");
        EXPECT_EQ(Combo(w, 16)->count(), 4) << "the empty entry, the Tirl and the Tirlo's two dampers";
        EXPECT_EQ(NTest::TextOf(w, CFlapStatusDlg::IDC_GROUP), "Modulauswahl (2)");
        Pick(w, 2, "0000012  Tirlo  (E3,E4)");
        const QString png = NTest::SavePicture(w, "flap_status_dlg");
        EXPECT_GT(QImage(png).width(), 500);
        NTest::ClickButton(w, IDOK);
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(dlg.m_bChanged, 1);
    EXPECT_EQ(Channels(), "1,0000011,11,1,1;2,0000012,12,3,1;3,,0,0,0;");
}

TEST_F(FlapStatusDlgTest, FilterKeepsTheChoicesAndOkWithoutChangeLeavesTheFlag)
{
    CFlapStatusDlg dlg;
    dlg.m_strDispSnr = "0000900";
    dlg.m_nDispBus = 3;
    NTest::RunModal(dlg, [&](QWidget* w) {
        Pick(w, 3, "0000012  Tirlo  (E1,E2)");
        NTest::ClickButton(w, CFlapStatusDlg::IDC_ALL);
        EXPECT_EQ(NTest::TextOf(w, CFlapStatusDlg::IDC_GROUP), "Modulauswahl (4)");
        EXPECT_EQ(Combo(w, 3)->currentText(), "0000012  Tirlo  (E1,E2)") << "the choice stays";
        EXPECT_GE(Combo(w, 4)->findText("0000014  Duvo   (A2)"), 0);
        // Back to the first choice: the same channels as loaded are no change.
        Combo(w, 3)->setCurrentIndex(0);
        NTest::ClickButton(w, IDOK);
    });
    EXPECT_EQ(dlg.m_bChanged, 0);
    EXPECT_EQ(dlg.m_nFilter, NFlap::eFilterAll);
    // The filter is kept for the next run.
    CFlapStatusDlg next;
    EXPECT_EQ(next.m_nFilter, NFlap::eFilterAll);
    next.m_nFilter = NFlap::eFilterDampers;
    NTest::RunModal(next, [&](QWidget* w) {
        NTest::ClickButton(w, CFlapStatusDlg::IDC_ONLY_TIRL);
        NTest::ClickButton(w, IDCANCEL);
    });
}

TEST_F(FlapStatusDlgTest, RefusedStoreKeepsTheDialogOpenWithTheReason)
{
    Exec("CREATE TRIGGER refuse BEFORE UPDATE ON DISPQ_Zuordnung BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
    CFlapStatusDlg dlg;
    dlg.m_strDispSnr = "0000900";
    dlg.m_nDispBus = 3;
    NTest::CMsgBoxAnswerer boxes({IDOK});
    const long long nResult = NTest::RunModal(dlg, [&](QWidget* w) {
        Pick(w, 1, "0000012  Tirlo  (E1,E2)");
        NTest::ClickButton(w, IDOK);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_NE(boxes.Last().text.Find("gesperrt"), -1);
        EXPECT_TRUE(w->isVisible());
        NTest::ClickButton(w, IDCANCEL);
    });
    EXPECT_EQ(nResult, IDCANCEL);
    EXPECT_EQ(dlg.m_bChanged, 0);
    EXPECT_EQ(Channels(), "1,0000011,11,1,1;");
}

// Modules whose serial the unit's tables cannot carry (stored before such serials were refused)
// are not offered: the keys reach the last damper of the list and no other. A text naming one,
// typed by hand, is refused with what is allowed; nothing is stored and the dialog stays open.
TEST_F(FlapStatusDlgTest, ModuleWithASerialTheUnitCannotCarryIsNotOfferedAndRefusedWhenTyped)
{
    AddModule(6, "A1234", "Tirl", 15);
    AddModule(7, "20000000", "Tirl", 16);
    CFlapStatusDlg dlg;
    dlg.m_strDispSnr = "0000900";
    dlg.m_nDispBus = 3;
    NTest::CMsgBoxAnswerer boxes;
    boxes.AnswerAlways(IDOK);
    NTest::RunModal(dlg, [&](QWidget* w) {
        EXPECT_EQ(NTest::TextOf(w, CFlapStatusDlg::IDC_GROUP), "Modulauswahl (2)");
        NTest::ClickButton(w, CFlapStatusDlg::IDC_ALL);
        EXPECT_EQ(NTest::TextOf(w, CFlapStatusDlg::IDC_GROUP), "Modulauswahl (4)");
        QComboBox* combo = Combo(w, 2);
        ASSERT_NE(combo->lineEdit(), nullptr);
        for (int i = 0; i < combo->count(); ++i)
            EXPECT_TRUE(combo->itemText(i).isEmpty() || combo->itemText(i).startsWith("00000"))
                << combo->itemText(i).toStdString();
        // The last entry of the list, reached with the arrow key.
        NTest::Click(combo->lineEdit(), combo->lineEdit()->rect().center());
        while (combo->currentIndex() < combo->count() - 1)
            NTest::PressKey(combo->lineEdit(), Qt::Key_Down);
        EXPECT_EQ(combo->currentText(), "0000014  Duvo   (A2)");
        // Typed by hand: the module not offered, then a text without a serial.
        const struct
        {
            const char* text;
            const char* shown;
        } typed[] = {{"A1234  Tirl   (E1,E2)", "„A1234  Tirl   (E1,E2)“"}, {"Tirl E1", "„Tirl E1“"}};
        for (const auto& t : typed)
        {
            const int nBoxes = boxes.Count();
            NTest::Click(combo->lineEdit(), combo->lineEdit()->rect().center());
            NTest::PressKey(combo->lineEdit(), Qt::Key_A, Qt::ControlModifier);
            NTest::TypeText(combo->lineEdit(), t.text);
            NTest::ClickButton(w, IDOK);
            ASSERT_EQ(boxes.Count(), nBoxes + 1) << t.text;
            EXPECT_STREQ(boxes.Last().text.GetString(),
                         (std::string("Kanal 2: ") + t.shown +
                          "\r\n\nDie Seriennummer muß eine ganze Zahl im Bereich 1 - 9999999 sein (nur "
                          "Ziffern).\r\n\nBitte ein Modul aus der Liste wählen.")
                             .c_str());
            EXPECT_TRUE(w->isVisible());
        }
        NTest::ClickButton(w, IDCANCEL);
    });
    EXPECT_EQ(dlg.m_bChanged, 0);
    EXPECT_EQ(Channels(), "1,0000011,11,1,1;");
}

// The text of a channel's list is a field of one line: Ctrl+V of two lines a spreadsheet put
// on the clipboard takes the first, and OK stores that damper.
TEST_F(FlapStatusDlgTest, PasteIntoAChannelsTextTakesItsFirstLine)
{
    CFlapStatusDlg dlg;
    dlg.m_strDispSnr = "0000900";
    dlg.m_nDispBus = 3;
    NTest::RunModal(dlg, [&](QWidget* w) {
        QLineEdit* text = Combo(w, 2)->lineEdit();
        ASSERT_NE(text, nullptr);
        NTest::Click(text, text->rect().center());
        NTest::PressKey(text, Qt::Key_A, Qt::ControlModifier);
        QGuiApplication::clipboard()->setText("0000012  Tirlo  (E3,E4)\r\n0000011  Tirl   (E1,E2)\r\n");
        NTest::PressKey(text, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(Combo(w, 2)->currentText(), "0000012  Tirlo  (E3,E4)");
        NTest::ClickButton(w, IDOK);
    });
    EXPECT_EQ(Rows("SELECT DISPQ_Channel,MelderSnr,MelderBusNr,MelderEAID,MelderType,Active FROM DISPQ_Zuordnung "
                   "WHERE DISPQ_Channel = 2"),
              "2,0000012,12,3,Tirlo,1;");
}

} // namespace
