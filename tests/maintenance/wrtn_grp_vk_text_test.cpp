// The links of one kind of a group checked against the module data, put in evaluation order and
// written as link text.
#include "framework/excp.h"
#include "maintenance/wrtn_grp_vk_mngr.h"
#include "project/prop_card.h"
#include "tests/maintenance/maint_db.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{

const std::string c_strSep = "##################################\r\n";
const std::string c_strGap(25, ' ');

class WrtnGrpVkText : public NTest::CMaintDb
{
  protected:
    // Module 0000001 at bus 3: inputs In1, In2, outputs Out1, Out2, Out3; Off1 on a module off
    // the bus; marker M1 numbered 4; an unused input and output; rows whose module is missing
    // and one of an unknown kind.
    void SetUp() override
    {
        NTest::CMaintDb::SetUp();
        AddModule("0000001", 3);
        AddModule("0000009", 0);
        AddIo("In1", "E", 1, "0000001");
        AddIo("In2", "E", 2, "0000001");
        AddIo("Out1", "A", 1, "0000001");
        AddIo("Out2", "A", 2, "0000001");
        AddIo("Out3", "A", 3, "0000001");
        AddIo("Off1", "E", 1, "0000009");
        AddIo("M1", "M", 4);
        AddIo("UnusedIn", "E", 3, "0000001", false);
        AddIo("UnusedOut", "A", 4, "0000001", false);
        AddIo("LostIn", "E", 1, "0000077");
        AddIo("LostOut", "A", 1, "0000077");
        AddIo("Weird", "X", 1, "0000001");
        // A logic link drives every output, so that no "Rest" record comes unless a test wants one.
        Exec("INSERT INTO vkoF_VrknAusg (vko_VkId,vko_OutKn,vko_Not) SELECT MelderEAID,Bez,0 FROM MelderEA WHERE "
             "Typ <> 'E'");
        m_settings.m_nVkUnusedOuts = 0;
        m_settings.m_opt.m_bRecurs = FALSE;
        ASSERT_TRUE(m_dir.isValid());
    }

    int Store(const CWrtnGrpVkCard& card, bool bDisabled = false)
    {
        CWrtnGrpVkCard link = card;
        link.m_bDisabled = bDisabled;
        int nId = 0;
        CWrtnGrpVkCard current;
        CWrtnGrpVkMngr mngr(&current);
        EXPECT_TRUE(mngr.OnMakeCard(&link, &nId));
        return nId;
    }

    // The names of the loaded links in order, or the error text; "FALSE:" and the unplaced
    // links with their missing inputs when the links cannot all be placed.
    std::string Loaded(int nKind, int nGroupId)
    {
        CWrtnGrpVkCard current;
        CWrtnGrpVkMngr mngr(&current);
        std::vector<CWrtnGrpVkCard> cards;
        std::vector<CWrtnGrpVkMngr::CVk> unplaced;
        try
        {
            std::string out;
            if (!mngr.LoadLinks(cards, unplaced, nKind, nGroupId, m_settings))
            {
                out = "FALSE:";
                for (const auto& vk : unplaced)
                {
                    out += " " + vk.m_strName.Str() + "(";
                    for (const auto& term : vk.m_inputs)
                        out += term.m_strName.Str();
                    out += ")";
                }
                out += " |";
            }
            for (const CWrtnGrpVkCard& card : cards)
                out += " " + card.m_strName.Str();
            return out;
        }
        catch (const NLib::CExcp& e)
        {
            return std::string(e.GetText());
        }
    }

    std::string Path(const char* pszName)
    {
        return m_dir.filePath(pszName).toStdString();
    }

    static std::string ReadFile(const std::string& strPath)
    {
        std::ifstream in(strPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The text file of the kind and group, or the error text.
    std::string Text(int nKind, int nGroupId, const char* pszFile = "g.exp")
    {
        CWrtnGrpVkCard current;
        CWrtnGrpVkMngr mngr(&current);
        try
        {
            EXPECT_TRUE(mngr.MakeLinkText(Path(pszFile).c_str(), nKind, nGroupId, m_settings));
            return ReadFile(Path(pszFile));
        }
        catch (const NLib::CExcp& e)
        {
            return "error: " + std::string(e.GetText());
        }
    }

    CPropCard m_settings;
};

TEST_F(WrtnGrpVkText, FaultyLinksAreReportedWithTheirMessages)
{
    struct
    {
        CWrtnGrpVkCard card;
        const char* pszExpected;
    } cases[] = {
        {GroupLink("L", eWgvKindLink, 1, {{"Out1", false}}, "In1 AND Gibtsnicht"),
         "Unbekannter Eingang Gibtsnicht in Verknüpfung L."},
        {GroupLink("L", eWgvKindLink, 2, {{"Nix", false}}, "In1"), "Unbekannter Ausgang Nix in Verknüpfung L."},
        {GroupLink("L", eWgvKindLink, 3, {{"Out1", false}}, "LostIn"),
         "Das Modul SN0000077 zum Eingang 'LostIn' in Verknüpfung 'L' nicht vorhanden."},
        {GroupLink("L", eWgvKindLink, 4, {{"LostOut", false}}, "In1"),
         "Das Modul SN0000077 zum Ausgang 'LostOut' in Verknüpfung 'L' nicht vorhanden."},
        {GroupLink("L", eWgvKindLink, 5, {{"Out1", false}}, "UnusedIn"),
         "Unbenutzter Eingang UnusedIn in Verknüpfung L gefunden."},
        {GroupLink("L", eWgvKindLink, 6, {{"UnusedOut", false}}, "In1"),
         "Unbenutzter Ausgang UnusedOut in Verknüpfung L gefunden."},
        {GroupLink("L", eWgvKindLink, 7, {{"Out1", false}}, "Weird"), "Unbekannter Symbol-Typ Weird in Verknüpfung L."},
        {GroupLink("Bedingung", eWgvKindCond, 8, {{"START", false}}, "In1 AND In2"), " Bedingung"},
        {GroupLink("L", eWgvKindLink, 9, {{"Out1", false}}, "Off1"), " L"},
    };
    for (const auto& c : cases)
    {
        Store(c.card);
        EXPECT_EQ(Loaded(c.card.m_nKind, c.card.m_nGroupId), c.pszExpected) << "group " << c.card.m_nGroupId;
    }
    // A disabled link is not checked, and what it drives is not produced.
    Store(GroupLink("Aus", eWgvKindLink, 10, {{"Out2", false}}, "Gibtsnicht"), true);
    Store(GroupLink("Liest", eWgvKindLink, 10, {{"Out3", false}}, "Out2"));
    EXPECT_EQ(Loaded(eWgvKindLink, 10), "FALSE: Liest(Out2) |");
}

TEST_F(WrtnGrpVkText, LinksAreOrderedByWhatTheyReadWithinTheirKindAndGroup)
{
    Store(GroupLink("Alpha", eWgvKindLink, 1, {{"Out2", false}}, "Out1 OR In2"));
    Store(GroupLink("Zeta", eWgvKindLink, 1, {{"Out1", false}}, "In1"));
    Store(GroupLink("Fest", eWgvKindLink, 1, {{"Out3", false}}, "In1", 2));
    // The same outputs in another kind and another group play no part.
    Store(GroupLink("Anders", eWgvKindPrep, 1, {{"Out1", false}}, "In2"));
    Store(GroupLink("Fremd", eWgvKindLink, 2, {{"Out1", false}}, "In2"));
    EXPECT_EQ(Loaded(eWgvKindLink, 1), " Zeta Alpha Fest");

    // A link reading what no link of its kind drives waits for ever: FALSE, or last in name
    // order with Opt_Recurs.
    Store(GroupLink("Beta", eWgvKindLink, 3, {{"Out1", false}}, "In1 AND Out3"));
    Store(GroupLink("Anton", eWgvKindLink, 3, {{"Out2", false}}, "Out1"));
    Store(GroupLink("Gamma", eWgvKindLink, 3, {{"Out3", false}}, "Out2"));
    EXPECT_EQ(Loaded(eWgvKindLink, 3), "FALSE: Anton(Out1) Beta(Out3) Gamma(Out2) |");
    m_settings.m_opt.m_bRecurs = TRUE;
    EXPECT_EQ(Loaded(eWgvKindLink, 3), " Anton Beta Gamma");
}

// The central unit does not report markers: a marker read must be set by a link evaluated with
// the reader, else the links are refused, naming the link and the marker, and nothing is written.
TEST_F(WrtnGrpVkText, MarkerNoLinkOfTheProgramSetsIsRefusedByName)
{
    const std::string refused = "Die Verknüpfung 'Bedingung' liest den Merker 'M1'. Die Zentrale meldet keine Merker, "
                                "und keine Verknüpfung der Wartungsgruppe, die mit ihr berechnet wird, setzt ihn.";
    // An ordinary link setting the marker is not evaluated with the condition.
    Store(GroupLink("Bedingung", eWgvKindCond, 1, {{"START", false}}, "In1 AND NOT M1"));
    Store(GroupLink("Setzt", eWgvKindLink, 1, {{"M1", false}}, "In2"));
    EXPECT_EQ(Loaded(eWgvKindCond, 1), refused);
    m_settings.m_opt.m_bRecurs = TRUE;
    EXPECT_EQ(Loaded(eWgvKindCond, 1), refused) << "also where recursions are allowed";
    m_settings.m_opt.m_bRecurs = FALSE;
    QFile::remove(QString::fromStdString(Path("g.exp")));
    EXPECT_EQ(Text(eWgvKindCond, 1), "error: " + refused);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("g.exp"))));
    EXPECT_EQ(Loaded(eWgvKindLink, 1), " Setzt");

    // Ordinary links: a disabled link sets nothing; an enabled one of the kind does, whatever
    // the case of the name.
    Store(GroupLink("Liest", eWgvKindLink, 2, {{"Out1", false}}, "In1 OR M1"));
    Store(GroupLink("Aus", eWgvKindLink, 2, {{"M1", false}}, "In2"), true);
    EXPECT_EQ(Loaded(eWgvKindLink, 2), "Die Verknüpfung 'Liest' liest den Merker 'M1'. Die Zentrale meldet keine "
                                       "Merker, und keine Verknüpfung der Wartungsgruppe, die mit ihr berechnet "
                                       "wird, setzt ihn.");
    Store(GroupLink("Ein", eWgvKindLink, 2, {{"m1", false}}, "In2"));
    EXPECT_EQ(Loaded(eWgvKindLink, 2), " Ein Liest");
}

TEST_F(WrtnGrpVkText, KindWhoseLinksDriveNothingGivesNothing)
{
    Exec("DELETE FROM vkoF_VrknAusg WHERE vko_OutKn = 'Out3'");
    const int nId = Store(GroupLink("Vorbereitung", eWgvKindPrep, 1, {{"Out1", false}}, "1"));
    CWrtnGrpVkCard current;
    CWrtnGrpVkMngr mngr(&current);
    ASSERT_TRUE(mngr.OnTakeCard(nId));
    current.m_outs.clear();
    ASSERT_TRUE(mngr.OnModifyCard(&current));
    EXPECT_EQ(Loaded(eWgvKindPrep, 1), "") << "no \"Rest\" record either";
    // Without any link of the kind the "Rest" record of the outputs no logic link drives comes.
    EXPECT_EQ(Loaded(eWgvKindLink, 1), " Rest");
}

// The program text of one group: the blocks in evaluation order, the "Rest" block of an output
// no logic link drives, markers with the numbers they have.
TEST_F(WrtnGrpVkText, TextOfAGroupIsItsInstructionList)
{
    Exec("DELETE FROM vkoF_VrknAusg WHERE vko_OutKn = 'Out3'");
    Store(GroupLink("Lüfter", eWgvKindLink, 5, {{"Out2", true}}, "Out1 OR NOT M1"));
    Store(GroupLink("Klappe", eWgvKindLink, 5, {{"Out1", false}, {"M1", false}}, "In1 AND Off1", 0, 30));
    const std::string expected =
        c_strSep + "# ID: 00, Klappe     delayed=30 sec\r\n" + c_strSep + "CLEAR\r\nP1=30\r\nE003.01 " + c_strGap +
        "# In1\r\n1\r\nAND\r\n=A003.01" + c_strGap + "# Out1\r\n=M004   " + c_strGap + "# M1\r\n" + c_strSep +
        "# ID: 00, L\xFC" + "fter\r\n" + c_strSep + "CLEAR\r\nA003.01 " + c_strGap + "# Out1\r\nM004    " + c_strGap +
        "# M1\r\nNOT\r\nOR\r\n=\r\nNOT\r\nA003.02 " + c_strGap + "# Out2\r\n" + c_strSep + "# ID: 00, Rest\r\n" +
        c_strSep + "CLEAR\r\n0\r\n=A003.03" + c_strGap + "# Out3\r\n";
    EXPECT_EQ(Text(eWgvKindLink, 5), expected);
    m_settings.m_nVkUnusedOuts = 2;
    EXPECT_EQ(Text(eWgvKindLink, 5), expected.substr(0, expected.find(c_strSep + "# ID: 00, Rest")))
        << "the same path is written anew, without the \"Rest\" block";
}

TEST_F(WrtnGrpVkText, TextOfLinksThatCannotBeOrderedIsRefusedByName)
{
    Store(GroupLink("P", eWgvKindLink, 1, {{"Out1", false}}, "Out2"));
    QFile::remove(QString::fromStdString(Path("g.exp")));
    EXPECT_EQ(Text(eWgvKindLink, 1), "error: Die Verknüpfungen weisen Rekursionen oder unverknüpfte Ausgänge auf. "
                                     "Berechnung nicht möglich !\n\nVerknüpfungen: P");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("g.exp")))) << "nothing is written";
}

TEST_F(WrtnGrpVkText, ExportWritesThreeFilesBesideTheChosenOne)
{
    Store(GroupLink("Vorbereitung", eWgvKindPrep, 1, {{"Out3", false}}, "1"));
    Store(GroupLink("Bedingung", eWgvKindCond, 1, {{"START", false}}, "In2"));
    Store(GroupLink("L", eWgvKindLink, 1, {{"Out1", false}}, "In1"));
    const std::string chosen = Path("links.exp");
    const CWrtnGrpVkMngr::CExportFiles files = CWrtnGrpVkMngr::GetExportFiles(chosen.c_str());
    EXPECT_EQ(files.strPrep.Str(), Path("links_Preparation.exp"));
    EXPECT_EQ(files.strCond.Str(), Path("links_Condition.exp"));
    EXPECT_EQ(files.strLink.Str(), chosen);
    EXPECT_EQ(CWrtnGrpVkMngr::GetExistingExportFiles(chosen.c_str()).GetSize(), 0);

    CWrtnGrpVkCard current;
    CWrtnGrpVkMngr mngr(&current);
    ASSERT_TRUE(mngr.ExportGroupLinks(chosen.c_str(), 1, m_settings));
    EXPECT_NE(ReadFile(files.strPrep.Str()).find("=A003.03"), std::string::npos);
    EXPECT_NE(ReadFile(files.strCond.Str()).find("E003.02 " + c_strGap + "# In2\r\n=K4\r\n"), std::string::npos);
    EXPECT_NE(ReadFile(chosen).find("=A003.01"), std::string::npos);
    EXPECT_EQ(CWrtnGrpVkMngr::GetExistingExportFiles(chosen.c_str()).GetSize(), 3) << "the dialog can ask now";

    // Folders and names are taken apart by the path functions, dots in folders included.
    struct
    {
        const char* pszPath;
        const char* pszPrep;
    } paths[] = {{"C:\\Pro.jekt\\VK_1", "C:\\Pro.jekt\\VK_1_Preparation"},
                 {"/a.b/links.exp", "/a.b/links_Preparation.exp"},
                 {"links.exp", "links_Preparation.exp"}};
    for (const auto& p : paths)
        EXPECT_EQ(CWrtnGrpVkMngr::GetExportFiles(p.pszPath).strPrep.Str(), p.pszPrep) << p.pszPath;
}

// A new group's condition link has no condition: its text sets START from the constant 1, as
// the run evaluates it, instead of failing the export.
TEST_F(WrtnGrpVkText, ConditionLinkWithoutConditionSetsStart)
{
    CWrtnGrpVkCard cond;
    cond.Reset(eWgvKindCond);
    cond.m_nGroupId = 2;
    Store(cond);
    EXPECT_EQ(Text(eWgvKindCond, 2), c_strSep + "# ID: 00, Bedingung\r\n" + c_strSep + "CLEAR\r\n1\r\n=K4\r\n");
}

} // namespace
