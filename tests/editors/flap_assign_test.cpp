// The channel assignment of a display module: entry texts read back into channels, storing the
// 16 channels (a swap is a change, free channels inactive, one transaction), the automatic
// assignment in bus order and the deletion of assignments.
#include "editors/flap_assign.h"

#include "tests/editors/zntr_db.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace
{

// Fixture over the test database. AddAssignment writes DISPQ_Zuordnung rows straight into the
// table and Stored reads them back as text. m_texts and m_nFilter are what CFlapAssign::Load
// fills, one text per channel.
class FlapAssign : public NTest::CZntrDb
{
  protected:
    // Channel rows as "channel:serial,bus,io,type,active" for the display serial.
    std::string Stored(const char* pszDispSnr = "0000900")
    {
        // Rows joins a row's columns with commas and ends each row with a semicolon, so a channel
        // reads as "1,0000012,12,1,Tirl,1,3;", with the display's bus last. Ordering by channel
        // lets a test compare the whole text at once.
        return Rows("SELECT DISPQ_Channel,MelderSnr,MelderBusNr,MelderEAID,MelderType,Active,DISPQBusNr FROM "
                    "DISPQ_Zuordnung WHERE DISPQSnr = ? ORDER BY DISPQ_Channel",
                    {pszDispSnr});
    }
    // The row is always written active (the literal 1). Ids are chosen by the caller, so tests
    // pick ones that don't clash; the MIN/MAX id check after Store depends on this.
    void AddAssignment(int nId, const char* pszDispSnr, int nDispBus, int nChannel, const char* pszSnr, int nBus,
                       int nIo, const char* pszTyp)
    {
        Exec("INSERT INTO DISPQ_Zuordnung (Id,DISPQBusNr,DISPQSnr,DISPQ_Channel,MelderSnr,MelderBusNr,MelderEAID,"
             "MelderType,Active) VALUES (?,?,?,?,?,?,?,?,1)",
             {COleVariant(LONG(nId)), COleVariant(LONG(nDispBus)), pszDispSnr, COleVariant(LONG(nChannel)), pszSnr,
              COleVariant(LONG(nBus)), COleVariant(LONG(nIo)), pszTyp});
    }
    // Load fills one text per channel. Tests then feed these texts back through ReadChannel, as
    // the boxes of the dialog would.
    std::array<CString, NFlap::c_nChannels> m_texts;
    // Starts at 0. In LoadShowsMissingBusAndRaisesTheFilter, Load sets it to eFilterAll.
    int m_nFilter = 0;
};

// An entry text of each type, read back into its channel as the list offers it.
struct SEntryCase
{
    // The type is written to the test module and must come back unchanged in the record that
    // ReadChannel builds.
    const char* typ;
    int nIo; // as stored
    // The type is padded to seven characters after the serial and two blanks, as in "0001234  Tirl
    // (E1,E2)" and "0001234  Pelzan (E24)".
    const char* text;
};

// gtest prints a failing parameter as type_io instead of its raw bytes.
void PrintTo(const SEntryCase& c, std::ostream* os)
{
    *os << c.typ << "_" << c.nIo;
}

class FlapEntry : public FlapAssign, public ::testing::WithParamInterface<SEntryCase>
{
};

TEST_P(FlapEntry, TextAndReadBack)
{
    const SEntryCase& c = GetParam();
    // Bus 7 appears nowhere in the entry text, so ReadChannel can only get it by finding module
    // 0001234 in the database.
    AddModule(1, "0001234", c.typ, 7);
    EXPECT_STREQ(NFlap::EntryText("0001234", c.typ, c.nIo).GetString(), c.text);
    // The display's serial and bus; after Store the bus shows up as the last column of each stored
    // row.
    NFlap::CFlapAssign assign("0000900", 3);
    assign.ReadChannel(0, c.text);
    const CFlapChannelRec& rec = assign.Channel(0);
    // The numeric serial drops the leading zeros of "0001234", while the text serial keeps all
    // seven digits.
    EXPECT_EQ(rec.m_nSnr, 1234);
    EXPECT_STREQ(rec.m_strMldrSnr.GetString(), "0001234");
    EXPECT_STREQ(rec.m_strMldrTyp.GetString(), c.typ);
    EXPECT_EQ(rec.m_nIo, c.nIo);
    EXPECT_EQ(rec.m_nMldrBus, 7);
}

// Tirl, Rusk and Tirlo entries name a pair of inputs starting at the stored number, Kabo and
// Pelzan a single input, and Pelwen an output. Duvo shows stored 2 as E2 but stored 4 as A2, so
// the shown number is not always the stored one.
const SEntryCase kEntries[] = {
    {"Tirl", 1, "0001234  Tirl   (E1,E2)"},  {"Rusk", 1, "0001234  Rusk   (E1,E2)"},
    {"Tirlo", 1, "0001234  Tirlo  (E1,E2)"}, {"Tirlo", 3, "0001234  Tirlo  (E3,E4)"},
    {"Kabo", 4, "0001234  Kabo   (E4)"},     {"Pelzan", 24, "0001234  Pelzan (E24)"},
    {"Pelwen", 5, "0001234  Pelwen (A5)"},   {"Duvo", 2, "0001234  Duvo   (E2)"},
    {"Duvo", 4, "0001234  Duvo   (A2)"},
};

// Names such as Duvo_2 and Duvo_4 keep the two cases with the same type apart.
INSTANTIATE_TEST_SUITE_P(Types, FlapEntry, ::testing::ValuesIn(kEntries),
                         [](const ::testing::TestParamInfo<SEntryCase>& info) {
                             return std::string(info.param.typ) + "_" + std::to_string(info.param.nIo);
                         });

// Serials of other lengths than seven digits: the type follows the serial wherever it ends, and
// the module is found by its number (the table keeps serials as seven digits).
TEST_F(FlapAssign, SerialsOfOtherLengthsAreReadWhole)
{
    struct SCase
    {
        const char* snr;
        const char* typ;
        int nIo;
        int nBus;
        long nSnr;
    };
    // The numeric serial is what the table keeps at seven digits: "002" becomes 0000002, and
    // "09999999" loses its leading zero to become 9999999.
    const SCase cases[] = {{"002", "Tirl", 1, 5, 2},
                           {"4711", "Tirlo", 3, 6, 4711},
                           {"09999999", "Duvo", 4, 7, 9999999},
                           {"00012345", "Pelwen", 9, 8, 12345}};
    long nId = 0;
    for (const SCase& c : cases)
        AddModule(++nId, c.snr, c.typ, c.nBus);
    for (const SCase& c : cases)
    {
        // A fresh assignment for each case, so one case's channel 0 can't leak into the next.
        NFlap::CFlapAssign assign("0000900", 3);
        const CString strEntry = NFlap::EntryText(c.snr, c.typ, c.nIo);
        CString strStored;
        // The seven-digit form that a stored channel shows, for example 4711 as "0004711".
        strStored.Format("%07ld", c.nSnr);
        // As the list offers it, and as a stored channel shows it.
        for (const CString& strText : {strEntry, NFlap::EntryText(strStored, c.typ, c.nIo)})
        {
            // The entry as the list offers it and as a stored channel shows it must give the same
            // record.
            assign.ReadChannel(0, strText);
            const CFlapChannelRec& rec = assign.Channel(0);
            EXPECT_EQ(rec.m_nSnr, c.nSnr) << strText.Str();
            EXPECT_STREQ(rec.m_strMldrSnr.GetString(), strStored.GetString()) << strText.Str();
            EXPECT_STREQ(rec.m_strMldrTyp.GetString(), c.typ) << strText.Str();
            EXPECT_EQ(rec.m_nIo, c.nIo) << strText.Str();
            EXPECT_EQ(rec.m_nMldrBus, c.nBus) << strText.Str();
        }
    }
}

// A display kept as "300" finds its channels stored as "0000300" (and "0300"); storing leaves
// one row per channel under its own serial.
TEST_F(FlapAssign, DisplaySerialOfOtherDigitsFindsItsChannels)
{
    AddModule(1, "0000105", "Tirl", 5);
    AddAssignment(1, "0000300", 3, 1, "0000105", 5, 1, "Tirl");
    // A second row for channel 1 under another zero-padded form of the same display.
    AddAssignment(2, "0300", 3, 1, "0000105", 5, 1, "Tirl");
    NFlap::CFlapAssign assign("300", 3);
    assign.Load(m_texts, m_nFilter);
    EXPECT_EQ(m_texts[0], NFlap::EntryText("0000105", "Tirl", 1));
    for (int c = 0; c < NFlap::c_nChannels; ++c)
        assign.ReadChannel(c, m_texts[static_cast<std::size_t>(c)]);
    CString strError;
    ASSERT_TRUE(assign.Store(strError)) << strError.Str();
    // Storing replaced both old channel-1 rows with a single one.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DISPQ_Zuordnung WHERE DISPQ_Channel = 1"), "1;");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DISPQ_Zuordnung"), "16;");
    // The rows are now found under "300" itself, with channel 1 still holding module 0000105 on
    // bus 5, active.
    EXPECT_EQ(Stored("300").substr(0, 20), "1,0000105,5,1,Tirl,1");
}

TEST_F(FlapAssign, ListsFollowTheFilter)
{
    AddModule(1, "0000003", "Kabo", 3);
    AddModule(2, "0000001", "Tirlo", 1);
    AddModule(3, "0000002", "DISPQ", 2);
    AddModule(4, "0000004", "Pelwen", 4);
    // Serials the unit's tables cannot carry: never offered, whatever the filter.
    AddModule(5, "A0005", "Tirl", 5);
    AddModule(6, "0000000", "Tirlo", 6);
    AddModule(7, "20000000", "Kabo", 7);
    // Counts are in entries, not modules. The Tirlo gives two entries, its input pairs (E1,E2) and
    // (E3,E4), and the Pelwen closes the full list at output 24.
    const NFlap::CChannelList dampers = NFlap::ReadChannelList(NFlap::eFilterDampers);
    EXPECT_EQ(dampers.nModules, 1);
    ASSERT_EQ(dampers.entries.size(), 2U);
    EXPECT_STREQ(dampers.entries[1].GetString(), "0000001  Tirlo  (E3,E4)");
    const NFlap::CChannelList kabo = NFlap::ReadChannelList(NFlap::eFilterKabo);
    EXPECT_EQ(kabo.nModules, 2);
    EXPECT_EQ(kabo.entries.size(), 6U);
    const NFlap::CChannelList all = NFlap::ReadChannelList(NFlap::eFilterAll);
    EXPECT_EQ(all.nModules, 3) << "never the display module";
    EXPECT_EQ(all.entries.size(), 30U);
    EXPECT_STREQ(all.entries.back().GetString(), "0000004  Pelwen (A24)");
}

TEST_F(FlapAssign, LoadShowsMissingBusAndRaisesTheFilter)
{
    // A module at bus 0 has no bus position. Its channel text gets the "BP = 0 !!!" suffix.
    AddModule(1, "0000011", "Tirl", 0);
    AddModule(2, "0000012", "Pelzan", 5);
    AddAssignment(1, "0000900", 3, 1, "0000011", 0, 1, "Tirl");
    AddAssignment(2, "0000900", 3, 2, "0000012", 5, 7, "Pelzan");
    AddAssignment(3, "0000901", 4, 3, "0000012", 5, 8, "Pelzan");
    NFlap::CFlapAssign assign("0000900", 3);
    assign.Load(m_texts, m_nFilter);
    EXPECT_STREQ(m_texts[0].GetString(), "0000011  Tirl   (E1,E2)   BP = 0 !!!");
    EXPECT_STREQ(m_texts[1].GetString(), "0000012  Pelzan (E7)");
    // Row 3 belongs to display 0000901, so Load leaves channel 3 of display 0000900 empty.
    EXPECT_TRUE(m_texts[2].IsEmpty()) << "another display module's channel";
    EXPECT_EQ(m_nFilter, NFlap::eFilterAll);
    // The box texts read back unchanged are no change.
    for (int c = 0; c < NFlap::c_nChannels; ++c)
        assign.ReadChannel(c, m_texts[static_cast<std::size_t>(c)]);
    // The texts read back include the suffix, which must not count as a change.
    EXPECT_FALSE(assign.IsChanged());
    EXPECT_STREQ(assign.ShowText(0).GetString(), "0000011  Tirl   (E1,E2)   BP = 0 !!!");
}

TEST_F(FlapAssign, SwappingTwoChannelsIsAChangeAndFreeChannelsAreStoredInactive)
{
    AddModule(1, "0000011", "Tirl", 11);
    AddModule(2, "0000012", "Tirl", 12);
    AddAssignment(1, "0000900", 3, 1, "0000011", 11, 1, "Tirl");
    AddAssignment(2, "0000900", 3, 2, "0000012", 12, 1, "Tirl");
    NFlap::CFlapAssign assign("0000900", 3);
    assign.Load(m_texts, m_nFilter);
    // Each module's text is fed to the other's channel: the same set of modules, but a different
    // assignment.
    assign.ReadChannel(0, m_texts[1]);
    assign.ReadChannel(1, m_texts[0]);
    for (int c = 2; c < NFlap::c_nChannels; ++c)
        assign.ReadChannel(c, "");
    EXPECT_TRUE(assign.IsChanged()) << "the same modules on other channels";
    CString strError;
    ASSERT_TRUE(assign.Store(strError)) << strError.Str();
    const std::string stored = Stored();
    EXPECT_EQ(stored.substr(0, 40), "1,0000012,12,1,Tirl,1,3;2,0000011,11,1,T");
    // A free channel row has an empty serial and type, zero bus and io, Active 0, and still
    // carries display bus 3.
    EXPECT_NE(stored.find(";3,,0,0,,0,3;"), std::string::npos) << "a free channel is inactive: " << stored;
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DISPQ_Zuordnung"), "16;");
    // Ids 1 and 2 are kept, and the 14 added rows take 3 to 16.
    EXPECT_EQ(Rows("SELECT MIN(Id),MAX(Id) FROM DISPQ_Zuordnung"), "1,16;")
        << "added rows count on from the highest id";
}

TEST_F(FlapAssign, DisplaySerialIsAValueNotSqlText)
{
    // The quote would end an SQL literal if the serial were pasted into the statement text.
    const char* pszOdd = "9' OR 1=1";
    AddAssignment(1, "0000900", 3, 1, "0000011", 11, 1, "Tirl");
    NFlap::CFlapAssign assign(pszOdd, 4);
    assign.Load(m_texts, m_nFilter);
    EXPECT_TRUE(m_texts[0].IsEmpty());
    CString strError;
    ASSERT_TRUE(assign.Store(strError)) << strError.Str();
    // The existing row under 0000900 is untouched, so the odd serial matched nothing else.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DISPQ_Zuordnung WHERE DISPQSnr = '0000900'"), "1;");
    // All 16 rows are stored under the odd text itself.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DISPQ_Zuordnung WHERE DISPQSnr = ?", {pszOdd}), "16;");
}

TEST_F(FlapAssign, FailedStoreLeavesEveryChannelAsItWas)
{
    AddModule(1, "0000011", "Tirl", 11);
    AddAssignment(1, "0000900", 3, 1, "0000011", 11, 1, "Tirl");
    const std::string before = Stored();
    // The trigger aborts only the insert for channel 9, partway through the 16 channels.
    Exec("CREATE TRIGGER refuse BEFORE INSERT ON DISPQ_Zuordnung WHEN NEW.DISPQ_Channel = 9 "
         "BEGIN SELECT RAISE(ABORT, 'Kanal 9 gesperrt'); END");
    NFlap::CFlapAssign assign("0000900", 3);
    assign.Load(m_texts, m_nFilter);
    for (int c = 0; c < NFlap::c_nChannels; ++c)
        assign.ReadChannel(c, "");
    CString strError;
    EXPECT_FALSE(assign.Store(strError));
    // The error text carries the database's own abort message.
    EXPECT_NE(strError.Find("Kanal 9 gesperrt"), -1) << strError.Str();
    // Channel 1's delete or update from earlier in the same Store was rolled back as well.
    EXPECT_EQ(Stored(), before) << "channel 1 kept its module, no channel added";
}

TEST_F(FlapAssign, AutomaticAssignmentFillsTheDisplaysInBusOrder)
{
    // Displays are filled in bus order: bus 2 first, then bus 40.
    AddModule(1, "0000901", "DISPQ", 2);
    AddModule(2, "0000902", "DISPQ", 40);
    AddModule(3, "0000903", "DISPQ", 0); // off the bus: takes no row
    AddModule(4, "0000500", "Kabo", 3);  // never assigned
    // The Tirl without bus position comes first in bus order and takes channel 1; 13 Tirl
    // modules take channels 2 to 14, the Rusk 15, a Tirlo 16 and, wrapping, channel 1 of the
    // second display.
    AddModule(32, "0000132", "Tirl", 0);
    for (int i = 0; i < 13; ++i)
        AddModule(10 + i, ("00001" + std::to_string(10 + i)).c_str(), "Tirl", 4 + i);
    AddModule(30, "0000130", "Rusk", 18);
    AddModule(31, "0000131", "Tirlo", 19);
    // Fills m_dispq in memory and writes the matching rows to the table.
    NFlap::AutoAssign(*m_pMldr);
    const NMldr::CDispqRow& first = m_pMldr->m_dispq[0];
    const NMldr::CDispqRow& second = m_pMldr->m_dispq[1];
    EXPECT_EQ(first.m_nBus, 2);
    EXPECT_EQ(first.m_nSnr, 901);
    EXPECT_EQ(second.m_nBus, 40);
    EXPECT_FALSE(m_pMldr->m_dispq[2].IsUsed());
    // Channel indices here start at 0 while the table's channels start at 1. The entry is
    // DispqWord(bus, io, active), so the bus-0 Tirl sits on index 0.
    EXPECT_EQ(first.m_nChannel[0], NMldr::DispqWord(0, 1, true));
    EXPECT_EQ(first.m_nChannel[1], NMldr::DispqWord(4, 1, true));
    EXPECT_EQ(first.m_nChannel[14], NMldr::DispqWord(18, 1, true)) << "the Rusk on channel 15";
    EXPECT_EQ(first.m_nChannel[15], NMldr::DispqWord(19, 1, true));
    // The Tirlo on bus 19 takes index 15 of the first display with io 1, and its io 3 pair goes to
    // index 0 of the second.
    EXPECT_EQ(second.m_nChannel[0], NMldr::DispqWord(19, 3, true)) << "the Tirlo's second damper wraps";
    EXPECT_EQ(second.m_nMldrSnr[0], 131);
    EXPECT_EQ(second.m_nChannel[1], 0U);
    // 14 Tirl, 1 Rusk and 2 Tirlo entries make 17 active rows. The Kabo takes none.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DISPQ_Zuordnung WHERE Active = 1"), "17;");
    EXPECT_EQ(Rows("SELECT MelderSnr,MelderEAID FROM DISPQ_Zuordnung WHERE DISPQSnr = '0000902' AND "
                   "DISPQ_Channel = 1"),
              "0000131,3;");
}

TEST_F(FlapAssign, SurplusDampersStayUnassigned)
{
    AddModule(1, "0000901", "DISPQ", 1);
    // 20 Tirl modules on buses 2 to 21, but one display has only 16 channels.
    for (int i = 0; i < 20; ++i)
        AddModule(10 + i, ("00001" + std::to_string(10 + i)).c_str(), "Tirl", 2 + i);
    NFlap::AutoAssign(*m_pMldr);
    // The 16th channel takes bus 2+15 = 17. Buses 18 to 21 stay unassigned.
    EXPECT_EQ(m_pMldr->m_dispq[0].m_nChannel[15], NMldr::DispqWord(17, 1, true));
    EXPECT_FALSE(m_pMldr->m_dispq[1].IsUsed());
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DISPQ_Zuordnung"), "16;");
}

TEST_F(FlapAssign, DeletingOneDisplayKeepsTheOthers)
{
    AddAssignment(1, "0000900", 3, 1, "0000011", 11, 1, "Tirl");
    AddAssignment(2, "0000901", 4, 1, "0000011", 11, 1, "Tirl");
    AddAssignment(3, "0000902", 0, 1, "0000011", 11, 1, "Tirl");
    AddAssignment(4, "0000903", 0, 1, "0000011", 11, 1, "Tirl");
    // Deletes by display serial together with its bus.
    EXPECT_TRUE(NFlap::DeleteAssignment(3, "0000900"));
    // 0000903 is also on bus 0 but keeps its row, so bus 0 alone does not select the rows.
    EXPECT_TRUE(NFlap::DeleteAssignment(0, "0000902"));
    EXPECT_EQ(Rows("SELECT DISPQSnr FROM DISPQ_Zuordnung ORDER BY Id"), "0000901;0000903;")
        << "a display off the bus takes only its own rows";
    // Empties the table whatever displays it holds.
    EXPECT_TRUE(NFlap::DeleteAllAssignments());
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DISPQ_Zuordnung"), "0;");
}

} // namespace
