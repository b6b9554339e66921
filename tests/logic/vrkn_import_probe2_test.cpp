// Probes of the link import against links that read or drive operands of a module without a
// bus position: the own export read back and edited as a user edits it, in every encoding an
// editor saves, answered yes and no, and with a store the project file refuses.
#include "framework/excp.h"
#include "logic/vk_prg.h"
#include "logic/vrkn_io_data.h"
#include "logic/vrkn_mngr.h"
#include "platform/base/codec.h"
#include "project/prop_card.h"
#include "tests/logic/link_db.h"
#include "tests/support/msgbox_answerer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{

using NTest::Text;

// Modules at bus 2 (input Door), 3 (input In1), 4 (outputs Horn, Lamp) and off the bus (input
// Far, output FarOut); markers Mx01 to Mx03 and Mk1. Links: "Oder Süd" (#4, reads Far), "Beide"
// (drives Horn and FarOut), "Zwei" (#5, reads Far), "Plain" (on the bus only).
class VrknImportProbe2 : public NTest::CLinkDb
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
        AddIo("FarOut", "A", 1, "0009");
        AddIo("Mx01", "M", 1);
        AddIo("Mx02", "M", 2);
        AddIo("Mx03", "M", 3);
        AddIo("Mk1", "M", 4);
        m_settings.m_opt.m_bRecurs = TRUE;
        m_settings.m_nVkUnusedOuts = 0;
        Store(Link("Oder Süd", {{"Lamp", false}}, "Door OR Far", 4));
        Store(Link("Beide", {{"Horn", false}, {"FarOut", false}}, "Door"));
        Store(Link("Zwei", {{"Mx01", false}}, "In1 AND Far", 5));
        Store(Link("Plain", {{"Mk1", false}}, "In1"));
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
        NTest::CMsgBoxAnswerer exportBox;
        exportBox.AnswerAlways(IDOK);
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
    std::string Import(const std::string& bytes, CVrknMngr::TImportResult* pResult = nullptr)
    {
        WriteBytes(Path("in.exp"), bytes);
        try
        {
            return m_pMngr->ImportText(Path("in.exp").c_str(), pResult) ? "ok" : "not read";
        }
        catch (const NLib::CExcp& e)
        {
            return "error: " + std::string(e.GetText());
        }
    }
    // Every link as name, position, delay, outputs and its postfix statement.
    std::string Links()
    {
        std::vector<CVrknCard> cards;
        m_pMngr->ReadAllCards(cards);
        std::string out;
        for (const CVrknCard& card : cards)
        {
            out += card.m_strName.Str() + " #" + std::to_string(card.m_nOrder) + " d" +
                   std::to_string(card.m_nDelay) + (card.m_bDisabled ? " off" : "") + " :";
            for (const CVrknCard::COut& o : card.m_outs)
                out += (o.m_bNot ? " !" : " ") + o.m_strName.Str();
            out += " : " + Text(card.GetPostfix()) + "\n";
        }
        return out;
    }
    std::vector<BYTE> Program()
    {
        CPostfixExpressionList statements;
        m_pMngr->MakeStatements(statements, m_settings);
        CVrknIoData io;
        CVkPrg prg;
        NVkPrg::BuildVrknPrg(prg, statements, io);
        return NVkPrg::MakeUploadBlock(prg);
    }
    // The file with the first "from" after "after" replaced by "to".
    static std::string Edited(std::string text, const std::string& after, const std::string& from,
                              const std::string& to)
    {
        const std::size_t nAfter = text.find(after);
        EXPECT_NE(nAfter, std::string::npos) << after;
        const std::size_t n = text.find(from, nAfter == std::string::npos ? 0 : nAfter);
        EXPECT_NE(n, std::string::npos) << from;
        if (n != std::string::npos)
            text.replace(n, from.size(), to);
        return text;
    }
    // The block of the link (from its separator line before the name to the next one).
    static std::string Block(const std::string& file, const std::string& strHeader)
    {
        const std::string sep = "##################################\r\n";
        const std::size_t nHead = file.find(strHeader);
        EXPECT_NE(nHead, std::string::npos) << strHeader;
        const std::size_t nStart = file.rfind(sep, nHead);
        const std::size_t nNext = file.find(sep, nHead + strHeader.size() + sep.size());
        return file.substr(nStart, (nNext == std::string::npos ? file.size() : nNext) - nStart);
    }

    std::unique_ptr<CVrknMngr> m_pMngr;
    CPropCard m_settings;
};

// The own export read back in each encoding an editor saves it in, and with its blocks in
// another order: no question, every link and the program as they were, the project file's
// links untouched.
TEST_F(VrknImportProbe2, OwnExportReadBackInAnyEncodingChangesNothing)
{
    const std::string before = Links();
    const std::string rows = AllLinkRows();
    const std::vector<BYTE> program = Program();
    const std::string file = Export();
    ASSERT_EQ(file.substr(0, 6), "######") << file;
    const std::string strOder = Block(file, "# ID: 04, " + NPlat::Utf8ToCp1252("Oder Süd"));
    std::string moved = file;
    moved.erase(moved.find(strOder), strOder.size());
    moved += strOder;
    const struct
    {
        const char* pszWhat;
        std::string bytes;
    } cases[] = {
        {"code page 1252", file},
        {"UTF-8", NPlat::Cp1252ToUtf8(file)},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + NPlat::Cp1252ToUtf8(file)},
        {"LF line ends", [&] {
             std::string lf;
             for (char ch : file)
                 if (ch != '\r')
                     lf += ch;
             return lf;
         }()},
        {"a block moved to the end", moved},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        NTest::CMsgBoxAnswerer none;
        EXPECT_EQ(Import(c.bytes), "ok");
        EXPECT_EQ(none.Count(), 0) << (none.Count() ? none.Last().text.Str() : "");
        EXPECT_EQ(Links(), before);
        EXPECT_EQ(AllLinkRows(), rows);
        EXPECT_EQ(Program(), program);
    }
}

// A link with operands off the bus edited in the file (its delay, its position, its name's
// case, two such links at once): one question names exactly those; no keeps them whole, yes
// takes the file's links.
TEST_F(VrknImportProbe2, EditedLinksOffTheBusAskOnceAndFollowTheAnswer)
{
    const std::string file = Export();
    ASSERT_EQ(file.substr(0, 6), "######") << file;
    const std::string before = Links();
    const std::string strOder = NPlat::Utf8ToCp1252("# ID: 04, Oder Süd");
    const std::string strAsk = "ohne Busposition, die ein Export nicht schreibt; die Verknüpfungen ihres Namens aus "
                               "der Datei ersetzten sie ohne diese:\n\n";
    const struct
    {
        const char* pszWhat;
        std::string bytes;
        std::string named;       // the names the question lists
        std::string yes;         // the links after yes
        std::vector<CString> kept; // keptWhole after no
    } cases[] = {
        {"delay", Edited(file, strOder, "CLEAR\r\n", "CLEAR\r\nP1=7\r\n"), "Oder Süd\n",
         "Beide #0 d0 : FarOut Horn : Door = Horn = FarOut\nOder Süd #4 d7 : Lamp : DELAY:7 Door 0 OR = Lamp\n"
         "Plain #0 d0 : Mk1 : In1 = Mk1\nZwei #5 d0 : Mx01 : In1 Far AND = Mx01\n",
         {"Oder Süd"}},
        {"two links' delays", Edited(Edited(file, strOder, "CLEAR\r\n", "CLEAR\r\nP1=7\r\n"), "# ID: 05, Zwei",
                                     "CLEAR\r\n", "CLEAR\r\nP1=2\r\n"),
         "Oder Süd\nZwei\n", "", {"Oder Süd", "Zwei"}},
        {"positions swapped", Edited(Edited(file, "# ID: 05, Zwei", "# ID: 05", "# ID: 04"), strOder, "# ID: 04", "# ID: 05"),
         "", "", {}},
        {"name in capitals", Edited(file, strOder, NPlat::Utf8ToCp1252("Oder Süd"), NPlat::Utf8ToCp1252("ODER SÜD")),
         "Oder Süd\n", "", {"Oder Süd"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        for (const int nAnswer : {IDNO, IDYES})
        {
            SCOPED_TRACE(nAnswer == IDNO ? "no" : "yes");
            const std::string rows = AllLinkRows();
            NTest::CMsgBoxAnswerer question({nAnswer});
            CVrknMngr::TImportResult result;
            EXPECT_EQ(Import(c.bytes, &result), "ok");
            if (question.Count() != 1)
                std::cout << "FILE:\n" << NPlat::Cp1252ToUtf8(c.bytes) << "\nLINKS:\n" << Links();
            ASSERT_EQ(question.Count(), 1);
            const std::string text = question.Last().text.Str();
            if (!c.named.empty())
            {
                EXPECT_NE(text.find(strAsk + c.named + "\n"), std::string::npos) << text;
            }
            if (nAnswer == IDNO)
            {
                EXPECT_EQ(Links(), before);
                EXPECT_EQ(AllLinkRows(), rows) << "no store";
                if (!c.kept.empty())
                {
                    EXPECT_EQ(result.keptWhole, c.kept);
                }
            }
            else
            {
                if (!c.yes.empty())
                {
                    EXPECT_EQ(Links(), c.yes);
                }
                // Back to the start for the next answer.
                m_pMngr->DeleteAll();
                Store(Link("Oder Süd", {{"Lamp", false}}, "Door OR Far", 4));
                Store(Link("Beide", {{"Horn", false}, {"FarOut", false}}, "Door"));
                Store(Link("Zwei", {{"Mx01", false}}, "In1 AND Far", 5));
                Store(Link("Plain", {{"Mk1", false}}, "In1"));
                ASSERT_EQ(Links(), before);
            }
        }
    }
}

// A link with operands off the bus renamed in the file: the question names the stored one as
// deleted; yes gives a link of the new name that lost its operand off the bus.
TEST_F(VrknImportProbe2, RenamedLinkOffTheBusIsNamedAsLosingItsOperand)
{
    const std::string file = Export();
    const std::string renamed = Edited(file, NPlat::Utf8ToCp1252("# ID: 04, Oder Süd"),
                                       NPlat::Utf8ToCp1252("Oder Süd"), "Oder Nord");
    NTest::CMsgBoxAnswerer question({IDYES});
    EXPECT_EQ(Import(renamed), "ok");
    ASSERT_EQ(question.Count(), 1);
    const std::string text = question.Last().text.Str();
    EXPECT_NE(text.find("ohne Busposition"), std::string::npos)
        << "the question should say that the link loses Far: " << text;
    EXPECT_EQ(Links().find("Oder Nord #4 d0 : Lamp : Door 0 OR"), std::string::npos) << Links();
}

// After yes, a store the project file refuses in each path the edited file takes (the deletion
// of the replaced link, the insert of the file's link of its name, of its symbols): one German
// message, the import's own, and the project file byte for byte as it was.
TEST_F(VrknImportProbe2, ARefusedStoreAfterTheQuestionChangesNothing)
{
    const std::string file = Export();
    const std::string edited =
        Edited(file, NPlat::Utf8ToCp1252("# ID: 04, Oder Süd"), "CLEAR\r\n", "CLEAR\r\nP1=7\r\n");
    const struct
    {
        const char* pszWhat;
        const char* pszTrigger;
        std::string error;
    } cases[] = {
        {"deletion of the link refused",
         "CREATE TRIGGER fail BEFORE DELETE ON vkF_Vrkn BEGIN SELECT RAISE(ABORT, 'Datenträger voll'); END",
         "error: Die Verknüpfungen konnten nicht gelöscht werden"},
        {"deletion of its outputs refused",
         "CREATE TRIGGER fail BEFORE DELETE ON vkoF_VrknAusg BEGIN SELECT RAISE(ABORT, 'Datenträger voll'); END",
         "error: Die Verknüpfungen konnten nicht gelöscht werden"},
        {"insert refused",
         "CREATE TRIGGER fail BEFORE INSERT ON vkF_Vrkn BEGIN SELECT RAISE(ABORT, 'Datenträger voll'); END",
         "error: Die Verknüpfung 'Oder Süd' konnte nicht gespeichert werden."},
        {"insert of its symbols refused",
         "CREATE TRIGGER fail BEFORE INSERT ON vksF_VrknStack BEGIN SELECT RAISE(ABORT, 'Datenträger voll'); END",
         "error: Die Verknüpfung 'Oder Süd' konnte nicht gespeichert werden."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        Exec(c.pszTrigger);
        const std::string links = Links();
        const std::string strProject = ReadBytes(m_path);
        NTest::CMsgBoxAnswerer boxes;
        boxes.AnswerAlways(IDYES);
        const std::string strResult = Import(edited);
        EXPECT_EQ(strResult.substr(0, c.error.size()), c.error) << strResult;
        EXPECT_NE(strResult.find("Datenträger voll"), std::string::npos) << strResult;
        EXPECT_EQ(boxes.Count(), 1) << "the question only: " << boxes.Last().text.Str();
        EXPECT_EQ(Links(), links);
        EXPECT_TRUE(ReadBytes(m_path) == strProject) << "the project file is unchanged";
        Exec("DROP TRIGGER fail");
    }
}

} // namespace
