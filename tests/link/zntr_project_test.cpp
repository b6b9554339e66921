// The central-unit manager with the module manager of an open project: the states the unit
// reports reach the stored rows, and the module manager's tables go out through the manager.
#include "link/prot_dp.h"
#include "link/zntr_mngr.h"
#include "platform/base/clock.h"
#include "tests/link/prot_fixture.h"
#include "tests/project/mldr_fixture.h"
#include "tests/support/serial/fake_serial_port.h"
#include "tests/support/zntr/sim_zntr.h"

#include <gmock/gmock.h>

using NTest::CSimZntr;
using ::testing::ElementsAre;

namespace
{
class ZntrProject : public NTest::CMldrFixture
{
  protected:
    void SetUp() override
    {
        CMldrFixture::SetUp();
        ASSERT_TRUE(m_logDir.isValid());
        // The logs are pointed at the temporary directory before the port opens, so communication
        // in this test does not write to the normal log location.
        NTest::PointLogsAt(m_logDir);
        m_port.Open(1);
        m_prot.SetPort(&m_port);
        m_port.SetEventTarget(m_prot.GetSafeHwnd());
        g_pProt = &m_prot;
        g_pMldrMngr = &Mngr();
        m_pZntr = std::make_unique<CZntrMngr>();
        m_prot.SetZntr(m_pZntr.get());
        // Command 0 is answered with PONG, so the link is up before each test. The writes are then
        // cleared, so each test sees only what it sends itself.
        ASSERT_TRUE(m_prot.SendCmd(0));
        m_port.Deliver("PONG\r\n");
        m_port.ClearWrites();

        // The card with serial 0000102 sits at bus position 2. Each I/O gets a name made of its
        // type letter and number, for example T.E1.
        NMldr::CCard card = NTest::TypedCard("Tirl", "0000102", 2);
        for (NMldr::CCard::CIo& io : card.m_arrIo)
            io.m_strBez.Format("T.%c%d", io.m_cTyp, io.m_nNr);
        Make(card);
    }
    void TearDown() override
    {
        // The manager is detached from the protocol before it is destroyed, and the globals are
        // cleared before the base fixture tears down. This way no late line reaches a freed
        // manager.
        m_prot.SetZntr(nullptr);
        m_pZntr.reset();
        g_pMldrMngr = nullptr;
        g_pProt = nullptr;
        NTest::ResetLogs();
        CMldrFixture::TearDown();
    }
    void Answer(const std::string& line)
    {
        m_port.Deliver(line + "\r\n");
    }
    LONG Value(char cTyp, int nNr)
    {
        // Reads the stored value of one I/O row of the card with serial 0000102, picked by type
        // letter and number.
        CDaoRecordset rs(&Db());
        rs.Open(dbOpenSnapshot, "SELECT Value FROM MelderEA WHERE MelderSnr = '0000102' AND Typ = ? AND nr = ?",
                {CString(cTyp), COleVariant(static_cast<LONG>(nNr))});
        return rs.GetFieldValue(0).ToLong();
    }

    NPlat::CFakeClock m_clock;
    NTest::CFakeSerialPort m_port;
    CProt_DP m_prot;
    QTemporaryDir m_logDir;
    std::unique_ptr<CZntrMngr> m_pZntr;
};
} // namespace

TEST_F(ZntrProject, ReportedStatesReachTheStoredRows)
{
    const int n = m_pZntr->ReadMldrIo(2, false);
    // Inputs 0x3 set inputs 1 and 2, and outputs 0x2 set output 2, so inputs 1 and 2 and output 2
    // read 1 and input 3 reads 0 in the stored rows. The change line then clears input 1 alone.
    Answer(CSimZntr::IoAnswer(0x3, 0x2, n));
    EXPECT_EQ(Value('E', 1), 1);
    EXPECT_EQ(Value('E', 2), 1);
    EXPECT_EQ(Value('E', 3), 0);
    EXPECT_EQ(Value('A', 2), 1);
    Answer(CSimZntr::ChangeLine(102, 'E', 2, 1, 0));
    EXPECT_EQ(Value('E', 1), 0);
    EXPECT_EQ(m_pZntr->GetMldr(2)->m_sSerial, "0000102") << "the slots were built from the project first";
}

TEST_F(ZntrProject, StatesOfAPositionWithoutModuleTouchNoRow)
{
    // Markers are the rows without a serial; position 1 lies below the module at 2 but is empty.
    for (int nNr = 1; nNr <= 3; ++nNr)
        Exec("INSERT INTO MelderEA (MelderEAID,MelderSnr,Typ,Bez,Nr,Value) VALUES (?,'','M',?,?,0)",
             {COleVariant(static_cast<LONG>(900 + nNr)), CString(("Mk" + std::to_string(nNr)).c_str()),
              COleVariant(static_cast<LONG>(nNr))});
    const std::string before = Rows("SELECT * FROM MelderEA ORDER BY MelderEAID");
    const int n = m_pZntr->ReadMldrIo(1, false);
    // The answer for position 1 fills that slot's words, but the position has no serial. So no row
    // is written, and the marker rows without a serial are left unchanged as well.
    Answer(CSimZntr::IoAnswer(0xFFFF, 0xFFFF, n));
    EXPECT_EQ(m_pZntr->GetMldr(1)->m_nInputs, 0xFFFFu) << "the answer was taken";
    EXPECT_EQ(Rows("SELECT * FROM MelderEA ORDER BY MelderEAID"), before);
}

TEST_F(ZntrProject, DataWordTableGoesOutWithItsParameters)
{
    m_prop.m_prot.m_nProtId = CPropCard::eProt3964R;
    m_prop.m_prot.m_nSpsDB = 10;
    m_pZntr->SetConnected(1);
    EXPECT_TRUE(Mngr().SendDataWords());
    EXPECT_THAT(Mngr().m_arrVdw, ElementsAre(1));
    EXPECT_EQ(m_pZntr->GetTrfState(), 60);
    // Each OK answers the last command sent. The loop stops once an OK produces no new write,
    // which means the whole table has gone out.
    for (std::size_t nSeen = 0; m_port.Writes().size() > nSeen;)
    {
        nSeen = m_port.Writes().size();
        Answer("OK");
    }
    EXPECT_THAT(m_port.Writes(), ElementsAre("login supervisor dp\r\n", "3964r 10 0 0\r\n", "protocol 3964r\r\n"));
}
