// The display-module assignment table.
#include "tests/project/mldr_fixture.h"

#include "tests/support/msgbox_answerer.h"

#include <string>
#include <vector>

namespace
{

using NMldr::CDispqRow;
using NMldr::DispqWord;

class MldrDispq : public NTest::CMldrFixture
{
  protected:
    void Assign(int nId, int nDispBus, const char* pszDispSnr, int nChannel, const char* pszSnr, int nBus, int nIo,
                const char* pszTyp = "Tirl", int nActive = 1)
    {
        Exec("INSERT INTO DISPQ_Zuordnung (Id, DISPQBusNr, DISPQSnr, DISPQ_Channel, MelderSnr, MelderBusNr, "
             "MelderEAID, MelderType, Active) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {COleVariant(static_cast<LONG>(nId)), COleVariant(static_cast<LONG>(nDispBus)), CString(pszDispSnr),
              COleVariant(static_cast<LONG>(nChannel)), CString(pszSnr), COleVariant(static_cast<LONG>(nBus)),
              COleVariant(static_cast<LONG>(nIo)), CString(pszTyp), COleVariant(static_cast<LONG>(nActive))});
    }
    const NMldr::TDispqTable& Table()
    {
        return Mngr().m_dispq;
    }
    std::string Stored(int nDispSnr)
    {
        char snr[16];
        std::snprintf(snr, sizeof snr, "%07d", nDispSnr);
        return Rows("SELECT Id,DISPQBusNr,DISPQ_Channel,MelderSnr,MelderBusNr,MelderEAID,MelderType,Active FROM "
                    "DISPQ_Zuordnung WHERE DISPQSnr = ? ORDER BY DISPQ_Channel",
                    {CString(snr)});
    }
};

TEST_F(MldrDispq, LoadTakesOneRowPerDisplayBusPositionAndForgetsWhatIsGone)
{
    Mngr().m_dispq[5].m_nBus = 99; // left from before: a load empties the table
    Assign(1, 0, "0000077", 1, "0000001", 1, 1);
    Assign(2, 3, "0000030", 1, "0000012", 12, 3);
    Assign(3, 3, "0000030", 16, "0000013", 13, 24, "Pelwen", 0);
    Assign(4, 8, "0000080", 2, "0000014", 14, 1);
    Assign(5, 8, "0000080", 0, "0000015", 15, 1); // channel 0 is no assignment
    EXPECT_TRUE(Mngr().LoadDispqTable());

    const CDispqRow& first = Table()[0];
    EXPECT_EQ(first.m_nBus, 3);
    EXPECT_EQ(first.m_nSnr, 30);
    EXPECT_EQ(first.m_nChannel[0], 12u | (3u << 10) | 0x8000u);
    EXPECT_EQ(first.m_nMldrSnr[0], 12);
    EXPECT_EQ(first.m_strMldrTyp[0], "Tirl");
    EXPECT_EQ(first.m_nChannel[15], 13u | (24u << 10));
    EXPECT_EQ(first.m_nChannel[1], 0u);
    const CDispqRow& second = Table()[1];
    EXPECT_EQ(second.m_nBus, 8);
    EXPECT_EQ(second.m_nChannel[1], DispqWord(14, 1, true));
    EXPECT_EQ(second.m_nChannel[0], 0u);
    EXPECT_FALSE(Table()[2].IsUsed());
    EXPECT_FALSE(Table()[5].IsUsed());

    Exec("DELETE FROM DISPQ_Zuordnung WHERE DISPQBusNr = 8");
    EXPECT_TRUE(Mngr().LoadDispqTable());
    EXPECT_FALSE(Table()[1].IsUsed());
}

TEST_F(MldrDispq, EntriesBeyondTheTableAreLeftOutWithAWarning)
{
    for (int d = 1; d <= 51; ++d)
        Assign(d, d, "0000001", 1, "0000002", 2, 1);
    Assign(100, 1, "0000001", 17, "0000002", 2, 1);
    Assign(101, 2, "0000001", 2, "0000002", 2, 32);
    NTest::CMsgBoxAnswerer answerer({IDOK});
    EXPECT_FALSE(Mngr().LoadDispqTable());
    ASSERT_EQ(answerer.Count(), 1);
    EXPECT_EQ(answerer.Last().caption, "Warnung");
    EXPECT_EQ(Table()[49].m_nBus, 50);
    EXPECT_EQ(Table()[0].m_nChannel[0], DispqWord(2, 1, true));
    EXPECT_EQ(Table()[1].m_nChannel[1], 0u);
}

TEST_F(MldrDispq, SaveWritesSixteenChannelsPerDisplay)
{
    Assign(7, 3, "0000030", 2, "0000099", 99, 1); // channel 2 exists and keeps its Id
    CDispqRow& row = Mngr().m_dispq[0];
    row.m_nBus = 3;
    row.m_nSnr = 30;
    row.m_nChannel[0] = DispqWord(12, 3, true);
    row.m_nMldrSnr[0] = 12;
    row.m_strMldrTyp[0] = "Tirl";
    row.m_nChannel[1] = DispqWord(13, 24, false);
    row.m_nMldrSnr[1] = 13;
    row.m_strMldrTyp[1] = "Pelwen";
    Mngr().m_dispq[1].m_nBus = 9; // no display serial: not stored
    EXPECT_TRUE(Mngr().SaveDispqTable());

    std::string expected = "8,3,1,0000012,12,3,Tirl,1;7,3,2,0000013,13,24,Pelwen,0;";
    for (int c = 3; c <= 16; ++c)
        expected += std::to_string(c + 6) + ",3," + std::to_string(c) + ",0000000,0,0,,0;";
    EXPECT_EQ(Stored(30), expected);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DISPQ_Zuordnung"), "16;");

    // What was saved loads back the same.
    const CDispqRow saved = row;
    Mngr().ClearDispqTable();
    Mngr().LoadDispqTable();
    EXPECT_EQ(Table()[0].m_nChannel, saved.m_nChannel);
    EXPECT_EQ(Table()[0].m_nMldrSnr, saved.m_nMldrSnr);
}

TEST_F(MldrDispq, FailedSaveWritesNothing)
{
    CDispqRow& row = Mngr().m_dispq[0];
    row.m_nBus = 3;
    row.m_nSnr = 30;
    Exec("CREATE TRIGGER fail BEFORE INSERT ON DISPQ_Zuordnung WHEN NEW.DISPQ_Channel = 5 BEGIN "
         "SELECT RAISE(ABORT, 'fail'); END");
    EXPECT_THROW(Mngr().SaveDispqTable(), CDaoException);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DISPQ_Zuordnung"), "0;");
}

TEST_F(MldrDispq, SyncFollowsModulesThatMoved)
{
    Make(NTest::TypedCard("DISPQ", "0000030", 5));
    Make(NTest::TypedCard("Tirl", "0000012", 14));
    Make(NTest::TypedCard("Tirlo", "0000013", 13));
    Assign(1, 3, "0000030", 1, "0000012", 12, 3);
    Assign(2, 3, "0000030", 2, "0000013", 13, 1);
    Mngr().LoadDispqTable();
    EXPECT_TRUE(Mngr().SyncDispqTable());
    EXPECT_EQ(Table()[0].m_nBus, 5);
    EXPECT_EQ(Table()[0].m_nChannel[0], DispqWord(14, 3, true));
    EXPECT_EQ(Table()[0].m_nChannel[1], DispqWord(13, 1, true));
    EXPECT_EQ(Rows("SELECT DISTINCT DISPQBusNr FROM DISPQ_Zuordnung"), "5;");
    EXPECT_EQ(Rows("SELECT MelderBusNr FROM DISPQ_Zuordnung WHERE DISPQ_Channel <= 2 ORDER BY DISPQ_Channel"),
              "14;13;");

    // Nothing moved: nothing is written.
    Exec("CREATE TRIGGER fail BEFORE UPDATE ON DISPQ_Zuordnung BEGIN SELECT RAISE(ABORT, 'fail'); END");
    EXPECT_TRUE(Mngr().SyncDispqTable());
}

TEST_F(MldrDispq, DeletedModulesLeaveTheTable)
{
    const LONG nDisplay = Make(NTest::TypedCard("DISPQ", "0000030", 3));
    Make(NTest::TypedCard("DISPQ", "0000040", 4));
    const LONG nDamper = Make(NTest::TypedCard("Tirl", "0000012", 12));
    Assign(1, 3, "0000030", 1, "0000012", 12, 1);
    Assign(2, 4, "0000040", 1, "0000012", 12, 1);
    Assign(3, 4, "0000040", 2, "0000013", 13, 1);
    Mngr().LoadDispqTable();

    Load(nDamper);
    ASSERT_TRUE(Mngr().OnDeleteCard());
    EXPECT_EQ(Rows("SELECT Id,MelderSnr,MelderBusNr,MelderEAID,MelderType,Active FROM DISPQ_Zuordnung ORDER BY Id"),
              "1,0000000,0,0,,0;2,0000000,0,0,,0;3,0000013,13,1,Tirl,1;");
    EXPECT_EQ(Table()[0].m_nChannel[0], 0u);
    EXPECT_EQ(Table()[1].m_nChannel[0], 0u);
    EXPECT_EQ(Table()[1].m_nChannel[1], DispqWord(13, 1, true));

    // The display at bus position 3 goes; the one at 4 moves up, as a load would have it.
    Load(nDisplay);
    ASSERT_TRUE(Mngr().OnDeleteCard());
    EXPECT_EQ(Rows("SELECT DISTINCT DISPQSnr FROM DISPQ_Zuordnung"), "0000040;");
    EXPECT_EQ(Table()[0].m_nSnr, 40);
    EXPECT_FALSE(Table()[1].IsUsed());
}

// Channels follow the modules they name whatever digits the assignment and the modules were
// stored with: a display module and a damper kept as "300" and "105" replaced at their bus
// positions; a type change keeps the channels whose row the new type has (under its number)
// and frees the others; a module no longer a display module loses its own channels; deleting
// frees every channel showing it. A statement that fails changes nothing.
TEST_F(MldrDispq, ChannelsFollowTheModuleWhateverDigitsWereStored)
{
    Make(NTest::TypedCard("DISPQ", "300", 3));
    const LONG nDamper = Make(NTest::TypedCard("Tirlo", "105", 2));
    const LONG nDuvo = Make(NTest::TypedCard("Duvo", "0000007", 7));
    Assign(1, 3, "0000300", 1, "0000105", 2, 1, "Tirlo");
    Assign(2, 3, "300", 2, "105", 2, 3, "Tirlo");
    Assign(3, 3, "0300", 3, "0000007", 7, 3, "Duvo");    // output 1
    Assign(4, 3, "0000300", 4, "0000007", 7, 2, "Duvo"); // input 2
    Assign(5, 9, "0000900", 1, "0000105", 2, 1, "Tirlo");

    // A failing statement leaves serial, rows and channels as they were.
    const std::string before = CMldrFixture::Stored();
    Exec("CREATE TRIGGER fail BEFORE UPDATE ON DISPQ_Zuordnung BEGIN SELECT RAISE(ABORT, 'fail'); END");
    EXPECT_FALSE(Mngr().SetSnrAtBus(2, "0000205"));
    EXPECT_EQ(CMldrFixture::Stored(), before);
    Exec("DROP TRIGGER fail");

    ASSERT_TRUE(Mngr().SetSnrAtBus(3, "0000400"));
    ASSERT_TRUE(Mngr().SetSnrAtBus(2, "0000205"));
    EXPECT_EQ(Rows("SELECT Id,DISPQSnr,MelderSnr FROM DISPQ_Zuordnung ORDER BY Id"),
              "1,0000400,0000205;2,0000400,0000205;3,0000400,0000007;4,0000400,0000007;5,0000900,0000205;");

    // Tirlo to Tirl: E1,E2 stay (a Tirl shows them), E3,E4 are gone.
    NMldr::CCard card = Load(nDamper);
    Mngr().ChangeType(card, "Tirl");
    ASSERT_TRUE(Mngr().OnModifyCard(&card));
    // Duvo to Pelwen: its output 1 stays as the Pelwen's output 1, its input 2 is gone.
    card = Load(nDuvo);
    Mngr().ChangeType(card, "Pelwen");
    ASSERT_TRUE(Mngr().OnModifyCard(&card));
    EXPECT_EQ(Rows("SELECT Id,MelderSnr,MelderBusNr,MelderEAID,MelderType,Active FROM DISPQ_Zuordnung ORDER BY Id"),
              "1,0000205,2,1,Tirl,1;2,0000000,0,0,,0;3,0000007,7,1,Pelwen,1;4,0000000,0,0,,0;"
              "5,0000205,2,1,Tirl,1;");

    // A serial changed in a store: the channels showing the module follow.
    card = Load(nDuvo);
    card.m_strSnr = "8";
    ASSERT_TRUE(Mngr().OnModifyCard(&card));
    EXPECT_EQ(Rows("SELECT MelderSnr,MelderEAID,MelderType FROM DISPQ_Zuordnung WHERE Id = 3"), "8,1,Pelwen;");

    // The damper goes: its channels on both displays are free.
    Load(nDamper);
    ASSERT_TRUE(Mngr().OnDeleteCard());
    EXPECT_EQ(Rows("SELECT Id,MelderSnr,MelderEAID,Active FROM DISPQ_Zuordnung WHERE MelderEAID = 0 ORDER BY Id"),
              "1,0000000,0,0;2,0000000,0,0;4,0000000,0,0;5,0000000,0,0;");
}

} // namespace
