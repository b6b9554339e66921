// The group-link program against the central-unit manager of the program: the words it reads
// are the module slots', and the output it switches goes out as the manager's command line.
#include "framework/logfile.h"
#include "link/prot_dp.h"
#include "link/wrtn_hooks.h"
#include "link/zntr_mngr.h"
#include "maintenance/wrtn_grp_vk_mngr.h"
#include "maintenance/wrtn_grp_vk_prg.h"
#include "platform/base/clock.h"
#include "project/prop_card.h"
#include "tests/maintenance/maint_db.h"
#include "tests/support/serial/fake_serial_port.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

// Fixture that connects a central-unit manager to a fake serial port through the protocol, so
// switched outputs appear as lines written to the port.
class WrtnGrpVkPrgZntr : public NTest::CMaintDb
{
  protected:
    void SetUp() override
    {
        NTest::CMaintDb::SetUp();
        ASSERT_TRUE(m_logDir.isValid());
        // The protocol's log goes to a temporary folder.
        g_logComm.SetDirectory(m_logDir.path().toStdString().c_str());
        m_port.Open(1);
        m_prot.SetPort(&m_port);
        m_port.SetEventTarget(m_prot.GetSafeHwnd());
        g_pProt = &m_prot;
        m_pZntr = std::make_unique<CZntrMngr>();
        g_pZntrMngr = m_pZntr.get();
        m_prot.SetZntr(m_pZntr.get());
        // The first command is answered with PONG, and the port's writes are cleared afterwards,
        // so each test sees only its own lines.
        ASSERT_TRUE(m_prot.SendCmd(0));
        m_port.Deliver("PONG\r\n");
        m_port.ClearWrites();
        m_settings = GetLivePropCard();
        // This value is changed on the live settings and restored in TearDown.
        GetLivePropCard().m_nVkUnusedOuts = 2;
    }
    void TearDown() override
    {
        GetLivePropCard() = m_settings;
        // Taken down in the reverse order of SetUp, with the globals cleared before the base goes.
        m_prot.SetZntr(nullptr);
        m_pZntr.reset();
        g_pProt = nullptr;
        g_logComm.SetDirectory("");
        NTest::CMaintDb::TearDown();
    }

    // The lines written to the port since the last look.
    std::string Sent()
    {
        // Joins the lines written so far and clears them, so each call returns only what is new.
        std::string out;
        for (const std::string& line : m_port.Writes())
            out += line;
        m_port.ClearWrites();
        return out;
    }

    NPlat::CFakeClock m_clock;
    QTemporaryDir m_logDir;
    NTest::CFakeSerialPort m_port;
    CProt_DP m_prot;
    std::unique_ptr<CZntrMngr> m_pZntr;
    CPropCard m_settings;
};

TEST_F(WrtnGrpVkPrgZntr, OutputIsSwitchedThroughTheCentralUnit)
{
    AddModule("0000007", 7);
    AddIo("Tuer", "E", 1, "0000007");
    AddIo("Luefter", "A", 2, "0000007");
    CWrtnGrpVkCard card = GroupLink("L", eWgvKindLink, 1, {{"Luefter", false}}, "Tuer");
    CWrtnGrpVkCard current;
    ASSERT_TRUE(CWrtnGrpVkMngr(&current).OnMakeCard(&card, nullptr));
    CWrtnGrpVkPrg prg;
    ASSERT_TRUE(prg.Build(eWgvKindLink, 1));

    // Sets bus 7's inputs to 0x1 (Tuer on) and its outputs to 0x0, so Luefter, output 2, is to be
    // switched on.
    m_pZntr->SetSlotWords(7, 0x1, 0x0);
    prg.Run();
    // Pumping lets the protocol write the command to the port.
    m_prot.Pump();
    EXPECT_NE(Sent().find("output 7 2 1\r\n"), std::string::npos);

    // Reported as switched: nothing more is sent.
    m_pZntr->SetSlotWords(7, 0x1, 0x2);
    prg.Run();
    m_prot.Pump();
    EXPECT_EQ(Sent().find("output"), std::string::npos);
}

} // namespace
