// A project an older version left with twins: two dampers (on buses 11 and 12) and two markers
// whose identifiers differ only in a trailing blank, a leading blank, a no-break space or case.
// Every lookup acts on the row its name finds (the very text first), and a name that points at
// both rows is refused naming them: the compiled program, its upload, the link text, the
// group-link program, the renames of the import and of the module and marker editors, the
// run's dampers, the check at opening.
#include "editors/mldr_import.h"
#include "editors/mrkr_card.h"
#include "editors/mrkr_mngr.h"
#include "framework/excp.h"
#include "logic/vrkn_card.h"
#include "logic/vrkn_mngr.h"
#include "logic/vrkn_zntr_prg.h"
#include "maintenance/wrtn_grp_vk_prg.h"
#include "maintenance/wrtn_io_services.h"
#include "platform/base/codec.h"
#include "project/io_find.h"
#include "project/mldr_mngr.h"
#include "tests/editors/prop_hooks_fake.h"
#include "tests/maintenance/compiled_programs.h"
#include "tests/maintenance/wrtn_run_fixture.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/program_effects.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{

// How the second row of each pair was stored.
struct TTwin
{
    const char* pszName;
    const char* pszDamper;  // beside "Klappe 1"
    const char* pszMarker;  // beside "Merker 1"
    const char* pszNeither; // a name of both that neither has exactly
    const char* pszBlanks;  // what the check at opening says of it
};

void PrintTo(const TTwin& twin, std::ostream* out)
{
    *out << twin.pszName;
}

const TTwin c_twins[] = {
    {"trailing_blank", "Klappe 1 ", "Merker 1 ", "KLAPPE 1", ", Leerzeichen am Ende)"},
    {"leading_blank", " Klappe 1", " Merker 1", "KLAPPE 1", ", Leerzeichen am Anfang)"},
    {"no_break_space", "Klappe 1\u00A0", "Merker 1\u00A0", "KLAPPE 1", ", geschütztes Leerzeichen am Ende)"},
    {"case", "KLAPPE 1", "MERKER 1", "klappe 1", ")"},
};

// A symbol list of tokens, operands as they stand (blanks and all).
CSymbolList Tokens(std::initializer_list<const char*> tokens)
{
    CSymbolList list;
    int nLine = 0;
    for (const char* psz : tokens)
    {
        const std::string tok = psz;
        int nKind = eSymOperand;
        if (tok == "AND")
            nKind = eSymAnd;
        else if (tok == "OR")
            nKind = eSymOr;
        else if (tok == "NOT")
            nKind = eSymNot;
        list.AddTail(nKind == eSymOperand ? CSymbol(eSymOperand, psz, ++nLine) : CSymbol(nKind, "", ++nLine));
    }
    return list;
}

// What a program does, statement by statement and sorted: "E11.1 > A12.2" (the output or
// marker gets what the inputs and markers give), constants as "0".
std::string Effects(const CVkPrg& prg)
{
    const auto operand = [](const CVkInstr& instr) {
        switch (instr.m_nOpcode)
        {
        case eVkInput:
            return "E" + std::to_string(instr.GetNumber()) + "." + std::to_string(instr.GetPoint());
        case eVkOutput:
            return "A" + std::to_string(instr.GetNumber()) + "." + std::to_string(instr.GetPoint());
        case eVkMarker:
            return "M" + std::to_string(instr.GetNumber());
        case eVkConst:
            return std::to_string(instr.m_nOperand);
        default:
            return std::string();
        }
    };
    return NTest::ProgramEffects(prg, operand);
}

class IoTwins : public NTest::CWrtnRunDb, public ::testing::WithParamInterface<TTwin>
{
  protected:
    void SetUp() override
    {
        NTest::CWrtnRunDb::SetUp();
        SetPropHooks(&m_hooks);
        m_pPrevServices = NMldr::GetVrknServices();
        NMldr::SetVrknServices(&m_services);
        const TTwin& twin = GetParam();
        DamperModule(11, "Tirl");
        DamperModule(12, "Tirl");
        AddIo("End 11", "E", 1, "0000011");
        AddIo("End 12", "E", 1, "0000012");
        m_nDamper11 = Damper("Klappe 1", 11, 2);
        m_nDamper12 = Damper(twin.pszDamper, 12, 2);
        AddIo("Merker 1", "M", 1);
        AddIo(twin.pszMarker, "M", 2);
    }
    void TearDown() override
    {
        NMldr::SetVrknServices(m_pPrevServices);
        SetPropHooks(nullptr);
        NTest::CWrtnRunDb::TearDown();
    }

    static void StoreLink(const char* pszName, const char* pszOutput, CSymbolList condition)
    {
        CVrknCard card;
        card.m_strName = pszName;
        card.m_outs.emplace_back(pszOutput, FALSE);
        card.m_condition = condition;
        int nId = 0;
        ASSERT_TRUE(CVrknMngr().OnMakeCard(&card, &nId));
    }
    // L1 drives the damper on bus 11 and L2 its twin on bus 12, each from its module's input;
    // L3 and L4 the markers alike.
    void StoreLinks()
    {
        const TTwin& twin = GetParam();
        StoreLink("L1", "Klappe 1", Tokens({"End 11"}));
        StoreLink("L2", twin.pszDamper, Tokens({"End 12"}));
        StoreLink("L3", "Merker 1", Tokens({"End 11"}));
        StoreLink("L4", twin.pszMarker, Tokens({"End 12"}));
    }
    static constexpr const char* c_pszOwnEffects = "E11.1 > A11.2; E11.1 > M1; E12.1 > A12.2; E12.1 > M2; ";

    // The logic links compiled as for the unit, or the refusal's text.
    static std::string Compiled()
    {
        std::string strRefusal;
        const CVkPrg prg = NTest::CompiledLinks(&strRefusal);
        return strRefusal.empty() ? Effects(prg) : "refused: " + strRefusal;
    }
    // The program the upload sends: the links prepared for sending, built when the central-unit
    // manager asks for it.
    static std::string Uploaded()
    {
        try
        {
            CVrknMngr().SendToZntr(GetLivePropCard());
            std::vector<CZntrPrgInstr> built;
            GetVrknZntrPrg().BuildVrknPrg(built);
            CVkPrg prg;
            for (const CZntrPrgInstr& instr : built)
            {
                CVkInstr& added = prg.emplace_back();
                added.m_nOpcode = instr.byOpcode;
                added.m_nOperand = instr.nOperand;
            }
            return Effects(prg);
        }
        catch (const NLib::CExcp& e)
        {
            return "refused: " + std::string(e.GetText());
        }
    }
    // The refusal names both rows of the pair.
    void ExpectNamesBoth(const std::string& strText, bool bMarkers = false)
    {
        const TTwin& twin = GetParam();
        EXPECT_NE(
            strText.find(bMarkers ? "\"Merker 1\" (Merker 001)" : "\"Klappe 1\" (Ausgang 02 von Melder D0000011)"),
            std::string::npos)
            << strText;
        const std::string strTwin = "\"" + std::string(bMarkers ? twin.pszMarker : twin.pszDamper) + "\" (" +
                                    (bMarkers ? "Merker 002" : "Ausgang 02 von Melder D0000012") + twin.pszBlanks;
        EXPECT_NE(strText.find(strTwin), std::string::npos) << strText;
    }

    // An import of the identifiers of D0000011 A02, D0000012 A02 and the markers 1 and 2, each
    // line only where its identifier is given; whether it imported, and the texts of its boxes.
    bool Import(const char* pszDamper11, const char* pszDamper12, const char* pszMarker1, const char* pszMarker2,
                std::string* pstrBox = nullptr)
    {
        const std::string strPath = m_path + ".csv";
        {
            std::ofstream file(strPath, std::ios::binary);
            file << "MelderID;S/N;E/A-Kennung;Wartungsnamen;E/A-Typ;E/A-Nr;benutzt;Sollwert;Istwert;BACnetObjectname;"
                    "ObjectType;Instance;AlarmValue;EventEnable;BusPosition;Einbauort;Gruppe;BACnetDescription;"
                    "Meldertype;Ger\xE4tetyp\r\n";
            if (pszDamper11)
                file << "1;D0000011;" << pszDamper11 << ";;A;02;Ja;0;0;;4;1;0;7;11;;;;Tirl;\r\n";
            if (pszDamper12)
                file << "2;D0000012;" << pszDamper12 << ";;A;02;Ja;0;0;;4;2;0;7;12;;;;Tirl;\r\n";
            // A marker's line carries its record id, as the export writes it.
            const auto markerId = [this](int nNr) {
                const std::string strId = Rows("SELECT MelderEAID FROM MelderEA WHERE Typ = 'M' AND Nr = ?",
                                               {COleVariant(static_cast<LONG>(nNr))});
                return strId.substr(0, strId.find(';'));
            };
            if (pszMarker1)
                file << markerId(1) << ";;" << pszMarker1 << ";;M;01;Ja;0;0;;5;6;0;0;0;;\r\n";
            if (pszMarker2)
                file << markerId(2) << ";;" << pszMarker2 << ";;M;02;Ja;0;0;;5;7;0;0;0;;\r\n";
        }
        NTest::CMsgBoxAnswerer boxes;
        boxes.AnswerAlways(IDOK);
        NMldrImport::CImport import;
        if (!import.Start(strPath.c_str()))
            return false;
        NMldrImport::TChoices choices;
        choices.bIoName = choices.bMarker = TRUE;
        while (import.GetPhase() == NMldrImport::ePhaseImport)
            import.Step(choices);
        const int nImported = import.GetImported();
        import.Close();
        for (const NPlat::MsgBoxArgs& box : boxes.Boxes())
            if (pstrBox)
                *pstrBox += box.text.Str();
        return nImported > 0;
    }

    // The names the logic links drive, in the order of their links.
    std::string LinkOutputs()
    {
        return Rows("SELECT vko_OutKn FROM vkoF_VrknAusg ORDER BY vko_VkId");
    }

    NTest::CPropHooksFake m_hooks;
    CWrtnIoServices m_services;
    NMldr::IVrknServices* m_pPrevServices = nullptr;
    LONG m_nDamper11 = 0;
    LONG m_nDamper12 = 0;
};

INSTANTIATE_TEST_SUITE_P(EachTwin, IoTwins, ::testing::ValuesIn(c_twins),
                         [](const auto& info) { return std::string(info.param.pszName); });

// The check at opening names both pairs; the program, its upload, the link text and a group's
// program act on each row's own output and marker; a name of both is refused naming them.
TEST_P(IoTwins, LinksCompileUploadAndExportOnTheirOwnRows)
{
    const TTwin& twin = GetParam();
    const std::string strReport = NMldr::IoTwinsReport(&Db()).Str();
    ExpectNamesBoth(strReport);
    ExpectNamesBoth(strReport, true);

    // Only the twin is driven: the block for unused outputs drives the damper on bus 11.
    StoreLink("L2", twin.pszDamper, Tokens({"End 12"}));
    EXPECT_EQ(Compiled(), "0 > A11.2; 0 > M1; 0 > M2; E12.1 > A12.2; ");
    StoreLink("L1", "Klappe 1", Tokens({"End 11"}));
    StoreLink("L3", "Merker 1", Tokens({"End 11"}));
    StoreLink("L4", twin.pszMarker, Tokens({"End 12"}));
    EXPECT_EQ(Compiled(), c_pszOwnEffects);
    EXPECT_EQ(Uploaded(), c_pszOwnEffects);

    // The link text names each output by its module's bus position.
    const std::string strFile = m_path + ".txt";
    ASSERT_TRUE(CVrknMngr().ExportText(strFile.c_str(), GetLivePropCard()));
    std::ifstream in(strFile, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto near = [&text](const std::string& strCode, const std::string& strName) {
        const std::size_t nCode = text.find(strCode);
        const std::string strLineEnd = NPlat::Utf8ToCp1252(strName) + "\r\n";
        return nCode != std::string::npos &&
               text.compare(text.find('#', nCode) + 2, strLineEnd.size(), strLineEnd) == 0;
    };
    EXPECT_TRUE(near("=A011.02", "Klappe 1")) << text;
    EXPECT_TRUE(near("=A012.02", twin.pszDamper)) << text;

    // A group link drives the twin from the input on bus 11.
    const int nGroup = Group("G", {m_nDamper11, m_nDamper12});
    Link(nGroup, eWgvKindLink, "Auf", twin.pszDamper, "End_11");
    Exec("UPDATE wgvsF_VrknStack SET wgvs_ItVal = 'End 11' WHERE wgvs_ItVal = 'End_11'");
    CWrtnGrpVkPrg group;
    ASSERT_TRUE(group.Build(eWgvKindLink, nGroup));
    EXPECT_EQ(Effects(group.GetInstructions()), "E11.1 > A12.2; ");

    // A name of both: the program, its upload, the text and the group's program are refused,
    // naming the rows.
    StoreLink("L9", twin.pszNeither, Tokens({"End 11"}));
    for (const std::string& strRefusal : {Compiled(), Uploaded()})
    {
        EXPECT_EQ(strRefusal.rfind("refused: Verknüpfung 'L9': Die Kennung", 0), 0u) << strRefusal;
        ExpectNamesBoth(strRefusal);
    }
    try
    {
        CVrknMngr().ExportText(strFile.c_str(), GetLivePropCard());
        ADD_FAILURE() << "exported";
    }
    catch (const NLib::CExcp& e)
    {
        ExpectNamesBoth(std::string(e.GetText()));
    }
    Exec("UPDATE wgvoF_VrknAusg SET wgvo_OutKn = ?", {CString(twin.pszNeither)});
    try
    {
        CWrtnGrpVkPrg refused;
        refused.Build(eWgvKindLink, nGroup);
        ADD_FAILURE() << "built";
    }
    catch (const NLib::CExcp& e)
    {
        ExpectNamesBoth(std::string(e.GetText()));
    }
}

// The import renames one row of a pair: the links that name it follow it, those of its twin
// stay; the program drives the same outputs and markers. A name of both refuses the import.
TEST_P(IoTwins, TheImportRenamesEachRowWithItsOwnLinks)
{
    const TTwin& twin = GetParam();
    StoreLinks();
    ASSERT_EQ(Compiled(), c_pszOwnEffects);
    ASSERT_TRUE(Import("Klappe X", nullptr, "Merker X", nullptr));
    EXPECT_EQ(LinkOutputs(), "Klappe X;" + std::string(twin.pszDamper) + ";Merker X;" + twin.pszMarker + ";");
    EXPECT_EQ(Compiled(), c_pszOwnEffects);
    ASSERT_TRUE(Import(nullptr, "Klappe Y", nullptr, "Merker Y"));
    EXPECT_EQ(LinkOutputs(), "Klappe X;Klappe Y;Merker X;Merker Y;");
    EXPECT_EQ(Compiled(), c_pszOwnEffects);
    // Both pairs swapped in one import: each link follows its own row.
    ASSERT_TRUE(Import("Klappe Y", "Klappe X", "Merker Y", "Merker X"));
    EXPECT_EQ(LinkOutputs(), "Klappe Y;Klappe X;Merker Y;Merker X;");
    EXPECT_EQ(Compiled(), c_pszOwnEffects);

    // Both rows of a pair again, and a link that names neither exactly: which of the two it
    // would follow is not decided, the project file stays as it was.
    Exec("UPDATE MelderEA SET Bez = 'Klappe 1' WHERE MelderEAID = ?", {COleVariant(m_nDamper11)});
    Exec("UPDATE MelderEA SET Bez = ? WHERE MelderEAID = ?", {CString(twin.pszDamper), COleVariant(m_nDamper12)});
    StoreLink("L9", twin.pszNeither, Tokens({"End 11"}));
    const std::string before = FileBytes();
    std::string strBox;
    EXPECT_FALSE(Import("Klappe Z", nullptr, nullptr, nullptr, &strBox));
    EXPECT_NE(strBox.find("Die Verknüpfung 'L9' nennt"), std::string::npos) << strBox;
    ExpectNamesBoth(strBox);
    EXPECT_TRUE(FileBytes() == before) << "the project file is unchanged";
}

// The module editor and the marker editor store a rename of one row of a pair: its links follow
// it, its twin's stay.
TEST_P(IoTwins, TheEditorsRenameEachRowWithItsOwnLinks)
{
    const TTwin& twin = GetParam();
    StoreLinks();
    for (const char* pszSnr : {"0000012", "0000011"})
    {
        NMldr::CMngr mngr;
        ASSERT_TRUE(mngr.OnTakeCardBySnr(pszSnr));
        NMldr::CCard* pCard = nullptr;
        mngr.GetCard(&pCard);
        NMldr::CCard card = *pCard;
        for (NMldr::CCard::CIo& io : card.m_arrIo)
            if (io.m_cTyp == 'A' && io.m_nNr == 2)
                io.m_strBez = std::string(pszSnr) == "0000012" ? "Klappe Y" : "Klappe X";
        ASSERT_TRUE(mngr.OnModifyCard(&card)) << pszSnr;
        EXPECT_EQ(Compiled(), c_pszOwnEffects) << pszSnr;
    }
    EXPECT_EQ(LinkOutputs(), "Klappe X;Klappe Y;Merker 1;" + std::string(twin.pszMarker) + ";");

    for (const auto& [nNr, pszNew] : {std::pair{2, "Merker Y"}, std::pair{1, "Merker X"}})
    {
        CMrkrMngr mngr;
        const int nId = std::stoi(
            Rows("SELECT MelderEAID FROM MelderEA WHERE Typ = 'M' AND Nr = ?", {COleVariant(static_cast<LONG>(nNr))}));
        ASSERT_TRUE(mngr.OnTakeCard(nId));
        CMrkrCard* pCard = nullptr;
        mngr.GetCard(&pCard);
        CMrkrCard card = *pCard;
        card.m_strName = pszNew;
        ASSERT_TRUE(mngr.OnModifyCard(&card)) << pszNew;
        EXPECT_EQ(Compiled(), c_pszOwnEffects) << pszNew;
    }
    EXPECT_EQ(LinkOutputs(), "Klappe X;Klappe Y;Merker X;Merker Y;");
}

// A run tests each damper of a pair on its own bus and stores its result under its own name; a
// run of the twin alone switches only its module. A position whose name points at both begins
// no run: nothing is sent, the user is told which rows.
TEST_P(IoTwins, ARunTestsEachDamperOnItsOwnBus)
{
    const TTwin& twin = GetParam();
    m_unit.SetDamper(11, {2, 1, 2, 2, 8});
    m_unit.SetDamper(12, {2, 1, 2, 2, 8});
    CWrtnMngr mngr;
    NTest::CNtfLog log;
    mngr.AddListener(&log);
    const CWrtnCard both = Run({Group("Beide", {m_nDamper11, m_nDamper12})});
    ASSERT_TRUE(mngr.Start(both));
    RunToEnd(mngr);
    EXPECT_EQ(m_unit.Count("output 11 2"), 2);
    EXPECT_EQ(m_unit.Count("output 12 2"), 2);
    std::map<std::string, std::string> stored = StoredPositions(both.m_nCid);
    EXPECT_EQ(stored["Klappe 1"], "8 1 8 8");
    EXPECT_EQ(stored[twin.pszDamper], "8 1 8 8");

    m_unit.Take();
    const CWrtnCard alone = Run({Group("Zwilling", {m_nDamper12})});
    ASSERT_TRUE(mngr.Start(alone));
    RunToEnd(mngr);
    EXPECT_EQ(m_unit.Count("output 11 2"), 0);
    EXPECT_EQ(m_unit.Count("output 12 2"), 2);
    EXPECT_EQ(StoredPositions(alone.m_nCid)[twin.pszDamper], "8 1 8 8");

    m_unit.Take();
    const CWrtnCard unclear = Run({Group("Unklar", {m_nDamper11})});
    Exec("UPDATE Wartungspos SET Klappe = ? WHERE WrtnCid = ?",
         {CString(twin.pszNeither), COleVariant(static_cast<LONG>(unclear.m_nCid))});
    CWrtnCard taken;
    ASSERT_TRUE(mngr.OnTakeCard(unclear.m_nCid));
    ASSERT_TRUE(mngr.GetCard(&taken));
    ASSERT_TRUE(mngr.Start(taken));
    RunToEnd(mngr);
    EXPECT_EQ(m_unit.Take(), std::vector<std::string>()) << "not even the login";
    std::string strTold;
    for (const NTest::CNtfLog::CNtf& ntf : log.m_ntfs)
        strTold += ntf.text;
    EXPECT_NE(strTold.find("Der Wartungslauf \"Lauf\" beginnt nicht"), std::string::npos) << strTold;
    ExpectNamesBoth(strTold);
    mngr.RemoveListener(&log);
}

} // namespace
