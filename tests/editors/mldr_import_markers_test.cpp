// The list read back after markers were deleted, added and numbered anew (every compilation of
// the links closes the gaps): a marker's line finds the marker it was written for by its record
// id or its identifier, and never renames another one by its number alone. Judged row by row in
// the project file: each marker keeps its identifier or gets the one the file gives its own
// line, or the import is refused and the project file stays byte for byte as it was.
#include "editors/mrkr_card.h"
#include "editors/mrkr_mngr.h"
#include "tests/editors/mldr_import_fixture.h"
#include "tests/support/msgbox_answerer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{

// The markers "Merker 1" (record 31), "Merker 2" (32) and "Merker 3" (33), numbered 1 to 3.
class MldrImportMarkers : public NTest::CMldrImportDb
{
  protected:
    void SetUp() override
    {
        NTest::CMldrImportDb::SetUp();
        AddRow(32, "", "M", "Merker 2", 2);
        AddRow(33, "", "M", "Merker 3", 3);
    }

    static void DeleteMarker(int nId)
    {
        CMrkrMngr markers;
        ASSERT_TRUE(markers.OnTakeCard(nId));
        ASSERT_TRUE(markers.OnDeleteCard());
    }
    // Added by the marker editor: a new record, the next number.
    static void AddMarker(const char* pszName)
    {
        CMrkrMngr markers;
        CMrkrCard card;
        card.m_strName = pszName;
        int nId = 0;
        ASSERT_TRUE(markers.OnMakeCard(&card, &nId));
    }
    // The markers as stored: "record number identifier" in record order.
    std::string Markers()
    {
        return Rows("SELECT MelderEAID, Nr, Bez FROM MelderEA WHERE Typ = 'M' ORDER BY MelderEAID");
    }
};

TEST_F(MldrImportMarkers, EachLineFindsItsOwnMarkerOrTheImportIsRefused)
{
    using TEdits = std::vector<std::pair<std::string, std::string>>;
    const auto renumber = [] { CMrkrMngr::RenumberMarkers(); };
    // The record id the export writes taken out of the markers' lines.
    const TEdits noIds = {{"\r\n31;;", "\r\n;;"}, {"\r\n32;;", "\r\n;;"}, {"\r\n33;;", "\r\n;;"}};
    const auto with = [](TEdits edits, const TEdits& more) {
        edits.insert(edits.end(), more.begin(), more.end());
        return edits;
    };
    const struct
    {
        const char* pszName;
        std::function<void()> beforeExport;
        std::function<void()> afterExport;
        TEdits edits;
        // The markers afterwards; empty: refused, the project file unchanged.
        const char* pszMarkers;
        const char* pszBox; // in the refusal, or in the box of the lines skipped
    } cases[] = {
        {"renamed", [] {}, [] {}, {{";Merker 2;", ";Merker X;"}}, "31,1,Merker 1;32,2,Merker X;33,3,Merker 3;", ""},
        {"swapped",
         [] {},
         [] {},
         {{";Merker 2;", ";@;"}, {";Merker 3;", ";Merker 2;"}, {";@;", ";Merker 3;"}},
         "31,1,Merker 1;32,2,Merker 3;33,3,Merker 2;",
         ""},
        {"chained",
         [] {},
         [] {},
         {{";Merker 1;", ";@1;"},
          {";Merker 2;", ";@2;"},
          {";Merker 3;", ";Merker 1;"},
          {";@1;", ";Merker 2;"},
          {";@2;", ";Merker 3;"}},
         "31,1,Merker 2;32,2,Merker 3;33,3,Merker 1;",
         ""},
        {"renumbered_unchanged",
         [] {},
         [&] { DeleteMarker(31), renumber(); },
         {},
         "32,1,Merker 2;33,2,Merker 3;",
         "Zeile 6: der Merker, für den die Zeile geschrieben wurde (MelderID 31), ist nicht mehr im Projekt"},
        // A deleted, the list exported, the links compiled, B renamed in the list.
        {"deleted_exported_renumbered_renamed",
         [&] { DeleteMarker(31); },
         renumber,
         {{";Merker 2;", ";Merker X;"}},
         nullptr,
         "Zeile 6: die Zeile wurde für den Merker \"Merker 2\" (MelderID 32, im Projekt jetzt Merker 01) geschrieben, "
         "die Nummer 02 hat im Projekt der Merker \"Merker 3\", und die Kennung \"Merker X\" der Zeile ist die keines "
         "der beiden."},
        {"renumbered_line_renamed_number_free",
         [] {},
         [&] { DeleteMarker(31), renumber(); },
         {{";Merker 3;", ";Merker Z;"}},
         "32,1,Merker 2;33,2,Merker Z;",
         "MelderID 31"},
        {"last_deleted_one_added",
         [] {},
         [&] { DeleteMarker(33), AddMarker("Merker 4"); },
         {{";Merker 2;", ";Merker Y;"}, {";Merker 3;", ";Merker Z;"}},
         "1,3,Merker 4;31,1,Merker 1;32,2,Merker Y;",
         "Zeile 8: der Merker, für den die Zeile geschrieben wurde (MelderID 33), ist nicht mehr im Projekt"},
        {"no_ids_renamed", [] {}, [] {}, with(noIds, {{";Merker 2;", ";Merker X;"}}),
         "31,1,Merker 1;32,2,Merker X;33,3,Merker 3;", ""},
        {"no_ids_renumbered_renamed", [] {}, [&] { DeleteMarker(31), renumber(); },
         with(noIds, {{";Merker 2;", ";Merker X;"}}), nullptr,
         "Die Datei benennt Merker allein nach ihrer Nummer um, doch ihre Merker-Nummern sind nicht mehr die des "
         "Projekts (Zeile 8: der Merker \"Merker 3\" hat jetzt die Nummer 02, die Datei nennt 03):\nZeile 6: der "
         "Merker 01 (\"Merker 2\") bekäme die Kennung \"Merker 1\"\nZeile 7: der Merker 02 (\"Merker 3\") bekäme "
         "die Kennung \"Merker X\"\n"},
        {"no_ids_swapped", [] {}, [] {},
         with(noIds, {{";Merker 2;", ";@;"}, {";Merker 3;", ";Merker 2;"}, {";@;", ";Merker 3;"}}), nullptr,
         "Zeile 7: die Kennung \"Merker 3\" ist im Projekt die des Merkers 03, die Nummer 02 hat im Projekt der Merker "
         "\"Merker 2\"."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        const std::string strFresh = FileBytes(m_path);
        c.beforeExport();
        // The markers' lines follow the header and the four rows of the modules.
        std::string strText = EditedList({});
        c.afterExport();
        for (const auto& [from, to] : c.edits)
        {
            const std::size_t n = strText.find(from);
            ASSERT_NE(n, std::string::npos) << from;
            strText.replace(n, from.size(), to);
        }
        const std::string strFile = WriteFile("markers.csv", Cp1252(strText));
        const std::string strBefore = FileBytes(m_path);
        NTest::CMsgBoxAnswerer boxes;
        boxes.AnswerAlways(IDOK);
        ASSERT_TRUE(Import(strFile));
        std::string strBoxes;
        for (const NPlat::MsgBoxArgs& box : boxes.Boxes())
            strBoxes += box.text.Str() + "\n";
        if (c.pszMarkers)
        {
            EXPECT_EQ(Markers(), c.pszMarkers);
            EXPECT_NE(strBoxes.find(c.pszBox), std::string::npos) << strBoxes;
        }
        else
        {
            EXPECT_TRUE(FileBytes(m_path) == strBefore) << "the project file is unchanged";
            EXPECT_NE(strBoxes.find(c.pszBox), std::string::npos) << strBoxes;
            EXPECT_NE(strBoxes.find("Es wurde nichts importiert."), std::string::npos) << strBoxes;
        }
        // Back to the markers as they were.
        m_mngr.Close();
        WriteFile("TVX.MDB", strFresh);
        m_mngr.Open(m_path.c_str());
    }
}

} // namespace
