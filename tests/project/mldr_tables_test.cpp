// Data words and register numbers of the modules, the tables for the central unit, and the
// I/O words of the central unit's module slots, on a project with gaps in the bus positions
// and modules of several types.
#include "framework/excp.h"
#include "project/mldr_zntr.h"
#include "project/prop_mngr.h"
#include "tests/project/mldr_fixture.h"

#include <gmock/gmock.h>

#include <array>

using ::testing::ElementsAre;

namespace
{
// The central-unit manager as the module manager sees it: 1000 slots and a log of commands.
class CFakeZntrTables : public NMldr::IZntrTables
{
  public:
    // One slot of the central unit. SetSlotModule overwrites the whole slot and zeroes both words,
    // so after that the words change only through SetSlotWords.
    struct CSlot
    {
        CString strSnr;
        CString strTyp;
        int nNtfClass = 0;
        // Input states as bits, input n at bit n - 1: input 2 of the Rusk module reads as 0x2 in
        // the slot test, and input 1 of Tirlo as 0x1.
        DWORD nIn = 0;
        // Output states, numbered like the inputs: output 1 is bit 0x1.
        DWORD nOut = 0;
    };

    // Bus positions count from 1, so bus n lives in m_slots[n - 1]; at() throws std::out_of_range
    // for bus 0 or any bus above 1000, so a call outside 1 to 1000 ends in an exception instead of
    // a write.
    void SetSlotModule(int nBus, const CString& strSnr, const CString& strTyp, int nNtfClass) override
    {
        m_slots.at(static_cast<std::size_t>(nBus - 1)) = {strSnr, strTyp, nNtfClass, 0, 0};
    }
    CString GetSlotSerial(int nBus) const override
    {
        return m_slots.at(static_cast<std::size_t>(nBus - 1)).strSnr;
    }
    DWORD GetSlotInputs(int nBus) const override
    {
        return m_slots.at(static_cast<std::size_t>(nBus - 1)).nIn;
    }
    DWORD GetSlotOutputs(int nBus) const override
    {
        return m_slots.at(static_cast<std::size_t>(nBus - 1)).nOut;
    }
    void SetSlotWords(int nBus, DWORD nIn, DWORD nOut) override
    {
        CSlot& s = m_slots.at(static_cast<std::size_t>(nBus - 1));
        s.nIn = nIn;
        s.nOut = nOut;
    }
    // Logs the call and returns 1; PrepareDataWords logs exactly this one call before it meets a
    // duplicate.
    int ReadSignature() override
    {
        m_calls.push_back("signature");
        return 1;
    }
    int ResetCmd() override
    {
        m_calls.push_back("reset");
        return 1;
    }
    // Table and parameter sends log their name and return 0, so m_calls records the order the
    // manager used, which the tests expect as reset, table, parameters, protocol.
    int SendVdwTable() override
    {
        m_calls.push_back("vdw table");
        return 0;
    }
    int SendRegNrTable() override
    {
        m_calls.push_back("register table");
        return 0;
    }
    // Logs the three numbers in the order given, e.g. "3964r 10 11 12" for data block 10, extended
    // block 11 and error block 12; the flag is not logged.
    int Send3964rPara(int a, int b, int c, bool) override
    {
        m_calls.push_back("3964r " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
        return 0;
    }
    int SendModbusPara(int a, int b, bool) override
    {
        m_calls.push_back("modbus " + std::to_string(a) + " " + std::to_string(b));
        return 0;
    }
    // Returns m_nProtocolResult: with 0 SendDataWords returns true, with 1 SendRegisterNumbers
    // returns false even though its table went out.
    int SendProtocol(int n, bool) override
    {
        m_calls.push_back("protocol " + std::to_string(n));
        return m_nProtocolResult;
    }

    // Slots for bus positions 1 to 1000, default-constructed with empty serials and zero words.
    std::array<CSlot, 1000> m_slots;
    std::vector<std::string> m_calls;
    // What SendProtocol reports; set to 1 to make the protocol switch fail.
    int m_nProtocolResult = 0;
};

class MldrTables : public NTest::CMldrFixture
{
  protected:
    void SetUp() override
    {
        CMldrFixture::SetUp();
        CPropMngr prop;
        // ChkDb makes sure the Prop table is there and complete before OnRead loads it into
        // m_prop, which tests then change to pick a protocol.
        prop.ChkDb();
        prop.OnRead(m_prop);
        // From here on the module manager talks to m_zntr; TearDown clears the pointer again
        // before m_zntr is destroyed.
        NMldr::SetZntrTables(&m_zntr);
    }
    void TearDown() override
    {
        NMldr::SetZntrTables(nullptr);
        CMldrFixture::TearDown();
    }

    // A module on the bus with its data word and register number.
    void Module(const char* pszTyp, const char* pszSnr, WORD nBus, WORD nVdw, WORD nRegNr)
    {
        // The preset numbers go on the card before it is stored, so each test decides which
        // numbers are already taken.
        NMldr::CCard card = NTest::TypedCard(pszTyp, pszSnr, nBus);
        card.m_nVdw = nVdw;
        card.m_nRegNr = nRegNr;
        // Each I/O is named serial, dot, type letter and number, e.g. "0000105.E2" for input 2 of
        // serial 0000105.
        for (std::size_t i = 0; i < card.m_arrIo.size(); ++i)
            card.m_arrIo[i].m_strBez.Format("%s.%c%d", pszSnr, card.m_arrIo[i].m_cTyp, card.m_arrIo[i].m_nNr);
        Make(card);
    }
    // A project with gaps in the bus positions, modules of five types and one off the bus.
    void MixedProject()
    {
        // Bus positions 1, 2, 5, 7 and 10 leave gaps at 3, 4, 6, 8 and 9; preset are data words
        // 1500 (bus 5) and 7 (bus 7) and register numbers 4 (bus 2), 1200 (bus 5) and 2 (bus 10),
        // all others 0.
        Module("Kabo", "0000101", 1, 0, 0);
        Module("Tirl", "0000102", 2, 0, 4);
        Module("Rusk", "0000105", 5, 1500, 1200);
        Module("Tirlo", "0000107", 7, 7, 0);
        Module("DISPQ", "0000110", 10, 0, 2);
        // Bus 0 means off the bus: this module gets no number in any run and appears in no table.
        Module("Duvo", "0000200", 0, 0, 0);
    }
    // "bus:number" of every module, in bus order.
    std::vector<std::string> Numbers(const char* pszColumn)
    {
        // Entries read like "5:1502"; rows are sorted by bus, so the off-bus module at 0 comes
        // first.
        std::vector<std::string> out;
        CDaoRecordset rs(&Db());
        rs.Open(dbOpenSnapshot,
                (std::string("SELECT MelderBus,") + pszColumn + " FROM MelderS ORDER BY MelderBus").c_str());
        for (; !rs.IsEOF(); rs.MoveNext())
            out.push_back(std::to_string(rs.GetFieldValue(0).ToLong()) + ":" +
                          std::to_string(rs.GetFieldValue(1).ToLong()));
        return out;
    }
    // The settings as stored.
    CPropCard StoredProp()
    {
        CPropCard card;
        CPropMngr prop;
        prop.OnRead(card);
        return card;
    }
    // The table with runs of 0xFFFF shortened to "-".
    static std::vector<std::string> Compact(const std::vector<WORD>& table)
    {
        // A leading run gives "-" as the first entry; e.g. {0, 0xFFFF, 0xFFFF, 6} becomes "0",
        // "-", "6".
        std::vector<std::string> out;
        for (WORD w : table)
            if (w != 0xFFFF)
                out.push_back(std::to_string(w));
            else if (out.empty() || out.back() != "-")
                out.push_back("-");
        return out;
    }
    std::string ThrowText(const std::function<void()>& f)
    {
        // Only NLib::CExcp is caught; any other exception leaves the test as an error.
        try
        {
            f();
        }
        catch (const NLib::CExcp& e)
        {
            return e.GetText().ToCString().Str();
        }
        return "no exception";
    }

    CFakeZntrTables m_zntr;
};
} // namespace

TEST_F(MldrTables, DataWordsFillTheMissingOnesAndStayOnTheNextRun)
{
    MixedProject();
    // FALSE keeps numbers already set and hands out new ones in bus order: bus 2 gets 1501, bus 5
    // has its 1500 replaced by 1502, bus 10 gets 1503, while word 0 at bus 1 and word 7 at bus 7
    // stay.
    Mngr().AssignDataWords(FALSE);
    const auto expected = ElementsAre("0:0", "1:0", "2:1501", "5:1502", "7:7", "10:1503");
    EXPECT_THAT(Numbers("MelderVdw"), expected) << "the first 0 stays, 1500 is no data word";
    EXPECT_EQ(StoredProp().m_prot.m_nSpsNextVdw, 1503);
    // Every module now has its number, so a second run hands out nothing and the stored counter
    // stays at 1503.
    Mngr().AssignDataWords(FALSE);
    EXPECT_THAT(Numbers("MelderVdw"), expected) << "numbers above 999 handed out here are kept";
    EXPECT_EQ(StoredProp().m_prot.m_nSpsNextVdw, 1503);

    // TRUE renumbers from scratch: each module on the bus gets its bus position - 1, e.g. 9 at bus
    // 10.
    Mngr().AssignDataWords(TRUE);
    EXPECT_THAT(Numbers("MelderVdw"), ElementsAre("0:0", "1:0", "2:1", "5:4", "7:6", "10:9"));
}

TEST_F(MldrTables, RegisterNumbersFillTheMissingOnesAndStayOnTheNextRun)
{
    MixedProject();
    // Unlike data words, register number 0 is not kept on the bus: bus 1 gets 1201, bus 5 has 1200
    // replaced by 1202, bus 7 gets 1203, while 4 at bus 2 and 2 at bus 10 stay.
    Mngr().AssignRegisterNumbers(FALSE);
    const auto expected = ElementsAre("0:0", "1:1201", "2:4", "5:1202", "7:1203", "10:2");
    EXPECT_THAT(Numbers("MelderRegNr"), expected);
    EXPECT_EQ(StoredProp().m_prot.m_nLastRegNr, 1203);
    Mngr().AssignRegisterNumbers(FALSE);
    EXPECT_THAT(Numbers("MelderRegNr"), expected);

    // TRUE sets every register number on the bus to the bus position itself.
    Mngr().AssignRegisterNumbers(TRUE);
    EXPECT_THAT(Numbers("MelderRegNr"), ElementsAre("0:0", "1:1", "2:2", "5:5", "7:7", "10:10"));
}

TEST_F(MldrTables, TablesForTheCentralUnit)
{
    MixedProject();
    // Both numberings run first, so the tables below hold the numbers traced in the two tests
    // above.
    Mngr().AssignDataWords(FALSE);
    Mngr().AssignRegisterNumbers(FALSE);
    m_prop.m_prot.m_nProtId = CPropCard::eProt3964R;
    m_prop.m_prot.m_nSpsDB = 10;
    m_prop.m_prot.m_nSpsExtDB = 11;
    m_prop.m_prot.m_nSpsErrDB = 12;
    EXPECT_TRUE(Mngr().SendDataWords());
    // Data word n at entry n, the bus position - 1 of its module.
    EXPECT_THAT(Compact(Mngr().m_arrVdw), ElementsAre("0", "-", "6", "-", "1", "4", "9"));
    // One entry per data word up to the highest, 1503, hence 1504 entries; word 7 of bus 7 holds 6
    // and word 1501 of bus 2 holds 1.
    ASSERT_EQ(Mngr().m_arrVdw.size(), 1504u);
    EXPECT_EQ(Mngr().m_arrVdw[7], 6);
    EXPECT_EQ(Mngr().m_arrVdw[1501], 1);
    // Reset comes before the table, and the protocol switch comes last.
    EXPECT_THAT(m_zntr.m_calls, ElementsAre("reset", "vdw table", "3964r 10 11 12", "protocol 2"));

    m_zntr.m_calls.clear();
    m_prop.m_prot.m_nProtId = CPropCard::eProtModbus;
    m_prop.m_prot.m_nModbusSA = 5;
    m_prop.m_prot.m_nModbusRO = 100;
    m_zntr.m_nProtocolResult = 1;
    EXPECT_FALSE(Mngr().SendRegisterNumbers()) << "the protocol switch did not go out";
    // Register n at entry n - 1.
    EXPECT_THAT(Compact(Mngr().m_arrRegNr), ElementsAre("-", "9", "-", "1", "-", "0", "4", "6"));
    // Registers start at 1, so the highest, 1203, needs 1203 entries: register 2 of bus 10 is
    // entry 1 holding 9, register 1201 of bus 1 is entry 1200 holding 0.
    ASSERT_EQ(Mngr().m_arrRegNr.size(), 1203u);
    EXPECT_EQ(Mngr().m_arrRegNr[1], 9);
    EXPECT_EQ(Mngr().m_arrRegNr[1200], 0);
    // Under Modbus the values 5 and 100 are logged where the 3964R blocks were.
    EXPECT_THAT(m_zntr.m_calls, ElementsAre("reset", "register table", "modbus 5 100", "protocol 3"));
}

TEST_F(MldrTables, TableEdgeCases)
{
    // In the first case word 2 at bus 7 puts 6 at entry 2 and word 5 at bus 3 puts 2 at entry 5;
    // the gaps hold 0xFFFF.
    struct
    {
        const char* name;
        std::vector<std::array<int, 3>> modules; // bus, data word, register number
        std::vector<WORD> vdw;
        std::string vdwError;
        std::string regError;
    } cases[] = {
        {"words 2 and 5 at positions 7 and 3", {{7, 2, 1}, {3, 5, 2}}, {0xFFFF, 0xFFFF, 6, 0xFFFF, 0xFFFF, 2}, "", ""},
        {"off the bus in neither table", {{0, 3, 1}}, {}, "", ""},
        {"shared register number", {{1, 1, 4}, {2, 2, 4}}, {0xFFFF, 0, 1}, "", "Falsche Register Nummer !"},
        {"register number 0 on the bus", {{1, 1, 0}}, {0xFFFF, 0}, "", "Falsche Register Nummer !"},
        {"shared data word",
         {{1, 3, 1}, {2, 3, 2}},
         {},
         "Das Datenwort 3 ist mehrfach vorhanden. Prüfen Sie die Melder-Stammdaten.",
         ""},
    };
    // Serials count up over all cases, so no two modules in the whole test share one.
    int nSnr = 1000;
    for (const auto& c : cases)
    {
        // Both module tables are emptied so each case sees only its own modules.
        Exec("DELETE FROM MelderEA");
        Exec("DELETE FROM MelderS");
        for (const auto& m : c.modules)
            Module("Kabo", std::to_string(++nSnr).c_str(), static_cast<WORD>(m[0]), static_cast<WORD>(m[1]),
                   static_cast<WORD>(m[2]));
        // SendDataWords runs before SendRegisterNumbers, so a shared register number still leaves
        // a data-word table to compare.
        EXPECT_EQ(ThrowText([&] { Mngr().SendDataWords(); }), c.vdwError.empty() ? "no exception" : c.vdwError)
            << c.name;
        if (c.vdwError.empty())
        {
            EXPECT_EQ(Mngr().m_arrVdw, c.vdw) << c.name;
        }
        EXPECT_EQ(ThrowText([&] { Mngr().SendRegisterNumbers(); }), c.regError.empty() ? "no exception" : c.regError)
            << c.name;
        if (!c.regError.empty())
        {
            EXPECT_TRUE(Mngr().m_arrRegNr.empty()) << c.name << ": no table is left to send";
        }
    }
}

TEST_F(MldrTables, DuplicateChecksNameTheFirstDuplicate)
{
    // Kabo and Tirl share data word 8 and register 9, and Tirl starts off the bus; both Rusk
    // modules have 0 and 0.
    Module("Kabo", "0000101", 3, 8, 9);
    Module("Tirl", "0000102", 0, 8, 9);
    Module("Rusk", "0000103", 4, 0, 0);
    Module("Rusk", "0000104", 0, 0, 0);
    // Two modules at one bus position, as an older file holds them: no store makes that.
    Exec("UPDATE MelderS SET MelderBus = 3 WHERE MelderSNr = '0000102'");
    EXPECT_EQ(ThrowText([&] { Mngr().CheckBusDuplicates(); }),
              "Die Busposition 3 ist mehrfach belegt. Prüfen Sie die Melder-Stammdaten.");
    EXPECT_EQ(ThrowText([&] { Mngr().CheckVdwDuplicates(); }),
              "Das Datenwort 8 ist mehrfach vorhanden. Prüfen Sie die Melder-Stammdaten.");
    EXPECT_EQ(ThrowText([&] { Mngr().CheckRegNrDuplicates(); }),
              "Die Registernummer 9 ist mehrfach vorhanden. Prüfen Sie die Melder-Stammdaten.");
    // Tirl moves to bus 5: the bus positions are now unique, while data word 8 and register 9 are
    // still shared, so what CheckDuplicates reports depends on the protocol.
    Exec("UPDATE MelderS SET MelderBus = 5 WHERE MelderSNr = '0000102'");
    EXPECT_EQ(ThrowText([&] { Mngr().CheckDuplicates(); }), "no exception") << "PC protocol: bus positions only";
    m_prop.m_prot.m_nProtId = CPropCard::eProtModbus;
    EXPECT_THAT(ThrowText([&] { Mngr().CheckDuplicates(); }), ::testing::HasSubstr("Registernummer 9"));
    m_prop.m_prot.m_nProtId = CPropCard::eProt3964R;
    EXPECT_THAT(ThrowText([&] { Mngr().CheckDuplicates(); }), ::testing::HasSubstr("Datenwort 8"));

    // A duplicate stops the numbering before anything is written.
    const std::vector<std::string> before = Numbers("MelderVdw");
    // PrepareDataWords reads the signature first and checks next; the throw comes before any
    // number or further command is written.
    EXPECT_THAT(ThrowText([&] { Mngr().PrepareDataWords(); }), ::testing::HasSubstr("Datenwort 8"));
    EXPECT_EQ(Numbers("MelderVdw"), before);
    EXPECT_THAT(m_zntr.m_calls, ElementsAre("signature"));
}

TEST_F(MldrTables, SlotsTakeTheStoredStatesUpToTheHighestBusPosition)
{
    MixedProject();
    // Rusk at bus 5: input 2 and output 2 on; Tirlo at bus 7: output 1 on, normal state of input 1.
    Exec("UPDATE MelderEA SET Value = 1 WHERE MelderSnr = '0000105' AND nr = 2");
    Exec("UPDATE MelderEA SET Value = 1 WHERE MelderSnr = '0000107' AND Typ = 'A' AND nr = 1");
    // All of Tirlo's normal states go to 0 first and then input 1 back to 1, so with m_bSynchDef
    // its words read 0x1 and 0x0.
    Exec("UPDATE MelderEA SET Norm = 0 WHERE MelderSnr = '0000107'");
    Exec("UPDATE MelderEA SET Norm = 1 WHERE MelderSnr = '0000107' AND Typ = 'E' AND nr = 1");
    Exec("UPDATE MelderS SET BACntfClass = 3 WHERE MelderSNr = '0000110'");
    // Slot 600 lies beyond the project; CreateIOtable must still clear its words.
    m_zntr.SetSlotWords(600, 0xFF, 0xFF);
    Mngr().CreateIOtable();
    const auto& s = m_zntr.m_slots;
    // The slot index is bus - 1: s[4] is bus 5, s[6] bus 7, s[9] bus 10.
    EXPECT_EQ(s[4].strSnr, "0000105");
    EXPECT_EQ(s[4].strTyp, "Rusk");
    EXPECT_EQ(s[4].nIn, 0x2u);
    EXPECT_EQ(s[4].nOut, 0x2u);
    EXPECT_EQ(s[6].nIn, 0x0u);
    EXPECT_EQ(s[6].nOut, 0x1u);
    EXPECT_EQ(s[9].strSnr, "0000110");
    EXPECT_EQ(s[9].nNtfClass, 3);
    EXPECT_TRUE(s[2].strSnr.IsEmpty()) << "a gap";
    EXPECT_EQ(s[599].nIn, 0u) << "every slot's words are cleared";

    // m_bSynchDef makes CreateIOtable take the Norm column instead of Value.
    m_prop.m_opt.m_bSynchDef = TRUE;
    Mngr().CreateIOtable();
    EXPECT_EQ(s[6].nIn, 0x1u) << "the normal states";
    EXPECT_EQ(s[6].nOut, 0x0u);
}

TEST_F(MldrTables, ReportedStatesGoIntoTheStoredRows)
{
    MixedProject();
    Exec("UPDATE MelderEA SET Value = 5 WHERE MelderSnr = '0000107' AND Typ = 'E' AND nr = 2");
    Exec("UPDATE MelderEA SET Value = 1 WHERE MelderSnr = '0000107' AND Typ = 'A' AND nr = 2");
    // The slot has no serial yet: the slots are built first.
    m_zntr.m_slots[6].nIn = 0;
    // Updating a slot without a serial builds the slots first, so the serial of bus 7 appears.
    Mngr().UpdateIOtable(7);
    EXPECT_EQ(m_zntr.m_slots[6].strSnr, "0000107");
    // Input 1 on and everything else off: the next update writes these bits back into Tirlo's
    // Value rows.
    m_zntr.SetSlotWords(7, 0x1, 0x0);
    Mngr().UpdateIOtable(7);
    const auto value = [&](const char* pszTyp, int nNr) {
        CDaoRecordset rs(&Db());
        rs.Open(dbOpenSnapshot, "SELECT Value FROM MelderEA WHERE MelderSnr = '0000107' AND Typ = ? AND nr = ?",
                {CString(pszTyp), COleVariant(static_cast<LONG>(nNr))});
        return rs.GetFieldValue(0).ToLong();
    };
    EXPECT_EQ(value("E", 1), 1);
    EXPECT_EQ(value("E", 2), 0) << "a stored value above 1 is corrected";
    EXPECT_EQ(value("A", 2), 0);

    const std::string before = Stored();
    // Bus 11 lies past the highest position, 10, and 0 and 1001 lie outside the slots; none of
    // these updates may change a stored row.
    m_zntr.SetSlotWords(11, 0xFFFF, 0xFFFF);
    Mngr().UpdateIOtable(11);
    Mngr().UpdateIOtable(0);
    Mngr().UpdateIOtable(1001);
    EXPECT_EQ(Stored(), before) << "beyond the highest bus position";
}
