// Bus changes taken over through the commissioning dialog against the simulated central unit on a
// pseudo-terminal, with the real logic links: a module inserted at the front, in the middle and
// at the end, one removed at the front, in the middle and at the end, two swapped, three rotated,
// one replaced while another moved or while one was added, a new serial chosen to be made anew or
// left out, a module gone and another type, known or not, at its position; the project's serials
// stored as "105", "0105" and "0000105". Judged by each module's
// record (serial, bus position, location, rows) and by the compiled link program driving the same
// physical outputs before and after. Abbruch and a refused store change no module.
#include "link/ui/inbt_dlg.h"
#include "logic/vk_prg.h"
#include "logic/vrkn_io_data.h"
#include "project/mldr_typ.h"
#include "tests/editors/ui/inbt_links_fixture.h"
#include "tests/maintenance/compiled_programs.h"
#include "tests/support/event_loop.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/grid_input.h"

#include <gmock/gmock.h>

#include <QApplication>
#include <QComboBox>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace
{

using ::testing::HasSubstr;

// A module the unit reports: its bus position, serial, and the location of the project module
// it is (moved, or put in its place); "" for a module the project does not have and takes, "-"
// for one it leaves out; the type as the unit writes it.
struct SUnitModule
{
    int nBus;
    long nSnr;
    const char* pszAt;
    const char* pszType = "TIRL";
};

struct SBusCase
{
    const char* pszWhat;
    const char* pszStored; // the format the project's serials are stored with
    // The project's Tirl modules at bus 1, 2, ..., at "Achse 1", "Achse 2", ...
    std::vector<long> project;
    std::vector<SUnitModule> unit;
    // What the dialog offers: "bus|serial|status|action" per module found.
    std::vector<std::string> offered;
    // Choices made in the dialog's action cell: bus position and the action chosen.
    std::vector<std::pair<int, const char*>> chosen;
    // The serials of the project modules the log names as not found (seven digits), before
    // commissioning reports success.
    std::vector<const char*> missing;
    // Every module afterwards: "serial,bus,location;" by location and serial.
    std::string records;
};

void PrintTo(const SBusCase& c, std::ostream* os)
{
    *os << c.pszWhat;
}

using NTest::InbtLinks;

class InbtBusChange : public InbtLinks, public ::testing::WithParamInterface<SBusCase>
{
  protected:
    static std::string Tag(std::size_t i)
    {
        return "Achse" + std::to_string(i + 1);
    }
    static std::string Location(std::size_t i)
    {
        return "Achse " + std::to_string(i + 1);
    }

    // The project: a Tirl per serial with its rows named by its location ("Achse1.E1"), a link
    // per module that drives its damper from its own end switches, and one over the first and
    // the last module into a marker.
    void MakeProject(const SBusCase& c)
    {
        CDbTrans trans(g_pDbManager);
        for (std::size_t i = 0; i < c.project.size(); ++i)
        {
            CString strSnr;
            strSnr.Format(c.pszStored, c.project[i]);
            NMldr::CCard card = NTest::TypedCard("Tirl", strSnr.GetString(), static_cast<WORD>(i + 1));
            card.m_strOrt = Location(i).c_str();
            for (NMldr::CCard::CIo& io : card.m_arrIo)
                io.m_strBez.Format("%s.%c%d", Tag(i).c_str(), io.m_cTyp, io.m_nNr);
            Make(card);
            const std::string t = Tag(i);
            StoreLink("Klappe " + Location(i), t + ".A2", t + ".E1 AND NOT " + t + ".E2");
        }
        Exec("INSERT INTO MelderEA (MelderEAID,MelderSnr,Typ,Bez,EABenutzt,Nr) VALUES (900,'','M','Kette',-1,1)");
        StoreLink("Kette", "Kette", Tag(0) + ".E1 OR " + Tag(c.project.size() - 1) + ".E2");
        trans.Commit();
    }
    // The compiled link program, each input and output named by the place of the module that
    // sits at its bus position ("A[Achse 2].2"; "-" where none does).
    static std::string PhysicalProgram(const std::map<int, std::string>& placeAt)
    {
        std::string out;
        for (const CVkInstr& instr : NTest::CompiledLinks())
        {
            if (instr.m_nOpcode == eVkInput || instr.m_nOpcode == eVkOutput)
            {
                const auto it = placeAt.find(instr.GetNumber());
                out += std::string(instr.m_nOpcode == eVkInput ? "E[" : "A[") +
                       (it == placeAt.end() ? "-" : it->second) + "]." + std::to_string(instr.GetPoint()) + " ";
            }
            else
                out += std::to_string(instr.m_nOpcode) + ":" + std::to_string(instr.m_nOperand) + " ";
        }
        return out;
    }
    // The rows of every module with a location, by location.
    std::string LocatedRows()
    {
        return Rows("SELECT s.MelderOrt,e.Typ,e.Nr,e.Bez,e.EABenutzt FROM MelderEA e JOIN MelderS s ON "
                    "e.MelderSnr = s.MelderSNr WHERE s.MelderOrt <> '' ORDER BY s.MelderOrt,e.Typ,e.Nr");
    }
    bool TickUntil(CInbtDlg& dlg, const std::function<bool()>& cond)
    {
        return InbtTest::TickUntil([&dlg] { dlg.Tick(); }, cond, 4000);
    }
    // The action chosen in the row's list as a user does: a click on the cell, one more opens
    // its list, an arrow key takes the neighbouring entry (and closes the list), until the cell
    // shows the action.
    static void Choose(CGrid& grid, int nRow, const std::string& strAction)
    {
        for (int i = 0; i < 4 && grid.GetCellTextById(nRow, 5).Str() != strAction; ++i)
        {
            NTest::ClickCell(grid, nRow, 1);
            NTest::ClickCell(grid, nRow, 5);
            NTest::ClickCell(grid, nRow, 5);
            NTest::PumpFor(10);
            auto* list = qobject_cast<QComboBox*>(QApplication::focusWidget());
            ASSERT_NE(list, nullptr) << "no list for row " << nRow;
            const int nWanted = list->findText(QString::fromStdString(strAction));
            ASSERT_GE(nWanted, 0) << strAction << " is not offered";
            NTest::PressKey(list, nWanted > list->currentIndex() ? Qt::Key_Down : Qt::Key_Up);
            NTest::PumpFor(10);
        }
        ASSERT_EQ(grid.GetCellTextById(nRow, 5).Str(), strAction);
    }
    // The program's name of a type the unit writes in capitals.
    static std::string TypeName(const char* pszUnit)
    {
        for (int nCode = NMldr::eTypKabo; nCode <= NMldr::eTypDispq; ++nCode)
        {
            std::string name = NMldr::CTyp::NameFromCode(nCode).Str();
            std::string upper = name;
            std::transform(upper.begin(), upper.end(), upper.begin(),
                           [](unsigned char ch) { return std::toupper(ch); });
            if (upper == pszUnit)
                return name;
        }
        return {};
    }
    static std::vector<std::string> Offered(const CGrid& grid)
    {
        std::vector<std::string> rows;
        for (int r = 1; r < grid.GetRowCount(); ++r)
            rows.push_back(grid.GetCellTextById(r, 1).Str() + "|" + grid.GetCellTextById(r, 2).Str() + "|" +
                           grid.GetCellTextById(r, 4).Str() + "|" + grid.GetCellTextById(r, 5).Str());
        return rows;
    }
};

TEST_P(InbtBusChange, RecordsAndTheirLinksFollowThePhysicalModules)
{
    const SBusCase& c = GetParam();
    MakeProject(c);
    std::map<int, std::string> placeBefore;
    for (std::size_t i = 0; i < c.project.size(); ++i)
        placeBefore[static_cast<int>(i + 1)] = Location(i);
    std::map<int, std::string> placeAfter;
    for (const SUnitModule& m : c.unit)
    {
        m_sim.SetModule(m.nBus, m.nSnr, m.pszType);
        if (std::string(m.pszAt) != "-")
            placeAfter[m.nBus] = *m.pszAt ? m.pszAt : "neu";
    }
    // The program the links give on the bus as it is now: a module found nowhere is off the bus
    // (its points are no part of the program), every other one where it was.
    std::string expected;
    {
        CDbTrans trans(g_pDbManager);
        for (const auto& [nBus, strPlace] : placeBefore)
            if (std::none_of(c.unit.begin(), c.unit.end(), [&](const SUnitModule& m) { return strPlace == m.pszAt; }))
                Exec("UPDATE MelderS SET MelderBus = 0 WHERE MelderOrt = ?", {CString(strPlace.c_str())});
        expected = PhysicalProgram(placeBefore);
    }
    const std::string rows = LocatedRows();

    NTest::CMsgBoxAnswerer boxes;
    CInbtDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        boxes.Answer({IDOK}); // "angehalten"
        NTest::ClickButton(w, CInbtDlg::IDC_START);
        ASSERT_TRUE(TickUntil(dlg, [&] { return boxes.Count() == 1; })) << LogText();
        EXPECT_THAT(boxes.Last().text.Str(), HasSubstr("angehalten")) << "the user confirms every change";
        EXPECT_EQ(Offered(dlg.m_grid), c.offered);
        NTest::SavePicture(w, QString("inbt_bus_change_%1").arg(c.pszWhat));
        for (const auto& [nBus, pszAction] : c.chosen)
        {
            const int nRow = NTest::FindRow(dlg.m_grid, 1, QString::asprintf("%03d", nBus).toUtf8().constData());
            ASSERT_GT(nRow, 0) << nBus;
            Choose(dlg.m_grid, nRow, pszAction);
        }
        // Every action the grid shows is one the dialog offers for its row.
        for (int r = 1; r < dlg.m_grid.GetRowCount(); ++r)
        {
            CStringArray choices;
            dlg.m_grid.SendNotify(r, 5, GRIDN_FILLCHOICES, &choices);
            bool bOffered = false;
            for (int i = 0; i < choices.GetSize(); ++i)
                bOffered = bOffered || choices[i] == dlg.m_grid.GetCellTextById(r, 5);
            EXPECT_TRUE(bOffered) << r;
        }
        boxes.Answer({IDOK, IDOK, IDOK}); // success, ring-bus question, ring-bus success
        NTest::ClickButton(w, CInbtDlg::IDC_EXECUTE);
        // Taken over at once: no second halt, every further check finds the bus as the project.
        ASSERT_TRUE(TickUntil(dlg, [&] { return m_pInbt->GetResult() == CInbtDlg::ePhaseComplete; })) << LogText();
        EXPECT_EQ(boxes.Count(), 4);
        // Each module that leaves the bus is named before the success.
        const std::string log = NTest::TextOf(w, CInbtDlg::IDC_LOG).toStdString();
        for (const char* pszSnr : c.missing)
        {
            const std::size_t nAt = log.find(std::string("Melder ") + pszSnr +
                                             " wurde bei der Bussuche nicht gefunden und verliert die Bus-Nr.");
            ASSERT_NE(nAt, std::string::npos) << pszSnr << "\n" << log;
            EXPECT_LT(nAt, log.find("Inbetriebnahme erfolgreich.")) << pszSnr;
            // Its link, which drives nothing on the bus now, is named as left out of the program.
            const auto it = std::find(c.project.begin(), c.project.end(), std::atol(pszSnr));
            ASSERT_NE(it, c.project.end()) << pszSnr;
            const std::size_t nLeft = log.find("weil keiner ihrer Ausgänge auf einem Modul mit Busposition liegt:");
            ASSERT_NE(nLeft, std::string::npos) << log;
            EXPECT_NE(log.find("Klappe " + Location(static_cast<std::size_t>(it - c.project.begin())), nLeft),
                      std::string::npos)
                << log;
        }
        NTest::ClickButton(w, CInbtDlg::IDC_CLOSE);
    });
    EXPECT_EQ(Rows("SELECT MelderSNr,MelderBus,MelderOrt FROM MelderS ORDER BY MelderOrt,MelderSNr"), c.records);
    // Each module keeps its rows, with their names and flags; a new one has those of a Tirl.
    EXPECT_EQ(LocatedRows(), rows);
    std::string strNewRows;
    for (const SUnitModule& m : c.unit)
        if (!*m.pszAt)
            strNewRows += std::to_string(NTest::TypedCard(TypeName(m.pszType).c_str(), "1").m_arrIo.size()) + ";";
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM MelderEA e JOIN MelderS s ON e.MelderSnr = s.MelderSNr WHERE s.MelderOrt = "
                   "'' GROUP BY s.MelderSNr"),
              strNewRows);
    EXPECT_EQ(PhysicalProgram(placeAfter), expected);
}

const SBusCase c_busCases[] = {
    // A module inserted in front of the first while the second is gone: the first moves.
    {"InsertedAtTheFrontTheLastGone",
     "%07ld",
     {101, 102},
     {{1, 301, ""}, {2, 101, "Achse 1"}},
     {"001|0000301|Neuer Melder|anlegen", "002|0000101|falsche Bus-Nr.|updaten"},
     {},
     {"0000102"},
     "0000301,1,;0000101,2,Achse 1;0000102,0,Achse 2;"},
    {"InsertedAtTheFront",
     "%ld",
     {105, 106},
     {{1, 301, ""}, {2, 105, "Achse 1"}, {3, 106, "Achse 2"}},
     {"001|0000301|Neuer Melder|anlegen", "002|0000105|falsche Bus-Nr.|updaten", "003|0000106|falsche Bus-Nr.|updaten"},
     {},
     {},
     "0000301,1,;105,2,Achse 1;106,3,Achse 2;"},
    {"InsertedInTheMiddle",
     "%04ld",
     {105, 106, 107},
     {{1, 105, "Achse 1"}, {2, 302, ""}, {3, 106, "Achse 2"}, {4, 107, "Achse 3"}},
     {"001|0000105|OK|OK", "002|0000302|Neuer Melder|anlegen", "003|0000106|falsche Bus-Nr.|updaten",
      "004|0000107|falsche Bus-Nr.|updaten"},
     {},
     {},
     "0000302,2,;0105,1,Achse 1;0106,3,Achse 2;0107,4,Achse 3;"},
    {"InsertedAtTheEnd",
     "%07ld",
     {105, 106, 107},
     {{1, 105, "Achse 1"}, {2, 106, "Achse 2"}, {3, 107, "Achse 3"}, {4, 303, ""}},
     {"001|0000105|OK|OK", "002|0000106|OK|OK", "003|0000107|OK|OK", "004|0000303|Neuer Melder|anlegen"},
     {},
     {},
     "0000303,4,;0000105,1,Achse 1;0000106,2,Achse 2;0000107,3,Achse 3;"},
    // The first module gone: the others move up, the last one from beyond the scan's end.
    {"RemovedAtTheFront",
     "%ld",
     {105, 106, 107},
     {{1, 106, "Achse 2"}, {2, 107, "Achse 3"}},
     {"001|0000106|falsche Bus-Nr.|updaten", "002|0000107|falsche Bus-Nr.|updaten"},
     {},
     {"0000105"},
     "105,0,Achse 1;106,1,Achse 2;107,2,Achse 3;"},
    // The last module gone: everything else matches, the user still confirms that it leaves.
    {"RemovedAtTheEnd",
     "%ld",
     {105, 106, 107},
     {{1, 105, "Achse 1"}, {2, 106, "Achse 2"}},
     {"001|0000105|OK|OK", "002|0000106|OK|OK"},
     {},
     {"0000107"},
     "105,1,Achse 1;106,2,Achse 2;107,0,Achse 3;"},
    {"TwoSwapped",
     "%ld",
     {105, 106, 107},
     {{1, 106, "Achse 2"}, {2, 105, "Achse 1"}, {3, 107, "Achse 3"}},
     {"001|0000106|falsche Bus-Nr.|updaten", "002|0000105|falsche Bus-Nr.|updaten", "003|0000107|OK|OK"},
     {},
     {},
     "105,2,Achse 1;106,1,Achse 2;107,3,Achse 3;"},
    {"ThreeRotated",
     "%04ld",
     {105, 106, 107},
     {{1, 106, "Achse 2"}, {2, 107, "Achse 3"}, {3, 105, "Achse 1"}},
     {"001|0000106|falsche Bus-Nr.|updaten", "002|0000107|falsche Bus-Nr.|updaten",
      "003|0000105|falsche Bus-Nr.|updaten"},
     {},
     {},
     "0105,3,Achse 1;0106,1,Achse 2;0107,2,Achse 3;"},
    // The last module moves up into the gap; the one that was there is gone.
    {"RemovedInTheMiddle",
     "%07ld",
     {105, 106, 107},
     {{1, 105, "Achse 1"}, {2, 107, "Achse 3"}},
     {"001|0000105|OK|OK", "002|0000107|falsche Bus-Nr.|updaten"},
     {},
     {"0000106"},
     "0000105,1,Achse 1;0000106,0,Achse 2;0000107,2,Achse 3;"},
    {"ReplacedWhileAnotherMoved",
     "%ld",
     {105, 106, 107},
     {{1, 305, "Achse 1"}, {2, 107, "Achse 3"}, {3, 106, "Achse 2"}},
     {"001|0000305|Neue Seriennr.|ersetzen", "002|0000107|falsche Bus-Nr.|updaten",
      "003|0000106|falsche Bus-Nr.|updaten"},
     {},
     {},
     "0000305,1,Achse 1;106,3,Achse 2;107,2,Achse 3;"},
    // A module of the project's type at a replaced one's position while the bus grew: replaced.
    {"ReplacedWhileOneWasAdded",
     "%07ld",
     {101, 102},
     {{1, 301, "Achse 1"}, {2, 102, "Achse 2"}, {3, 303, ""}},
     {"001|0000301|Neue Seriennr.|ersetzen", "002|0000102|OK|OK", "003|0000303|Neuer Melder|anlegen"},
     {},
     {},
     "0000303,3,;0000301,1,Achse 1;0000102,2,Achse 2;"},
    // The user leaves the module found out: it stays out of the project, and the module it would
    // have replaced, found nowhere, leaves the bus with its links as any missing module does.
    {"NewSerialLeftOut",
     "%04ld",
     {105, 106},
     {{1, 305, "-"}, {2, 106, "Achse 2"}},
     {"001|0000305|Neue Seriennr.|ersetzen", "002|0000106|OK|OK"},
     {{1, "auslassen"}},
     {"0000105"},
     "0105,0,Achse 1;0106,2,Achse 2;"},
    // A module of a type the program does not know where a module is gone: only left out, and the
    // module gone leaves the bus with its links, as when a known type stands there (below).
    {"UnknownTypeWhereOneIsGone",
     "%07ld",
     {101, 102},
     {{1, 777, "-", "FOO"}, {2, 102, "Achse 2"}},
     {"001|0000777|eingefügt|auslassen", "002|0000102|OK|OK"},
     {},
     {"0000101"},
     "0000101,0,Achse 1;0000102,2,Achse 2;"},
    {"OtherTypeWhereOneIsGone",
     "%ld",
     {101, 102},
     {{1, 777, "", "KABO"}, {2, 102, "Achse 2"}},
     {"001|0000777|eingefügt|anlegen", "002|0000102|OK|OK"},
     {},
     {"0000101"},
     "0000777,1,;101,0,Achse 1;102,2,Achse 2;"},
    // The user says the module found is no replacement: it is made anew, the old one leaves.
    {"NewSerialChosenToBeMadeAnew",
     "%04ld",
     {105, 106},
     {{1, 305, ""}, {2, 106, "Achse 2"}},
     {"001|0000305|Neue Seriennr.|ersetzen", "002|0000106|OK|OK"},
     {{1, "anlegen"}},
     {},
     "0000305,1,;0105,0,Achse 1;0106,2,Achse 2;"},
};

// A module inserted in front of the first: the file refuses the first update (nothing changes),
// the next run after the refusal is gone takes the bus over as if the first had not been.
TEST_F(InbtLinks, BusChangeAfterARefusedStoreComesOutAsWithoutIt)
{
    NMldr::CCard card = NTest::TypedCard("Tirl", "101", 1);
    card.m_strOrt = "Achse 1";
    Make(card);
    card = NTest::TypedCard("Tirl", "102", 2);
    card.m_strOrt = "Achse 2";
    Make(card);
    StoreLink("Klappe", "101-A1", "101-E1 AND NOT 102-E2");
    m_sim.SetModule(1, 301, "TIRL");
    m_sim.SetModule(2, 101, "TIRL");
    m_sim.SetModule(3, 102, "TIRL");
    const std::string before = Stored();
    Exec("CREATE TRIGGER refuse BEFORE UPDATE OF MelderBus ON MelderS BEGIN SELECT RAISE(ABORT, 'nein'); END");
    for (const bool bRefused : {true, false})
    {
        SCOPED_TRACE(bRefused ? "refused" : "after the refusal");
        m_pInbt->Reset();
        Start();
        ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetStep() == CInbtMngr::eStepWaitUser; })) << LogText();
        m_pInbt->ConfirmMldrChanges();
        ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetResult() != CInbtMngr::eResIdle; })) << LogText();
        if (!bRefused)
            break;
        EXPECT_EQ(m_pInbt->GetResult(), CInbtMngr::eResFailed) << LogText();
        EXPECT_EQ(Stored(), before);
        Exec("DROP TRIGGER refuse");
    }
    EXPECT_EQ(m_pInbt->GetResult(), CInbtMngr::eResDone) << LogText();
    EXPECT_EQ(Rows("SELECT MelderSNr,MelderBus,MelderOrt FROM MelderS ORDER BY MelderOrt,MelderSNr"),
              "0000301,1,;101,2,Achse 1;102,3,Achse 2;");
}

// A module inserted in front with the project's last two gone (one beyond the scan's end): the
// user leaves with "Abbruch", or the file refuses the store after "Durchführen". Either way every
// module keeps its bus position, the one beyond the scan's end too, and the links are as before.
TEST_F(InbtLinks, AbortOrARefusedStoreChangesNoModule)
{
    for (int i = 1; i <= 3; ++i)
    {
        NMldr::CCard card = NTest::TypedCard("Tirl", std::to_string(100 + i).c_str(), static_cast<WORD>(i));
        card.m_strOrt.Format("Achse %d", i);
        Make(card);
    }
    StoreLink("Klappe", "101-A1", "101-E1 AND NOT 103-E2");
    m_sim.SetModule(1, 301, "TIRL");
    m_sim.SetModule(2, 101, "TIRL");
    // The first leaves the project as it is for the second.
    for (const bool bAbort : {true, false})
    {
        SCOPED_TRACE(bAbort ? "Abbruch" : "refused store");
        if (!bAbort)
            Exec("CREATE TRIGGER refuse BEFORE INSERT ON MelderS BEGIN SELECT RAISE(ABORT, 'nein'); END");
        const std::string before = Stored();
        const std::string program = NTest::ProgramText(NTest::CompiledLinks());
        m_rec.m_log.clear();
        NTest::CMsgBoxAnswerer boxes;
        CInbtDlg dlg;
        NTest::RunModal(dlg, [&](QWidget* w) {
            boxes.Answer({IDOK}); // "angehalten"
            NTest::ClickButton(w, CInbtDlg::IDC_START);
            ASSERT_TRUE(TickUntil([&dlg] { dlg.Tick(); }, [&] { return boxes.Count() == 1; }, 4000)) << LogText();
            EXPECT_THAT(boxes.Last().text.Str(), HasSubstr("angehalten"));
            // Nothing is changed before the user decides, beyond the scan's end neither.
            EXPECT_EQ(Stored(), before);
            EXPECT_THAT(LogText(), HasSubstr("Bus-Nr. 003: Melder 0000103 wurde bei der Bussuche nicht gefunden"));
            if (bAbort)
                NTest::ClickButton(w, CInbtDlg::IDC_ABORT);
            else
            {
                boxes.Answer({IDOK}); // "fehlgeschlagen"
                NTest::ClickButton(w, CInbtDlg::IDC_EXECUTE);
                ASSERT_TRUE(TickUntil([&dlg] { dlg.Tick(); }, [&] { return boxes.Count() == 2; }, 4000)) << LogText();
                EXPECT_EQ(boxes.Last().text.Str(), "Die Inbetriebnahme ist fehlgeschlagen!");
                EXPECT_THAT(LogText(), HasSubstr("Es wurde kein Melder geändert."));
            }
            boxes.Answer({IDYES}); // closing while commissioning is not complete
            NTest::ClickButton(w, CInbtDlg::IDC_CLOSE);
        });
        EXPECT_EQ(Stored(), before);
        EXPECT_EQ(NTest::ProgramText(NTest::CompiledLinks()), program);
        Exec("DROP TRIGGER IF EXISTS refuse");
    }
}

// The type update of a module the unit reports as another type renames a row links use; the
// file refuses that rename (a rule of the table): the log names the module and what failed, in
// German, without the database's words, and nothing is changed.
TEST_F(InbtLinks, TypeUpdateTheFileRefusesIsLoggedNamingTheModule)
{
    Make(NTest::TypedCard("Tirl", "0000105", 1));
    StoreLink("Klappe", "0000105-A1", "0000105-E1 AND NOT 0000105-E2");
    Exec("CREATE TRIGGER fail BEFORE UPDATE ON vkoF_VrknAusg BEGIN SELECT RAISE(ABORT, 'Regel xyz verletzt'); END");
    m_sim.SetModule(1, 105, "TIRLO");
    const std::string before = Stored();
    Start();
    ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetStep() == CInbtMngr::eStepWaitUser; })) << LogText();
    ASSERT_EQ(m_rec.m_checked.size(), 1u);
    EXPECT_EQ(m_rec.m_checked[0].nResult, CInbtMngr::eChkOtherType);
    m_pInbt->ConfirmMldrChanges();
    ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetResult() == CInbtMngr::eResFailed; })) << LogText();
    EXPECT_THAT(LogText(), HasSubstr("Bus-Nr. 001: Melder 0000105 hat den gemeldeten Melder-Typ nicht erhalten.\r\n"
                                     "Die Kennungen konnten in den Verknüpfungen nicht umbenannt werden.\n"));
    EXPECT_THAT(LogText(), ::testing::Not(HasSubstr("Regel")));
    EXPECT_THAT(LogText(), HasSubstr("Es wurde kein Melder geändert."));
    EXPECT_EQ(Stored(), before);
}

INSTANTIATE_TEST_SUITE_P(Bus, InbtBusChange, ::testing::ValuesIn(c_busCases),
                         [](const ::testing::TestParamInfo<SBusCase>& info) { return info.param.pszWhat; });

} // namespace
