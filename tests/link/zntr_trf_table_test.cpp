// The table uploads that state 1 starts (I/O identifiers, descriptions, display-module table,
// BACnet object table): each through its states to success, and each failure to a reported
// failure that leaves nothing pending.
#include "link/zntr_mngr.h"
#include "tests/link/trf_fixture.h"
#include "tests/support/event_loop.h"

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using NTest::TrfTest;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace
{
// Everything one table kind needs for the parameterized tests: the firmware it runs under, member
// pointers to set and read its pending length, the states it must pass, and the texts the host
// reports or shows in a box. bInBlocks marks the kinds whose table goes up in 512-byte blocks.
struct CTableKind
{
    const char* pszName;
    const char* pszFw;
    // The tests set this to the table length to make the upload pending, and expect the getter to
    // read 0 once the run is over.
    void (CZntrMngr::*pSetPend)(DWORD);
    DWORD (CZntrMngr::*pGetPend)() const;
    int nAnswer; // the state that waits for the unit's answer to the (first) block
    // The state every run must reach, on success and on failure alike, before its result is
    // checked.
    int nEnd;
    const char* pszAnnounce; // first line of the transfer after "pause 360"
    // pszOk is the host's single report on success; pszErr is how the box text begins on failure,
    // with a reason added except after a CRC refusal.
    const char* pszOk;
    const char* pszErr;
    bool bInBlocks;
    std::vector<int> states; // of a table of 2000 bytes
};

// Lets gtest print a parameter by its name instead of its bytes.
void PrintTo(const CTableKind& k, std::ostream* os)
{
    *os << k.pszName;
}

// Expected states of a block upload of 2000 bytes: the start state, the three block states four
// times for the four 512-byte blocks, then nBlock and nBlock + 3, the end state and the common
// tail. InBlocks(5, 40, 38) gives 5, then 40 41 42 four times, then 40, 43, 38, 30, 200, 1.
std::vector<int> InBlocks(int nStart, int nBlock, int nEnd)
{
    std::vector<int> v{nStart};
    for (int i = 0; i < 4; ++i)
        v.insert(v.end(), {nBlock, nBlock + 1, nBlock + 2});
    v.insert(v.end(), {nBlock, nBlock + 3, nEnd, 30, 200, 1});
    return v;
}

// Six kinds: identifiers and descriptions each as a single upload under 5.0.27 and in blocks under
// 5.0.39, plus the display-module and BACnet tables as single uploads. The announced length is the
// table plus its two CRC bytes, so 2000 becomes 2002.
const CTableKind s_kinds[] = {
    {"IoIds",
     "5.0.27",
     &CZntrMngr::SetPendIoIds,
     &CZntrMngr::GetPendIoIds,
     33,
     38,
     "upload iolist1 2002",
     "E/A-Kennungen erfolgreich übertragen !",
     "Es ist ein Fehler bei der Übertragung der E/A-Kennungen aufgetreten !",
     false,
     {5, 31, 32, 33, 38, 30, 200, 1}},
    {"IoIdsInBlocks", "5.0.39", &CZntrMngr::SetPendIoIds, &CZntrMngr::GetPendIoIds, 42, 38, "upblock 1",
     "E/A-Kennungen erfolgreich übertragen !", "Es ist ein Fehler bei der Übertragung der E/A-Kennungen aufgetreten !",
     true, InBlocks(5, 40, 38)},
    {"Descriptions",
     "5.0.27",
     &CZntrMngr::SetPendDescr,
     &CZntrMngr::GetPendDescr,
     143,
     144,
     "upload description 2002",
     "Descriptions wurden übertragen !",
     "Es ist ein Fehler bei der Übertragung der Descriptions aufgetreten !!!",
     false,
     {140, 141, 142, 143, 144, 30, 200, 1}},
    {"DescriptionsInBlocks", "5.0.39", &CZntrMngr::SetPendDescr, &CZntrMngr::GetPendDescr, 147, 144, "upblock 1",
     "Descriptions wurden übertragen !", "Es ist ein Fehler bei der Übertragung der Descriptions aufgetreten !!!", true,
     InBlocks(140, 145, 144)},
    {"DisplayTable",
     "5.0.27",
     &CZntrMngr::SetPendDisplay,
     &CZntrMngr::GetPendDisplay,
     74,
     77,
     "upload dispq 2002",
     "Zuordnungtabelle für DISPQ-Module übertragen !",
     "Es ist ein Fehler bei der Übertragung der DISPQ-Tabelle aufgetreten !!!",
     false,
     {7, 70, 72, 74, 77, 30, 200, 1}},
    {"BacnetTable",
     "5.0.27",
     &CZntrMngr::SetPendBacnet,
     &CZntrMngr::GetPendBacnet,
     133,
     138,
     "upload bacnet 2002",
     "Zuordnungtabelle für BACnet-Objekte übertragen !",
     "Es ist ein Fehler bei der Übertragung der BACnet-Tabelle aufgetreten !!!",
     false,
     {130, 131, 132, 133, 138, 30, 200, 1}},
};

// Table length for the parameterized tests; 2000 bytes take four 512-byte blocks when sent in
// blocks, since three reach only 1536.
constexpr unsigned TABLE = 2000;

class TableUpload : public NTest::TrfTest, public ::testing::WithParamInterface<CTableKind>
{
  protected:
    // Prepares one upload. The firmware selects single or block transfer, and a command is put in
    // progress so the test can see it come back afterwards. The pending length goes last, once
    // everything else is in place.
    void Start(unsigned nLen = TABLE)
    {
        Firmware(GetParam().pszFw);
        PutTable(nLen);
        m_zntr.SetCmd(CZntrMngr::eCmdWchnOn);
        (m_zntr.*GetParam().pSetPend)(nLen);
    }
    // The table's bytes from..to with their CRC, as the unit must get them.
    std::string Expected(unsigned nFrom, unsigned nTo) const
    {
        // Slices the transfer buffer and appends two CRC bytes. For example, Expected(512, 1024)
        // is block 2 as the unit should receive it: 514 bytes.
        return WithCrc({m_zntr.GetTransferBuf().begin() + nFrom, m_zntr.GetTransferBuf().begin() + nTo});
    }
};

// Test names come from pszName, whose letters-only values suit gtest's rule of letters, digits and
// underscores.
std::string KindName(const ::testing::TestParamInfo<CTableKind>& info)
{
    return info.param.pszName;
}
} // namespace

TEST_P(TableUpload, RunsThroughItsStatesToSuccess)
{
    const CTableKind& k = GetParam();
    Start();
    // If the run does not come to rest, the failure message shows the state it stopped in.
    ASSERT_TRUE(RunToRest()) << "state " << m_zntr.GetTrfState();

    EXPECT_THAT(m_states, ElementsAreArray(k.states));

    EXPECT_EQ(m_zntr.GetTrfResult(), CZntrMngr::eTrfAcked);
    EXPECT_THAT(m_host.m_reports, ElementsAre(k.pszOk));
    EXPECT_EQ(m_boxes.Count(), 0);
    EXPECT_EQ(m_zntr.GetCmd(), CZntrMngr::eCmdWchnOn) << "the command in progress comes back";
    EXPECT_THAT(m_unit.m_lines, ::testing::Contains(k.pszAnnounce));
    // Exactly two pause lines are sent: 360 before the transfer and 0 after it.
    EXPECT_THAT(LinesStarting("pause"), ElementsAre("pause 360", "pause 0"));
    if (k.bInBlocks)
    {
        // The kind is told apart by its first state, 5 for identifiers and 140 for descriptions.
        // The closing line names the whole 2002 bytes.
        EXPECT_THAT(LinesStarting("upblock"),
                    ElementsAre("upblock 1", "upblock 2", "upblock 3", "upblock 4",
                                k.states[0] == 5 ? "upblock iolist1 2002" : "upblock description 2002"));
        // The fourth block spans bytes 1536 to 2048, past the end of the 2000-byte table.
        ASSERT_EQ(m_unit.m_blocks.size(), 4u);
        // The staging copy always takes 512 bytes, also for the last block.
        for (unsigned b = 0; b < 4; ++b)
            EXPECT_EQ(m_unit.m_blocks[b], Expected(b * 512, b * 512 + 512)) << "block " << b + 1;
    }
    else
    {
        // A single upload sends the whole table and its CRC as one block of 2002 bytes.
        ASSERT_EQ(m_unit.m_blocks.size(), 1u);
        EXPECT_EQ(m_unit.m_blocks[0], Expected(0, TABLE));
    }
    // A finished upload leaves no pending length behind.
    EXPECT_EQ((m_zntr.*k.pGetPend)(), 0u);
    ExpectAtRest();
}

namespace
{
// The four ways an upload is made to fail; each is tried on every kind.
enum class EFailure
{
    CrcErr,
    Silence,
    LinkLostMidBlock,
    Oversize,
};

struct CFailCase
{
    const CTableKind* pKind;
    EFailure failure;
};

// Every kind is paired with every failure, 6 × 4 = 24 cases, each pointing into s_kinds.
std::vector<CFailCase> FailCases()
{
    std::vector<CFailCase> cases;
    for (const CTableKind& k : s_kinds)
        for (EFailure f : {EFailure::CrcErr, EFailure::Silence, EFailure::LinkLostMidBlock, EFailure::Oversize})
            cases.push_back({&k, f});
    return cases;
}

std::string FailText(const CFailCase& c)
{
    // Indexed by the enum's value, so this order must follow EFailure's. The result, such as
    // IoIds_CrcErr, also becomes the test name.
    static const char* const s_names[] = {"CrcErr", "Silence", "LinkLostMidBlock", "Oversize"};
    return std::string(c.pKind->pszName) + "_" + s_names[static_cast<int>(c.failure)];
}

void PrintTo(const CFailCase& c, std::ostream* os)
{
    *os << FailText(c);
}

std::string FailName(const ::testing::TestParamInfo<CFailCase>& info)
{
    return FailText(info.param);
}

class TableUploadFailure : public NTest::TrfTest, public ::testing::WithParamInterface<CFailCase>
{
};
} // namespace

TEST_P(TableUploadFailure, EndsAsAReportedFailure)
{
    const CTableKind& k = *GetParam().pKind;
    const EFailure f = GetParam().failure;
    // Every box is answered with OK at once, so the failure box does not hold up the run.
    m_boxes.AnswerAlways(IDOK);
    Firmware(k.pszFw);
    // Oversize asks for one byte more than TABLE_MAX, yet the buffer is filled with only 2000
    // bytes, so the requested length alone must make the upload fail.
    const unsigned nLen = f == EFailure::Oversize ? CZntrMngr::TABLE_MAX + 1 : TABLE;
    PutTable(std::min(nLen, TABLE));
    if (f == EFailure::CrcErr)
        m_unit.ScriptBlocks({{"CRC ERR"}, {"CRC ERR"}, {"CRC ERR"}});
    if (f == EFailure::Silence)
        m_unit.m_bSilentBlocks = true;
    (m_zntr.*k.pSetPend)(nLen);

    if (f == EFailure::LinkLostMidBlock)
    {
        // Waits for the answer state while the block is still going out, so the link drops in the
        // middle of a block.
        ASSERT_TRUE(RunUntil([&] { return m_zntr.GetTrfState() == k.nAnswer && m_prot.GetBlockPending(); }));
        m_port.Close(); // the adapter is pulled while the block goes out
    }
    // Every failure must still reach the kind's end state; the longer limit covers the waits on a
    // silent unit.
    ASSERT_TRUE(RunUntil([&] { return m_zntr.GetTrfState() == k.nEnd; }, 10000)) << "state " << m_zntr.GetTrfState();

    EXPECT_EQ(m_zntr.GetTrfResult(), CZntrMngr::eTrfRefused);
    ASSERT_EQ(m_boxes.Count(), 1);
    EXPECT_THAT(m_boxes.Last().text.Str(), StartsWith(k.pszErr));
    switch (f)
    {
    case EFailure::CrcErr:
        // The text is compared whole, so nothing may follow pszErr.
        EXPECT_EQ(m_boxes.Last().text, CString(k.pszErr)) << "the unit's own refusal needs no reason";
        if (k.bInBlocks)
        {
            EXPECT_THAT(LinesStarting("upblock"), ElementsAre("upblock 1", "upblock 1", "upblock 1"))
                << "a block goes three times, then the table has failed";
        }
        break;
    case EFailure::Silence:
        EXPECT_THAT(m_boxes.Last().text.Str(), HasSubstr("Die Zentrale hat nicht geantwortet."));
        break;
    case EFailure::LinkLostMidBlock:
        EXPECT_THAT(m_boxes.Last().text.Str(), HasSubstr("Die Verbindung zur Zentrale ist unterbrochen."));
        break;
    case EFailure::Oversize:
        EXPECT_THAT(m_boxes.Last().text.Str(), HasSubstr("zu groß"));
        // An oversized table is stopped before any upload or upblock line reaches the unit.
        EXPECT_TRUE(LinesStarting("upload").empty() && LinesStarting("upblock").empty()) << "nothing announced";
        break;
    }
    // There must be no success report. gtest builds the message only when the check fails, so
    // front() is read only from a non-empty list.
    EXPECT_TRUE(m_host.m_reports.empty()) << m_host.m_reports.front();
    // After the end state the manager must still come to rest and clear the pending length.
    ASSERT_TRUE(RunToRest());
    EXPECT_EQ((m_zntr.*k.pGetPend)(), 0u);
    ExpectAtRest();
}

INSTANTIATE_TEST_SUITE_P(Kinds, TableUpload, ::testing::ValuesIn(s_kinds), KindName);
// Test names such as BacnetTable_Silence come from FailText.
INSTANTIATE_TEST_SUITE_P(Kinds, TableUploadFailure, ::testing::ValuesIn(FailCases()), FailName);

TEST_F(TrfTest, TimeoutAfterFromTheUnitFailsTheIdentifiers)
{
    m_boxes.AnswerAlways(IDOK);
    PutTable(100);
    // One timeout answer from the unit counts as a refusal: the upload ends refused, with one box.
    m_unit.ScriptBlocks({{"TIMEOUT AFTER 5 S"}});
    m_zntr.SetPendIoIds(100);
    ASSERT_TRUE(RunUntil([&] { return m_zntr.GetTrfState() == ZNTR_MNGR_STATE_IOIDS_END; }));
    EXPECT_EQ(m_zntr.GetTrfResult(), CZntrMngr::eTrfRefused);
    EXPECT_EQ(m_boxes.Count(), 1);
}

TEST_F(TrfTest, BlockRefusedTwiceGoesAgainAndTheTableArrives)
{
    Firmware("5.0.39");
    PutTable(600);
    // Block 1 is refused first with CRC ERR and then with TIMEOUT, and the third try gets through,
    // so two refusals stay below the three that fail a table. 600 bytes make two blocks, announced
    // as 602.
    m_unit.ScriptBlocks({{"CRC ERR"}, {"TIMEOUT"}});
    m_zntr.SetPendDescr(600);
    ASSERT_TRUE(RunToRest());
    EXPECT_THAT(LinesStarting("upblock"),
                ElementsAre("upblock 1", "upblock 1", "upblock 1", "upblock 2", "upblock description 602"));
    EXPECT_EQ(m_zntr.GetTrfResult(), CZntrMngr::eTrfAcked);
    EXPECT_EQ(m_boxes.Count(), 0);
}

TEST_F(TrfTest, BacnetTableGoesBeforeTheDisplayTable)
{
    PutTable(10);
    // The display table is made pending first, yet the BACnet table goes up first. Each table
    // needs its own run to rest, and 10 bytes are announced as 12.
    m_zntr.SetPendDisplay(10);
    m_zntr.SetPendBacnet(10);
    ASSERT_TRUE(RunToRest());
    ASSERT_TRUE(RunToRest());
    EXPECT_THAT(LinesStarting("upload"), ElementsAre("upload bacnet 12", "upload dispq 12"));
}

TEST_F(TrfTest, IdleStateWaitsForTheLink)
{
    m_zntr.SetPendIoIds(10);
    // With the link down, the idle state starts nothing and keeps the pending length.
    m_prot.SetLinkUp(0);
    for (int i = 0; i < 10; ++i)
        Tick();
    EXPECT_EQ(m_zntr.GetTrfState(), ZNTR_MNGR_STATE_IDLE);
    EXPECT_EQ(m_zntr.GetPendIoIds(), 10u);
}

TEST_F(TrfTest, OldFirmwareWithSmallChunksDoesNotTimeOutOnALongTable)
{
    // 5.0.0: BACnet, but 50-byte chunks, one chunk a tick: 60,002 bytes take 240 s, longer than
    // the unit's own allowance of one second per 800 bytes.
    Firmware("5.0.0");
    PutTable(60000);
    m_zntr.SetPendDisplay(60000);
    // The larger limit gives the long transfer time to finish.
    ASSERT_TRUE(RunToRest(5000));
    EXPECT_EQ(m_zntr.GetTrfResult(), CZntrMngr::eTrfAcked);
    ASSERT_EQ(m_unit.m_blocks.size(), 1u);
    EXPECT_TRUE(m_unit.m_blockOk[0]);
    EXPECT_EQ(m_boxes.Count(), 0);
}

TEST_F(TrfTest, NextBlockGoesAsSoonAsTheUnitAcknowledges)
{
    Firmware("5.0.39");
    PutTable(1024);
    m_zntr.SetPendIoIds(1024);
    // The unit's answers are held back so the test can deliver them one at a time.
    m_unit.m_bSilentBlocks = true;
    ASSERT_TRUE(RunUntil([&] { return m_unit.m_blocks.size() == 1; }));
    // After the first block the manager is already in the state for block 2, waiting for the unit.
    ASSERT_EQ(m_zntr.GetTrfState(), ZNTR_MNGR_STATE_IOIDS_BLOCK_2);
    // No timer tick from here: the handled answers alone move on to the next block.
    const auto written = [&](const char* pszLine) {
        return std::find(m_port.Writes().begin(), m_port.Writes().end(), pszLine) != m_port.Writes().end();
    };
    // The unit accepts block 1, and the manager must write upblock 2 from that answer alone.
    m_port.Deliver("CRC OK\r\n");
    ASSERT_TRUE(NTest::PumpUntil([&] { return written("upblock 2\r\n"); }, 2000));
    m_unit.Poll(); // "OK" to "upblock 2"
    // Once upblock 2 is answered, the first chunk of block 2 goes out without any timer tick.
    ASSERT_TRUE(NTest::PumpUntil([&] { return m_prot.GetBlockPending() != 0; }, 2000));
    EXPECT_EQ(m_zntr.GetTrfState(), ZNTR_MNGR_STATE_IOIDS_BLOCK_2);
    EXPECT_EQ(m_prot.GetUploadPercent(), 38) << "the first chunk of block 2 is out";
}

TEST_F(TrfTest, TableFillingTheWholeBufferGoesUpBothWays)
{
    for (const char* pszFw : {"5.0.27", "5.0.39"})
    {
        Firmware(pszFw);
        // Blocks and their OK flags are cleared between the two firmware runs, so each count
        // stands alone.
        m_unit.m_blocks.clear();
        PutTable(CZntrMngr::TABLE_MAX);
        m_zntr.SetPendIoIds(CZntrMngr::TABLE_MAX);
        ASSERT_TRUE(RunToRest(10000)) << pszFw;
        EXPECT_EQ(m_zntr.GetTrfResult(), CZntrMngr::eTrfAcked) << pszFw;
        // The full buffer goes up as one block under 5.0.27 and as 500 blocks under 5.0.39, and
        // every block must be accepted.
        EXPECT_EQ(m_unit.m_blocks.size(), std::string(pszFw) == "5.0.27" ? 1u : 500u);
        EXPECT_EQ(std::count(m_unit.m_blockOk.begin(), m_unit.m_blockOk.end(), false), 0);
        m_unit.m_blockOk.clear();
    }
    EXPECT_EQ(m_boxes.Count(), 0);
}
