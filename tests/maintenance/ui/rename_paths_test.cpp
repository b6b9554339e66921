// Identifiers renamed together (a swap, a shift either way, a cycle of three; inputs, outputs,
// markers) through the module editor (one "&Speichern"), the marker editor (one marker per
// store, as it stores) and the import of the program's own export: every logic link and
// maintenance-group link still drives and reads the physical rows it did, the planned run
// still tests its dampers, a finished run keeps the names it ran with. Words of the link
// language and identifiers of blanks are refused on all three ways, the project file untouched.
#include "editors/ask_flags.h"
#include "editors/mldr_export.h"
#include "editors/mldr_import.h"
#include "editors/ui/mldr_dlg.h"
#include "editors/ui/mrkr_dlg.h"
#include "framework/dbmanager.h"
#include "link/zntr_mngr.h"
#include "logic/vrkn_card.h"
#include "logic/vrkn_mngr.h"
#include "maintenance/wrtn_grp_vk_mngr.h"
#include "maintenance/wrtn_io_services.h"
#include "maintenance/wrtn_mngr.h"
#include "maintenance/wrtn_time.h"
#include "platform/base/codec.h"
#include "project/vrkn_services.h"
#include "tests/maintenance/compiled_programs.h"
#include "tests/maintenance/ui/wrtn_grp_dlg_fixture.h"
#include "tests/maintenance/wrtn_run_fixture.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/grid_input.h"

#include <QFile>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{

using TRenames = std::vector<std::pair<const char*, const char*>>;

enum class EWay
{
    eModuleEditor,
    eMarkerEditor,
    eImport,
};

struct SRenameCase
{
    const char* pszWhat;
    EWay way;
    // One store after the other; the module editor stores the rows of the module pszSnr.
    std::vector<TRenames> stores;
    const char* pszSnr = "";
    // Identifiers an older project file holds, in rows and links alike, before the stores.
    TRenames older{};
};

void PrintTo(const SRenameCase& c, std::ostream* os)
{
    *os << c.pszWhat;
}

// A Tirlo at bus 11 with its end switches T.E1 to T.E4 and the dampers KlappeNord1 (output 1)
// and KlappeNord2 (output 2); a Pelwen at bus 12 with the outputs P.A1 to P.A24; a Kabo at bus
// 13 with the inputs K.E1 to K.E4; the markers Merker1 to Merker3. Logic links drive and read
// them all; the group "Nord" of both dampers prepares both in one link, starts on NOT K.E4,
// drives P.A1 to P.A3 in one link and the three markers in another. A planned run and a
// finished one of the group.
class RenamePaths : public NTest::CWrtnRunDb
{
  protected:
    void SetUp() override
    {
        NTest::CWrtnRunDb::SetUp();
        m_pEnv = std::make_unique<NTest::CGrpDlgEnv>();
        m_pEnv->m_hooks.m_nRight = CMldrDlg::c_nRightEdit;
        m_pPrevServices = NMldr::GetVrknServices();
        NMldr::SetVrknServices(&m_services);
        g_pZntrMngr = &m_zntr;
        GetLivePropCard().m_nVkUnusedOuts = 2;
        // No questions: a store refused leaves the row changed, and "&Beenden" then stores
        // again (and fails the test again) instead of waiting for an answer.
        GetLivePropCard().m_opt.m_bDeleteDirect = TRUE;

        // One transaction: the project is made at once, not row by row on the disk.
        CDbTrans trans(g_pDbManager);
        DamperModule(11, "Tirlo");
        for (int i = 1; i <= 4; ++i)
            AddIo(("T.E" + std::to_string(i)).c_str(), "E", i, "0000011");
        const LONG nA1 = Damper("KlappeNord1", 11, 1);
        const LONG nA2 = Damper("KlappeNord2", 11, 2);
        AddModule("0000012", 12, "Pelwen");
        for (int i = 1; i <= 24; ++i)
            AddIo(("P.A" + std::to_string(i)).c_str(), "A", i, "0000012");
        AddModule("0000013", 13, "Kabo");
        for (int i = 1; i <= 4; ++i)
            AddIo(("K.E" + std::to_string(i)).c_str(), "E", i, "0000013");
        for (int i = 1; i <= 3; ++i)
            AddIo(("Merker" + std::to_string(i)).c_str(), "M", i);

        StoreLink("Klappe 1", {{"KlappeNord1", false}}, "T.E1 AND NOT K.E1");
        StoreLink("Klappe 2", {{"KlappeNord2", true}}, "T.E2 OR K.E2");
        StoreLink("Pel 1", {{"P.A1", false}}, "K.E3 AND KlappeNord1");
        StoreLink("Pel 2", {{"P.A2", false}}, "NOT K.E4 OR T.E3");
        StoreLink("Pel 3", {{"P.A3", false}, {"P.A4", true}}, "T.E4 XOR P.A1");
        StoreLink("Merker 1", {{"Merker1", false}}, "K.E1 AND T.E2");
        StoreLink("Merker 2", {{"Merker2", false}}, "Merker1 OR K.E3");
        StoreLink("Merker 3", {{"Merker3", true}}, "Merker2 AND NOT P.A2");

        m_nGroup = Group("Nord", {nA1, nA2});
        Condition(m_nGroup, "NOT K.E4");
        StoreGroupLink(
            GroupLink("Vorbereitung", eWgvKindPrep, m_nGroup, {{"KlappeNord1", false}, {"KlappeNord2", false}}, "0"));
        StoreGroupLink(GroupLink("Lüftung", eWgvKindLink, m_nGroup, {{"P.A1", false}, {"P.A2", true}, {"P.A3", false}},
                                 "T.E1 AND ( K.E1 OR K.E2 ) AND NOT T.E3"));
        StoreGroupLink(GroupLink("Merker", eWgvKindLink, m_nGroup,
                                 {{"Merker1", false}, {"Merker2", false}, {"Merker3", true}}, "K.E2 AND NOT Merker3"));

        m_nPlanned = Run({m_nGroup}, 1).m_nCid;
        m_nFinished = Run({m_nGroup}, 1).m_nCid;
        Exec("UPDATE Wartung SET Status = 1 WHERE Cid = ?", {COleVariant(static_cast<LONG>(m_nFinished))});
        trans.Commit();

        m_programs = NTest::CompiledPrograms(m_nGroup);
        m_dampers = PositionDampers(m_nPlanned);
        m_finished = PositionNames(m_nFinished);
        ASSERT_EQ(m_dampers, "0000011/1;0000011/2;");
    }
    void TearDown() override
    {
        g_pZntrMngr = nullptr;
        NMldr::SetVrknServices(m_pPrevServices);
        m_pEnv.reset();
        NTest::CWrtnRunDb::TearDown();
    }

    static void StoreLink(const char* pszName, std::initializer_list<std::pair<const char*, bool>> outs,
                          const char* pszCondition)
    {
        CVrknCard card;
        card.m_strName = pszName;
        for (const auto& [pszOut, bNot] : outs)
            card.m_outs.emplace_back(pszOut, bNot);
        card.m_condition = NTest::Syms(pszCondition);
        int nId = 0;
        ASSERT_TRUE(CVrknMngr().OnMakeCard(&card, &nId));
    }
    static void StoreGroupLink(const CWrtnGrpVkCard& card)
    {
        CWrtnGrpVkCard current;
        ASSERT_TRUE(CWrtnGrpVkMngr(&current).OnMakeCard(&card, nullptr));
    }

    // Per position of the run in the order it was made: the module and output number of the
    // damper output its name names now ("-" for none).
    std::string PositionDampers(int nCid)
    {
        return Rows("SELECT COALESCE(e.MelderSnr || '/' || e.Nr, '-') FROM Wartungspos p LEFT JOIN MelderEA e ON "
                    "e.Bez = p.Klappe COLLATE TVX_NOCASE AND e.Typ = 'A' WHERE p.WrtnCid = ? ORDER BY p.Id",
                    {COleVariant(static_cast<LONG>(nCid))});
    }
    // The identifiers of all rows in the order they were made.
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        CDaoRecordset rs(&Db());
        rs.Open(dbOpenSnapshot, "SELECT Bez FROM MelderEA ORDER BY MelderEAID");
        for (; !rs.IsEOF(); rs.MoveNext())
            names.push_back(rs.GetFieldValue(0).ToText().Str());
        return names;
    }
    std::string PositionNames(int nCid)
    {
        return Rows("SELECT Klappe FROM Wartungspos WHERE WrtnCid = ? ORDER BY Id",
                    {COleVariant(static_cast<LONG>(nCid))});
    }

    // --- the three ways ---
    // The module opened in the module editor, its rows sorted, the identifiers typed over (each
    // row found by its name before any is typed), one "&Speichern".
    void StoreInModuleEditor(const char* pszSnr, const TRenames& renames)
    {
        CMldrDlg dlg(nullptr, &m_host);
        NTest::RunModal(dlg, [&](QWidget* w) {
            const int nModule = NTest::FindRow(dlg.m_mldrGrid, CMldrDlg::COL_SNR, pszSnr);
            ASSERT_GT(nModule, 0) << pszSnr;
            NTest::ClickCell(dlg.m_mldrGrid, nModule, 1);
            // The rows sorted by identifier, the last first: each row still carries its own.
            NTest::ClickCell(dlg.m_ioGrid, 0, 1);
            NTest::ClickCell(dlg.m_ioGrid, 0, 1);
            std::vector<int> rows;
            for (const auto& [pszOld, pszNew] : renames)
            {
                rows.push_back(NTest::FindRow(dlg.m_ioGrid, CMldrDlg::IO_BEZ, pszOld));
                ASSERT_GT(rows.back(), 0) << pszOld;
            }
            for (std::size_t i = 0; i < renames.size(); ++i)
                NTest::TypeIntoCell(dlg.m_ioGrid, rows[i], 1, QString::fromUtf8(renames[i].second));
            NTest::ClickButton(w, CMldrDlg::IDC_SAVE);
            NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
        });
    }
    // Each rename typed in the marker editor and stored with "&Speichern".
    void StoreInMarkerEditor(const TRenames& renames)
    {
        CMrkrDlg dlg;
        NTest::RunModal(dlg, [&](QWidget* w) {
            for (const auto& [pszOld, pszNew] : renames)
            {
                const int nRow = NTest::FindRow(dlg.m_grid, CMrkrDlg::COL_NAME, pszOld);
                ASSERT_GT(nRow, 0) << pszOld;
                NTest::TypeIntoCell(dlg.m_grid, nRow, 1, QString::fromUtf8(pszNew));
                NTest::ClickButton(w, CMrkrDlg::IDC_SAVE);
            }
            NTest::ClickButton(w, CMrkrDlg::IDC_EXIT);
        });
    }
    // The program's own export with the identifiers of the renames changed.
    void WriteImportFile(const std::string& strPath, const TRenames& renames)
    {
        ASSERT_TRUE(WriteEAKennungFile(strPath.c_str()));
        QFile file(QString::fromStdString(strPath));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        std::istringstream in(NPlat::Cp1252ToUtf8(file.readAll().toStdString()));
        file.close();
        std::string text;
        for (std::string line; std::getline(in, line);)
        {
            // The identifier is the third field; none of these holds a separator.
            const std::size_t nStart = line.find(';', line.find(';') + 1) + 1;
            const std::size_t nEnd = line.find(';', nStart);
            for (const auto& [pszOld, pszNew] : renames)
                if (line.compare(nStart, nEnd - nStart, pszOld) == 0)
                {
                    line.replace(nStart, nEnd - nStart, pszNew);
                    break;
                }
            text += line + "\n";
        }
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(NPlat::Utf8ToCp1252(text).c_str());
    }
    // The file imported with the choices of the module editor's first import; the rows it
    // wrote, -1 when it did not start.
    static int RunImport(const std::string& strPath)
    {
        NMldrImport::CImport import;
        if (!import.Start(strPath.c_str()))
            return -1;
        NMldrImport::TChoices choices;
        choices.bIoName = choices.bIoName2 = choices.bMarker = choices.bLocation = choices.bDescription = TRUE;
        while (import.GetPhase() == NMldrImport::ePhaseImport)
            import.Step(choices);
        const int nImported = import.GetImported();
        import.Close();
        return nImported;
    }
    int Import(const TRenames& renames)
    {
        const std::string strPath = m_path + ".csv";
        WriteImportFile(strPath, renames);
        return RunImport(strPath);
    }

    void Store(const SRenameCase& c, const TRenames& renames)
    {
        switch (c.way)
        {
        case EWay::eModuleEditor:
            StoreInModuleEditor(c.pszSnr, renames);
            break;
        case EWay::eMarkerEditor:
            StoreInMarkerEditor(renames);
            break;
        case EWay::eImport:
            EXPECT_GT(Import(renames), 0);
            break;
        }
    }

    // The identifier as an older file holds it: in the rows, the logic links and the group links.
    void HoldOlder(const char* pszOld, const char* pszNew)
    {
        Exec("UPDATE MelderEA SET Bez = ? WHERE Bez = ?", {CString(pszNew), CString(pszOld)});
        for (const auto& [pszOuts, pszOut, pszSyms, pszKind, pszText] :
             {std::tuple("vkoF_VrknAusg", "vko_OutKn", "vksF_VrknStack", "vks_ItTyp", "vks_ItVal"),
              std::tuple("wgvoF_VrknAusg", "wgvo_OutKn", "wgvsF_VrknStack", "wgvs_ItTyp", "wgvs_ItVal")})
        {
            Exec((std::string("UPDATE ") + pszOuts + " SET " + pszOut + " = ? WHERE " + pszOut + " = ?").c_str(),
                 {CString(pszNew), CString(pszOld)});
            Exec((std::string("UPDATE ") + pszSyms + " SET " + pszText + " = ? WHERE " + pszKind + " = 5 AND " +
                  pszText + " = ?")
                     .c_str(),
                 {CString(pszNew), CString(pszOld)});
        }
    }
    // The links' entries that are keywords as written, by table.
    std::string KeywordEntries()
    {
        return Rows("SELECT wgvo_VkId, wgvo_OutKn FROM wgvoF_VrknAusg WHERE wgvo_OutKn IN ('EXTERNAL','SIMULATION',"
                    "'MANUAL','START') ORDER BY 1") +
               "|" +
               Rows("SELECT vko_VkId, vko_OutKn FROM vkoF_VrknAusg WHERE vko_OutKn IN ('EXTERNAL','SIMULATION',"
                    "'MANUAL','START') ORDER BY 1");
    }

    // The planned run executed to its end with the dampers moving: per position in the order it
    // was made, "state status run time 1".
    std::string RunPlanned()
    {
        m_unit.SetDamper(11, {1, 1, 2, 2, 9});
        m_unit.SetDamper(11, {2, 3, 4, 2, 7});
        CWrtnMngr mngr;
        EXPECT_TRUE(mngr.OnTakeCard(m_nPlanned));
        CWrtnCard card;
        mngr.GetCard(&card);
        mngr.OnCloseCard();
        EXPECT_TRUE(mngr.Start(card));
        RunToEnd(mngr);
        std::string out;
        for (const auto& [strId, strResult] : StoredRuntimes(m_nPlanned))
            out += strResult + ";";
        return out;
    }
    std::map<int, std::string> StoredRuntimes(int nCid)
    {
        std::map<int, std::string> out;
        CDaoRecordset rs(&Db());
        rs.Open(dbOpenSnapshot, "SELECT Id, State, Status, Runtime1 FROM Wartungspos WHERE WrtnCid = ?",
                CDaoParams{COleVariant(static_cast<LONG>(nCid))});
        for (; !rs.IsEOF(); rs.MoveNext())
            out[static_cast<int>(rs.GetFieldValue(0).ToLong())] =
                rs.GetFieldValue(1).ToText().Str() + " " + rs.GetFieldValue(2).ToText().Str() + " " +
                std::to_string(NWrtnTime::FromOle(COleDateTimeSpan(rs.GetFieldValue(3).ToDouble())).GetSeconds());
        return out;
    }

    std::unique_ptr<NTest::CGrpDlgEnv> m_pEnv;
    CWrtnIoServices m_services;
    NMldr::IVrknServices* m_pPrevServices = nullptr;
    CZntrMngr m_zntr;
    NTest::CMldrHostWithRights m_host;
    int m_nGroup = 0;
    int m_nPlanned = 0;
    int m_nFinished = 0;
    std::string m_programs;
    std::string m_dampers;
    std::string m_finished;
};

class RenameTogether : public RenamePaths, public ::testing::WithParamInterface<SRenameCase>
{
};

TEST_P(RenameTogether, EveryLinkGroupLinkAndPlannedRunStaysOnItsRow)
{
    const SRenameCase& c = GetParam();
    for (const auto& [pszOld, pszNew] : c.older)
        HoldOlder(pszOld, pszNew);
    ASSERT_EQ(NTest::CompiledPrograms(m_nGroup), m_programs) << "the older names read the same rows";
    const std::string keywords = KeywordEntries();
    // The rows' identifiers as each store leaves them, its renames taken at once.
    std::vector<std::string> names = Names();
    bool bDampers = false;
    for (const TRenames& renames : c.stores)
    {
        Store(c, renames);
        for (std::string& strName : names)
            for (const auto& [pszOld, pszNew] : renames)
                if (strName == pszOld)
                {
                    bDampers = bDampers || strName.rfind("KlappeNord", 0) == 0;
                    strName = pszNew;
                    break;
                }
    }
    EXPECT_EQ(Names(), names);

    EXPECT_EQ(NTest::CompiledPrograms(m_nGroup), m_programs);
    EXPECT_EQ(KeywordEntries(), keywords) << "a keyword as the compiler reads it stays";
    EXPECT_EQ(PositionDampers(m_nPlanned), m_dampers);
    EXPECT_EQ(PositionNames(m_nFinished), m_finished) << "a finished run keeps the names it ran with";
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM vkoF_VrknAusg WHERE vko_OutKn LIKE '%' || char(1) || '%'") +
                  Rows("SELECT COUNT(*) FROM wgvoF_VrknAusg WHERE wgvo_OutKn LIKE '%' || char(1) || '%'"),
              "0;0;")
        << "no name of passage is left";
    // Output 1 reaches its end after 9 s, output 2 after 7 s: each position tests the damper
    // it was made of.
    if (bDampers)
    {
        EXPECT_EQ(RunPlanned(), "8 1 9;8 1 7;");
    }
}

const SRenameCase c_renameCases[] = {
    {"ModuleEditor_InputsSwapped", EWay::eModuleEditor, {{{"K.E1", "K.E2"}, {"K.E2", "K.E1"}}}, "0000013"},
    {"ModuleEditor_InputsShifted",
     EWay::eModuleEditor,
     {{{"K.E1", "K.E2"}, {"K.E2", "K.E3"}, {"K.E3", "K.E9"}}},
     "0000013"},
    {"ModuleEditor_InputsShiftedBack",
     EWay::eModuleEditor,
     {{{"K.E3", "K.E2"}, {"K.E2", "K.E1"}, {"K.E1", "K.E0"}}},
     "0000013"},
    {"ModuleEditor_InputsInACycle",
     EWay::eModuleEditor,
     {{{"T.E1", "T.E2"}, {"T.E2", "T.E3"}, {"T.E3", "T.E1"}}},
     "0000011"},
    {"ModuleEditor_DampersSwapped",
     EWay::eModuleEditor,
     {{{"KlappeNord1", "KlappeNord2"}, {"KlappeNord2", "KlappeNord1"}}},
     "0000011"},
    {"ModuleEditor_DampersShifted",
     EWay::eModuleEditor,
     {{{"KlappeNord1", "KlappeNord2"}, {"KlappeNord2", "KlappeNord3"}}},
     "0000011"},
    {"ModuleEditor_DampersShiftedBack",
     EWay::eModuleEditor,
     {{{"KlappeNord2", "KlappeNord1"}, {"KlappeNord1", "KlappeNord0"}}},
     "0000011"},
    {"ModuleEditor_OutputsInACycle",
     EWay::eModuleEditor,
     {{{"P.A1", "P.A2"}, {"P.A2", "P.A3"}, {"P.A3", "P.A1"}}},
     "0000012"},
    {"Import_InputsSwapped", EWay::eImport, {{{"K.E1", "K.E2"}, {"K.E2", "K.E1"}}}},
    {"Import_ShiftedAcrossModules", EWay::eImport, {{{"T.E4", "K.E1"}, {"K.E1", "P.A1"}, {"P.A1", "Merker9"}}}},
    {"Import_DampersSwapped", EWay::eImport, {{{"KlappeNord1", "KlappeNord2"}, {"KlappeNord2", "KlappeNord1"}}}},
    {"Import_DampersShifted", EWay::eImport, {{{"KlappeNord1", "KlappeNord2"}, {"KlappeNord2", "KlappeNord3"}}}},
    {"Import_OutputsInACycle", EWay::eImport, {{{"P.A1", "P.A2"}, {"P.A2", "P.A3"}, {"P.A3", "P.A1"}}}},
    {"Import_MarkersSwapped", EWay::eImport, {{{"Merker1", "Merker2"}, {"Merker2", "Merker1"}}}},
    {"Import_MarkersInACycle",
     EWay::eImport,
     {{{"Merker1", "Merker2"}, {"Merker2", "Merker3"}, {"Merker3", "Merker1"}}}},
    // Identifiers an older file holds in another case of a link word ("Start" beside the group
    // condition's keyword output START, "Xor", "Not", "true") follow their rows like any other name.
    {"ModuleEditor_OlderLinkWords",
     EWay::eModuleEditor,
     {{{"Start", "Taster 4"}, {"Not", "Taster 3"}}},
     "0000013",
     {{"K.E4", "Start"}, {"K.E3", "Not"}}},
    {"Import_OlderLinkWords",
     EWay::eImport,
     {{{"Start", "Taster 4"}, {"Xor", "Merker X"}, {"true", "Pelwen 1"}}},
     "",
     {{"K.E4", "Start"}, {"Merker1", "Xor"}, {"P.A1", "true"}}},
    {"MarkerEditor_OlderLinkWords", EWay::eMarkerEditor, {{{"Xor", "Merker X"}}}, "", {{"Merker1", "Xor"}}},
    // The marker editor stores one marker at a time, each under a name no other row has.
    {"MarkerEditor_Swapped",
     EWay::eMarkerEditor,
     {{{"Merker1", "Zwischen"}}, {{"Merker2", "Merker1"}}, {{"Zwischen", "Merker2"}}}},
    {"MarkerEditor_Shifted",
     EWay::eMarkerEditor,
     {{{"Merker3", "Merker9"}}, {{"Merker2", "Merker3"}}, {{"Merker1", "Merker2"}}}},
    {"MarkerEditor_InACycle",
     EWay::eMarkerEditor,
     {{{"Merker3", "Zwischen"}}, {{"Merker2", "Merker3"}}, {{"Merker1", "Merker2"}}, {{"Zwischen", "Merker1"}}}},
};

INSTANTIATE_TEST_SUITE_P(Ways, RenameTogether, ::testing::ValuesIn(c_renameCases),
                         [](const ::testing::TestParamInfo<SRenameCase>& info) { return info.param.pszWhat; });

// An identifier typed or imported that is refused: the row it was for, the text, and what the
// first box says.
struct SRefusalCase
{
    const char* pszWhat;
    EWay way;
    const char* pszSnr; // the module editor's module
    const char* pszOld;
    const char* pszTyped;
    std::vector<const char*> says;
};

void PrintTo(const SRefusalCase& c, std::ostream* os)
{
    *os << c.pszWhat;
}

class RenameRefused : public RenamePaths, public ::testing::WithParamInterface<SRefusalCase>
{
};

TEST_P(RenameRefused, WithAGermanBoxAndTheProjectFileUntouched)
{
    const SRefusalCase& c = GetParam();
    // The editors ask before they throw edits away.
    GetLivePropCard().m_opt.m_bDeleteDirect = FALSE;
    const std::string strImport = m_path + ".csv";
    if (c.way == EWay::eImport)
        WriteImportFile(strImport, {{c.pszOld, c.pszTyped}});
    const std::string before = FileBytes();
    NTest::CMsgBoxAnswerer boxes;
    // The marker editor's question when its row cannot be stored: "&Nein", the edit goes.
    boxes.AnswerAlways(IDNO);
    switch (c.way)
    {
    case EWay::eModuleEditor: {
        CMldrDlg dlg(nullptr, &m_host);
        NTest::RunModal(dlg, [&](QWidget* w) {
            NTest::ClickCell(dlg.m_mldrGrid, NTest::FindRow(dlg.m_mldrGrid, CMldrDlg::COL_SNR, c.pszSnr), 1);
            const int nRow = NTest::FindRow(dlg.m_ioGrid, CMldrDlg::IO_BEZ, c.pszOld);
            ASSERT_GT(nRow, 0);
            NTest::TypeIntoCell(dlg.m_ioGrid, nRow, 1, QString::fromUtf8(c.pszTyped));
            // An identifier emptied while links use it is refused as the edit ends.
            if (boxes.Count() == 0)
                NTest::ClickButton(w, CMldrDlg::IDC_SAVE);
            NTest::AnswerSave(IDCANCEL);
            NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
        });
        break;
    }
    case EWay::eMarkerEditor:
        StoreInMarkerEditor({{c.pszOld, c.pszTyped}});
        break;
    case EWay::eImport:
        RunImport(strImport);
        break;
    }
    ASSERT_GE(boxes.Count(), 1);
    for (const char* pszSays : c.says)
        EXPECT_NE(boxes.Boxes().front().text.Find(pszSays), -1) << boxes.Boxes().front().text.Str();
    EXPECT_TRUE(FileBytes() == before) << "the project file is byte for byte as it was";
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM MelderEA WHERE Bez = ?", {CString(c.pszOld)}), "1;");
}

const SRefusalCase c_refusalCases[] = {
    {"ModuleEditor_Keyword", EWay::eModuleEditor, "0000013", "K.E1", "START", {"\"START\"", "Schlüsselwort"}},
    {"ModuleEditor_KeywordInOtherCase",
     EWay::eModuleEditor,
     "0000011",
     "KlappeNord1",
     "Delay",
     {"\"Delay\"", "DELAY ist ein Schlüsselwort", "Der Melder wurde nicht gespeichert."}},
    {"ModuleEditor_BlanksOfAUsedIdentifier",
     EWay::eModuleEditor,
     "0000013",
     "K.E1",
     "   ",
     {"nicht geleert werden", "Klappe 1"}},
    {"ModuleEditor_BlanksAroundAnotherIdentifier",
     EWay::eModuleEditor,
     "0000013",
     "K.E1",
     " K.E2 ",
     {"Falsche Daten.\r\n\nDie Kennung \"K.E2\" ist schon vergeben (Eingang 02 von Melder D0000013).\r\n\nSpeichern "
      "nicht möglich."}},
    {"ModuleEditor_NoBreakSpacesAroundAnotherIdentifier",
     EWay::eModuleEditor,
     "0000013",
     "K.E1",
     "\u00A0K.E2\u00A0",
     {"Die Kennung \"K.E2\" ist schon vergeben (Eingang 02 von Melder D0000013)."}},
    {"ModuleEditor_IdentifierOfAnotherModule",
     EWay::eModuleEditor,
     "0000013",
     "K.E1",
     "t.e2",
     {"Falsche Daten.\r\n\nDie Kennung \"t.e2\" ist schon vergeben (Eingang 02 von Melder D0000011).\r\n\nSpeichern "
      "nicht möglich."}},
    // The name of a BACnet object the program makes itself, in any case.
    {"ModuleEditor_NameOfASystemFlag",
     EWay::eModuleEditor,
     "0000013",
     "K.E1",
     "SYSTEM_ERROR",
     {"Die Kennung \"SYSTEM_ERROR\" kann nicht vergeben werden: so heißt ein BACnet-Objekt der Zentrale "
      "(SYSTEM_ERROR).",
      "Der Melder wurde nicht gespeichert."}},
    {"MarkerEditor_NameOfASystemFlag",
     EWay::eMarkerEditor,
     "",
     "Merker1",
     "maintenance FLAG",
     {"\"maintenance FLAG\"", "BACnet-Objekt der Zentrale (MAINTENANCE flag)"}},
    {"Import_NameOfANotificationClass",
     EWay::eImport,
     "",
     "K.E1",
     "internal flags",
     {"Zeile", "BACnet-Objekt der Zentrale (internal flags)", "Es wurde nichts importiert."}},
    {"MarkerEditor_Keyword", EWay::eMarkerEditor, "", "Merker1", "Simulation", {"\"Simulation\"", "SIMULATION"}},
    {"MarkerEditor_Constant", EWay::eMarkerEditor, "", "Merker1", "TRUE", {"\"TRUE\"", "Schlüsselwort"}},
    {"MarkerEditor_Blanks", EWay::eMarkerEditor, "", "Merker1", "   ", {"Bitte eine Kennung eingeben"}},
    {"MarkerEditor_BlanksAroundAnotherIdentifier",
     EWay::eMarkerEditor,
     "",
     "Merker1",
     "Merker2 ",
     {"Merker bereits vorhanden"}},
    {"MarkerEditor_NoBreakSpaceAroundAnotherIdentifier",
     EWay::eMarkerEditor,
     "",
     "Merker1",
     "Merker2\u00A0",
     {"Merker bereits vorhanden"}},
    {"Import_Keyword", EWay::eImport, "", "K.E1", "MANUAL", {"Zeile", "\"MANUAL\"", "Es wurde nichts importiert."}},
    {"Import_KeywordOfAMarker", EWay::eImport, "", "Merker2", "external", {"\"external\"", "EXTERNAL"}},
    {"Import_Blanks", EWay::eImport, "", "K.E1", "   ", {"die E/A-Kennung ist leer"}},
    {"Import_BlanksAroundAnotherIdentifier", EWay::eImport, "", "K.E1", " K.E2", {"\"K.E2\" wäre doppelt vergeben"}},
    {"Import_NoBreakSpaceAroundAnotherIdentifier",
     EWay::eImport,
     "",
     "K.E1",
     "K.E2\u00A0",
     {"\"K.E2\" wäre doppelt vergeben"}},
};

INSTANTIATE_TEST_SUITE_P(Ways, RenameRefused, ::testing::ValuesIn(c_refusalCases),
                         [](const ::testing::TestParamInfo<SRefusalCase>& info) { return info.param.pszWhat; });

} // namespace
