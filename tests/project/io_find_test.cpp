// How a name finds its row: exactly its text first, else the one row of its identifier without
// case and the blanks around it; a name of several rows finds none and is refused naming them.
// Tried on rows as files made before identifiers were compared so left them.
#include "project/io_find.h"
#include "tests/project/mldr_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

class IoFind : public NTest::CMldrFixture
{
  protected:
    void SetUp() override
    {
        NTest::CMldrFixture::SetUp();
        // Twins as an older file holds them: a trailing blank, a leading blank, a no-break
        // space, another case, the very same text; and a row alone with a blank.
        const struct
        {
            int nId;
            const char* pszSnr;
            const char* pszTyp;
            int nNr;
            const char* pszBez;
        } rows[] = {
            {1, "0000011", "A", 2, "Klappe 1"},  {2, "0000012", "A", 2, "Klappe 1 "},
            {3, "0000013", "A", 2, " Klappe 2"}, {4, "0000014", "A", 2, "Klappe 2\u00A0"},
            {5, "0000011", "E", 1, "Hupe"},      {6, "0000012", "E", 1, "HUPE"},
            {7, "", "M", 3, "Doppelt"},          {8, "", "M", 4, "Doppelt"},
            {9, "0000013", "E", 1, "Allein "},
        };
        for (const auto& r : rows)
            Exec("INSERT INTO MelderEA (MelderEAID,MelderSnr,Typ,Nr,Bez,EABenutzt) VALUES (?,?,?,?,?,-1)",
                 {COleVariant(static_cast<LONG>(r.nId)), CString(r.pszSnr), CString(r.pszTyp),
                  COleVariant(static_cast<LONG>(r.nNr)), CString(r.pszBez)});
        Exec("INSERT INTO MelderEA (MelderEAID,MelderSnr,Typ,Nr,Bez,EABenutzt) VALUES (10,'0000015','E',1,NULL,-1)");
    }

    // What a lookup of the name gives: the row's id, "none", or "twins" and their ids.
    static std::string Found(const NMldr::CIoFinder& finder, const CString& strName)
    {
        std::vector<const NMldr::CIoRef*> twins;
        if (const NMldr::CIoRef* pRow = finder.Lookup(strName, &twins))
            return std::to_string(pRow->nId);
        if (twins.empty())
            return "none";
        std::string out = "twins";
        for (const NMldr::CIoRef* pTwin : twins)
            out += " " + std::to_string(pTwin->nId);
        return out;
    }
};

TEST_F(IoFind, ANameFindsItsOwnRowOrPointsAtSeveral)
{
    const struct
    {
        const char* pszName;
        const char* pszFound;
    } cases[] = {
        {"Klappe 1", "1"},
        {"Klappe 1 ", "2"},
        {"KLAPPE 1", "twins 1 2"},
        {" Klappe 1", "twins 1 2"},
        {"Klappe 1\u00A0", "twins 1 2"},
        {" Klappe 2", "3"},
        {"Klappe 2\u00A0", "4"},
        {"Klappe 2", "twins 3 4"},
        {"Hupe", "5"},
        {"HUPE", "6"},
        {"hupe", "twins 5 6"},
        {"Doppelt", "twins 7 8"},
        {"DOPPELT", "twins 7 8"},
        {"Allein", "9"},
        {"ALLEIN\u00A0", "9"},
        {"Nichts", "none"},
        {"", "none"},
        {"  ", "none"},
    };
    const NMldr::CIoFinder all = NMldr::CIoFinder::ReadAll(&Db());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(Found(all, c.pszName), c.pszFound);
        // One lookup reads only the rows the name can find, and answers alike.
        EXPECT_EQ(Found(NMldr::CIoFinder::ReadFor(&Db(), c.pszName), c.pszName), c.pszFound);
        std::string strAnswer;
        try
        {
            const LONG nId = NMldr::FindIoId(&Db(), c.pszName);
            strAnswer = nId == 0 ? "none" : std::to_string(nId);
        }
        catch (const NMldr::CIoTwinsExcp& e)
        {
            strAnswer = "refused";
            EXPECT_NE(std::string(e.GetText()).find("nennt keinen Ein-/Ausgang oder Merker eindeutig"),
                      std::string::npos);
        }
        EXPECT_EQ(strAnswer, std::string(c.pszFound).rfind("twins", 0) == 0 ? "refused" : c.pszFound);
    }
    // The module manager's lookups take the same rule.
    NMldr::CCard::CIo io;
    EXPECT_TRUE(Mngr().ReadIoByName("Klappe 1 ", io));
    EXPECT_EQ(io.m_strSnr, "0000012");
    EXPECT_EQ(Mngr().GetIoIdByName("Klappe 1"), 1);
    EXPECT_THROW(Mngr().GetIoIdByName("klappe 1"), NMldr::CIoTwinsExcp);
}

// The refusal names every row the name points at, where it stands and what blanks it carries.
TEST_F(IoFind, TheRefusalNamesTheRowsWithTheirBlanks)
{
    std::string strText;
    try
    {
        NMldr::FindIoId(&Db(), "KLAPPE 2");
    }
    catch (const NMldr::CIoTwinsExcp& e)
    {
        strText = e.GetText();
    }
    EXPECT_EQ(strText, "Die Kennung \"KLAPPE 2\" nennt keinen Ein-/Ausgang oder Merker eindeutig. Sie passt zu:\r\n"
                       "\" Klappe 2\" (Ausgang 02 von Melder D0000013, Leerzeichen am Anfang)\r\n"
                       "\"Klappe 2\u00A0\" (Ausgang 02 von Melder D0000014, geschütztes Leerzeichen am Ende)\r\n\n"
                       "Bitte benennen Sie einen davon um.");
}

// The check at opening names each set of twins once, in record order, and nothing in a
// project without them.
TEST_F(IoFind, TheReportNamesEachSetOfTwins)
{
    const std::string strReport = NMldr::IoTwinsReport(&Db()).Str();
    const std::string lines[] = {
        "\r\n\"Klappe 1\" (Ausgang 02 von Melder D0000011) und \"Klappe 1 \" (Ausgang 02 von Melder D0000012, "
        "Leerzeichen am Ende)\r\n",
        "\r\n\" Klappe 2\" (Ausgang 02 von Melder D0000013, Leerzeichen am Anfang) und \"Klappe 2\u00A0\" (Ausgang 02 "
        "von Melder D0000014, geschütztes Leerzeichen am Ende)\r\n",
        "\r\n\"Hupe\" (Eingang 01 von Melder D0000011) und \"HUPE\" (Eingang 01 von Melder D0000012)\r\n",
        "\r\n\"Doppelt\" (Merker 003) und \"Doppelt\" (Merker 004)\r\n",
    };
    std::size_t nAt = 0;
    for (const std::string& line : lines)
    {
        const std::size_t nFound = strReport.find(line);
        ASSERT_NE(nFound, std::string::npos) << line << "\n" << strReport;
        EXPECT_GT(nFound, nAt) << "in record order";
        nAt = nFound;
    }
    EXPECT_EQ(strReport.find("Allein"), std::string::npos);
    EXPECT_NE(strReport.find("Bitte benennen Sie jeweils alle bis auf einen um."), std::string::npos);

    Exec("DELETE FROM MelderEA WHERE MelderEAID IN (2, 4, 6, 8)");
    EXPECT_EQ(NMldr::IoTwinsReport(&Db()), "");
}

// Who names a row: a name that finds it, or points at it among others; a name of no row is
// named only by names that find no row either.
TEST_F(IoFind, ANameMeansTheRowsItPointsAt)
{
    const struct
    {
        const char* pszIo;
        const char* pszName;
        bool bMeans;
    } cases[] = {
        {"Klappe 1", "Klappe 1", true},   {"Klappe 1", "Klappe 1 ", false}, {"Klappe 1", "KLAPPE 1", true},
        {"Klappe 1 ", "Klappe 1", false}, {"Klappe 1 ", "klappe 1", true},  {"Allein ", "ALLEIN", true},
        {"Allein ", "Allein", true},      {"Geist", "GEIST ", true},        {"Geist", "Klappe 1", false},
        {"Hupe", "Hupe ", true},          {"Hupe", "HUPE", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NMldr::CIoNamesOf(&Db(), c.pszIo).Means(c.pszName), c.bMeans) << c.pszIo << " / " << c.pszName;
}

} // namespace
