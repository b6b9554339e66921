// The link import as a user meets it: the program's own export read back as it is, saved again
// by an editor in another encoding, or with a store the project file refuses.
#include "framework/excp.h"
#include "logic/vrkn_mngr.h"
#include "platform/base/codec.h"
#include "project/prop_card.h"
#include "tests/logic/link_db.h"
#include "tests/support/msgbox_answerer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{

using NTest::Text;

// Modules at bus 2 (input Tür 1), 3 (input Süd 2), 4 (outputs Horn 1, Lampe 2) and one off
// the bus (input Fern 1, output FernAus 1); the marker Mk1.
class VrknImportProbe : public NTest::CLinkDb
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
        AddIo("Tür", "E", 1, "0002");
        AddIo("Süd", "E", 2, "0003");
        AddIo("Horn", "A", 1, "0004");
        AddIo("Lampe", "A", 2, "0004");
        AddIo("Fern", "E", 1, "0009");
        AddIo("FernAus", "A", 1, "0009");
        AddIo("Mk1", "M", 1);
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
    std::string Export()
    {
        EXPECT_TRUE(m_pMngr->ExportText(Path("VK.exp").c_str(), m_settings));
        return ReadBytes(Path("VK.exp"));
    }
    // "ok", "cancelled" or the error text.
    std::string Import(const std::string& bytes)
    {
        WriteBytes(Path("in.exp"), bytes);
        try
        {
            CVrknMngr::TImportResult result;
            if (!m_pMngr->ImportText(Path("in.exp").c_str(), &result))
                return "not read";
            return result.bCancelled ? "cancelled" : "ok";
        }
        catch (const NLib::CExcp& e)
        {
            return "error: " + std::string(e.GetText());
        }
    }
    // Every link: name, position, disabled, outputs and its postfix statement.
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
    std::string ProjectBytes()
    {
        return ReadBytes(m_path);
    }

    std::unique_ptr<CVrknMngr> m_pMngr;
    CPropCard m_settings;
};

// The export leaves out an operand whose module has no bus position. A link that drives an
// output on the bus and one off it, or reads an input off the bus, is in the file without
// them: read back, the file's link replaces the stored one and the output or input is gone
// from the project, though the user changed nothing. The own export read back must leave the
// links as they are, or say which links it changes before it does.
TEST_F(VrknImportProbe, OwnExportReadBackKeepsTheOperandsOffTheBus)
{
    Store(Link("Beide", {{"Horn", false}, {"FernAus", false}}, "Tür"));
    Store(Link("Oder", {{"Lampe", false}}, "Tür OR Fern", 4));
    Store(Link("Marke", {{"Mk1", false}}, "Süd"));
    const std::string before = Links();
    NTest::CMsgBoxAnswerer boxes; // the export's box and the import's question
    boxes.AnswerAlways(IDYES);
    const std::string file = Export();
    ASSERT_NE(file.find("# ID: 00, Beide"), std::string::npos) << file;

    EXPECT_EQ(Import(file), "ok");
    std::string asked;
    for (const auto& box : boxes.Boxes())
        asked += box.text.Str() + "\n---\n";
    const bool bNamed = asked.find("Beide") != std::string::npos && asked.find("Oder") != std::string::npos;
    EXPECT_TRUE(Links() == before || bNamed) << "before:\n" << before << "after:\n" << Links() << "boxes:\n" << asked;
}

// The own export with names of links in code page 1252 ("Tür – Süd", "Fuß“"), opened in an
// editor and saved as code page 1252, as UTF-8 and as UTF-8 with its mark. Read back, every
// link keeps its name and nothing is asked; a file the import cannot read is refused with a
// German message and changes nothing. A garbled name ("TÃ¼r") must never be stored.
TEST_F(VrknImportProbe, OwnExportSavedInAnotherEncodingKeepsTheNames)
{
    const auto store = [this] {
        ASSERT_TRUE(m_pMngr->DeleteAll());
        Store(Link("Tür – Süd", {{"Horn", false}}, "Tür AND Süd", 2));
        Store(Link("Fuß“", {{"Lampe", false}}, "Süd"));
    };
    store();
    const std::string before = Links();
    const std::string file = Export();
    ASSERT_NE(file.find(NPlat::Utf8ToCp1252("# ID: 02, Tür – Süd")), std::string::npos) << "code page 1252";
    const struct
    {
        const char* pszWhat;
        std::string bytes;
    } cases[] = {
        {"code page 1252", file},
        {"UTF-8", NPlat::Cp1252ToUtf8(file)},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + NPlat::Cp1252ToUtf8(file)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        store();
        const std::string strProject = ProjectBytes();
        NTest::CMsgBoxAnswerer boxes;
        boxes.AnswerAlways(IDOK);
        const std::string strResult = Import(c.bytes);
        std::string asked;
        for (const auto& box : boxes.Boxes())
            asked += box.text.Str() + "\n---\n";
        EXPECT_EQ(Links(), before) << strResult << "\nboxes:\n" << asked;
        EXPECT_EQ(boxes.Count(), 0) << asked;
        if (strResult != "ok")
        {
            EXPECT_EQ(strResult.rfind("error: ", 0), 0u) << strResult;
            EXPECT_TRUE(ProjectBytes() == strProject) << "a refused file writes nothing";
        }
    }
}

// A store the project file refuses, after the user said yes to the question: a link the
// trigger refuses to store, or the deletion of the old links refused. The import fails with
// a German message and the project file is byte for byte as it was (a refused deletion shows
// the database's box before it, in German as well).
TEST_F(VrknImportProbe, AStoreTheProjectRefusesWritesNothing)
{
    Store(Link("Alarm", {{"Horn", false}}, "Tür", 2));
    Store(Link("Licht", {{"Lampe", false}}, "Süd"));
    const std::string file = Export();
    Store(Link("Neu", {{"Mk1", false}}, "Tür"));
    const struct
    {
        const char* pszWhat;
        const char* pszTrigger;
        const char* pszMessage;
    } cases[] = {
        {"insert refused",
         "CREATE TRIGGER fail BEFORE INSERT ON vkF_Vrkn WHEN NEW.vk_Kn = 'Licht' BEGIN SELECT RAISE(ABORT, "
         "'Datenträger voll'); END",
         "Die Verknüpfung 'Licht' konnte nicht gespeichert werden."},
        {"delete refused",
         "CREATE TRIGGER fail BEFORE DELETE ON vksF_VrknStack BEGIN SELECT RAISE(ABORT, 'Datenträger voll'); END",
         "Die Verknüpfungen konnten nicht gelöscht werden."},
        {"delete of a link's outputs refused",
         "CREATE TRIGGER fail BEFORE DELETE ON vkoF_VrknAusg WHEN OLD.vko_OutKn = 'Mk1' BEGIN SELECT RAISE(ABORT, "
         "'Datenträger voll'); END",
         "Die Verknüpfungen konnten nicht gelöscht werden."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        Exec(c.pszTrigger);
        const std::string links = Links();
        const std::string strProject = ProjectBytes();
        NTest::CMsgBoxAnswerer boxes;
        boxes.AnswerAlways(IDYES);
        const std::string strResult = Import(file);
        EXPECT_NE(strResult.find(c.pszMessage), std::string::npos) << strResult;
        EXPECT_EQ(Links(), links);
        EXPECT_TRUE(ProjectBytes() == strProject) << "the project file is unchanged";
        ASSERT_GE(boxes.Count(), 1);
        EXPECT_NE(boxes.Boxes()[0].text.Find("gelöscht:\n\nNeu"), -1) << boxes.Boxes()[0].text.Str();
        Exec("DROP TRIGGER fail");
    }
}

} // namespace
