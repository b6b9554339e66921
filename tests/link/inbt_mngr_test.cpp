// The commissioning manager end to end against the simulated central unit: the scan, the check
// against the project, the module update, the link checks, the ring-bus test, and the failures.
#include "tests/link/inbt_fixture.h"

#include "project/prop_mngr.h"
#include "tests/support/msgbox_answerer.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using NTest::CSimZntr;
using ::testing::HasSubstr;

namespace
{
using NTest::InbtTest;

bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string s;
    for (const std::string& l : lines)
        s += l + "\n";
    return s;
}

// Commissioning run case by case on one fixture.
class InbtCheck : public InbtTest
{
  protected:
    // No module, nothing recorded: the next case.
    void Empty()
    {
        Exec("DELETE FROM MelderS");
        Exec("DELETE FROM MelderEA");
        m_rec.m_checked.clear();
        m_rec.m_log.clear();
    }
    // The checks reported: "bus status action".
    std::vector<std::string> Checked() const
    {
        std::vector<std::string> checked;
        for (const CInbtMngr::CChkRec& chk : m_rec.m_checked)
            checked.push_back(std::to_string(chk.nBus) + " " + CInbtMngr::GetChkText(chk.nResult).Str() + " " +
                              CInbtMngr::GetActionText(chk.nAction).Str());
        return checked;
    }
    // The user confirms the halt: commissioning runs to its end without stopping for the user
    // again.
    ::testing::AssertionResult ConfirmedRunsThrough()
    {
        m_pInbt->ConfirmMldrChanges();
        bool bHaltedAgain = false;
        if (!StepUntil([&] {
                bHaltedAgain = bHaltedAgain || m_pInbt->GetStep() == CInbtMngr::eStepWaitUser;
                return m_pInbt->GetResult() != CInbtMngr::eResIdle;
            }))
            return ::testing::AssertionFailure() << "still waiting\n" << LogText();
        if (bHaltedAgain)
            return ::testing::AssertionFailure() << "halted again\n" << LogText();
        if (m_pInbt->GetResult() != CInbtMngr::eResDone)
            return ::testing::AssertionFailure() << "result " << m_pInbt->GetResult() << "\n" << LogText();
        return ::testing::AssertionSuccess();
    }
};

} // namespace

TEST_F(InbtTest, BusThatDiffersFromTheProjectIsTakenOverAfterTheUsersConfirmation)
{
    MakeMldr("Kabo", "0000101", 1);
    MakeMldr("Tirl", "0000102", 2);
    MakeMldr("Kabo", "0000103", 3); // its position is a gap on the bus
    MakeMldr("Rusk", "0000104", 4);
    MakeMldr("Kabo", "0000106", 6); // missing on the bus
    m_sim.SetModule(1, 101, "KABO");
    m_sim.SetModule(2, 202, "TIRL"); // swapped
    m_sim.SetModule(4, 104, "RUSK");
    m_sim.SetModule(5, 105, "KABO"); // added

    Start();
    ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetStep() == CInbtMngr::eStepWaitUser; })) << LogText();
    EXPECT_EQ(m_pInbt->GetResult(), CInbtMngr::eResIdle);
    ASSERT_EQ(m_rec.m_found.size(), 4u);
    EXPECT_EQ(m_rec.m_found[1].sSerial, "0000202");
    EXPECT_EQ(m_rec.m_found[1].nType, NMldr::eTypTirl);
    ASSERT_EQ(m_pInbt->GetFound().size(), 5u);
    EXPECT_EQ(m_pInbt->GetFound()[2].nBus, 0) << "the gap holds an empty record";
    // The check: 1 and 4 match; at 2 a module of the same type with another serial, found
    // nowhere else (a replacement, although the bus counts another number of modules than the
    // project); 5 is new.
    std::vector<std::string> checked;
    for (const CInbtMngr::CChkRec& c : m_rec.m_checked)
        checked.push_back(std::to_string(c.nBus) + " " + CInbtMngr::GetChkText(c.nResult).Str() + " " +
                          CInbtMngr::GetActionText(c.nAction).Str());
    EXPECT_THAT(checked,
                ::testing::ElementsAre("1 OK OK", "2 Neue Seriennr. ersetzen", "4 OK OK", "5 Neuer Melder anlegen"));
    // Every module the scan found nowhere that leaves the bus is named: at the gap and beyond
    // the scan; the one offered for replacement is not.
    for (const char* pszMissing : {"Bus-Nr. 003: Melder 0000103", "Bus-Nr. 006: Melder 0000106"})
        EXPECT_THAT(LogText(), HasSubstr(std::string(pszMissing) +
                                         " wurde bei der Bussuche nicht gefunden und verliert die Bus-Nr."));
    EXPECT_THAT(LogText(), ::testing::Not(HasSubstr("Melder 0000102 wurde bei der Bussuche")));
    // Nothing changed before the user confirmed, beyond the scan neither.
    EXPECT_EQ(BusTable(), "0000101:Kabo@1 0000102:Tirl@2 0000103:Kabo@3 0000104:Rusk@4 0000106:Kabo@6");

    EXPECT_EQ(m_pInbt->ConfirmMldrChanges(), 0);
    int nTicks = 0;
    ASSERT_TRUE(StepUntil(
        [&] {
            ++nTicks;
            return m_pInbt->GetResult() != CInbtMngr::eResIdle;
        },
        2000))
        << LogText();
    EXPECT_EQ(m_pInbt->GetResult(), CInbtMngr::eResDone) << LogText();
    EXPECT_EQ(m_pInbt->GetStep(), 0);
    EXPECT_LT(nTicks, 200) << "a project without links does not wait for a link upload";
    EXPECT_EQ(BusTable(), "0000101:Kabo@1 0000103:Kabo@0 0000104:Rusk@4 0000105:Kabo@5 0000106:Kabo@0 "
                          "0000202:Tirl@2");
    // The new modules have the rows of their types.
    CDaoRecordset rs(&Db());
    rs.Open(dbOpenSnapshot, "SELECT COUNT(*) FROM MelderEA WHERE MelderSnr = '0000105'");
    EXPECT_EQ(rs.GetFieldValue(0).ToLong(), 4);

    // What the unit was sent, in order.
    const std::vector<std::string> sent = m_sim.Received();
    const std::vector<std::string> expected = {
        "stop",
        "pause 10",
        "scan reset",
        "manual 1",
        "scan a",
        "loglevel 0",
        "signature " + m_pZntr->GetSignature().Str(),
        "protocol dp",
        "3964r " + std::to_string(m_prop.m_prot.m_nSpsDB) + " " + std::to_string(m_prop.m_prot.m_nSpsExtDB) + " " +
            std::to_string(m_prop.m_prot.m_nSpsErrDB),
        "modbus " + std::to_string(m_prop.m_prot.m_nModbusSA) + " " + std::to_string(m_prop.m_prot.m_nModbusRO),
        "external timeout " + std::to_string(m_prop.m_rs232.m_nComTimeout & 0xFF)};
    auto it = sent.begin();
    for (const std::string& line : expected)
    {
        it = std::find(it, sent.end(), line);
        ASSERT_NE(it, sent.end()) << line << "\n" << Joined(sent);
    }
    // The signature is the time of the run, in the unit and in the stored settings.
    EXPECT_EQ(m_pZntr->GetSignature().GetLength(), 10);
    EXPECT_EQ(m_sim.Signature(), m_pZntr->GetSignature().Str());
    CPropCard stored;
    CPropMngr props;
    ASSERT_TRUE(props.OnRead(stored));
    EXPECT_EQ(stored.m_strSgnt, m_pZntr->GetSignature());

    // The ring-bus test from end B, then the end.
    m_sim.ClearTranscript();
    m_pInbt->Reset();
    m_pInbt->SetStep(CInbtMngr::eStepRingTest);
    ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetResult() == CInbtMngr::eResRingDone; })) << LogText();
    EXPECT_EQ(m_pInbt->GetStep(), CInbtMngr::eStepEnd);
    ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetStep() == 0; }));
    ASSERT_TRUE(StepUntil([&] { return Has(m_sim.Received(), "external clear"); }));
    EXPECT_TRUE(Has(m_sim.Received(), "build B"));
    EXPECT_THAT(LogText(), HasSubstr("Ringbusprüfung: erfolgreich abgeschlossen !"));
}

// Another serial where the project has a module of that type: "ersetzen" gives the project's
// module the new serial; "anlegen" makes the module found as a new module is made (its serial and
// type, the bus position taken from the module that held it, the rows of its type, a damper's
// device type). Either way commissioning goes on to its end.
TEST_F(InbtTest, NewSerialIsReplacedOrCreatedAsChosen)
{
    const struct
    {
        int nAction;
        const char* bus;
        const char* oldSnr; // of the project's module at 2 before
        const char* rows;   // of the module with the new serial
    } cases[] = {
        {CInbtMngr::eActReplace, "0000101:Kabo@1 0000202:Tirl@2", "0000202",
         "A,2,0000102.A2;E,1,0000102.E1;E,2,0000102.E2;E,3,0000102.E3;"},
        {CInbtMngr::eActCreate, "0000101:Kabo@1 0000102:Tirl@0 0000202:Tirl@2", "0000102",
         "A,2,0000202-A1;E,1,0000202-E1;E,2,0000202-E2;E,3,0000202-E3;"},
    };
    m_sim.SetModule(1, 101, "KABO");
    m_sim.SetModule(2, 202, "TIRL");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(CInbtMngr::GetActionText(c.nAction).Str());
        Exec("DELETE FROM MelderS");
        Exec("DELETE FROM MelderEA");
        m_rec.m_checked.clear();
        const LONG nId = MakeMldr("Tirl", "0000102", 2);
        MakeMldr("Kabo", "0000101", 1);
        Start();
        ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetStep() == CInbtMngr::eStepWaitUser; })) << LogText();
        ASSERT_EQ(m_rec.m_checked.size(), 2u);
        EXPECT_EQ(m_rec.m_checked[1].nResult, CInbtMngr::eChkNewSerial);
        EXPECT_EQ(m_rec.m_checked[1].nAction, CInbtMngr::eActReplace);
        m_pInbt->SetMldrAction(2, c.nAction);
        m_pInbt->ConfirmMldrChanges();
        ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetResult() != CInbtMngr::eResIdle; })) << LogText();
        EXPECT_EQ(m_pInbt->GetResult(), CInbtMngr::eResDone) << LogText();
        EXPECT_EQ(BusTable(), c.bus);
        EXPECT_EQ(Load(nId).m_strSnr, c.oldSnr);
        Mngr().OnCloseCard();
        EXPECT_EQ(Rows("SELECT Typ,Nr,Bez FROM MelderEA WHERE MelderSnr = '0000202' ORDER BY Typ,Nr"), c.rows);
        EXPECT_EQ(Rows("SELECT MelderDevType FROM MelderS WHERE MelderSNr = '0000202'"),
                  c.nAction == CInbtMngr::eActCreate ? "BSK;" : ";");
        // The second check found the bus as the project has it.
        ASSERT_EQ(m_rec.m_checked.size(), 4u);
        EXPECT_EQ(m_rec.m_checked.back().nResult, CInbtMngr::eChkOk);
        m_pInbt->Reset();
    }
}

// The unit reports a Tirl of the project as a Tirlo: the update gives it the rows of a Tirlo
// named by the rule, the links following its output 2 to its new name, and the module is as the
// module editor's own type change leaves it (storable again). A serial the project keeps with
// fewer digits is the same module.
TEST_F(InbtTest, TypeUpdateGivesTheRowsOfTheNewType)
{
    Make(NTest::TypedCard("Kabo", "101", 1));
    const LONG nId = Make(NTest::TypedCard("Tirl", "0000102", 2));
    m_sim.SetModule(1, 101, "KABO");
    m_sim.SetModule(2, 102, "TIRLO");
    Start();
    ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetStep() != CInbtMngr::eStepScan && m_rec.m_checked.size() == 2; }))
        << LogText();
    EXPECT_EQ(m_rec.m_checked[0].nResult, CInbtMngr::eChkOk);
    EXPECT_EQ(m_rec.m_checked[1].nResult, CInbtMngr::eChkOtherType);
    EXPECT_EQ(m_rec.m_checked[1].nAction, CInbtMngr::eActUpdate);
    ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetStep() == CInbtMngr::eStepWaitUser; })) << LogText();
    m_pInbt->ConfirmMldrChanges();
    ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetResult() != CInbtMngr::eResIdle; })) << LogText();
    EXPECT_EQ(m_pInbt->GetResult(), CInbtMngr::eResDone) << LogText();
    EXPECT_EQ(BusTable(), "0000102:Tirlo@2 101:Kabo@1");
    EXPECT_EQ(m_links.m_renames, (std::vector<std::pair<std::string, std::string>>{{"0000102-A1", "0000102-A2"}}));
    EXPECT_EQ(Rows("SELECT Typ,Nr,Bez FROM MelderEA WHERE MelderSnr = '0000102' ORDER BY Typ,Nr"),
              "A,1,0000102-A1;A,2,0000102-A2;E,1,0000102-E1;E,2,0000102-E2;E,3,0000102-E3;E,4,0000102-E4;");
    NMldr::CCard card = Load(nId);
    NMldr::CMngr::FitIoToType(card);
    EXPECT_EQ(card.m_arrIo.size(), 6u);
    EXPECT_EQ(Mngr().CheckUnique(card), 0);
}

// A type the program does not know gives no rows to take and no module to make: the only choice
// is "auslassen", the check stops once so that the user sees it, and commissioning then goes on
// with the project as it was.
TEST_F(InbtCheck, UnknownTypeReportedIsShownOnceAndLeftOut)
{
    const struct
    {
        const char* pszCase;
        std::vector<std::pair<int, long>> tirls; // reported as Tirl: bus, serial
        int nBus;                                // where 0000<serial> QXY is reported
        long nSnr;
        int nResult;
    } cases[] = {
        {"a project module", {}, 2, 102, CInbtMngr::eChkOtherType},
        {"a new module", {{2, 102}}, 3, 777, CInbtMngr::eChkNewMldr}, // after the first: 2 is a Tirl again
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszCase);
        Empty();
        MakeMldr("Kabo", "0000101", 1);
        MakeMldr("Tirl", "0000102", 2);
        m_sim.SetModule(1, 101, "KABO");
        for (const auto& [nBus, nSnr] : c.tirls)
            m_sim.SetModule(nBus, nSnr, "TIRL");
        m_sim.SetModule(c.nBus, c.nSnr, "QXY");
        const std::string before = Stored();
        Start();
        ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetStep() == CInbtMngr::eStepWaitUser; })) << LogText();
        const CInbtMngr::CMldrRec& rec = m_pInbt->GetFound().at(static_cast<std::size_t>(c.nBus - 1));
        EXPECT_EQ(rec.nResult, c.nResult);
        EXPECT_EQ(rec.nAction, CInbtMngr::eActSkip);
        EXPECT_EQ(CInbtMngr::Choices(rec), std::vector<int>{CInbtMngr::eActSkip});
        m_pInbt->SetMldrAction(c.nBus, CInbtMngr::eActCreate); // not offered: not taken
        m_pInbt->SetMldrAction(c.nBus, CInbtMngr::eActUpdate);
        EXPECT_EQ(rec.nAction, CInbtMngr::eActSkip);
        EXPECT_THAT(LogText(), HasSubstr("Melder 0000" + std::to_string(c.nSnr) +
                                         " meldet den Melder-Typ \"QXY\", den das Programm nicht kennt"));
        EXPECT_TRUE(ConfirmedRunsThrough());
        EXPECT_EQ(Stored(), before);
        m_pInbt->Reset();
    }
}

// A module the unit reports at another position (or the project has without one) as another
// type moves and takes the type in the one update the user confirms: no second halt.
TEST_F(InbtCheck, ModuleMovedAsAnotherTypeTakesBothInOneHalt)
{
    const struct
    {
        int nBusOf101; // in the project
        const char* pszChecked;
    } cases[] = {
        {1, "2 falsche Bus-Nr. updaten"}, {0, "2 keine Bus-Nr. updaten"}, // a type change is no automatic correction
    };
    m_sim.SetModule(1, 102, "TIRL");
    m_sim.SetModule(2, 101, "TIRLO");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nBusOf101);
        Empty();
        MakeMldr("Tirl", "0000101", static_cast<WORD>(c.nBusOf101));
        MakeMldr("Tirl", "0000102", c.nBusOf101 == 1 ? 2 : 1);
        Start();
        ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetStep() == CInbtMngr::eStepWaitUser; })) << LogText();
        EXPECT_THAT(Checked(), ::testing::Contains(c.pszChecked));
        EXPECT_THAT(LogText(), HasSubstr("Bus-Nr. 002: Melder 0000101 wird als Tirlo gemeldet (im Projekt Tirl) und "
                                         "erhält mit der Bus-Nr. den gemeldeten Melder-Typ."));
        EXPECT_TRUE(ConfirmedRunsThrough());
        EXPECT_EQ(BusTable(), "0000101:Tirlo@2 0000102:Tirl@1");
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM MelderEA WHERE MelderSnr = '0000101'"), "6;") << "the rows of a Tirlo";
        m_pInbt->Reset();
    }
}

TEST_F(InbtTest, SkippedModuleLeavesTheProjectAsItWas)
{
    MakeMldr("Kabo", "0000101", 1);
    m_sim.SetModule(1, 101, "KABO");
    m_sim.SetModule(2, 102, "KABO");
    Start();
    ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetStep() == CInbtMngr::eStepWaitUser; })) << LogText();
    const std::string before = Stored();
    m_pInbt->SetMldrAction(2, CInbtMngr::eActSkip);
    m_pInbt->SetMldrAction(0, CInbtMngr::eActCreate); // ignored
    m_pInbt->SetMldrAction(3, CInbtMngr::eActCreate); // ignored
    m_pInbt->ConfirmMldrChanges();
    ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetResult() != CInbtMngr::eResIdle; })) << LogText();
    EXPECT_EQ(m_pInbt->GetResult(), CInbtMngr::eResDone) << LogText();
    EXPECT_EQ(Stored(), before);
}

// The display channels name the bus positions the update gives the modules, in the file as
// well (the channel dialog reads them there): the display and a module moved, a module gone.
TEST_F(InbtTest, DisplayChannelsFollowTheModulesTheUpdateMoves)
{
    MakeMldr("Tirl", "105", 1);
    MakeMldr("Tirl", "0000106", 2);
    MakeMldr("DISPQ", "300", 3);
    MakeMldr("Tirl", "0000107", 4);
    const auto assign = [&](long nId, int nChannel, const char* pszSnr, int nBus) {
        Exec("INSERT INTO DISPQ_Zuordnung (Id,DISPQBusNr,DISPQSnr,DISPQ_Channel,MelderSnr,MelderBusNr,MelderEAID,"
             "MelderType,Active) VALUES (?,3,'0000300',?,?,?,1,'Tirl',1)",
             {COleVariant(LONG(nId)), COleVariant(LONG(nChannel)), pszSnr, COleVariant(LONG(nBus))});
    };
    assign(1, 1, "0000105", 1);
    assign(2, 2, "0000106", 2);
    assign(3, 3, "0000107", 4);
    m_sim.SetModule(1, 300, "DISPQ");
    m_sim.SetModule(2, 106, "TIRL");
    m_sim.SetModule(3, 105, "TIRL");
    Start();
    ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetStep() == CInbtMngr::eStepWaitUser; })) << LogText();
    m_pInbt->ConfirmMldrChanges();
    ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetResult() != CInbtMngr::eResIdle; })) << LogText();
    ASSERT_EQ(m_pInbt->GetResult(), CInbtMngr::eResDone) << LogText();
    EXPECT_EQ(Rows("SELECT DISPQ_Channel,DISPQBusNr,MelderSnr,MelderBusNr,Active FROM DISPQ_Zuordnung WHERE "
                   "MelderEAID > 0 ORDER BY DISPQ_Channel"),
              "1,1,0000105,3,1;2,1,0000106,2,1;3,1,0000107,0,1;");
}

// A scan the program cannot take as it stands, or a project that holds a reported number twice,
// stops commissioning before anything is changed, saying why: never does a line it cannot read
// count as "no module here", nor is a module reported at two positions settled silently.
TEST_F(InbtCheck, ScanOrProjectThatCannotBeTakenStopsWithNothingChanged)
{
    const std::string l1 = CSimZntr::ScanLine(1, 101, "TIRL");
    const std::string l2 = CSimZntr::ScanLine(2, 102, "TIRL");
    const std::string l3 = CSimZntr::ScanLine(3, 103, "TIRL");
    const std::string end3 = "Es wurden 3 Module gefunden";
    // Lines lost on the serial line are no fault of the field bus.
    const char* const pszLineLost = "Die Zeilen der Zentrale sind unvollständig angekommen. Prüfen Sie die "
                                    "Verbindung zur Zentrale";
    const char* const pszBus = "Beheben Sie den Fehler am Bus";
    const struct
    {
        const char* pszCase;
        std::vector<std::string> scan;
        const char* pszOlderRow;         // a module an older file holds besides
        const char* pszLine;             // the reason in the log
        const char* pszAdvice = nullptr; // what the user is told to look at, nullptr: not checked
    } cases[] = {
        {"six digits at the end",
         {l1, l2, "003: 000103.    TIRL", end3},
         nullptr,
         "Ungültige Meldung der Bussuche (Seriennummer nicht 7 Ziffern im Bereich 1 - 9999999): 003: 000103.    TIRL"},
        {"a letter in the middle", {l1, "002: 00001O2.    TIRL", l3, end3}, nullptr, "002: 00001O2.    TIRL"},
        {"eight digits at the front", {"001: 00000101.    TIRL", l2, l3, end3}, nullptr, "001: 00000101.    TIRL"},
        // The form of the unit's lines before its point: the serial's field ends at the blank.
        {"six digits at the end in the form with a blank",
         {l1, l2, "003: 000103 TIRL    ", end3},
         nullptr,
         "Ungültige Meldung der Bussuche (Seriennummer nicht 7 Ziffern im Bereich 1 - 9999999): 003: 000103 TIRL"},
        {"a line lost",
         {l1, l3, end3},
         nullptr,
         "Die Zentrale meldet 3 Module, von der Bussuche sind 2 Modulzeilen angekommen.",
         pszLineLost},
        // A count cut off cannot be checked: the scan is not taken as if it had matched.
        {"an end line without its count",
         {l1, l2, "Es wurden Module gefunden"},
         nullptr,
         "Die Zentrale hat das Ende der Bussuche ohne die Zahl der Module gemeldet: \"Es wurden Module gefunden\".",
         pszLineLost},
        {"an end line without its count, every line there",
         {l1, l2, l3, "Es wurden  Module gefunden"},
         nullptr,
         "ohne die Zahl der Module gemeldet",
         pszLineLost},
        {"a serial at two positions",
         {l1, CSimZntr::ScanLine(2, 101, "TIRL"), l3, end3},
         nullptr,
         "Die Seriennummer 0000101 wird an Bus-Nr. 001 und an Bus-Nr. 002 gemeldet",
         pszBus},
        {"a serial at its own and at another position",
         {CSimZntr::ScanLine(1, 102, "TIRL"), l2, l3, end3},
         nullptr,
         "Die Seriennummer 0000102 wird an Bus-Nr. 001 und an Bus-Nr. 002 gemeldet"},
        {"a position twice",
         {l1, l2, CSimZntr::ScanLine(2, 202, "TIRL"), l3, "Es wurden 4 Module gefunden"},
         nullptr,
         "Die Bus-Nr. 002 wird zweimal gemeldet: mit Melder 0000102 und mit Melder 0000202."},
        {"a number the project holds twice",
         {l1, l2, l3, end3},
         "INSERT INTO MelderS (MelderID,MelderSNr,MelderTyp,MelderBus,MelderOrt) VALUES (50,'101','Tirl',0,'Alt')",
         "Die Seriennummer 0000101 ist im Projekt mehrfach vergeben: Melder \"101\" ohne Bus-Nr., Melder \"0000101\" "
         "an "
         "Bus-Nr. 001."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszCase);
        Empty();
        MakeMldr("Tirl", "0000101", 1);
        MakeMldr("Tirl", "0000102", 2);
        MakeMldr("Tirl", "0000103", 3);
        if (c.pszOlderRow)
            Exec(c.pszOlderRow);
        m_sim.ScriptAnswer("scan a", c.scan);
        const std::string before = Stored();
        Start();
        bool bHalted = false;
        ASSERT_TRUE(StepUntil([&] {
            bHalted = bHalted || m_pInbt->GetStep() == CInbtMngr::eStepWaitUser;
            return m_pInbt->GetResult() == CInbtMngr::eResFailed || m_pInbt->GetResult() == CInbtMngr::eResDone;
        })) << LogText();
        EXPECT_EQ(m_pInbt->GetResult(), CInbtMngr::eResFailed) << LogText();
        EXPECT_FALSE(bHalted);
        EXPECT_THAT(LogText(), HasSubstr(c.pszLine));
        EXPECT_THAT(LogText(), ::testing::ContainsRegex("[Ee]s wurde kein Melder geändert"));
        if (c.pszAdvice)
        {
            EXPECT_THAT(LogText(), HasSubstr(c.pszAdvice));
        }
        if (c.pszAdvice == pszLineLost)
        {
            EXPECT_THAT(LogText(), ::testing::Not(HasSubstr(pszBus)));
        }
        EXPECT_EQ(Stored(), before);
        m_pInbt->Reset();
    }
}

// The module table cannot be read when the check runs: commissioning stops saying so, instead
// of leaving the step with the database's exception.
TEST_F(InbtTest, ModulesThatCannotBeReadForTheCheckStopCommissioning)
{
    MakeMldr("Kabo", "0000101", 1);
    m_sim.SetModule(1, 101, "KABO");
    Start();
    ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetStep() == CInbtMngr::eStepScanDone; })) << LogText();
    Exec("ALTER TABLE MelderS RENAME TO MelderS_weg");
    ASSERT_TRUE(StepUntil([&] {
        return m_pInbt->GetResult() == CInbtMngr::eResFailed || m_pInbt->GetStep() == 28 ||
               m_pInbt->GetStep() == CInbtMngr::eStepWaitUser;
    })) << LogText();
    Exec("ALTER TABLE MelderS_weg RENAME TO MelderS");
    EXPECT_EQ(m_pInbt->GetResult(), CInbtMngr::eResFailed) << LogText();
    EXPECT_THAT(LogText(), HasSubstr("Die Melder-Stammdaten konnten nicht gelesen werden.\nEs wurde kein Melder "
                                     "geändert."));
    EXPECT_EQ(BusTable(), "0000101:Kabo@1");
}

TEST_F(InbtTest, RingBusNotCorrectIsAFailure)
{
    m_sim.SetModule(1, 101, "KABO");
    m_sim.ScriptAnswer("build B", {"BUILDING UP RING BUS", CSimZntr::ModuleLine(1, 101, "KABO"), "RING BUS NOT CORRECT",
                                   "SEGMENT A: 0 MODULE", "SEGMENT B: 1 MODULE"});
    m_pInbt->Reset();
    m_pInbt->SetStep(CInbtMngr::eStepRingTest);
    ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetResult() == CInbtMngr::eResFailed; })) << LogText();
    EXPECT_THAT(LogText(), HasSubstr("NICHT korrekt"));
    ASSERT_TRUE(StepUntil([&] { return Has(m_sim.Received(), "external clear"); }, 200))
        << "the unit leaves commissioning all the same";
}

TEST_F(InbtTest, SilentUnitEndsCommissioningWithTheProjectUnchanged)
{
    MakeMldr("Kabo", "0000101", 1);
    MakeMldr("Kabo", "0000105", 5);
    m_sim.SetModule(1, 101, "KABO");
    const std::string before = Stored();
    m_sim.SetSilent(true);
    Start();
    // The engine gives up after two answer deadlines.
    ASSERT_TRUE(StepUntil(
        [&] {
            m_clock.Advance(1);
            return m_pInbt->GetResult() == CInbtMngr::eResFailed;
        },
        600))
        << LogText();
    EXPECT_THAT(LogText(), HasSubstr("Die Verbindung zur Zentrale ist unterbrochen."));
    EXPECT_EQ(Stored(), before);
    // A failure holds: nothing more is sent until the dialog resets the manager.
    const std::size_t nLines = m_sim.Received().size();
    m_sim.SetSilent(false);
    StepUntil([] { return false; }, 50);
    EXPECT_EQ(m_sim.Received().size(), nLines);
}

TEST_F(InbtTest, ScanThatNeverEndsFailsAfterItsLimit)
{
    MakeMldr("Kabo", "0000101", 1);
    m_sim.ScriptAnswer("scan a", {CSimZntr::ScanLine(1, 101, "KABO")});
    const std::string before = Stored();
    Start();
    ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetStep() == CInbtMngr::eStepScan; })) << LogText();
    m_nPumpMs = 0;
    int nTicks = 0;
    ASSERT_TRUE(StepUntil(
        [&] {
            ++nTicks;
            return m_pInbt->GetResult() == CInbtMngr::eResFailed;
        },
        8000));
    EXPECT_EQ(m_pInbt->GetStep(), CInbtMngr::eStepScan);
    EXPECT_GE(nTicks, 7200);
    EXPECT_TRUE(m_pInbt->ScanTimedOut());
    EXPECT_EQ(Stored(), before);
}

// The line goes while the unit scans. With the adapter pulled no line can come any more:
// commissioning ends at once saying so, not after the scan's limit, with nothing changed. A unit
// that does not answer for a while is told, and the scan goes on when its lines come again.
TEST_F(InbtTest, LineThatGoesDuringTheScanIsTold)
{
    MakeMldr("Kabo", "0000101", 1);
    MakeMldr("Kabo", "0000102", 2);
    const std::string before = Stored();
    for (const bool bUnplugged : {false, true})
    {
        SCOPED_TRACE(bUnplugged ? "adapter pulled" : "unit silent");
        m_rec.m_log.clear();
        m_sim.ScriptAnswer("scan a", {CSimZntr::ScanLine(1, 101, "KABO")});
        Start();
        ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetFoundCount() == 1; })) << LogText();
        if (bUnplugged)
        {
            m_sim.Unplug();
            int nTicks = 0;
            ASSERT_TRUE(StepUntil(
                [&] {
                    ++nTicks;
                    return m_pInbt->GetResult() == CInbtMngr::eResFailed;
                },
                100))
                << LogText();
            EXPECT_LT(nTicks, 20);
            EXPECT_FALSE(m_pInbt->ScanTimedOut());
            EXPECT_THAT(LogText(), HasSubstr("Die Verbindung zur Zentrale ist unterbrochen: die Schnittstelle ist "
                                             "nicht mehr verfügbar."));
            EXPECT_THAT(LogText(), HasSubstr("es wurde kein Melder geändert"));
            EXPECT_EQ(Stored(), before);
            break;
        }
        // A line the unit leaves unanswered twice takes the link down.
        m_sim.SetSilent(true);
        m_prot.SendText(10, "pause 1");
        ASSERT_TRUE(StepUntil([&] { return m_prot.GetLinkUp() == 0; }, 200));
        StepUntil([] { return false; }, 2);
        EXPECT_THAT(LogText(), HasSubstr("Die Zentrale antwortet nicht; die Verbindung ist möglicherweise "
                                         "unterbrochen. Die Bussuche wartet noch höchstens"));
        EXPECT_EQ(m_pInbt->GetStep(), CInbtMngr::eStepScan);
        // The unit goes on; the link supervision's ping finds it again.
        m_sim.SetSilent(false);
        m_sim.SendLine(CSimZntr::ScanLine(2, 102, "KABO"));
        m_sim.SendLine("Es wurden 2 Module gefunden");
        ASSERT_TRUE(m_prot.SendCmd(0));
        ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetResult() == CInbtMngr::eResDone; }, 600)) << LogText();
        EXPECT_THAT(LogText(), HasSubstr("Die Zentrale antwortet wieder."));
        m_pInbt->Reset();
    }
}

TEST_F(InbtTest, NoModuleFoundStopsBeforeTheCheck)
{
    MakeMldr("Kabo", "0000101", 1);
    const std::string before = Stored();
    Start();
    ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetResult() == CInbtMngr::eResFailed; })) << LogText();
    EXPECT_EQ(Stored(), before) << "an empty scan takes no module off the bus";
}

TEST_F(InbtTest, LinkChecksHoldCommissioningUntilTheLinksAreMended)
{
    MakeMldr("Kabo", "0000101", 1);
    m_sim.SetModule(1, 101, "KABO");
    // One link drives a missing output and EXTERNAL, and reads a missing input; another reads
    // a known one. Operands are symbols of kind 5.
    Exec("INSERT INTO vkF_Vrkn (vk_Id,vk_Kn,vk_Disabled,vk_Order,vk_Delay) VALUES (1,'Lüftung',0,0,0)");
    Exec("INSERT INTO vkF_Vrkn (vk_Id,vk_Kn,vk_Disabled,vk_Order,vk_Delay) VALUES (2,'Klappe',0,0,0)");
    Exec("INSERT INTO vkoF_VrknAusg (vko_VkId,vko_OutKn,vko_Not) VALUES (1,'FEHLT.A1',0)");
    Exec("INSERT INTO vkoF_VrknAusg (vko_VkId,vko_OutKn,vko_Not) VALUES (1,'EXTERNAL',0)");
    Exec("INSERT INTO vksF_VrknStack (vks_VkId,vks_Ix,vks_ItTyp,vks_ItVal,vks_Not) VALUES (1,1,5,'FEHLT.E1',0)");
    Exec("INSERT INTO vksF_VrknStack (vks_VkId,vks_Ix,vks_ItTyp,vks_ItVal,vks_Not) VALUES (1,2,7,'',0)");
    Exec("INSERT INTO vksF_VrknStack (vks_VkId,vks_Ix,vks_ItTyp,vks_ItVal,vks_Not) VALUES (2,1,5,'0000101.e1',0)");
    Exec("INSERT INTO vkoF_VrknAusg (vko_VkId,vko_OutKn,vko_Not) VALUES (2,'0000101.E2',0)");

    Start();
    ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetStep() == CInbtMngr::eStepLinkSymbols; })) << LogText();
    EXPECT_EQ(m_vrkn.m_nRenumbered, 1);
    ASSERT_EQ(m_rec.m_ios.size(), 2u);
    EXPECT_EQ(m_rec.m_ios[0].sVrkn, "Lüftung");
    EXPECT_EQ(m_rec.m_ios[0].sIo, "FEHLT.A1");
    EXPECT_EQ(m_rec.m_ios[0].nKind, 'A');
    EXPECT_EQ(m_rec.m_ios[1].sIo, "FEHLT.E1");
    EXPECT_EQ(m_rec.m_ios[1].nKind, 'C');
    // It cycles 11, 10, 11 and waits with result 0 until the dialog aborts.
    StepUntil([] { return false; }, 20);
    EXPECT_EQ(m_pInbt->GetResult(), CInbtMngr::eResIdle);
    EXPECT_TRUE(m_pInbt->GetStep() == CInbtMngr::eStepLinkSymbols || m_pInbt->GetStep() == 10);
    EXPECT_EQ(m_vrkn.m_nSent, 0);

    // Mended symbols; the ordering leaves a link over.
    Exec("DELETE FROM vkoF_VrknAusg WHERE vko_OutKn = 'FEHLT.A1'");
    Exec("UPDATE vksF_VrknStack SET vks_ItVal = '0000101.E3' WHERE vks_ItVal = 'FEHLT.E1'");
    m_vrkn.m_unplaced = {{"Lüftung", {"0000101.E3", "0000101.E1"}, {"0000101.E2"}}};
    ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetStep() == CInbtMngr::eStepLinkRecords; })) << LogText();
    ASSERT_GE(m_rec.m_recs.size(), 2u);
    EXPECT_EQ(m_rec.m_recs[0].sInput, "0000101.E3");
    EXPECT_EQ(m_rec.m_recs[0].sOutput, "0000101.E2");
    EXPECT_EQ(m_rec.m_recs[1].sInput, "0000101.E1");
    EXPECT_EQ(m_rec.m_recs[1].sOutput, "");

    // The ordering refuses a link: a failure with its text.
    m_vrkn.m_pszThrow = "Unbekannter Eingang in Lüftung";
    ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetResult() == CInbtMngr::eResFailed; })) << LogText();
    EXPECT_THAT(LogText(), HasSubstr("Unbekannter Eingang in Lüftung"));

    // Ordered: the program goes out and commissioning ends.
    m_vrkn.m_pszThrow = nullptr;
    m_vrkn.m_unplaced.clear();
    m_pInbt->Reset();
    m_pInbt->SetStep(13);
    ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetResult() == CInbtMngr::eResDone; })) << LogText();
    EXPECT_EQ(m_vrkn.m_nSent, 1);
}

TEST_F(InbtTest, TextTablesAndTheirReverseLookups)
{
    for (int n = -1; n <= 7; ++n)
    {
        const CString s = CInbtMngr::GetChkText(n);
        EXPECT_EQ(CInbtMngr::GetChkCode(s), n == 7 ? -1 : n) << n;
    }
    EXPECT_EQ(CInbtMngr::GetChkText(7), "unbekannt");
    EXPECT_EQ(CInbtMngr::GetActionText(4), "Auto-Korrektur");
    EXPECT_EQ(CInbtMngr::GetActionCode("auslassen"), 5);
    EXPECT_EQ(CInbtMngr::GetActionCode("unbekannt"), -1);
    EXPECT_EQ(CInbtMngr::GetRecActionText(2), "Rekursion");
    EXPECT_EQ(CInbtMngr::GetIosChkText(1), "nicht vorhanden");
    EXPECT_EQ(CInbtMngr::GetIosActionText(-1), "");
    CInbtMngr::CMldrRec rec;
    rec.nResult = CInbtMngr::eChkNewMldr;
    EXPECT_EQ(CInbtMngr::DefaultAction(rec), CInbtMngr::eActSkip) << "a type the program does not know";
    rec.nType = NMldr::eTypKabo;
    EXPECT_EQ(CInbtMngr::DefaultAction(rec), CInbtMngr::eActCreate);
    rec.nResult = CInbtMngr::eChkNoBus;
    rec.nProjType = NMldr::eTypKabo;
    EXPECT_EQ(CInbtMngr::DefaultAction(rec), CInbtMngr::eActAuto);
    rec.nProjType = NMldr::eTypTirl;
    EXPECT_EQ(CInbtMngr::DefaultAction(rec), CInbtMngr::eActUpdate) << "a type change is confirmed";
}

namespace
{
// A link program of three instructions.
class CThreeInstr : public IZntrVrknPrg
{
  public:
    int BuildVrknPrg(std::vector<CZntrPrgInstr>& prg) override
    {
        prg = {{1, 2}, {3, 4}, {5, 6}};
        return 0;
    }
};

struct CUploadCase
{
    const char* name;
    bool bBadTable;
    bool bBadProgram;
};

void PrintTo(const CUploadCase& c, std::ostream* os)
{
    *os << c.name;
}

class InbtUpload : public InbtTest, public ::testing::WithParamInterface<CUploadCase>
{
};
} // namespace

TEST_P(InbtUpload, TableAndProgramRefusedByTheUnitEndAsAFailure)
{
    const CUploadCase& c = GetParam();
    MakeMldr("Kabo", "0000101", 1);
    MakeMldr("Kabo", "0000102", 2);
    m_sim.SetModule(1, 101, "KABO");
    m_sim.SetModule(2, 102, "KABO");
    m_prop.m_prot.m_nProtId = CPropCard::eProt3964R;
    m_prop.m_prot.m_nSpsNextVdw = 0; // 1:1
    CThreeInstr prg;
    SetZntrVrknPrg(&prg);
    m_vrkn.m_sendToZntr = [&] { return m_pZntr->SendVrkn() == -1; };
    // The central unit's manager reports a refused table in a box of its own.
    NTest::CMsgBoxAnswerer boxes;
    boxes.AnswerAlways(IDOK);
    if (c.bBadTable)
        m_sim.CorruptNextBlock();

    Start();
    ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetStep() == 16; }, 4000)) << LogText();
    if (c.bBadProgram)
        m_sim.CorruptNextBlock();

    ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetStep() == 0; }, 6000)) << LogText();
    SetZntrVrknPrg(nullptr);

    const bool bFailed = c.bBadTable || c.bBadProgram;
    EXPECT_EQ(m_pInbt->GetResult(), bFailed ? CInbtMngr::eResFailed : CInbtMngr::eResDone) << LogText();
    ASSERT_EQ(m_sim.Blocks().size(), 2u) << m_sim.TranscriptText();
    const std::string log = LogText();
    EXPECT_THAT(log, HasSubstr("Datenwortzuordnung wird übertragen..."));
    EXPECT_EQ(log.find("Die Zuordnungstabelle wurde von der Zentrale nicht bestätigt !") != std::string::npos,
              c.bBadTable);
    EXPECT_EQ(log.find("Die Verknüpfungen wurden von der Zentrale nicht bestätigt !") != std::string::npos,
              c.bBadProgram);
    EXPECT_EQ(log.find("Die Zentrale hat nicht alle Daten übernommen.") != std::string::npos, bFailed);
    EXPECT_EQ(boxes.Count(), bFailed ? 1 : 0);
    // The protocol parameters go out either way.
    EXPECT_TRUE(Has(m_sim.Received(), "protocol 3964r"));
    // The data words are the project's 1:1 numbering in any case.
    CDaoRecordset rs(&Db());
    rs.Open(dbOpenSnapshot, "SELECT MelderVdw FROM MelderS ORDER BY MelderBus");
    ASSERT_FALSE(rs.IsEOF());
    EXPECT_EQ(rs.GetFieldValue(0).ToLong(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, InbtUpload,
                         ::testing::Values(CUploadCase{"BothTaken", false, false},
                                           CUploadCase{"TableCrcErr", true, false},
                                           CUploadCase{"ProgramCrcErr", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });
// After "ersetzen" the project's module keeps the rows named by its old serial. A module then
// made for the old serial ("anlegen" for a new serial at its position, or a new module at a
// free one) gets the rows of its type under names no other row has.
TEST_F(InbtTest, ModuleMadeForAReplacedSerialTakesFreeIdentifiers)
{
    const struct
    {
        const char* pszCase;
        int nBus;        // where the unit reports 0000102 in the second run
        int nResult;     // what the check makes of it
        const char* bus; // the modules afterwards
    } cases[] = {
        {"Neue Seriennr.", 2, CInbtMngr::eChkNewSerial, "0000101:Kabo@1 0000102:Tirl@2 0000202:Tirl@0"},
        {"Neuer Melder", 3, CInbtMngr::eChkNewMldr, "0000101:Kabo@1 0000102:Tirl@3 0000202:Tirl@2"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszCase);
        Exec("DELETE FROM MelderS");
        Exec("DELETE FROM MelderEA");
        MakeMldr("Kabo", "0000101", 1);
        Make(NTest::TypedCard("Tirl", "0000102", 2));
        m_sim.SetModule(1, 101, "KABO");
        m_sim.SetModule(2, 202, "TIRL");
        Start();
        ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetStep() == CInbtMngr::eStepWaitUser; })) << LogText();
        m_pInbt->ConfirmMldrChanges(); // "ersetzen"
        ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetResult() != CInbtMngr::eResIdle; })) << LogText();
        ASSERT_EQ(m_pInbt->GetResult(), CInbtMngr::eResDone) << LogText();
        const std::string replaced =
            Rows("SELECT Typ,Nr,Bez FROM MelderEA WHERE MelderSnr = '0000202' ORDER BY Typ,Nr");
        EXPECT_EQ(replaced, "A,2,0000102-A1;E,1,0000102-E1;E,2,0000102-E2;E,3,0000102-E3;");

        m_pInbt->Reset();
        m_rec.m_checked.clear();
        m_sim.SetModule(c.nBus, 102, "TIRL");
        Start();
        ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetStep() == CInbtMngr::eStepWaitUser; })) << LogText();
        ASSERT_FALSE(m_rec.m_checked.empty());
        EXPECT_EQ(m_rec.m_checked.back().nResult, c.nResult);
        m_pInbt->SetMldrAction(c.nBus, CInbtMngr::eActCreate);
        m_pInbt->ConfirmMldrChanges();
        ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetResult() != CInbtMngr::eResIdle; })) << LogText();
        EXPECT_EQ(m_pInbt->GetResult(), CInbtMngr::eResDone) << LogText();
        EXPECT_EQ(BusTable(), c.bus);
        EXPECT_EQ(Rows("SELECT Typ,Nr,Bez FROM MelderEA WHERE MelderSnr = '0000102' ORDER BY Typ,Nr"),
                  "A,2,0000102-A1_2;E,1,0000102-E1_2;E,2,0000102-E2_2;E,3,0000102-E3_2;");
        EXPECT_EQ(Rows("SELECT Typ,Nr,Bez FROM MelderEA WHERE MelderSnr = '0000202' ORDER BY Typ,Nr"), replaced);
        EXPECT_EQ(Rows("SELECT Bez FROM MelderEA GROUP BY Bez COLLATE TVX_NOCASE HAVING COUNT(*) > 1"), "");
        m_pInbt->Reset();
    }
}

// A store of the update that the database refuses stops commissioning with a line naming the
// module and what it did not get, the database's own text kept out of the log, and every change
// of the update rolled back, those made before the refused one as well.
TEST_F(InbtTest, RefusedStoreOfTheUpdateFailsNamingTheModuleAndChangesNothing)
{
    const struct
    {
        const char* pszTrigger;
        const char* pszLine;
    } cases[] = {
        {"BEFORE UPDATE OF MelderBus ON MelderS", "Bus-Nr. 002: Melder 0000102 hat die Bus-Nr. nicht erhalten."},
        {"BEFORE INSERT ON MelderEA", "Bus-Nr. 003: Melder 0000105 wurde nicht angelegt."},
        {"BEFORE UPDATE ON MelderEA", "Bus-Nr. 004: Melder 0000104 hat den gemeldeten Melder-Typ nicht erhalten."},
        // The line names the module not replaced and the one found in its place.
        {"BEFORE UPDATE OF MelderSNr ON MelderS WHEN OLD.MelderSNr = '106'",
         "Bus-Nr. 005: Melder 0000106 wurde nicht durch den gefundenen Melder 0000206 ersetzt."},
    };
    // 0000102 is found at another position, 0000105 is new, 0000104 reports another type, 0000206
    // stands where the project has 106 (kept with three digits).
    m_sim.SetModule(1, 101, "KABO");
    m_sim.SetModule(2, 102, "TIRL");
    m_sim.SetModule(3, 105, "KABO");
    m_sim.SetModule(4, 104, "DUVO");
    m_sim.SetModule(5, 206, "KABO");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszTrigger);
        Exec("DROP TRIGGER IF EXISTS refuse");
        Exec("DELETE FROM MelderS");
        Exec("DELETE FROM MelderEA");
        m_rec.m_log.clear();
        MakeMldr("Kabo", "0000101", 1);
        MakeMldr("Tirl", "0000102", 3);
        MakeMldr("Kabo", "0000104", 4);
        MakeMldr("Kabo", "106", 5);
        Start();
        ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetStep() == CInbtMngr::eStepWaitUser; })) << LogText();
        const std::string before = Stored();
        Exec(
            (std::string("CREATE TRIGGER refuse ") + c.pszTrigger + " BEGIN SELECT RAISE(ABORT, 'sqlite refuses'); END")
                .c_str());
        m_pInbt->ConfirmMldrChanges();
        ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetResult() != CInbtMngr::eResIdle; })) << LogText();
        EXPECT_EQ(m_pInbt->GetResult(), CInbtMngr::eResFailed) << LogText();
        EXPECT_EQ(m_pInbt->GetStep(), 4) << "the update";
        const std::string log = LogText();
        EXPECT_THAT(log, HasSubstr(std::string(c.pszLine) + "\nEs wurde kein Melder geändert.\n"
                                                            "Die Melder-Stammdaten konnten nicht geändert werden."));
        EXPECT_THAT(log, ::testing::Not(HasSubstr("sqlite refuses")));
        EXPECT_THAT(log, ::testing::Not(HasSubstr("Regel der Tabelle")));
        Exec("DROP TRIGGER refuse");
        EXPECT_EQ(Stored(), before);
        m_pInbt->Reset();
    }
}

// A position an older file gives two modules (no store makes that any more). Found on the bus,
// the update takes each module to the position the scan found it at, and none is left at one
// position with another; where the update would have to store a module at a position still held
// twice (a type change), it is refused naming both modules, and nothing changes.
TEST_F(InbtCheck, PositionHeldTwiceInTheProject)
{
    const struct
    {
        const char* pszName;
        const char* pszSecondType; // what the unit reports at position 1
        bool bSecondFound;         // 0000102 found at position 2
        const char* pszResult;     // the bus table after, or the line of the refusal
    } cases[] = {
        {"each found at its own position", "KABO", true, "0000101:Kabo@1 0000102:Tirl@2 0000103:Kabo@3"},
        {"the other not found", "KABO", false, "0000101:Kabo@1 0000102:Tirl@0 0000103:Kabo@3"},
        {"a type to take at the position", "TIRL", false,
         "Bus-Nr. 001: Melder 0000101 hat den gemeldeten Melder-Typ nicht erhalten.\r\nDie Busposition 1 wäre "
         "mehrfach belegt: Melder D0000101 (Tirl, Einbauort Raum 1) und Melder D0000102 (Tirl, Einbauort Raum 2). "
         "Prüfen Sie die Melder-Stammdaten.\r\n\nDer Melder wurde nicht gespeichert."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        Empty();
        m_pInbt->Reset();
        for (const auto& [pszSnr, pszTyp, nBus] :
             {std::tuple{"0000101", "Kabo", 1}, {"0000102", "Tirl", 2}, {"0000103", "Kabo", 3}})
        {
            NMldr::CCard card = NTest::TypedCard(pszTyp, pszSnr, static_cast<WORD>(nBus));
            card.m_strOrt.Format("Raum %d", nBus);
            Make(card);
        }
        Exec("UPDATE MelderS SET MelderBus = 1 WHERE MelderSNr = '0000102'");
        m_sim.RemoveModule(2);
        m_sim.SetModule(1, 101, c.pszSecondType);
        if (c.bSecondFound)
            m_sim.SetModule(2, 102, "TIRL");
        m_sim.SetModule(3, 103, "KABO");
        Start();
        ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetStep() == CInbtMngr::eStepWaitUser; })) << LogText();
        const std::string before = BusTable();
        m_pInbt->ConfirmMldrChanges();
        ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetResult() != CInbtMngr::eResIdle; })) << LogText();
        if (std::string(c.pszResult).find('@') != std::string::npos)
        {
            EXPECT_EQ(m_pInbt->GetResult(), CInbtMngr::eResDone) << LogText();
            EXPECT_EQ(BusTable(), c.pszResult);
        }
        else
        {
            EXPECT_EQ(m_pInbt->GetResult(), CInbtMngr::eResFailed) << LogText();
            EXPECT_THAT(LogText(), HasSubstr(std::string(c.pszResult) + "\nEs wurde kein Melder geändert."));
            EXPECT_EQ(BusTable(), before);
        }
    }
}
