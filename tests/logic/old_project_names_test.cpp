// A project file an older version or the sqlite3 shell left with names the program no longer
// gives: links whose names differ only in a trailing blank or in case (an enabled "Zuluft" and a
// disabled "Zuluft "), identifiers with a line break, a tab or a no-break space, identifiers
// that differ only in a trailing blank. The check at opening names them all; the program's own
// link text and list read back without a question and leave the project file as it was; the
// exports refuse an identifier they could not read back, naming its row.
#include "editors/mldr_export.h"
#include "editors/mldr_import.h"
#include "framework/excp.h"
#include "logic/vrkn_io_services.h"
#include "logic/vrkn_mngr.h"
#include "logic/vrkn_names.h"
#include "project/io_find.h"
#include "project/prop_card.h"
#include "tests/editors/prop_hooks_fake.h"
#include "tests/logic/link_db.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/sqlite_shell.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace
{

class OldProjectNames : public NTest::CLinkDb
{
  protected:
    void SetUp() override
    {
        NTest::CLinkDb::SetUp();
        NMldr::SetVrknServices(&m_services);
        SetLivePropCard(&m_settings);
        SetPropHooks(&m_hooks);
        m_settings.m_nVkUnusedOuts = 2;
        AddModule("0000011", 11);
        AddModule("0000012", 12);
        AddIo("Rauch", "E", 1, "0000011");
        for (int i = 1; i <= 3; ++i)
            AddIo(("Klappe " + std::to_string(i)).c_str(), "A", i, "0000011");
        for (int i = 4; i <= 8; ++i)
            AddIo(("Klappe " + std::to_string(i)).c_str(), "A", i - 3, "0000012");
        AddIo("Klappe 7 ", "A", 6, "0000012");
        AddIo("Merker 1", "M", 1);
        CVrknMngr links;
        Store(links, Link("Zuluft", {{"Klappe 1", false}}, "Rauch"));
        Store(links, Link("Lüftung", {{"Klappe 5", false}}, "Rauch"));
        Store(links, Link("Abluft", {{"Merker 1", false}}, "Rauch"));

        // What the sqlite3 shell makes of it: a disabled "Zuluft " driving "Klappe 6", an
        // enabled "LÜFTUNG" driving "Klappe 4" (the file's index folds only ASCII letters);
        // "Klappe 2", "Klappe 3" and "Klappe 8" with a carriage return, a line feed and a tab;
        // "Klappe 5" with a no-break space, its link renamed with it.
        m_mngr.Close();
        ASSERT_EQ(NTest::SqliteShell(
                      m_path,
                      "INSERT INTO vkF_Vrkn SELECT 100, 'Zuluft ', -1, vk_Order, vk_Delay FROM vkF_Vrkn WHERE vk_Kn = "
                      "'Zuluft';"
                      "INSERT INTO vkoF_VrknAusg SELECT 100, 'Klappe 6', vko_Not FROM vkoF_VrknAusg JOIN vkF_Vrkn ON "
                      "vk_Id = vko_VkId WHERE vk_Kn = 'Zuluft';"
                      "INSERT INTO vksF_VrknStack SELECT 100, vks_Ix, vks_ItTyp, vks_ItVal, vks_Not FROM "
                      "vksF_VrknStack JOIN vkF_Vrkn ON vk_Id = vks_VkId WHERE vk_Kn = 'Zuluft';"
                      "INSERT INTO vkF_Vrkn SELECT 101, 'L' || X'C39C' || 'FTUNG', 0, 0, 0;"
                      "INSERT INTO vkoF_VrknAusg VALUES (101, 'Klappe 4', 0);"
                      "INSERT INTO vksF_VrknStack SELECT 101, vks_Ix, vks_ItTyp, vks_ItVal, vks_Not FROM "
                      "vksF_VrknStack JOIN vkF_Vrkn ON vk_Id = vks_VkId WHERE vk_Kn = 'Zuluft';"
                      "UPDATE MelderEA SET Bez = 'Klappe 2' || char(13) WHERE Bez = 'Klappe 2';"
                      "UPDATE MelderEA SET Bez = 'Klappe 3' || char(10) WHERE Bez = 'Klappe 3';"
                      "UPDATE MelderEA SET Bez = 'Klappe' || char(9) || '8' WHERE Bez = 'Klappe 8';"
                      "UPDATE MelderEA SET Bez = 'Klappe' || X'C2A0' || '5' WHERE Bez = 'Klappe 5';"
                      "UPDATE vkoF_VrknAusg SET vko_OutKn = 'Klappe' || X'C2A0' || '5' WHERE vko_OutKn = 'Klappe 5';"),
                  "");
        m_mngr.Open(m_path.c_str());
    }
    void TearDown() override
    {
        SetPropHooks(nullptr);
        SetLivePropCard(nullptr);
        NMldr::SetVrknServices(nullptr);
        NTest::CLinkDb::TearDown();
    }

    // The link text exported; the refusal's text when it is refused.
    std::string ExportLinks(const std::string& strFile)
    {
        try
        {
            NTest::CMsgBoxAnswerer boxes;
            boxes.AnswerAlways(IDOK);
            CVrknMngr().ExportText(strFile.c_str(), m_settings);
            return FileBytes(strFile);
        }
        catch (const NLib::CExcp& e)
        {
            return "refused: " + std::string(e.GetText());
        }
    }
    // The list exported; the refusal's text when it is refused.
    static std::string ExportList(const std::string& strFile)
    {
        try
        {
            return WriteEAKennungFile(strFile.c_str()) ? FileBytes(strFile) : "not written";
        }
        catch (const NLib::CExcp& e)
        {
            return "refused: " + std::string(e.GetText());
        }
    }

    CVrknIoServices m_services;
    CPropCard m_settings;
    NTest::CPropHooksFake m_hooks;
};

TEST_F(OldProjectNames, TheCheckAtOpeningNamesThemAll)
{
    const std::string strLinks = NVrknNames::TwinsReport(&Db()).Str();
    EXPECT_NE(strLinks.find("'Zuluft' und 'Zuluft ' (gesperrt, Leerzeichen am Ende)"), std::string::npos) << strLinks;
    EXPECT_NE(strLinks.find("'Lüftung' und 'LÜFTUNG'"), std::string::npos) << strLinks;
    const std::string strOdd = NMldr::IoOddCharsReport(&Db()).Str();
    for (const char* pszRow :
         {"\"Klappe 2[CR]\" (Ausgang 02 von Melder D0000011)", "\"Klappe 3[LF]\" (Ausgang 03 von Melder D0000011)",
          "\"Klappe[NBSP]5\" (Ausgang 02 von Melder D0000012)", "\"Klappe[Tab]8\" (Ausgang 05 von Melder D0000012)"})
        EXPECT_NE(strOdd.find(std::string("\r\n") + pszRow + "\r\n"), std::string::npos) << pszRow << "\n" << strOdd;
    EXPECT_EQ(strOdd.find('\t'), std::string::npos) << "the box shows no tab itself";
    const std::string strTwins = NMldr::IoTwinsReport(&Db()).Str();
    EXPECT_NE(strTwins.find("\"Klappe 7\" (Ausgang 04 von Melder D0000012) und \"Klappe 7 \" (Ausgang 06 von Melder "
                            "D0000012, Leerzeichen am Ende)"),
              std::string::npos)
        << strTwins;
}

TEST_F(OldProjectNames, TheOwnLinkTextReadsBackChangingNothing)
{
    const std::string strFile = Path("VK.exp");
    const std::string strText = ExportLinks(strFile);
    ASSERT_EQ(strText.find("refused"), std::string::npos) << strText;
    EXPECT_NE(strText.find("# ID: 00, L\xDC"
                           "FTUNG\r\n"),
              std::string::npos);
    EXPECT_NE(strText.find("# Klappe\xA0"
                           "5\r\n"),
              std::string::npos);
    EXPECT_EQ(strText.find("Zuluft \r\n"), std::string::npos) << "the disabled link is left out";
    const std::string strLinks = AllLinkRows();
    const std::string strProject = FileBytes(m_path);
    NTest::CMsgBoxAnswerer boxes; // a question fails the test
    CVrknMngr::TImportResult result;
    ASSERT_TRUE(CVrknMngr().ImportText(strFile.c_str(), &result));
    EXPECT_EQ(boxes.Count(), 0);
    ASSERT_EQ(result.kept.size(), 1u);
    EXPECT_EQ(result.kept[0], "Zuluft ");
    EXPECT_EQ(AllLinkRows(), strLinks);
    EXPECT_TRUE(FileBytes(m_path) == strProject) << "the project file is byte for byte the same";
    EXPECT_EQ(ExportLinks(strFile), strText);

    // A file's link of a name both twins fold to, neither exactly: refused naming both.
    std::string strOther = strText;
    strOther.replace(strOther.find("# ID: 00, L\xDC"
                                   "FTUNG"),
                     17,
                     "# ID: 00, l\xFC"
                     "ftung");
    std::ofstream(Path("other.exp"), std::ios::binary) << strOther;
    try
    {
        CVrknMngr().ImportText(Path("other.exp").c_str());
        ADD_FAILURE() << "imported";
    }
    catch (const NLib::CExcp& e)
    {
        const std::string strWhy(e.GetText());
        EXPECT_NE(strWhy.find("Die Verknüpfung 'lüftung' der Datei passt zu mehreren Verknüpfungen des Projekts"),
                  std::string::npos)
            << strWhy;
        EXPECT_NE(strWhy.find("\n'Lüftung'\n'LÜFTUNG'\n"), std::string::npos) << strWhy;
    }
    EXPECT_EQ(AllLinkRows(), strLinks);
}

TEST_F(OldProjectNames, ExportsRefuseIdentifiersTheyCouldNotReadBack)
{
    // The list names every row with a control character and writes nothing.
    const std::string strList = Path("liste.csv");
    const std::string strRefusal = ExportList(strList);
    EXPECT_EQ(strRefusal.rfind("refused: Die Liste kann nicht exportiert werden", 0), 0u) << strRefusal;
    for (const char* pszRow : {"\r\n\"Klappe 2[CR]\" (Ausgang 02 von Melder D0000011, Steuerzeichen am Ende)\r\n",
                               "\r\n\"Klappe 3[LF]\" (Ausgang 03 von Melder D0000011, Steuerzeichen am Ende)\r\n",
                               "\r\n\"Klappe[Tab]8\" (Ausgang 05 von Melder D0000012)\r\n"})
        EXPECT_NE(strRefusal.find(pszRow), std::string::npos) << pszRow;
    EXPECT_EQ(strRefusal.find("NBSP"), std::string::npos) << "a no-break space reads back";
    EXPECT_FALSE(QFile::exists(QString::fromStdString(strList)));

    // The link text names the link and the row.
    Exec("UPDATE vkoF_VrknAusg SET vko_OutKn = 'Klappe 2' || char(13) WHERE vko_OutKn = 'Merker 1'");
    const std::string strText = ExportLinks(Path("VK.exp"));
    EXPECT_EQ(strText,
              "refused: Die Kennung \"Klappe 2[CR]\" (Ausgang A011.02) in der Verknüpfung 'Abluft' enthält ein "
              "Steuerzeichen und kann nicht in die Datei geschrieben werden: die Datei ließe sich nicht wieder "
              "einlesen. Bitte benennen Sie den Ein-/Ausgang im Melder-Editor um; die Verknüpfung folgt der "
              "neuen Kennung.");
}

TEST_F(OldProjectNames, TheOwnListReadsBackChangingNothing)
{
    Exec("UPDATE MelderEA SET Bez = 'Klappe 2' WHERE Nr = 2 AND MelderSnr = '0000011'");
    Exec("UPDATE MelderEA SET Bez = 'Klappe 3' WHERE Nr = 3 AND MelderSnr = '0000011'");
    Exec("UPDATE MelderEA SET Bez = 'Klappe 8' WHERE Nr = 5 AND MelderSnr = '0000012'");
    const std::string strList = Path("liste.csv");
    const std::string strText = ExportList(strList);
    ASSERT_EQ(strText.find("refused"), std::string::npos) << strText;
    EXPECT_NE(strText.find(";Klappe 7 ;"), std::string::npos);
    EXPECT_NE(strText.find(";Klappe\xA0"
                           "5;"),
              std::string::npos);
    const std::string strProject = FileBytes(m_path);
    NTest::CMsgBoxAnswerer boxes; // any box fails the test
    NMldrImport::CImport import;
    ASSERT_TRUE(import.Start(strList.c_str()));
    NMldrImport::TChoices choices;
    choices.bIoName = choices.bIoName2 = choices.bMarker = choices.bLocation = choices.bDescription = TRUE;
    while (import.GetPhase() == NMldrImport::ePhaseImport)
        import.Step(choices);
    EXPECT_EQ(import.GetSkipped(), 0);
    EXPECT_EQ(import.GetImported(), 11);
    import.Close();
    EXPECT_TRUE(FileBytes(m_path) == strProject) << "the project file is byte for byte the same";
    EXPECT_EQ(ExportList(strList), strText);
}

} // namespace
