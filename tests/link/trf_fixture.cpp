/*
 * CFakeUnit reads the fake port's writes in order, treating each as a line unless a block was
 * announced, and answers through the same port. TrfTest wires the manager to the recording view,
 * module data and link program, sets the information steps so no information pass interferes,
 * brings the link up and sets the firmware. Tick advances the fake clock, pumps the engine, then
 * steps the manager, polling the unit after each so every write is answered within the tick; state
 * changes are recorded as they happen.
 */
#include "tests/link/trf_fixture.h"

#include "tests/support/zntr/sim_zntr.h"

#include <cstdlib>

namespace NTest
{

void CFakeUnit::Poll()
{
    // The size is read again on each pass, so writes made while answering are handled in the same
    // call.
    while (m_nSeen < m_port.Writes().size())
    {
        const std::string w = m_port.Writes()[m_nSeen++];
        // While a block is owed, every write counts toward it, newlines or not; the min keeps the
        // count from wrapping when a write overruns, e.g. 514 left and a 600-byte write leaves 0.
        if (m_nBlockLeft > 0)
        {
            m_block += w;
            m_nBlockLeft -= std::min(m_nBlockLeft, w.size());
            if (m_nBlockLeft > 0)
                continue;
            m_blocks.push_back(m_block);
            m_blockOk.push_back(CSimZntr::BlockCrcOk(m_block));
            m_block.clear();
            std::vector<std::string> answer{m_blockOk.back() ? "CRC OK" : "CRC ERR"};
            // A scripted answer takes precedence over both the CRC verdict and silence; silence
            // drops only the default answer.
            if (!m_blockAnswers.empty())
            {
                answer = m_blockAnswers.front();
                m_blockAnswers.pop_front();
            }
            else if (m_bSilentBlocks || m_bSilent)
                answer.clear();
            for (const std::string& a : answer)
                m_port.Deliver(a + "\r\n");
            continue;
        }
        std::string line = w;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        m_lines.push_back(line);
        const std::vector<std::string> words = CSimZntr::Words(line);
        // "upload x 300" announces 300 bytes; "upblock k" always announces 514.
        if (words.size() == 3 && words[0] == "upload")
            m_nBlockLeft = std::stoul(words[2]);
        else if (words.size() == 2 && words[0] == "upblock")
            m_nBlockLeft = 514;
        const auto it = m_answers.find(line);
        // The line is recorded and its block counted before the silence check, so a silent unit
        // still takes in blocks.
        if (m_bSilent)
            continue;
        if (it != m_answers.end())
        {
            for (const std::string& a : it->second)
                m_port.Deliver(a + "\r\n");
        }
        else if (line == "ping")
            m_port.Deliver("PONG\r\n");
        else if (line == "version")
            m_port.Deliver(m_sVersion + "\r\n");
        else if (words.size() == 3 && (words[1] == "io" || words[1] == "update") && words[0].front() == '[')
            m_port.Deliver(CSimZntr::IoAnswer(0, 0, std::atoi(words[0].c_str() + 1)) + "\r\n");
        else
            m_port.Deliver("OK\r\n");
    }
}

void TrfTest::SetUp()
{
    ZntrTest::SetUp();
    m_zntr.SetView(&m_view);
    m_zntr.SetMldrData(&m_data);
    SetZntrVrknPrg(&m_prg);
    // The connection information is read: no information pass gets into the way.
    m_zntr.SetInfoStep(3);
    m_zntr.SetInfoWait(1000000);
    m_zntr.SetZntrSteps(0x1001);
    LinkUp();
    Firmware("5.0.27");
}

void TrfTest::TearDown()
{
    SetZntrVrknPrg(nullptr);
    ZntrTest::TearDown();
}

void TrfTest::Firmware(const char* pszVersion)
{
    m_unit.m_sVersion = pszVersion;
    // A single Poll follows, so the checks need the version answer taken without any Tick.
    ASSERT_TRUE(m_zntr.AskFwVersion());
    m_unit.Poll();
    ASSERT_NE(m_zntr.GetFwVersion(), 0);
    ASSERT_EQ(m_zntr.GetFwVersionText(), CString(pszVersion));
}

void TrfTest::Tick()
{
    m_clock.AdvanceMs(200);
    m_prot.Pump();
    // The first Poll answers what the pump wrote, the second what the manager's step wrote; those
    // answers are read by the next tick's pump.
    m_unit.Poll();
    m_zntr.OnTimer();
    m_unit.Poll();
    // Only changes are kept: states 1, 1, 2, 2, 1 are recorded as 1, 2, 1.
    if (m_states.empty() || m_states.back() != m_zntr.GetTrfState())
        m_states.push_back(m_zntr.GetTrfState());
}

bool TrfTest::RunUntil(const std::function<bool()>& cond, int nMax)
{
    // The condition is checked before each tick, so at most nMax ticks run and the last result
    // decides.
    for (int i = 0; i < nMax; ++i)
    {
        if (cond())
            return true;
        Tick();
    }
    return cond();
}

bool TrfTest::RunToRest(int nMax)
{
    // One tick first, so a transfer just requested can leave rest before the wait for rest begins.
    Tick();
    return RunUntil([&] { return m_zntr.GetTrfState() == ZNTR_MNGR_STATE_IDLE; }, nMax);
}

void TrfTest::PutTable(unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        m_zntr.GetTransferBuf()[i] = static_cast<BYTE>(i * 7 + 3);
}

void TrfTest::ExpectAtRest()
{
    EXPECT_EQ(m_zntr.GetTransfer(), 0);
    const std::size_t nBlocks = m_unit.m_blocks.size();
    // 50 ticks are 10 fake seconds in which no block may arrive.
    for (int i = 0; i < 50; ++i)
        Tick();
    EXPECT_EQ(m_unit.m_blocks.size(), nBlocks);
    EXPECT_EQ(m_zntr.GetTrfState(), ZNTR_MNGR_STATE_IDLE);
}

std::string TrfTest::WithCrc(std::vector<BYTE> bytes)
{
    const std::uint16_t crc =
        CSimZntr::Crc16(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    bytes.push_back(static_cast<BYTE>(crc & 0xFF));
    bytes.push_back(static_cast<BYTE>(crc >> 8));
    return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> TrfTest::LinesStarting(const std::string& prefix) const
{
    std::vector<std::string> out;
    for (const std::string& l : m_unit.m_lines)
        if (l.rfind(prefix, 0) == 0)
            out.push_back(l);
    return out;
}

} // namespace NTest
