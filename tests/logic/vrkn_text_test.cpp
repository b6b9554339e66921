#include "framework/excp.h"
#include "logic/vk_prg.h"
#include "logic/vrkn_io_data.h"
#include "logic/vrkn_mngr.h"
#include "platform/base/codec.h"
#include "project/prop_card.h"
#include "tests/logic/link_db.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/special_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using NTest::Text;

const std::string c_strSep = "##################################\r\n";
const std::string c_strGap(25, ' ');

// Modules at bus 2 (input Door 1), 3 (input In1 2), 4 (outputs Horn 1, Lamp 2) and off the
// bus (input Far); the markers Mx01 to Mx11 numbered 1 to 11 and Mk1 numbered 12.
class VrknText : public NTest::CLinkDb
{
  protected:
    void SetUp() override
    {
        NTest::CLinkDb::SetUp();
        m_pMngr = std::make_unique<CVrknMngr>();
        AddModule("0002", 2);
        AddModule("0003", 3);
        AddModule("0004", 4);
        AddModule("0009", 0);
        AddIo("Door", "E", 1, "0002");
        AddIo("In1", "E", 2, "0003");
        AddIo("Horn", "A", 1, "0004");
        AddIo("Lamp", "A", 2, "0004");
        AddIo("Far", "E", 1, "0009");
        for (int i = 1; i <= 11; ++i)
            AddIo(((i < 10 ? "Mx0" : "Mx") + std::to_string(i)).c_str(), "M", i);
        AddIo("Mk1", "M", 12);
        // Markers that no link drives are read, so links may not wait for them.
        m_settings.m_opt.m_bRecurs = TRUE;
        m_settings.m_nVkUnusedOuts = 2;
    }
    void TearDown() override
    {
        m_pMngr.reset();
        NTest::CLinkDb::TearDown();
    }

    void Store(const CVrknCard& card)
    {
        CLinkDb::Store(*m_pMngr, card);
    }

    std::string Path(const char* pszName) const
    {
        return m_dir.filePath(pszName).toStdString();
    }
    static std::string ReadBytes(const std::string& strPath)
    {
        std::ifstream in(strPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void WriteBytes(const std::string& strPath, const std::string& bytes)
    {
        std::ofstream(strPath, std::ios::binary) << bytes;
    }

    // The exported file, or the error text.
    std::string Export()
    {
        try
        {
            m_pMngr->ExportText(Path("VK.exp").c_str(), m_settings);
            return ReadBytes(Path("VK.exp"));
        }
        catch (const NLib::CExcp& e)
        {
            return "error: " + std::string(e.GetText());
        }
    }

    // Imports the text; "ok" or the error text.
    std::string Import(const std::string& bytes)
    {
        WriteBytes(Path("in.exp"), bytes);
        return ImportFile(Path("in.exp"));
    }
    std::string ImportFile(const std::string& strPath)
    {
        try
        {
            return m_pMngr->ImportText(strPath.c_str()) ? "ok" : "not read";
        }
        catch (const NLib::CExcp& e)
        {
            return "error: " + std::string(e.GetText());
        }
    }

    // Every link's condition as stored.
    std::string Conditions()
    {
        std::vector<CVrknCard> cards;
        m_pMngr->ReadAllCards(cards);
        std::string out;
        for (const CVrknCard& card : cards)
            out +=
                card.m_strName.Str() + " delay " + std::to_string(card.m_nDelay) + ": " + Text(card.m_condition) + "\n";
        return out;
    }
    // The upload block of the program the links compile to.
    std::vector<BYTE> Program()
    {
        CPostfixExpressionList statements;
        m_pMngr->MakeStatements(statements, m_settings);
        CVrknIoData io;
        CVkPrg prg;
        NVkPrg::BuildVrknPrg(prg, statements, io);
        return NVkPrg::MakeUploadBlock(prg);
    }

    // Every link as name, position, delay, outputs and its postfix statement.
    std::string Links()
    {
        std::vector<CVrknCard> cards;
        m_pMngr->ReadAllCards(cards);
        std::string out;
        for (const CVrknCard& card : cards)
        {
            out +=
                card.m_strName.Str() + " #" + std::to_string(card.m_nOrder) + (card.m_bDisabled ? " off" : "") + " :";
            for (const CVrknCard::COut& o : card.m_outs)
                out += (o.m_bNot ? " !" : " ") + o.m_strName.Str();
            out += " : " + Text(card.GetPostfix()) + "\n";
        }
        return out;
    }

    std::unique_ptr<CVrknMngr> m_pMngr;
    CPropCard m_settings;
};

TEST_F(VrknText, ExportWritesTheLinkAsItsInstructionList)
{
    Store(Link("Alarm", {{"Horn", false}}, "In1 AND NOT Mk1", 7, 10));
    EXPECT_EQ(Export(), c_strSep + "# ID: 07, Alarm     delayed=10 sec\r\n" + c_strSep +
                            "CLEAR\r\n"
                            "P1=10\r\n"
                            "E003.02 " +
                            c_strGap + "# In1\r\nM012    " + c_strGap + "# Mk1\r\nNOT\r\nAND\r\n=A004.01" + c_strGap +
                            "# Horn\r\n");
}

TEST_F(VrknText, ExportMarksAssignedOperandsAndWritesKeywordsAndConstants)
{
    // Outputs are stored by name: EXTERNAL, then Lamp; postfix lists them last to first. The
    // negated output has its "=" on a line of its own, a negated condition has not.
    Store(Link("Auto", {{"Lamp", true}, {"EXTERNAL", false}}, "Mx05 OR 1"));
    Store(Link("Nicht", {{"Horn", false}}, "NOT ( Door AND In1 )"));
    EXPECT_EQ(Export(), c_strSep + "# ID: 00, Nicht\r\n" + c_strSep + "CLEAR\r\nE002.01 " + c_strGap +
                            "# Door\r\nE003.02 " + c_strGap + "# In1\r\nAND\r\nNOT\r\n=A004.01" + c_strGap +
                            "# Horn\r\n" + c_strSep + "# ID: 00, Auto\r\n" + c_strSep + "CLEAR\r\nM005    " + c_strGap +
                            "# Mx05\r\n1\r\nOR\r\n=\r\nNOT\r\nA004.02 " + c_strGap + "# Lamp\r\n=K1\r\n");
}

TEST_F(VrknText, ExportLeavesOutWhatTheProgramLeavesOut)
{
    Store(Link("Weit", {{"Horn", false}}, "In1 OR Far"));
    EXPECT_EQ(Export(), c_strSep + "# ID: 00, Weit\r\n" + c_strSep + "CLEAR\r\nE003.02 " + c_strGap +
                            "# In1\r\n0\r\nOR\r\n=A004.01" + c_strGap + "# Horn\r\n");
}

// A link that drives only outputs off the bus has no statement: its block would end the file as
// a cut one does. Such links are left out and named, the file imports.
TEST_F(VrknText, LinksDrivingOnlyOutputsOffTheBusAreLeftOutAndNamed)
{
    AddIo("FarOut", "A", 1, "0009");
    AddIo("FarOut2", "A", 2, "0009");
    // In this order: each reads what the one before drives.
    Store(Link("Alarm", {{"Horn", false}}, "In1"));
    Store(Link("Fern", {{"FarOut", false}}, "Horn"));
    Store(Link("Lampe", {{"Lamp", false}}, "Horn AND FarOut"));
    Store(Link("Ende", {{"FarOut2", false}}, "Lamp"));
    NTest::CMsgBoxAnswerer boxes({IDOK});
    const std::string file = Export();
    EXPECT_EQ(file, c_strSep + "# ID: 00, Alarm\r\n" + c_strSep + "CLEAR\r\nE003.02 " + c_strGap + "# In1\r\n=A004.01" +
                        c_strGap + "# Horn\r\n" + c_strSep + "# ID: 00, Lampe\r\n" + c_strSep + "CLEAR\r\nA004.01 " +
                        c_strGap + "# Horn\r\n1\r\nAND\r\n=A004.02" + c_strGap + "# Lamp\r\n");
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().caption, "Export");
    EXPECT_EQ(boxes.Last().text, "Diese Verknüpfungen stehen nicht in der Datei, weil keiner ihrer Ausgänge auf einem "
                                 "Modul mit Busposition liegt (in der Zentrale steuern sie nichts):\n\nFern\nEnde\n\n"
                                 "Ein Import dieser Datei behält sie.");

    // As the box says: the import keeps them and names them; "Lampe", which the file holds as
    // the export writes it (1 for the output off the bus), stays as it is.
    const std::string before = Links();
    CVrknMngr::TImportResult result;
    EXPECT_TRUE(m_pMngr->ImportText(Path("VK.exp").c_str(), &result));
    EXPECT_EQ(Links(), before);
    EXPECT_EQ(Links(), "Alarm #0 : Horn : In1 = Horn\nEnde #0 : FarOut2 : Lamp = FarOut2\n"
                       "Fern #0 : FarOut : Horn = FarOut\nLampe #0 : Lamp : Horn FarOut AND = Lamp\n");
    EXPECT_EQ(result.keptOffBus, (std::vector<CString>{"Ende", "Fern"}));
    EXPECT_TRUE(result.kept.empty() && result.keptInstead.empty());

    // Without them nothing is left out, no box. The pseudo-link of the undriven outputs, when
    // they are all off the bus, goes without a word.
    std::vector<CVrknCard> cards;
    m_pMngr->ReadAllCards(cards);
    std::vector<int> keep;
    for (const CVrknCard& card : cards)
        if (card.m_strName == "Alarm" || card.m_strName == "Lampe")
            keep.push_back(card.m_nId);
    ASSERT_TRUE(m_pMngr->DeleteAll(keep));
    EXPECT_EQ(Export(), file);
    EXPECT_EQ(boxes.Count(), 1);
    Exec("DELETE FROM MelderEA WHERE Typ = 'M' OR Bez = 'FarOut2'");
    m_settings.m_nVkUnusedOuts = 1;
    EXPECT_EQ(Export(), file);
    EXPECT_EQ(boxes.Count(), 1);
}

// Disabled links are left out of the file as well: the box names them beside those whose
// outputs are off the bus; an import of the file keeps both and names them.
TEST_F(VrknText, DisabledLinksAreNamedWithTheLinksOffTheBus)
{
    AddIo("FarOut", "A", 1, "0009");
    Store(Link("Alarm", {{"Horn", false}}, "In1"));
    Store(Link("Fern", {{"FarOut", false}}, "Door"));
    for (const char* pszName : {"Wartung Süd", "Aus"})
    {
        CVrknCard card = Link(pszName, {{"Lamp", false}}, "Door");
        card.m_bDisabled = TRUE;
        Store(card);
    }
    NTest::CMsgBoxAnswerer boxes({IDOK});
    const std::string file = Export();
    EXPECT_EQ(file, c_strSep + "# ID: 00, Alarm\r\n" + c_strSep + "CLEAR\r\nE003.02 " + c_strGap + "# In1\r\n=A004.01" +
                        c_strGap + "# Horn\r\n");
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().caption, "Export");
    const CString strBox = "Diese Verknüpfungen stehen nicht in der Datei, weil sie gesperrt sind:\n\nAus\n"
                           "Wartung Süd\n\nEin Import dieser Datei behält sie.\n\nDiese Verknüpfungen stehen nicht in "
                           "der Datei, weil keiner ihrer Ausgänge auf einem Modul mit Busposition liegt (in der "
                           "Zentrale steuern sie nichts):\n\nFern\n\nEin Import dieser Datei behält sie.";
    EXPECT_EQ(boxes.Last().text, strBox);

    // As the box says: the import keeps them all and names them; the next export says the same.
    const std::string links = Links();
    CVrknMngr::TImportResult result;
    EXPECT_TRUE(m_pMngr->ImportText(Path("VK.exp").c_str(), &result));
    EXPECT_EQ(Links(), links);
    EXPECT_EQ(result.kept, (std::vector<CString>{"Aus", "Wartung Süd"}));
    EXPECT_EQ(result.keptOffBus, std::vector<CString>{"Fern"});
    boxes.AnswerAlways(IDOK);
    EXPECT_EQ(Export(), file);
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Last().text, strBox);
}

// The file replaces the project's links, but none is deleted or switched on again without a
// word. After the export: a link disabled and changed (LICHT), one made (Neu), one whose outputs
// came onto the bus (Fern, off the bus at the export) and one disabled (Nacht). One question
// names the links to be deleted and the disabled ones to be replaced; cancel changes nothing,
// no keeps them as they are (the file's LICHT is not read), yes deletes and replaces them. The
// disabled link the file does not hold stays in any case. Every clash of order numbers is found
// before the question: where keeping the links would give a number twice, the question offers
// only OK and cancel and says why; a clash with a link that stays in any case refuses the
// import without a question, and nothing changes.
TEST_F(VrknText, ImportAsksOnceBeforeItDeletesOrReplacesALink)
{
    AddIo("FarOut", "A", 1, "0009");
    Store(Link("Alarm", {{"Horn", false}}, "In1", 2));
    Store(Link("Licht", {{"Lamp", false}}, "Door", 3));
    Store(Link("Fern", {{"FarOut", false}}, "Door"));
    NTest::CMsgBoxAnswerer boxes;
    boxes.AnswerAlways(IDOK);
    Export();
    ASSERT_TRUE(m_pMngr->DeleteAll());
    Store(Link("Alarm", {{"Horn", false}}, "In1", 2));
    Store(Link("Fern", {{"FarOut", false}}, "Door"));
    Store(Link("Neu", {{"Mx01", false}}, "In1", 5));
    for (CVrknCard card :
         {Link("LICHT", {{"Lamp", false}}, "Door AND In1", 3), Link("Nacht", {{"Horn", false}}, "Door AND In1", 4)})
    {
        card.m_bDisabled = TRUE;
        Store(card);
    }
    Exec("UPDATE MelderS SET MelderBus = 9 WHERE MelderSNr = '0009'");
    const std::string before = Links();
    ASSERT_EQ(before, "Alarm #2 : Horn : In1 = Horn\nFern #0 : FarOut : Door = FarOut\n"
                      "LICHT #3 off : Lamp : Door In1 AND = Lamp\nNacht #4 off : Horn : Door In1 AND = Horn\n"
                      "Neu #5 : Mx01 : In1 = Mx01\n");
    const std::string replaced = "Alarm #2 : Horn : In1 = Horn\nLicht #3 : Lamp : Door = Lamp\n"
                                 "Nacht #4 off : Horn : Door In1 AND = Horn\n";
    const std::string strAsk = "Die Verknüpfungen der Datei ersetzen die des Projekts.\n\nDiese Verknüpfungen des "
                               "Projekts stehen nicht in der Datei und würden gelöscht:\n\n";
    const struct
    {
        const char* pszWhat;
        std::function<void()> change; // the project before the import
        int nAnswer;
        std::string question; // "" for none
        UINT nButtons;
        std::string links;
        std::vector<CString> keptNotInFile, keptInstead;
    } cases[] = {
        {"cancel",
         [] {},
         IDCANCEL,
         strAsk + "Fern\nNeu\n\nDiese Verknüpfungen sind im Projekt gesperrt, die Datei enthält Verknüpfungen ihres "
                  "Namens; sie würden ersetzt, wären dann nicht mehr gesperrt und steuerten ihre Ausgänge:\n\nLICHT\n\n"
                  "Ja: löschen und ersetzen.\nNein: sie bleiben, wie sie sind; die Verknüpfungen ihres Namens aus der "
                  "Datei werden nicht eingelesen.\nAbbrechen: nichts einlesen.",
         MB_YESNOCANCEL,
         before,
         {},
         {}},
        {"no", [] {}, IDNO, "", MB_YESNOCANCEL, before, {"Fern", "Neu"}, {"LICHT"}},
        {"yes", [] {}, IDYES, "", MB_YESNOCANCEL, replaced, {}, {}},
        // Renamed in the project after the export: kept, it would have the number of the file's
        // link of its old name.
        {"keeping is not possible: cancel",
         [this] { Exec("UPDATE vkF_Vrkn SET vk_Kn = 'Alarm alt' WHERE vk_Kn = 'Alarm'"); },
         IDCANCEL,
         strAsk + "Alarm alt\n\nBehalten lassen sie sich nicht: die Reihenfolge-Nummer 2 von 'Alarm' (Zeile 4 der "
                  "Datei) hat die Verknüpfung 'Alarm alt' des Projekts.\n\nOK: löschen.\nAbbrechen: nichts einlesen.",
         MB_OKCANCEL,
         "Alarm alt #2 : Horn : In1 = Horn\nLicht #3 : Lamp : Door = Lamp\nNacht #4 off : Horn : Door In1 AND = Horn\n",
         {},
         {}},
        {"keeping is not possible: OK", [] {}, IDOK, "", MB_OKCANCEL, replaced, {}, {}},
    };
    std::string question;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        c.change();
        const std::string links = Links();
        NTest::CMsgBoxAnswerer answer({c.nAnswer});
        CVrknMngr::TImportResult result;
        EXPECT_TRUE(m_pMngr->ImportText(Path("VK.exp").c_str(), &result));
        ASSERT_EQ(answer.Count(), 1);
        question = c.question.empty() ? question : c.question;
        EXPECT_EQ(answer.Last().text, question);
        EXPECT_EQ(answer.Last().flags & (MB_YESNOCANCEL | MB_OKCANCEL), c.nButtons);
        EXPECT_EQ(answer.Last().flags & MB_DEFBUTTON2, MB_DEFBUTTON2) << "keeping or cancelling is the default";
        EXPECT_EQ(result.bCancelled, c.nAnswer == IDCANCEL);
        EXPECT_EQ(Links(), c.nAnswer == IDCANCEL ? links : c.links);
        EXPECT_EQ(result.kept, c.nAnswer == IDCANCEL ? std::vector<CString>{} : std::vector<CString>{"Nacht"});
        EXPECT_EQ(result.keptNotInFile, c.keptNotInFile);
        EXPECT_EQ(result.keptInstead, c.keptInstead);
    }

    // Disabled, Alarm would be asked about; Nacht, disabled and not in the file, stays in any
    // case, and the file's Licht has its number: refused before the question.
    Exec("UPDATE vkF_Vrkn SET vk_Disabled = 1 WHERE vk_Kn = 'Alarm'");
    Exec("UPDATE vkF_Vrkn SET vk_Order = 0 WHERE vk_Kn = 'Licht'");
    Exec("UPDATE vkF_Vrkn SET vk_Order = 3 WHERE vk_Kn = 'Nacht'");
    const std::string stored = Links();
    NTest::CMsgBoxAnswerer none;
    EXPECT_EQ(ImportFile(Path("VK.exp")),
              "error: Die Reihenfolge-Nummer 3 von 'Licht' hat die Verknüpfung 'Nacht' des Projekts, die behalten "
              "wird: sie ist gesperrt und steht nicht in der Datei.\nZeile 8");
    EXPECT_EQ(none.Count(), 0);
    EXPECT_EQ(Links(), stored);
}

TEST_F(VrknText, ExportEndsWithTheRestBlockNumberedAnewMarkersAndCp1252)
{
    Exec("UPDATE MelderEA SET Nr = Nr + 10 WHERE Typ = 'M'");
    Exec("UPDATE MelderEA SET Bez = 'Tür' WHERE Bez = 'Horn'");
    Store(Link("Lüftung", {{"Tür", false}}, "Mk1"));
    m_settings.m_nVkUnusedOuts = 1;
    const std::string file = Export();
    const std::string head = c_strSep +
                             "# ID: 00, L\xFC"
                             "ftung\r\n" +
                             c_strSep + "CLEAR\r\nM012    " + c_strGap;
    EXPECT_EQ(file.substr(0, head.size()), head);
    EXPECT_NE(file.find("=A004.01" + c_strGap + "# T\xFCr\r\n"), std::string::npos);
    // The pseudo-link drives the undriven markers and outputs; postfix lists them last to first.
    const std::string rest =
        c_strSep + "# ID: 00, Rest\r\n" + c_strSep + "CLEAR\r\n1\r\n=M011   " + c_strGap + "# Mx11\r\n";
    EXPECT_NE(file.find(rest), std::string::npos) << file;
    const std::string tail = "=A004.02" + c_strGap + "# Lamp\r\n";
    EXPECT_EQ(file.substr(file.size() - tail.size()), tail);
    EXPECT_EQ(Rows("SELECT Nr FROM MelderEA WHERE Bez = 'Mk1'"), "12;");
}

TEST_F(VrknText, ExportRefusesLinksThatCannotBeOrderedAndWritesNothing)
{
    Store(Link("P", {{"Horn", false}}, "Lamp"));
    Store(Link("Q", {{"Lamp", false}}, "Horn"));
    m_settings.m_opt.m_bRecurs = FALSE;
    EXPECT_EQ(Export(), "error: Die Verknüpfungen weisen Rekursionen oder unverknüpfte Ausgänge auf. Berechnung nicht "
                        "möglich !\n\nVerknüpfungen: P, Q");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("VK.exp"))));

    m_pMngr->DeleteAll();
    Store(Link("P", {{"Horn", false}}, "In1"));
    try
    {
        m_pMngr->ExportText("/nonexistent/VK.exp", m_settings);
        ADD_FAILURE() << "no error";
    }
    catch (const NLib::CExcp& e)
    {
        EXPECT_EQ(std::string(e.GetText()),
                  "Die Datei '/nonexistent/VK.exp' konnte nicht geschrieben werden: ihr Ordner ist nicht vorhanden.");
    }
}

TEST_F(VrknText, ExportThenImportGivesTheSameLinksAndTheSameProgram)
{
    // Conditions beginning with NOT, negated outputs in every place, several outputs, keywords,
    // markers, constants, delays and fixed positions; a real link named "Rest".
    Store(Link("Alarm", {{"Horn", false}}, "In1 AND NOT Mk1", 7, 10));
    Store(Link("Auto", {{"Lamp", true}, {"EXTERNAL", false}}, "( Mx05 OR 1 ) AND NOT ( Door XOR In1 )"));
    Store(Link("Zähler", {{"Mx01", false}, {"Mx02", true}}, "Horn OR Lamp", 0, 255));
    Store(Link("Fix", {{"Mx03", false}}, "0", 2));
    Store(Link("Lang", {{"Mx04", false}, {"Mx06", false}}, "NOT ( Door AND In1 )"));
    Store(Link("Doppelt", {{"Mx07", true}}, "NOT Door", 4, 3));
    Store(Link("Mitte", {{"Mx08", false}, {"Mx09", true}, {"Mx10", false}}, "NOT Mk1 XOR Mx04 OR In1"));
    Store(Link("Rest", {{"Mx11", false}}, "1"));
    m_settings.m_nVkUnusedOuts = 0;
    const std::string before = Links() + Conditions();
    const std::vector<BYTE> program = Program();
    ASSERT_EQ(Export().substr(0, 6), "######");
    const std::string file = ReadBytes(Path("VK.exp"));
    EXPECT_NE(file.find("# Ausg\xE4nge und Merker ohne Verkn\xFCpfung\r\n" + c_strSep + "# ID: 00, Rest\r\n"),
              std::string::npos)
        << "the block the ordering adds, behind its mark";

    m_pMngr->DeleteAll();
    Store(Link("Other", {{"Horn", false}}, "In1"));
    // A link the file does not hold goes only with the user's word.
    NTest::CMsgBoxAnswerer question({IDYES});
    EXPECT_EQ(ImportFile(Path("VK.exp")), "ok");
    ASSERT_EQ(question.Count(), 1);
    EXPECT_NE(question.Last().text.Find("würden gelöscht:\n\nOther\n"), -1) << question.Last().text.Str();
    EXPECT_EQ(Links() + Conditions(), before);
    EXPECT_EQ(Program(), program);
    EXPECT_EQ(Export(), file) << "a second export is the same";
}

TEST_F(VrknText, ARealLinkNamedRestThatEndsTheFileIsKept)
{
    // No block is added: the last block is the link.
    Store(Link("Rest", {{"Lamp", false}}, "0"));
    const std::string before = Links();
    ASSERT_EQ(Export().substr(0, 6), "######");
    m_pMngr->DeleteAll();
    EXPECT_EQ(ImportFile(Path("VK.exp")), "ok");
    EXPECT_EQ(Links(), before);
}

TEST_F(VrknText, NotInFrontOfTheFirstOutputNegatesTheConditionAfterItTheOutput)
{
    // Files written before the two were told apart: a NOT between two outputs is the second's.
    EXPECT_EQ(Import("# ID: 00, A\r\nCLEAR\r\nE003.02\r\nE002.01\r\nAND\r\nNOT\r\n=A004.01\r\n=A004.02\r\n"
                     "# ID: 00, B\r\nCLEAR\r\nE003.02\r\n=M001\r\nNOT\r\n=M002\r\n"
                     "# ID: 00, C\r\nCLEAR\r\nE003.02\r\nNOT\r\n=\r\nNOT\r\nM003\r\n"),
              "ok");
    EXPECT_EQ(Links(), "A #0 : Horn Lamp : In1 Door AND NOT = Lamp = Horn\n"
                       "B #0 : Mx01 !Mx02 : In1 = NOT Mx02 = Mx01\n"
                       "C #0 : !Mx03 : In1 NOT = NOT Mx03\n");
}

TEST_F(VrknText, ImportReadsOperandCodesConstantsAndDelays)
{
    EXPECT_EQ(Import("# comment\r\n\r\n"
                     "##################################\r\n"
                     "# ID: 03, T\xFCr     delayed=4 sec\r\n"
                     "##################################\r\n"
                     "  clear  \r\n"
                     "P1=4\r\n"
                     "E003.02                          # IN1\r\n"
                     "M12\r\n"
                     "NOT\r\n"
                     "AND\r\n"
                     "1\r\n"
                     "OR\r\n"
                     "=\r\n"
                     "NOT\r\n"
                     "E002.01                          # Door\r\n"
                     "=K1\r\n"
                     "# ID: 00, Zwei\r\n"
                     "CLEAR\r\n"
                     "0\r\n"
                     "ASSIGN\r\n"
                     "A004.02\r\n"),
              "ok");
    EXPECT_EQ(Links(), "Tür #3 : !Door EXTERNAL : DELAY:4 In1 Mk1 NOT AND 1 OR = EXTERNAL = NOT Door\n"
                       "Zwei #0 : Lamp : 0 = Lamp\n");
}

// One rule both ways: a project without a link to write gives no file, and a file without a
// link is refused, the stored links staying.
TEST_F(VrknText, NoLinkIsNeitherExportedNorImported)
{
    const std::string strNone = "error: Die Datei enthält keine Verknüpfung: ihr Import würde nur die Verknüpfungen "
                                "des Projekts löschen.";
    Store(Link("Alarm", {{"Horn", false}}, "In1"));
    const std::string before = AllLinkRows();
    const std::string mark = "# Ausg\xE4nge und Merker ohne Verkn\xFCpfung\r\n";
    for (const std::string& text : {std::string("# nothing\r\n\r\n   \r\n"), std::string("\r\n"),
                                    mark + "# ID: 00, Rest\r\nCLEAR\r\n0\r\n=A004.02\r\n"})
    {
        EXPECT_EQ(Import(text), strNone) << text;
        EXPECT_EQ(AllLinkRows(), before);
    }
    EXPECT_EQ(
        ImportFile(Path("missing.exp")),
        "error: " +
            std::string(
                NPlat::FileFaultText(Path("missing.exp").c_str(), NPlat::EFileFault::eMissing, false).GetString()));

    // Without links, with only a disabled one, with only one whose outputs are off the bus: the
    // unit's outputs are all driven by the "Rest" block then, yet no file is written.
    m_settings.m_nVkUnusedOuts = 0;
    AddIo("Ferne", "A", 1, "0009");
    CVrknCard off = Link("Aus", {{"Horn", false}}, "In1");
    off.m_bDisabled = TRUE;
    for (const std::function<void()>& links :
         std::initializer_list<std::function<void()>>{[] {}, [&] { Store(off); },
                                                      [&] {
                                                          Store(Link("Fern", {{"Ferne", false}}, "In1"));
                                                      }})
    {
        m_pMngr->DeleteAll();
        links();
        QFile::remove(QString::fromStdString(Path("VK.exp")));
        EXPECT_FALSE(m_pMngr->ExportText(Path("VK.exp").c_str(), m_settings));
        EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("VK.exp"))));
    }
}

TEST_F(VrknText, ABadLineChangesNothingAndIsNamed)
{
    Store(Link("Alarm", {{"Horn", false}}, "In1 AND NOT Mk1", 7, 10));
    const std::string before = AllLinkRows();
    const std::string head = "# ID: 01, A\r\nCLEAR\r\n";
    const std::string block = c_strSep + "# ID: 01, A\r\n" + c_strSep + "CLEAR\r\nE003.02\r\n=A004.01\r\n";
    std::string crOnly = block;
    for (std::size_t n = crOnly.find("\r\n"); n != std::string::npos; n = crOnly.find("\r\n", n))
        crOnly.erase(n + 1, 1);
    const struct
    {
        std::string text;
        std::string error;
    } cases[] = {
        {"", "Die Datei ist leer."},
        {crOnly, "Die Zeilen der Datei enden nicht mit CR LF.\nZeile 1"},
        {c_strSep + "# ID: 01, A\r\n" + c_strSep,
         "Die Datei endet nach dem Kopf der Verknüpfung 'A': sie ist unvollständig.\nZeile 2"},
        {block + c_strSep + "# ID: 02, B\r\n",
         "Die Datei endet nach dem Kopf der Verknüpfung 'B': sie ist unvollständig.\nZeile 8"},
        {head + "FOO\r\n=A004.01\r\n", "Unbekannter Operand : FOO.\nZeile 3"},
        {head + "E003.02\r\n=XYZ\r\n", "Unbekannter Operand : XYZ.\nZeile 4"},
        {std::string("# ID: 01, A") + '\0' + "B\r\nCLEAR\r\nE003.02\r\n=A004.01\r\n",
         "Der Name der Verknüpfung enthält ungültige Zeichen.\nZeile 1"},
        {"CLEAR\r\nID: A\x01"
         "B\r\nE003.02\r\n=A004.01\r\n",
         "Der Name der Verknüpfung enthält ungültige Zeichen.\nZeile 2"},
        {"# ID: 01, A\x81\r\nCLEAR\r\nE003.02\r\n=A004.01\r\n",
         "Der Text „# ID: 01, A\uFFFD“ enthält das Zeichen „\uFFFD“, das die Zentrale nicht darstellen "
         "kann.\r\n\nErlaubt "
         "sind nur die Zeichen des westeuropäischen Zeichensatzes (Windows-1252), ohne Steuerzeichen.\nZeile 1"},
        {head + "E.05\r\n=A004.01\r\n", "No input bus number specified.\nZeile 3"},
        {head + "A.01\r\n=A004.01\r\n", "No output bus number specified.\nZeile 3"},
        {head + "E003.02\r\n=A004.09\r\n", "Output not found : A004.09.\nZeile 4"},
        {head + "E007.01   # x\r\n=A004.01\r\n", "Input not found : E007.01   # X.\nZeile 3"},
        {head + "M99\r\n=A004.01\r\n", "Merker not found : M99.\nZeile 3"},
        {head + "K7\r\n=A004.01\r\n", "Keyword not found : K7.\nZeile 3"},
        {head + "P2=5\r\nE003.02\r\n=A004.01\r\n", "Function not found : P2=5.\nZeile 3"},
        {head + "300\r\n=A004.01\r\n", "Ungültige Zahl : 300.\nZeile 3"},
        {head + "E003.02\r\n=A004.01\r\nCLEAR\r\nE003.02\r\n=A004.02\r\n", "Verknüpfung ohne Namen.\nZeile 6"},
        {head + "E003.02\r\n=A004.01\r\n# ID: 02, a\r\nCLEAR\r\nE003.02\r\n=A004.02\r\n",
         "Die Verknüpfung 'a' steht mehrfach in der Datei.\nZeile 5"},
        {head + "E003.02\r\n=A004.01\r\n# ID: 01, B\r\nCLEAR\r\nE003.02\r\n=A004.02\r\n",
         "Die Reihenfolge-Nummer von 'B' ist bereits vergeben.\nZeile 5"},
        {head + "E003.02\r\n", "Expression without assignment : A. (Line = 3)"},
        {head + "=A004.01\r\n", "Variablenname erwartet.\rZeile 3\nFehler beim Konvertieren in die Infix-Notation."},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Import(c.text), "error: " + c.error) << c.text;
        EXPECT_EQ(AllLinkRows(), before);
    }
    // The calculator's message names the line of the operator without its operand.
    const std::string operatorAlone = Import(head + "E003.02\r\nAND\r\n=A004.01\r\n");
    EXPECT_NE(operatorAlone.find("Zeile 4"), std::string::npos) << operatorAlone;
    EXPECT_EQ(AllLinkRows(), before);
}

TEST_F(VrknText, ALinkTheDatabaseRefusesLeavesTheStoredLinksAsTheyWere)
{
    Store(Link("Alarm", {{"Horn", false}}, "In1"));
    const std::string before = AllLinkRows();
    const std::string longName(81, 'x');
    NTest::CMsgBoxAnswerer deleteAlarm({IDYES});
    const std::string error = Import("# ID: 00, Gut\r\nCLEAR\r\nE003.02\r\n=A004.01\r\n# ID: 00, " + longName +
                                     "\r\nCLEAR\r\nE003.02\r\n=A004.02\r\n");
    const std::string head = "error: Die Verknüpfung '" + longName + "' konnte nicht gespeichert werden.\n";
    EXPECT_EQ(error.substr(0, head.size()), head) << error;
    EXPECT_EQ(error.substr(error.size() - 8), "\nZeile 5") << "the line of its name";
    EXPECT_EQ(AllLinkRows(), before);
}

// A store the project file refuses after the user said yes to the question: the insert of the
// file's link, the deletion of the links' symbols or of one link's outputs. The import fails
// with one German message, its own, naming the link or the deletion with the database's
// reason, and the project file is byte for byte as it was.
TEST_F(VrknText, AStoreTheProjectFileRefusesChangesNothing)
{
    Store(Link("Alarm", {{"Horn", false}}, "In1", 2));
    Store(Link("Licht", {{"Lamp", false}}, "Door"));
    ASSERT_EQ(Export().substr(0, 6), "######");
    // Changed since the export: the file's "Licht" replaces it, "Neu" is deleted.
    Exec("UPDATE vkF_Vrkn SET vk_Order = 5 WHERE vk_Kn = 'Licht'");
    Store(Link("Neu", {{"Mx01", false}}, "Door"));
    const struct
    {
        const char* pszWhat;
        const char* pszTrigger;
        std::string error;
    } cases[] = {
        {"insert refused",
         "CREATE TRIGGER fail BEFORE INSERT ON vkF_Vrkn WHEN NEW.vk_Kn = 'Licht' BEGIN SELECT RAISE(ABORT, "
         "'Datenträger voll'); END",
         "error: Die Verknüpfung 'Licht' konnte nicht gespeichert werden.\n"},
        {"deletion of the symbols refused",
         "CREATE TRIGGER fail BEFORE DELETE ON vksF_VrknStack BEGIN SELECT RAISE(ABORT, 'Datenträger voll'); END",
         "error: Die Verknüpfungen konnten nicht gelöscht werden:\r\n"},
        {"deletion of one link's outputs refused",
         "CREATE TRIGGER fail BEFORE DELETE ON vkoF_VrknAusg WHEN OLD.vko_OutKn = 'Mx01' BEGIN SELECT "
         "RAISE(ABORT, 'Datenträger voll'); END",
         "error: Die Verknüpfungen konnten nicht gelöscht werden:\r\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        Exec(c.pszTrigger);
        const std::string links = Links();
        const std::string strProject = ReadBytes(m_path);
        NTest::CMsgBoxAnswerer boxes;
        boxes.AnswerAlways(IDYES);
        const std::string strResult = ImportFile(Path("VK.exp"));
        EXPECT_EQ(strResult.substr(0, c.error.size()), c.error);
        EXPECT_NE(strResult.find("Datenträger voll"), std::string::npos) << strResult;
        ASSERT_EQ(boxes.Count(), 1) << "the question only: " << boxes.Last().text.Str();
        EXPECT_NE(boxes.Last().text.Find("gelöscht:\n\nNeu\n"), -1) << boxes.Last().text.Str();
        EXPECT_EQ(Links(), links);
        EXPECT_TRUE(ReadBytes(m_path) == strProject) << "the project file is unchanged";
        Exec("DROP TRIGGER fail");
    }
}

TEST_F(VrknText, NamesHaveNoBlanksAtTheirEndsAndANameTheFileCannotHoldIsRefused)
{
    EXPECT_EQ(Import("# ID: 00,   Alarm Nord  \r\nCLEAR\r\nE003.02\r\n=A004.01\r\n"
                     "CLEAR\r\nID:   zwei  \r\nE003.02\r\n=A004.02\r\n"),
              "ok");
    EXPECT_EQ(Links(), "Alarm Nord #0 : Horn : In1 = Horn\nZWEI #0 : Lamp : In1 = Lamp\n");

    // Names stored before the store refused them.
    for (const char* pszName : {" Alarm Nord", "Ventil \xCE\xA9"})
    {
        Exec("UPDATE vkF_Vrkn SET vk_Kn = ? WHERE vk_Kn <> 'ZWEI'", {CString(pszName)});
        EXPECT_EQ(Export(), "error: Der Name der Verknüpfung '" + std::string(pszName) +
                                "' kann nicht in die Datei geschrieben werden: er enthält ungültige Zeichen oder "
                                "beginnt oder endet mit einem Leerzeichen.");
    }
}

// The export leaves out operands off the bus: an output of a module without a bus position, an
// input there (the constant the operator leaves unchanged instead). The own export read back
// (also with LF line ends, or its blocks in another order) leaves such links as they are, with
// those operands, without a question. A file whose link of such a name differs (edited since:
// an operand, the delay, the name's case), or whose link takes its place under another name,
// would replace it without them: the one question names it; no keeps it whole and leaves the
// file's link unread, yes replaces it.
TEST_F(VrknText, OwnExportReadBackKeepsTheOperandsOffTheBus)
{
    AddIo("FarOut", "A", 1, "0009");
    Store(Link("Beide", {{"Horn", false}, {"FarOut", false}}, "Door"));
    Store(Link("Oder", {{"Lamp", false}}, "Door OR Far", 4));
    Store(Link("Marke", {{"Mk1", false}}, "In1"));
    const std::string before = Links();
    const std::string rows = AllLinkRows();
    NTest::CMsgBoxAnswerer exportBox({IDOK});
    const std::string file = Export();
    const std::string strOder =
        "# ID: 04, Oder\r\n" + c_strSep + "CLEAR\r\nE002.01 " + c_strGap + "# Door\r\n0\r\nOR\r\n";
    ASSERT_NE(file.find(strOder), std::string::npos) << file;
    const auto edited = [&file](const std::string& from, const std::string& to) {
        std::string text = file;
        return text.replace(text.find(from), from.size(), to);
    };
    std::string lf = file, moved = file;
    lf.erase(std::remove(lf.begin(), lf.end(), '\r'), lf.end());
    const std::size_t nBlock = moved.rfind(c_strSep, moved.find("# ID: 04, Oder"));
    const std::size_t nNext = moved.find(c_strSep, moved.find("# ID: 04, Oder") + 20 + c_strSep.size());
    const std::string block = moved.substr(nBlock, nNext - nBlock);
    moved.erase(nBlock, block.size());
    moved.insert(moved.find(c_strSep), block);
    for (const std::string& same : {file, lf, moved})
    {
        NTest::CMsgBoxAnswerer none;
        EXPECT_EQ(Import(same), "ok");
        EXPECT_EQ(none.Count(), 0) << none.Last().text.Str();
        EXPECT_EQ(Links(), before);
        EXPECT_EQ(AllLinkRows(), rows);
    }

    const std::string others = "Beide #0 : FarOut Horn : Door = Horn = FarOut\nMarke #0 : Mk1 : In1 = Mk1\n";
    const struct
    {
        const char* pszWhat;
        std::string bytes;
        std::string named; // as the question names the link
        std::string yes;   // the links after yes
    } cases[] = {
        {"an operand", edited("0\r\nOR\r\n", "E003.02\r\nOR\r\n"), "Oder",
         others + "Oder #4 : Lamp : Door In1 OR = Lamp\n"},
        {"the delay",
         edited("# ID: 04, Oder\r\n" + c_strSep + "CLEAR\r\n", "# ID: 04, Oder\r\n" + c_strSep + "CLEAR\r\nP1=7\r\n"),
         "Oder", others + "Oder #4 : Lamp : DELAY:7 Door 0 OR = Lamp\n"},
        {"the name's case", edited("# ID: 04, Oder", "# ID: 04, ODER"), "Oder",
         others + "ODER #4 : Lamp : Door 0 OR = Lamp\n"},
        {"renamed", edited("# ID: 04, Oder", "# ID: 04, Oder Nord"), "Oder (in der Datei 'Oder Nord')",
         others + "Oder Nord #4 : Lamp : Door 0 OR = Lamp\n"},
    };
    for (const auto& c : cases)
        for (const auto& [nAnswer, links] : {std::pair{IDNO, before}, std::pair{IDYES, c.yes}})
        {
            SCOPED_TRACE(std::string(c.pszWhat) + (nAnswer == IDNO ? ", no" : ", yes"));
            NTest::CMsgBoxAnswerer question({nAnswer});
            WriteBytes(Path("in.exp"), c.bytes);
            CVrknMngr::TImportResult result;
            try
            {
                EXPECT_TRUE(m_pMngr->ImportText(Path("in.exp").c_str(), &result));
            }
            catch (const NLib::CExcp& e)
            {
                ADD_FAILURE() << e.GetText();
            }
            ASSERT_EQ(question.Count(), 1);
            EXPECT_EQ(
                question.Last().text.Str(),
                "Die Verknüpfungen der Datei ersetzen die des Projekts.\n\nDiese Verknüpfungen des Projekts lesen "
                "oder steuern auch Ein-/Ausgänge von Modulen ohne Busposition, die ein Export nicht schreibt; die "
                "Verknüpfungen ihres Namens aus der Datei ersetzten sie ohne diese:\n\n" +
                    c.named +
                    "\n\nJa: ersetzen.\nNein: sie bleiben, wie sie sind; die Verknüpfungen ihres Namens aus der "
                    "Datei werden nicht eingelesen.\nAbbrechen: nichts einlesen.");
            EXPECT_EQ(Links(), links);
            EXPECT_EQ(result.keptWhole, nAnswer == IDNO ? std::vector<CString>{"Oder"} : std::vector<CString>{});
            if (nAnswer == IDYES)
            {
                m_pMngr->DeleteAll();
                Store(Link("Beide", {{"Horn", false}, {"FarOut", false}}, "Door"));
                Store(Link("Oder", {{"Lamp", false}}, "Door OR Far", 4));
                Store(Link("Marke", {{"Mk1", false}}, "In1"));
                ASSERT_EQ(Links(), before);
            }
        }
}

// The whole file is read in one encoding, as the import of identifiers reads its list: the own
// export (code page 1252, with a name and an identifier taken from a garbled file once) saved by
// an editor as UTF-8 with and without its mark reads back unchanged, without a question. A name
// in a UTF-8 file that code page 1252 lacks, a name pasted in UTF-8 into the file of code page
// 1252, and a byte of code page 1252 in a file marked UTF-8 refuse the file naming the line; the
// project file stays as it was.
TEST_F(VrknText, ImportReadsTheWholeFileInOneEncoding)
{
    Exec("UPDATE MelderEA SET Bez = 'HÃ¶rn' WHERE Bez = 'Horn'");
    Store(Link("Tür – Süd", {{"HÃ¶rn", false}}, "Door AND In1", 2));
    Store(Link("Fuß“", {{"Lamp", false}}, "In1"));
    Store(Link("Alt TÃ¼r", {{"Mk1", false}}, "Door"));
    const std::string before = Links();
    const std::string file = Export();
    const std::string strName = NPlat::Utf8ToCp1252("Fuß“");
    ASSERT_NE(file.find("# ID: 00, " + strName + "\r\n"), std::string::npos) << file;
    const std::string utf8 = NPlat::Cp1252ToUtf8(file);
    std::string pasted = file;
    const std::size_t nPasted = pasted.find("# ID: 00, " + strName);
    pasted.replace(pasted.find(strName, nPasted), strName.size(), "Fuß“");
    const std::string strPastedLine =
        "Zeile " + std::to_string(std::count(pasted.begin(), pasted.begin() + nPasted, '\n') + 1);
    std::string arrow = utf8;
    arrow.replace(arrow.find("Fuß“"), std::string("Fuß“").size(), "Fuß→");
    const struct
    {
        const char* pszWhat;
        std::string bytes;
        std::string error; // "" when it reads back unchanged
    } cases[] = {
        {"code page 1252", file, ""},
        {"UTF-8", utf8, ""},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + utf8, ""},
        {"UTF-8 with a character code page 1252 lacks", arrow,
         "Der Text „# ID: 00, Fuß→“ enthält das Zeichen „→“, das die Zentrale nicht darstellen kann."},
        {"a name pasted in UTF-8", pasted,
         "mischt zwei Kodierungen: sie ist in Code-Page 1252 geschrieben, diese Texte aber in UTF-8:\n" +
             strPastedLine + ": dort steht \"FuÃŸâ€œ\", gemeint ist wohl \"Fuß“\""},
        {"code page 1252 in a file marked UTF-8", "\xEF\xBB\xBF" + file,
         "ist als UTF-8 gekennzeichnet, diese Texte sind aber in Code-Page 1252 geschrieben:"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        const std::string strProject = ReadBytes(m_path);
        NTest::CMsgBoxAnswerer boxes;
        const std::string strResult = Import(c.bytes);
        EXPECT_EQ(boxes.Count(), 0) << boxes.Last().text.Str();
        if (c.error.empty())
            EXPECT_EQ(strResult, "ok");
        else
        {
            EXPECT_NE(strResult.find(c.error), std::string::npos) << strResult;
            EXPECT_TRUE(ReadBytes(m_path) == strProject) << "the project file is unchanged";
        }
        EXPECT_EQ(Links(), before);
    }
}

TEST_F(VrknText, OnlyTheRestBlockOfTheOrderingIsLeftOut)
{
    const std::string mark = "# Ausg\xE4nge und Merker ohne Verkn\xFCpfung\r\n";
    const std::string rest = "# ID: 00, Rest\r\nCLEAR\r\n0\r\n=A004.02\r\n=M001\r\n";
    const std::string link = "# ID: 00, L\r\nCLEAR\r\nE003.02\r\n=A004.01\r\n";
    const std::string realRest = "# ID: 00, Rest\r\nCLEAR\r\nE003.02\r\n=A004.02\r\n";
    const struct
    {
        const char* pszWhat;
        std::string text;
        std::string links;
    } cases[] = {
        {"behind its mark", link + mark + rest, "L #0 : Horn : In1 = Horn\n"},
        {"behind its mark, with a real link of that name", realRest + mark + rest, "Rest #0 : Lamp : In1 = Lamp\n"},
        {"without the mark a link", link + rest, "L #0 : Horn : In1 = Horn\nRest #0 : Lamp Mx01 : 0 = Mx01 = Lamp\n"},
        {"a mark in front of a block of another form", mark + realRest, "Rest #0 : Lamp : In1 = Lamp\n"},
        {"an older file: a second block of that name at the end",
         "# ID: 00, Rest\r\nCLEAR\r\nE003.02\r\n=A004.01\r\n" + rest, "Rest #0 : Horn : In1 = Horn\n"},
    };
    NTest::CMsgBoxAnswerer deleteTheLinksBefore;
    deleteTheLinksBefore.AnswerAlways(IDYES);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        EXPECT_EQ(Import(c.text), "ok");
        EXPECT_EQ(Links(), c.links);
    }
}

TEST_F(VrknText, PrintLinesSpellTheConditionInGerman)
{
    Store(Link("Alarm", {{"Horn", false}}, "In1 AND NOT Mk1", 7, 10));
    Store(Link("Bunt", {{"Lamp", true}}, "( Door OR 1 ) XOR NOT ( In1 AND 0 )"));
    CVrknCard off = Link("Aus", {{"Mx01", false}}, "Door");
    off.m_bDisabled = TRUE;
    Store(off);
    CStringArray lines;
    lines.Add("kept");
    EXPECT_TRUE(m_pMngr->GetPrintText(lines));
    std::string out;
    for (const CString& line : lines)
        out += line.Str() + "|";
    EXPECT_EQ(out, "kept|"
                   "|Verknüpfung:  Alarm||DELAY = 10|Horn =|In1 UND|NICHT Mk1|"
                   "|Verknüpfung:  Aus||Mx01 =|Door|"
                   // The indent of the negated output stays for the condition.
                   "|Verknüpfung:  Bunt||NICHT Lamp =|     ( Door ODER|       AN ) EXODER|NICHT( In1 UND|"
                   "       AUS )|");
    m_pMngr->DeleteAll();
    CStringArray none;
    EXPECT_FALSE(m_pMngr->GetPrintText(none));
    EXPECT_EQ(none.GetCount(), 0);
}

} // namespace

namespace
{

// The file an export wrote, read back: the links name the rows in another case or without the
// blanks an older file stored around a row's text; they are the file's links as written, so
// nothing is asked, replaced or deleted, and the program stays the same.
TEST_F(VrknText, ItsOwnExportReadsBackWhateverTheBlanksOfTheRows)
{
    const struct
    {
        const char* pszName;
        const char* pszRowHorn; // the stored text of the output row "Horn"
        const char* pszRowMk;   // the stored text of the marker "Mk1"
        const char* pszOut;     // the link's output as stored
        const char* pszRead;    // the link's operands as stored
        const char* pszMk;
    } cases[] = {
        {"row_nbsp", "Horn\u00A0", "Mk1\u00A0", "Horn", "In1", "Mk1"},
        {"link_nbsp", "Horn", "Mk1", "Horn\u00A0", "In1\u00A0", "Mk1 "},
        {"case", "Horn", "MK1", "HORN", "in1", "mk1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        Exec("DELETE FROM vksF_VrknStack");
        Exec("DELETE FROM vkoF_VrknAusg");
        Exec("DELETE FROM vkF_Vrkn");
        Exec("UPDATE MelderEA SET Bez = ? WHERE Typ = 'A' AND Nr = 1", {CString(c.pszRowHorn)});
        Exec("UPDATE MelderEA SET Bez = ? WHERE Typ = 'M' AND Nr = 12", {CString(c.pszRowMk)});
        Store(Link("Alarm", {{"Horn", false}}, "In1 AND NOT Mk1", 7, 10));
        Store(Link("Licht", {{"Lamp", false}}, "Horn"));
        Store(Link("Merk", {{"Mk1", false}}, "Door"));
        Exec("UPDATE vkoF_VrknAusg SET vko_OutKn = ? WHERE vko_OutKn = 'Horn'", {CString(c.pszOut)});
        Exec("UPDATE vkoF_VrknAusg SET vko_OutKn = ? WHERE vko_OutKn = 'Mk1'", {CString(c.pszMk)});
        Exec("UPDATE vksF_VrknStack SET vks_ItVal = ? WHERE vks_ItVal = 'In1'", {CString(c.pszRead)});
        Exec("UPDATE vksF_VrknStack SET vks_ItVal = ? WHERE vks_ItVal = 'Mk1'", {CString(c.pszMk)});
        Exec("UPDATE vksF_VrknStack SET vks_ItVal = ? WHERE vks_ItVal = 'Horn'", {CString(c.pszOut)});
        const std::vector<BYTE> program = Program();
        const std::string file = Export();
        ASSERT_EQ(file.rfind("error", 0), std::string::npos) << file;
        const std::string before = Links();
        NTest::CMsgBoxAnswerer boxes;
        boxes.AnswerAlways(IDCANCEL);
        CVrknMngr::TImportResult result;
        EXPECT_EQ(ImportFile(Path("VK.exp")), "ok");
        EXPECT_EQ(boxes.Count(), 0) << (boxes.Count() ? boxes.Last().text.Str() : std::string());
        EXPECT_EQ(Links(), before);
        EXPECT_EQ(Program(), program);
        EXPECT_EQ(Export(), file);
    }
}

} // namespace

// A FIFO, a device, a socket or a folder in the file's place is neither read nor written: the
// import and the export say what it is, the links stay, and nothing waits on it.
TEST_F(VrknText, WhatIsNoRegularFileIsNeitherReadNorWritten)
{
    Store(Link("Alarm", {{"Horn", false}}, "In1"));
    const std::string before = AllLinkRows();
    NTest::CUnfitPaths unfit(m_dir.path().toStdString(), "VK", ".exp");
    ASSERT_FALSE(unfit.Paths().empty()) << unfit.Error();
    for (const NTest::SUnfitPath& p : unfit.Paths())
    {
        SCOPED_TRACE(p.what);
        NTest::CHangGuard guard("the link text on " + p.what);
        EXPECT_EQ(ImportFile(p.path),
                  "error: " + std::string(NPlat::FileFaultText(p.path.c_str(), p.fault, false).GetString()));
        EXPECT_EQ(AllLinkRows(), before);
        try
        {
            m_pMngr->ExportText(p.path.c_str(), m_settings);
            ADD_FAILURE() << "written";
        }
        catch (const NLib::CExcp& e)
        {
            EXPECT_EQ(std::string(e.GetText()), "Die Datei '" + p.path + "' konnte nicht geschrieben werden: " +
                                                    NPlat::FileFaultReason(p.fault).GetString() + ".");
        }
        EXPECT_EQ(NPlat::CheckRegularFile(p.path.c_str()), p.fault) << "left as it was";
    }
}
