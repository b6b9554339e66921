// Monitoring in the running program as the user meets it: switched on at the start of a new
// project and from the menu, the unit's lines in the message list, the state display against the
// message list, the plant state taken as nominal with button 107, and the module information.
#include "app/core/login.h"
#include "app/ui/mainfrm.h"
#include "app/ui/mainres.h"
#include "app/ui/tvxdoc.h"
#include "app/ui/tvxview.h"
#include "framework/dbmanager.h"
#include "link/wchn_mngr.h"
#include "link/zntr_mngr.h"
#include "project/mldr_mngr.h"
#include "tests/app/ui/tvxapp_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/serial/fake_serial_port.h"
#include "tests/support/ui/dialog_driver.h"

#include <QDir>
#include <QFile>
#include <QWidget>

using namespace NTest;

namespace
{

class TvxAppWchn : public CTvxAppTest
{
  protected:
    void SetUp() override
    {
        CTvxAppTest::SetUp();
        ASSERT_TRUE(Start());
        if (!m_pFakePort->IsOpen())
            m_pFakePort->Open(1);
        // A new project switches monitoring on by itself (its setting is on).
        ASSERT_TRUE(PumpUntil([] { return TvxApp()->g_bWchnOn != FALSE; }, 3000));
    }

    // Modules of the type "Kabo" at bus positions 1..n, serials "000000<n>", "Raum <n>".
    void AddModules(int n)
    {
        for (int nBus = 1; nBus <= n; ++nBus)
        {
            NMldr::CCard card;
            card.m_strTyp = "Kabo";
            card.m_strSnr.Format("%07d", nBus);
            card.m_strOrt.Format("Raum %d", nBus);
            card.m_strGruppe = "EG";
            card.m_nBus = static_cast<WORD>(nBus);
            card.m_nNorm = 1;
            NMldr::CMngr::FitIoToType(card);
            for (NMldr::CCard::CIo& io : card.m_arrIo)
                io.m_strBez.Format("%s.%c%d", card.m_strSnr.GetString(), io.m_cTyp, io.m_nNr);
            LONG id = 0;
            ASSERT_TRUE(g_pMldrMngr->OnMakeCard(&card, &id));
            g_pMldrMngr->OnCloseCard();
        }
        g_pWchnMngr->OnLoadMldr();
    }
    // The unit reports a module's actual words.
    void Report(int nBus, DWORD nInputs, DWORD nOutputs)
    {
        CZntrMngr::CMldrSlot& slot = *g_pZntrMngr->GetMldr(nBus);
        slot.m_bPresent = 1;
        slot.m_nInputs = nInputs;
        slot.m_nOutputs = nOutputs;
        m_app->TakeSlotState(nBus);
    }
    // Every module reports each of its inputs and outputs away from its nominal state; the
    // deviations summed.
    int DeviateAll()
    {
        for (int nBus = 1; nBus <= g_pWchnMngr->GetMaxBus(); ++nBus)
            if (const CWchnStateRec* pRec = g_pWchnMngr->GetStateRec(nBus))
                Report(nBus, ~pRec->m_nSollInputs, ~pRec->m_nSollOutputs);
        g_pWchnMngr->GetPlantState();
        return g_pWchnMngr->GetDeviations();
    }
    bool MenuChecked(UINT nID)
    {
        CMenu* popup = OpenPopupOf(nID);
        return popup && (popup->GetMenuState(nID, MF_BYCOMMAND) & MF_CHECKED) != 0;
    }
    QString Status()
    {
        return QString::fromUtf8(View()->m_stStatus.GetWindowText().GetString());
    }
    void StateView(bool bOn)
    {
        m_app->m_propCard.m_opt.m_bStateView = bOn ? TRUE : FALSE;
    }
    bool Shown(CWnd& wnd)
    {
        return wnd.GetWidget() && wnd.GetWidget()->isVisible();
    }
};

TEST_F(TvxAppWchn, SwitchedOnAtTheStartAndOffAndOnFromTheMenu)
{
    EXPECT_EQ(Status(), " Der Bus wird überwacht...");
    EXPECT_TRUE(MenuChecked(ID_WCHN));
    EXPECT_NE(View()->m_nTimerWchn, 0u);
    EXPECT_TRUE(Shown(View()->m_chkAutoScroll));
    EXPECT_TRUE(UserInfoLog().contains("Überwachungsmodus aktiviert..."));

    Choose(ID_WCHN);
    EXPECT_FALSE(m_app->g_bWchnOn);
    EXPECT_EQ(Status(), " Überwachung ausgeschaltet !");
    EXPECT_FALSE(MenuChecked(ID_WCHN));
    EXPECT_EQ(View()->m_nTimerWchn, 0u);
    EXPECT_FALSE(Shown(View()->m_chkAutoScroll));
    EXPECT_TRUE(UserInfoLog().contains("Überwachungsmodus beendet..."));

    // Without a project it cannot be switched on, not even by a stray command.
    m_app->CloseProject();
    EXPECT_FALSE(MenuEnabled(ID_WCHN));
    View()->SendMessage(WM_COMMAND, ID_WCHN, 0);
    EXPECT_FALSE(m_app->g_bWchnOn);
}

TEST_F(TvxAppWchn, LogFolderThatCannotBeMadeLeavesMonitoringOff)
{
    Choose(ID_WCHN);
    ASSERT_FALSE(m_app->g_bWchnOn);
    // The daily log goes to the folder "<program folder>/TVX/log": a file of that name blocks it.
    m_app->m_propCard.m_wchn.m_bLogFile = TRUE;
    const QString logDir = Home("TVX/log");
    QDir(logDir).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(Home("TVX")));
    QFile blocker(logDir);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Choose(ID_WCHN);
    EXPECT_FALSE(m_app->g_bWchnOn);
    EXPECT_EQ(Status(), " Logdatei kann nicht geöffnet werden.");
    EXPECT_FALSE(MenuChecked(ID_WCHN));
    EXPECT_EQ(View()->m_nTimerWchn, 0u);

    QFile::remove(logDir);
    Choose(ID_WCHN);
    EXPECT_TRUE(m_app->g_bWchnOn);
    EXPECT_EQ(Status(), " Der Bus wird überwacht...");
}

TEST_F(TvxAppWchn, LinesOfTheUnitReachTheMessageListAndScrollIt)
{
    AddModules(1);
    CGrid& grid = View()->m_grid;
    const int rowsBefore = grid.GetRowCount();
    m_pFakePort->Deliver("SN 0000001: E001.1=1\r\n");
    ASSERT_TRUE(PumpUntil([&] { return grid.GetRowCount() > rowsBefore; }, 3000));
    const int row = grid.GetRowCount() - 1;
    EXPECT_STREQ(grid.GetCellTextById(row, CWchnRow::eColOrt).GetString(), "Raum 1");
    EXPECT_STREQ(grid.GetCellTextById(row, CWchnRow::eColGruppe).GetString(), "EG");

    // The check box "Automatisches Blättern" is the document's switch.
    CTvxDoc* pDoc = View()->GetDocument();
    ASSERT_TRUE(pDoc->m_bAutoScroll);
    ClickButton(View()->GetWidget(), IDC_AUTOSCROLL);
    EXPECT_FALSE(pDoc->m_bAutoScroll);
    ClickButton(View()->GetWidget(), IDC_AUTOSCROLL);
    EXPECT_TRUE(pDoc->m_bAutoScroll);

    // Monitoring off: the lines are not shown.
    Choose(ID_WCHN);
    const int rowsOff = grid.GetRowCount();
    m_pFakePort->Deliver("SN 0000001: E001.1=0\r\n");
    PumpFor(300);
    EXPECT_EQ(grid.GetRowCount(), rowsOff);
}

// A change line names its module by serial and by bus position. Where the unit reports a module
// at another position than the project holds it (moved, swapped), the message list and the state
// display speak of no module of the project; a line whose module the project holds there speaks
// of it in both.
TEST_F(TvxAppWchn, ChangeLineOfAModuleAtAnotherPositionNamesNoModule)
{
    AddModules(7);
    StateView(true);
    CGrid& grid = View()->m_grid;
    struct
    {
        const char* line;
        const char* meldung;
        const char* ort;
        int nBus;      // the box that lights (0: none)
        DWORD nInputs; // its inputs afterwards
    } const cases[] = {
        {"SN 0000005: E007.01=1", "SN 0000005: E007.01=1", "", 0, 0},
        {"SN 0000007: E005.01=1", "SN 0000007: E005.01=1", "", 0, 0},
        {"SN 0000007: E007.01=1", "0000007.E1", "Raum 7", 7, 0x1},
        {"SN 0000005: E005.02=1", "0000005.E2", "Raum 5", 5, 0x2},
        {"SN 0000009: E007.01=0", "SN 0000009: E007.01=0", "", 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        const DWORD nIn5 = g_pWchnMngr->GetStateRec(5)->m_nInputs;
        const DWORD nIn7 = g_pWchnMngr->GetStateRec(7)->m_nInputs;
        const int nRows = grid.GetRowCount();
        m_pFakePort->Deliver(std::string(c.line) + "\r\n");
        ASSERT_TRUE(PumpUntil([&] { return grid.GetRowCount() > nRows; }, 3000));
        const int nRow = grid.GetRowCount() - 1;
        EXPECT_EQ(grid.GetCellTextById(nRow, CWchnRow::eColMeldung), c.meldung);
        EXPECT_EQ(grid.GetCellTextById(nRow, CWchnRow::eColOrt), c.ort);
        EXPECT_EQ(g_pWchnMngr->GetStateRec(5)->m_nInputs, c.nBus == 5 ? c.nInputs : nIn5);
        EXPECT_EQ(g_pWchnMngr->GetStateRec(7)->m_nInputs, c.nBus == 7 ? c.nInputs : nIn7);
    }
    Choose(ID_SHOW_STATE);
    PumpFor(300);
    SavePicture(Frame()->GetWidget(), "main_window_state_moved_module");
}

TEST_F(TvxAppWchn, StateDisplayAndMessageListTakeTurns)
{
    AddModules(3);
    CTvxView* pView = View();
    StateView(false);
    EXPECT_FALSE(MenuEnabled(ID_SHOW_STATE)) << "only with the setting Opt_StateView";
    pView->SendMessage(WM_COMMAND, ID_SHOW_STATE, 0);
    EXPECT_FALSE(pView->m_bStateMode);

    StateView(true);
    ASSERT_TRUE(MenuEnabled(ID_SHOW_STATE));
    Choose(ID_SHOW_STATE);
    ASSERT_TRUE(pView->m_bStateMode);
    EXPECT_TRUE(Shown(pView->m_stateCtrl));
    EXPECT_FALSE(Shown(pView->m_grid));
    EXPECT_FALSE(Shown(pView->m_chkAutoScroll));
    EXPECT_EQ(pView->m_stateCtrl.GetMldrCount(), 3);
    EXPECT_TRUE(MenuChecked(ID_SHOW_STATE));
    EXPECT_FALSE(MenuChecked(ID_SHOW_PROTOCOL));
    CRect rcView;
    pView->GetClientRect(&rcView);
    const QRect rcCtrl = pView->m_stateCtrl.GetWidget()->geometry();
    EXPECT_EQ(rcCtrl, QRect(5, 180, rcView.Width() - 10, rcView.Height() - 185));

    Choose(ID_SHOW_PROTOCOL);
    EXPECT_FALSE(pView->m_bStateMode);
    EXPECT_TRUE(Shown(pView->m_grid));
    EXPECT_FALSE(Shown(pView->m_stateCtrl));
    EXPECT_TRUE(MenuChecked(ID_SHOW_PROTOCOL));

    // The setting switched off while the state display shows: back to the message list.
    Choose(ID_SHOW_STATE);
    ASSERT_TRUE(pView->m_bStateMode);
    StateView(false);
    EXPECT_FALSE(MenuEnabled(ID_SHOW_STATE));
    EXPECT_FALSE(pView->m_bStateMode);
    EXPECT_TRUE(Shown(pView->m_grid));
}

TEST_F(TvxAppWchn, TickShowsThePlantStateAndEnablesTakingIt)
{
    AddModules(16);
    StateView(true);
    Choose(ID_SHOW_STATE);
    g_pZntrMngr->SetConnected(1);
    for (int nBus = 1; nBus <= 16; ++nBus)
        Report(nBus, g_pWchnMngr->GetStateRec(nBus)->m_nSollInputs, g_pWchnMngr->GetStateRec(nBus)->m_nSollOutputs);
    CTvxView* pView = View();
    ASSERT_TRUE(PumpUntil([&] { return pView->m_plantLine.m_nState == 1; }, 3000)) << "all modules in order";
    EXPECT_FALSE(pView->m_btnParam.IsWindowEnabled());

    // Many deviations after a poll pass: button 107 may take the plant state.
    ASSERT_GT(DeviateAll(), 30);
    g_pZntrMngr->SetPollPasses(1);
    EXPECT_TRUE(PumpUntil([&] { return pView->m_btnParam.IsWindowEnabled() != FALSE; }, 3000));
    // The line shows the state on the view's next tick, which may come after the button's.
    EXPECT_TRUE(PumpUntil([&] { return pView->m_plantLine.m_nState == -1; }, 3000)) << pView->m_plantLine.m_nState;

    // Monitoring off: the button is disabled when the page is laid out again.
    Choose(ID_WCHN);
    pView->LayoutButtons();
    EXPECT_FALSE(pView->m_btnParam.IsWindowEnabled());
    Choose(ID_WCHN);

    // The connection lost: the plant state is not read.
    g_pZntrMngr->SetConnected(0);
    EXPECT_TRUE(PumpUntil([&] { return pView->m_plantLine.m_nState == CPlantStateLine::STATE_NOT_READ; }, 3000));
}

TEST_F(TvxAppWchn, ButtonTakesThePlantStateAsNominalOnlyWhenConfirmed)
{
    AddModules(16);
    StateView(true);
    Choose(ID_SHOW_STATE);
    ASSERT_GT(DeviateAll(), 30);
    const CWchnStateRec* pRec = g_pWchnMngr->GetStateRec(1);
    const DWORD actual = pRec->m_nInputs;
    const DWORD sollBefore = pRec->m_nSollInputs;
    ASSERT_NE(sollBefore, actual);
    const auto click = [&] { View()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BTN_PARAM, BN_CLICKED), 0); };

    {
        // Before a poll pass the button is disabled: a click sent past it does nothing.
        CMsgBoxAnswerer none;
        click();
        EXPECT_EQ(none.Count(), 0);
    }
    g_pZntrMngr->SetPollPasses(1);
    {
        CMsgBoxAnswerer no({IDNO});
        click();
        ASSERT_EQ(no.Count(), 1);
        EXPECT_STREQ(no.Last().text.GetString(),
                     "Möchten Sie den aktuellen Anlagenzustand\nals Standardzustand übernehmen ?\r\n");
    }
    EXPECT_EQ(g_pWchnMngr->GetStateRec(1)->m_nSollInputs, sollBefore);
    EXPECT_FALSE(UserInfoLog().contains("als Sollzustand übernehmen"));

    {
        CMsgBoxAnswerer yes({IDYES});
        click();
        ASSERT_EQ(yes.Count(), 1);
    }
    EXPECT_EQ(g_pWchnMngr->GetStateRec(1)->m_nSollInputs, actual);
    EXPECT_EQ(g_pWchnMngr->GetDeviations(), 0);
    // The state display stored the project's actual values as the normal states.
    EXPECT_TRUE(UserInfoLog().contains("Zustandaanzeige: aktuellen Anlagenzustand als Sollzustand übernehmen..."));
}

// The database refuses the nominal states: the plant stays shown as it was.
TEST_F(TvxAppWchn, ButtonWithTheStoreRefusedLeavesThePlantAsItWas)
{
    AddModules(16);
    StateView(true);
    Choose(ID_SHOW_STATE);
    ASSERT_GT(DeviateAll(), 30);
    const DWORD sollBefore = g_pWchnMngr->GetStateRec(1)->m_nSollInputs;
    const int nDeviations = g_pWchnMngr->GetDeviations();
    g_pZntrMngr->SetPollPasses(1);
    ASSERT_TRUE(g_pDbManager->Execute(
        "CREATE TRIGGER refuse BEFORE UPDATE ON MelderEA BEGIN SELECT RAISE(ABORT, 'locked'); END", FALSE));
    {
        CMsgBoxAnswerer boxes({IDYES, IDOK}); // the question, the database's refusal
        View()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BTN_PARAM, BN_CLICKED), 0);
        EXPECT_EQ(boxes.Count(), 2);
    }
    EXPECT_EQ(g_pWchnMngr->GetStateRec(1)->m_nSollInputs, sollBefore);
    EXPECT_EQ(g_pWchnMngr->GetDeviations(), nDeviations);
}

TEST_F(TvxAppWchn, ModuleInformationOpensForTheModuleOfTheNotice)
{
    AddModules(2);
    Report(2, 0x11, 0x2);
    CString serial;
    DWORD inputs = 0;
    DWORD outputs = 0;
    m_app->Windows().mldrInfoDlg = [&](HWND, const CString& s, DWORD i, DWORD o) {
        serial = s;
        inputs = i;
        outputs = o;
    };
    g_pWchnMngr->ShowMldrInfo(2);
    EXPECT_STREQ(serial.GetString(), "0000002");
    EXPECT_EQ(inputs, 0x11u);
    EXPECT_EQ(outputs, 0x2u);
}

TEST_F(TvxAppWchn, TheProgramsModuleInformationShowsTheModuleOfTheNotice)
{
    AddModules(2);
    Report(2, 0x1, 0x0);
    g_pZntrMngr->GetMldr(2)->m_bAnswered = 1;
    QString caption;
    QString serial;
    QString location;
    DriveNextModal([&](QWidget* w) {
        caption = w->windowTitle();
        serial = TextOf(w, 1132);
        location = TextOf(w, 1133);
        ClickButton(w, IDOK);
    });
    g_pWchnMngr->ShowMldrInfo(2);
    EXPECT_EQ(caption, "Melder - Information");
    EXPECT_EQ(serial, "0000002");
    EXPECT_EQ(location, "Raum 2");
    // Closed: the unit's words of the module are read again.
    EXPECT_EQ(g_pZntrMngr->GetMldr(2)->m_bAnswered, 0);
}

TEST_F(TvxAppWchn, PicturesOfTheMainWindowWithMonitoring)
{
    AddModules(12);
    for (int nBus = 1; nBus <= 12; ++nBus)
        Report(nBus, 0, 0);
    g_pZntrMngr->SetConnected(1);
    for (const char* line : {"SN 0000001: A001.2=1", "SN 0000003: E001.1=1", "SN 0000001: A001.2=0"})
        m_pFakePort->Deliver(std::string(line) + "\r\n");
    PumpFor(900);
    SavePicture(Frame()->GetWidget(), "main_window_monitoring");

    StateView(true);
    Choose(ID_SHOW_STATE);
    PumpFor(900);
    SavePicture(Frame()->GetWidget(), "main_window_state_display");
}

} // namespace
