// Commissioning against the simulated central unit on a pseudo-terminal with the links as the
// program has them: renames reach them, commissioning orders them and, with the compiler the
// application installs (InbtUpload), uploads the program they compile to.
#pragma once

#include "editors/zntr_tables.h"
#include "link/zntr_hooks.h"
#include "logic/vrkn_card.h"
#include "logic/vrkn_inbt.h"
#include "logic/vrkn_io_services.h"
#include "logic/vrkn_mngr.h"
#include "logic/vrkn_zntr_prg.h"
#include "tests/link/inbt_fixture.h"
#include "tests/logic/symbol_text.h"
#include "tests/support/event_loop.h"

#include <QFile>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace NTest
{

class InbtLinks : public InbtTest
{
  protected:
    void SetUp() override
    {
        InbtTest::SetUp();
        m_pZntr->SetFwPc(1);         // the ring-bus test is offered
        m_pZntr->SetFwBacnetList(0); // no tables after success
        m_prop.m_nVkUnusedOuts = 2;  // an output no link drives is left as it is
        m_pPrevServices = NMldr::GetVrknServices();
        NMldr::SetVrknServices(&m_services);
        m_pInbt.reset();
        SetInbtVrkn(&GetInbtVrknLinks());
        m_pInbt = std::make_unique<CInbtMngr>();
        g_pInbtMngr = m_pInbt.get();
        m_pInbt->AddListener(&m_rec);
    }
    void TearDown() override
    {
        m_pInbt.reset();
        g_pInbtMngr = nullptr;
        NMldr::SetVrknServices(m_pPrevServices);
        InbtTest::TearDown();
    }

    static void StoreLink(const std::string& strName, const std::string& strOut, const std::string& strCondition)
    {
        CVrknCard card;
        card.m_strName = strName.c_str();
        card.m_outs.emplace_back(strOut.c_str(), false);
        card.m_condition = Syms(strCondition);
        int nId = 0;
        ASSERT_TRUE(CVrknMngr().OnMakeCard(&card, &nId));
    }

    CVrknIoServices m_services;
    NMldr::IVrknServices* m_pPrevServices = nullptr;
};

// The same with the compiler installed: commissioning uploads the program the links compile to;
// runs one after the other, with the line and the unit's transfers as they come.
class InbtUpload : public InbtLinks
{
  protected:
    void SetUp() override
    {
        InbtLinks::SetUp();
        m_pZntr->SetFwDispq(1);
        SetZntrVrknPrg(&GetVrknZntrPrg());
    }
    void TearDown() override
    {
        SetZntrVrknPrg(nullptr);
        InbtLinks::TearDown();
    }

    LONG Module(const char* pszTyp, const char* pszSnr, WORD nBus, const char* pszOrt)
    {
        NMldr::CCard card = TypedCard(pszTyp, pszSnr, nBus);
        card.m_strOrt = pszOrt;
        return Make(card);
    }
    bool Ended() const
    {
        const int n = m_pInbt->GetResult();
        return n == CInbtMngr::eResDone || n == CInbtMngr::eResFailed || n == CInbtMngr::eResRingDone;
    }
    // One run of commissioning without its dialog, once the unit's transfers of the last one are
    // over: started, every halt confirmed, until it ends.
    void RunConfirmed()
    {
        ASSERT_TRUE(StepUntil([&] { return m_pZntr->IsTrfAtRest(); }, 600)) << m_sim.TranscriptText();
        m_pInbt->Reset();
        Start();
        ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetStep() == CInbtMngr::eStepWaitUser || Ended(); })) << LogText();
        if (m_pInbt->GetStep() == CInbtMngr::eStepWaitUser)
        {
            m_pInbt->ConfirmMldrChanges();
            ASSERT_TRUE(StepUntil([&] { return Ended(); })) << LogText();
        }
    }
    // The unit's transfers and the line at rest afterwards.
    void Settle()
    {
        StepUntil([&] { return false; }, 100);
        ASSERT_TRUE(StepUntil([&] { return m_pZntr->IsTrfAtRest(); }, 600)) << m_sim.TranscriptText();
    }
    // The link back up as the supervision's ping brings it: a ping every second until the
    // unit answers and the transfers are at rest.
    void LinkBackUp()
    {
        bool bUp = false;
        for (int i = 0; i < 600 && !bUp; ++i)
        {
            PumpFor(5);
            m_clock.AdvanceMs(100);
            m_prot.Pump();
            m_pZntr->OnTimer();
            if (i % 10 == 0 && m_prot.GetLinkUp() != 1)
                m_prot.SendCmd(0);
            bUp = m_prot.GetLinkUp() == 1 && m_pZntr->IsTrfAtRest();
        }
        ASSERT_TRUE(bUp) << m_sim.TranscriptText();
    }
    // The program closed and started again, or a project file opened: new managers, the line as
    // the project opens it.
    void Restart()
    {
        m_pInbt.reset();
        g_pInbtMngr = nullptr;
        m_prot.SetZntr(nullptr);
        m_pZntr.reset();
        m_pMngr = std::make_unique<NMldr::CMngr>();
        g_pMldrMngr = m_pMngr.get();
        m_pZntr = std::make_unique<CZntrMngr>();
        g_pZntrMngr = m_pZntr.get();
        m_prot.SetZntr(m_pZntr.get());
        m_pZntr->SetFwBacnet(1);
        m_pZntr->SetFwSync(0);
        m_pZntr->SetConnected(1);
        m_pZntr->SetFwPc(1);
        m_pZntr->SetFwBacnetList(0);
        m_pZntr->SetFwDispq(1);
        m_pInbt = std::make_unique<CInbtMngr>();
        g_pInbtMngr = m_pInbt.get();
        m_pInbt->AddListener(&m_rec);
    }
    // Another project file opened (made anew when it is missing) in place of the one open.
    void OpenProject(const std::string& strPath)
    {
        m_mngr.Close();
        if (QFile::exists(QString::fromStdString(strPath)))
            m_mngr.Open(strPath.c_str());
        else
            m_mngr.Create(strPath.c_str());
        m_mngr.CheckDb();
        Restart();
    }
    // The unit reports its start on the line: the data synchronisation runs to its end.
    void Synchronise()
    {
        m_prop.m_opt.m_bSynch = TRUE;
        m_pZntr->SetFwSync(1);
        m_nBefore = m_sim.Received().size();
        m_sim.SendRestart();
        ASSERT_TRUE(StepUntil([&] { return m_pZntr->GetSyncState() != 0; }, 100)) << m_sim.TranscriptText();
        ASSERT_TRUE(StepUntil([&] { return m_pZntr->GetSyncState() == 0; }, 3000)) << m_sim.TranscriptText();
        ASSERT_NO_FATAL_FAILURE(Settle()); // its last lines on the line
        ASSERT_THAT(Sent(), ::testing::Contains("synch stop")) << m_sim.TranscriptText();
    }
    // The link editor's "Senden": the program its links compile to, uploaded.
    void LinkEditorSend()
    {
        ASSERT_TRUE(StepUntil([&] { return m_pZntr->IsTrfAtRest(); }, 600)) << m_sim.TranscriptText();
        CVrknMngr().SendToZntr(m_prop);
        StepUntil([&] { return false; }, 50);
        ASSERT_NO_FATAL_FAILURE(Settle());
    }
    static bool Uploaded(const std::vector<std::string>& sent)
    {
        return std::any_of(sent.begin(), sent.end(), [](const std::string& l) { return l.rfind("upload prg", 0) == 0; });
    }
    // What the unit received since m_nBefore.
    std::vector<std::string> Sent() const
    {
        return SentSince(m_nBefore);
    }
    // The lines the unit received from the n-th on.
    std::vector<std::string> SentSince(std::size_t n) const
    {
        const std::vector<std::string> all = m_sim.Received();
        return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(std::min(n, all.size())), all.end());
    }
    // Every display record of the last DISPQ table the unit took that is not empty:
    // "serial@bus:channel words" (only the channels that show something).
    std::string DisplayTableReceived() const
    {
        std::string last;
        bool bAny = false;
        for (std::size_t i = 0; i < m_sim.Blocks().size(); ++i)
            if (m_sim.BlockKinds()[i] == "dispq")
            {
                last = m_sim.Blocks()[i];
                bAny = true;
            }
        if (!bAny)
            return "no table";
        const auto word = [&](std::size_t n) {
            return (static_cast<unsigned>(static_cast<unsigned char>(last[n])) << 8) |
                   static_cast<unsigned char>(last[n + 1]);
        };
        std::string out;
        for (std::size_t r = 0; r + 38 <= last.size() - 2; r += 38)
        {
            const unsigned nSnr = (word(r + 34) << 16) | word(r + 36);
            const unsigned nBus = word(r + 32);
            std::string channels;
            for (std::size_t c = 0; c < 16; ++c)
                if (word(r + 2 * c) != 0)
                    channels += " " + std::to_string(c + 1) + "=" + std::to_string(word(r + 2 * c));
            if (nSnr == 0 && nBus == 0 && channels.empty())
                continue;
            out += std::to_string(nSnr) + "@" + std::to_string(nBus) + ":" + channels + ";";
        }
        return out;
    }
    // The display table uploaded as the module editor's menu does it.
    std::string UploadDisplayTable()
    {
        const std::size_t nBlocks = m_sim.Blocks().size();
        OnMldrUplDispqTable(nullptr);
        EXPECT_TRUE(StepUntil([&] { return m_pZntr->IsTrfAtRest() && m_sim.Blocks().size() > nBlocks; }, 600))
            << m_sim.TranscriptText();
        Settle();
        return DisplayTableReceived();
    }

    std::size_t m_nBefore = 0;
};

} // namespace NTest
