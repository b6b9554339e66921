// Monitoring through a whole session of the program against the simulated central unit on a
// pseudo-terminal: the connection (ping, firmware version, whoami, external access, signature),
// the I/O identifiers in 512-byte blocks and the links sent to the unit, the modules polled. The
// message list shows the unit's own messages and none of its answers to the program's requests.
#include "app/ui/mainres.h"
#include "app/ui/tvxdoc.h"
#include "app/ui/tvxview.h"
#include "editors/ui/mldr_dlg.h"
#include "framework/dbmanager.h"
#include "link/wchn_hooks.h"
#include "link/wchn_mngr.h"
#include "link/zntr_mngr.h"
#include "logic/ui/vrkn_dlg.h"
#include "logic/vrkn_send.h"
#include "platform/db/daodatabase.h"
#include "project/mldr_mngr.h"
#include "tests/app/ui/tvxapp_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/filedlg_answerer.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/zntr/sim_zntr.h"

#include <QWidget>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace NTest;

namespace
{

class TvxAppWchnUnit : public CTvxAppTest
{
  protected:
    void SetUp() override
    {
        CTvxAppTest::SetUp();
        ASSERT_TRUE(m_sim.IsOk());
        // A unit that answers in its own words: the user, a signature of digits, the prompt
        // for a block.
        m_sim.SetVersion("5.0.40"); // the identifiers go in 512-byte blocks
        m_sim.SetWhoami("guest");
        m_sim.SetSignature("4800123");
        m_sim.SetBlockPrompt(true);
        for (int nBus : {1, 2})
            m_sim.SetModule(nBus, nBus, "DUVO");
    }

    // The project's modules as on the unit's bus.
    static void AddModules()
    {
        for (int nBus : {1, 2})
        {
            NMldr::CCard card;
            card.m_strTyp = "Duvo";
            card.m_strSnr.Format("%07d", nBus);
            card.m_strOrt.Format("Technikzentrale Untergeschoss Raum %d", nBus);
            card.m_nBus = static_cast<WORD>(nBus);
            NMldr::CMngr::FitIoToType(card);
            for (NMldr::CCard::CIo& io : card.m_arrIo)
                io.m_strBez.Format("ZULUFT-%d-%c%02d", nBus, io.m_cTyp, io.m_nNr);
            LONG nId = 0;
            ASSERT_TRUE(g_pMldrMngr->OnMakeCard(&card, &nId));
            g_pMldrMngr->OnCloseCard();
        }
        g_pWchnMngr->OnLoadMldr();
    }

    // Runs the window the menu command opens with the driver inside it.
    void RunFromMenu(UINT nID, const std::function<void(QWidget*)>& drive)
    {
        bool bDone = false;
        DriveNextModal([&](QWidget* w) {
            drive(w);
            bDone = true;
        });
        Choose(nID);
        ASSERT_TRUE(PumpUntil([&] { return bDone; }, 60000));
        PumpFor(50);
    }

    // Every text the message list shows.
    std::vector<std::string> ListTexts() const
    {
        std::vector<std::string> texts;
        const CGrid& grid = View()->m_grid;
        for (int r = 1; r < grid.GetRowCount(); ++r)
            for (int nCol : {CWchnRow::eColMeldung, CWchnRow::eColIntCode})
                if (const CString s = grid.GetCellTextById(r, nCol); !s.IsEmpty())
                    texts.push_back(s.Str());
        return texts;
    }
    bool Listed(const std::string& text) const
    {
        const std::vector<std::string> texts = ListTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    CSimZntr m_sim{1};
};

} // namespace

TEST_F(TvxAppWchnUnit, MessageListShowsTheUnitsMessagesNotItsAnswers)
{
    ASSERT_TRUE(Start("ADMIN", INITIAL_PASSWORD, true));
    CTvxDoc* pDoc = View()->GetDocument();
    ASSERT_TRUE(PumpUntil(
        [&] { return pDoc->m_nLinkState == CTvxDoc::eLinkUp && g_pZntrMngr->IsConnected() && m_app->g_bWchnOn; },
        15000))
        << m_sim.TranscriptText();
    ASSERT_TRUE(PumpUntil(
        [] {
            return g_pZntrMngr->GetFwVersion() == 50040 && g_pZntrMngr->GetWhoami() == "guest" &&
                   g_pZntrMngr->GetSignature() == "4800123";
        },
        20000))
        << m_sim.TranscriptText();
    AddModules();

    // The identifiers from the module editor, in blocks the unit prompts for; their listing
    // goes into a file.
    const std::size_t nBlocks = m_sim.Blocks().size();
    CFileDlgAnswerer files;
    files.AnswerPath(Home("iolist.txt").toUtf8().constData());
    RunFromMenu(ID_MLDR, [&](QWidget* w) {
        EXPECT_TRUE(ChooseMenuItem(w, CMldrDlg::ID_SEND_EAKENNUNG));
        EXPECT_TRUE(PumpUntil(
            [&] {
                const std::vector<std::string> in = m_sim.Received();
                return std::any_of(in.begin(), in.end(),
                                   [](const std::string& l) { return l.rfind("upblock iolist1", 0) == 0; }) &&
                       g_pZntrMngr->GetTrfState() == 1;
            },
            60000))
            << m_sim.TranscriptText();
        PressEscape(w);
    });
    ASSERT_GT(m_sim.Blocks().size(), nBlocks);
    ASSERT_EQ(m_sim.BlockKinds().back(), "upblock") << m_sim.TranscriptText();

    // The links from the link editor.
    CDaoDatabase& db = *g_pDbManager->GetDatabase();
    db.Execute("INSERT INTO vkF_Vrkn (vk_Id,vk_Kn,vk_Disabled,vk_Order,vk_Delay) VALUES (1,'Zuluft',0,0,0)");
    db.Execute("INSERT INTO vkoF_VrknAusg (vko_VkId,vko_OutKn,vko_Not) VALUES (1,'ZULUFT-1-A01',0)");
    db.Execute("INSERT INTO vksF_VrknStack (vks_VkId,vks_Ix,vks_ItTyp,vks_ItVal,vks_Not) "
               "VALUES (1,1,5,'ZULUFT-2-E01',0)");
    RunFromMenu(ID_VRKN, [&](QWidget* w) {
        EXPECT_TRUE(ChooseMenuItem(w, CVrknDlg::ID_VRKN_SEND));
        EXPECT_TRUE(PumpUntil([] { return !GetVrknZntrLink().IsVrknUploadRunning(); }, 60000))
            << m_sim.TranscriptText();
        PressEscape(w);
    });
    ASSERT_EQ(m_sim.BlockKinds().back(), "prg") << m_sim.TranscriptText();
    ASSERT_TRUE(PumpUntil([&] { return m_app->g_bWchnOn != FALSE; }, 10000)) << "monitoring back after the send";

    // The modules polled, then a message of the unit's own.
    const std::size_t nPolls = m_sim.Received().size();
    ASSERT_TRUE(PumpUntil(
        [&] {
            const std::vector<std::string> in = m_sim.Received();
            return std::any_of(in.begin() + static_cast<std::ptrdiff_t>(nPolls), in.end(),
                               [](const std::string& l) { return l.find("] io 2") != std::string::npos; });
        },
        30000))
        << m_sim.TranscriptText();
    const std::string message = CSimZntr::ChangeLine(2, 'E', 2, 1, 1);
    m_sim.SendLine(message);
    ASSERT_TRUE(PumpUntil([&] { return Listed("ZULUFT-2-E01"); }, 10000)) << m_sim.TranscriptText();

    std::set<std::string> answers;
    for (const CSimZntr::CEntry& e : m_sim.Transcript())
        if (e.dir == '<' && e.text != message)
            answers.insert(e.text);
    for (const char* pszAnswer : {"guest", "4800123", "upblock 1: waiting for 514 bytes"})
        EXPECT_EQ(answers.count(pszAnswer), 1U) << "the unit said " << pszAnswer;
    for (const std::string& text : ListTexts())
        EXPECT_EQ(answers.count(text), 0U) << "an answer in the message list: " << text;
}
