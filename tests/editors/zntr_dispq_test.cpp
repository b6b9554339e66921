/*
 * Tests OnMldrUplDispqTable, which turns the DISPQ_Zuordnung assignments into the display-module
 * table in the unit's transfer buffer, writes a dated listing and logs the send. Each test builds
 * its project with MakeProject or its own AddModule and AddAssignment calls, runs the upload with
 * or without a fake editor, and then reads the buffer, the pending display count, the listing
 * file, the log or the message boxes. In every successful run the table is 1900 bytes: 50 records
 * of 38 bytes, with unused records left zero.
 */
#include "editors/zntr_tables.h"
#include "tests/editors/fake_editor.h"
#include "tests/editors/zntr_db.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

class ZntrDispq : public NTest::CZntrDb
{
  protected:
    // Three display modules (bus positions 7, 9, 12) and the modules their channels show.
    void MakeProject()
    {
        // Each assignment repeats the display's serial and bus position. Each channel word takes
        // the module's bus position from MelderS, as TheTableFollowsTheModulesOnTheBus shows.
        AddModule(1, "0000101", "DISPQ", 7);
        AddModule(2, "0000102", "DISPQ", 9);
        AddModule(3, "0000103", "DISPQ", 12);
        AddModule(4, "0000201", "Tirl", 3);
        AddModule(5, "0000202", "Duvo", 4);
        AddModule(6, "0000203", "Pelwen", 5);
        AddAssignment(1, 7, "0000101", 1, "0000201", 3, 1, "Tirl", 1);
        AddAssignment(2, 7, "0000101", 2, "0000202", 4, 3, "Duvo", 1);
        // Channel 3 has no module: it stays 00 00 in the record and reads "frei" in the listing.
        AddAssignment(3, 7, "0000101", 3, "", 0, 0, "", 0);
        // Active is 0 here, yet channel 16 still gets its word, 60 05, in display 2's record.
        AddAssignment(4, 9, "0000102", 16, "0000203", 5, 24, "Pelwen", 0);
        AddAssignment(5, 12, "0000103", 5, "0000202", 4, 2, "Duvo", 1);
    }
    void AddAssignment(long nId, int nBus, const char* pszSnr, int nChannel, const char* pszMldrSnr, int nMldrBus,
                       int nIo, const char* pszType, int nActive)
    {
        Exec("INSERT INTO DISPQ_Zuordnung (Id,DISPQBusNr,DISPQSnr,DISPQ_Channel,MelderSnr,MelderBusNr,MelderEAID,"
             "MelderType,Active) VALUES (?,?,?,?,?,?,?,?,?)",
             {COleVariant(LONG(nId)), COleVariant(LONG(nBus)), pszSnr, COleVariant(LONG(nChannel)), pszMldrSnr,
              COleVariant(LONG(nMldrBus)), COleVariant(LONG(nIo)), pszType, COleVariant(LONG(nActive))});
    }
};

// A record of the display-module table: 16 channel words, bus position, serial number.
std::string Record(std::vector<std::pair<int, const char*>> channels, const char* pszBus, const char* pszSnr)
{
    // Channel n lands in words[n-1], so every channel given must lie in 1 to 16.
    std::vector<std::string> words(16, "00 00");
    for (const auto& [nChannel, pszWord] : channels)
        words[static_cast<std::size_t>(nChannel - 1)] = pszWord;
    std::string text;
    for (const std::string& word : words)
        text += word + " ";
    // The result is 32 channel bytes, two bus bytes and four serial bytes, 38 in all. For example,
    // display 0000101 at bus 7 ends in 00 07 and 00 00 00 65 (101).
    return text + pszBus + " " + pszSnr;
}

TEST_F(ZntrDispq, FiftyRecordsOfTheDisplayModules)
{
    MakeProject();
    FillBuffer(0xEE);

    OnMldrUplDispqTable(nullptr);

    // 50 records × 38 bytes = 1900, and the pending display count holds that size.
    ASSERT_EQ(m_zntr.GetPendDisplay(), 1900u);
    std::string strTable = Record({{1, "84 03"}, {2, "8C 04"}}, "00 07", "00 00 00 65") + " " +
                           Record({{16, "60 05"}}, "00 09", "00 00 00 66") + " " +
                           Record({{5, "88 04"}}, "00 0C", "00 00 00 67");
    // Each of records 3 to 49 is 38 zero bytes.
    for (int n = 3; n < 50; ++n)
        strTable += " " + Hex(std::string(38, '\0'));
    EXPECT_EQ(Buffer(1900), strTable);
    EXPECT_EQ(m_zntr.GetTransferBuf()[1900], 0xEE) << "the display table clears nothing behind it";

    // On further channels of the same display, the listing blanks the display column with 14
    // spaces. The file name carries the fake clock's date, 20240610.
    const std::string strBlank(14, ' ');
    EXPECT_EQ(FileBytes(InDir("DISPQ_Tabelle_20240610.txt")),
              "  QMB/DISPQ    Kanal  I/O-Modul            I/O-Nr\r\n" + std::string(49, '-') +
                  "\r\n"
                  "0000101 BP007  [01]  0000201 BP003, Tirl     E1\r\n" +
                  strBlank + " [02]  0000202 BP004, Duvo     A1\r\n" + strBlank +
                  " [03]  frei\r\n"
                  "0000102 BP009  [16]  0000203 BP005, Pelwen   A24\r\n"
                  "0000103 BP012  [05]  0000202 BP004, Duvo     E2\r\n");
    EXPECT_NE(UserLog().find("Tabelle der DISPQ Zuordnung an BACnet-Zentrale gesendet ( Grösse: 1900 byte )..."),
              std::string::npos);
}

TEST_F(ZntrDispq, TheTableFollowsTheModulesOnTheBus)
{
    MakeProject();
    // Moving module 0000202 to bus 6 turns display 1's channel-2 word into 8C 06. Removing display
    // 2's only assignment moves display 3's record up to byte 38.
    Exec("UPDATE MelderS SET MelderBus = 6 WHERE MelderSNr = '0000202'");
    Exec("DELETE FROM DISPQ_Zuordnung WHERE Id = 4");
    OnMldrUplDispqTable(nullptr);
    EXPECT_EQ(Buffer(4), "84 03 8C 06") << "display 1, channels 1 and 2";
    EXPECT_EQ(Hex(&m_zntr.GetTransferBuf()[38], 38), Record({{5, "88 06"}}, "00 0C", "00 00 00 67"))
        << "a display without assignments left is no record any more";
}

// An older file keeps one display's channels under other digits of its serial ("300", "0300",
// "0000300") and a module as "201": the listing heads the display once and writes each serial in
// the seven digits the table sends.
TEST_F(ZntrDispq, ListingNamesADisplayOnceWhateverDigitsItsChannelsKeep)
{
    // The display is stored as "300" and its channels as "0000300", "300" and "0300". The module
    // appears as "201" and "0000201".
    AddModule(1, "300", "DISPQ", 7);
    AddModule(2, "201", "Tirl", 3);
    AddAssignment(1, 7, "0000300", 1, "201", 3, 1, "Tirl", 1);
    AddAssignment(2, 7, "300", 2, "0000201", 3, 1, "Tirl", 1);
    AddAssignment(3, 7, "0300", 3, "", 0, 0, "", 0);

    OnMldrUplDispqTable(nullptr);

    const std::string strBlank(14, ' ');
    EXPECT_EQ(FileBytes(InDir("DISPQ_Tabelle_20240610.txt")),
              "  QMB/DISPQ    Kanal  I/O-Modul            I/O-Nr\r\n" + std::string(49, '-') +
                  "\r\n"
                  "0000300 BP007  [01]  0000201 BP003, Tirl     E1\r\n" +
                  strBlank + " [02]  0000201 BP003, Tirl     E1\r\n" + strBlank + " [03]  frei\r\n");
}

TEST_F(ZntrDispq, RefusedBeforeFirmware5016)
{
    MakeProject();
    // Firmware 50015 is below 5.0.16. The buffer is filled with EE so that any write would show.
    SetFirmware(50015);
    m_zntr.SetPendDisplay(0);
    FillBuffer(0xEE);
    NTest::CMsgBoxAnswerer boxes({IDOK});
    NTest::CFakeEditor editor;
    editor.m_strPath = InDir("liste.txt");

    OnMldrUplDispqTable(&editor);

    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_STREQ(boxes.Last().text,
                 "Das Senden der Zuordnungstabelle für QMB/DISPQ Module\nist erst ab der Firmware V5.0.16 verfügbar !");
    EXPECT_STREQ(boxes.Last().caption, "QMT/S Firmware nicht aktuell");
    EXPECT_EQ(boxes.Last().flags & MB_ICONMASK, MB_ICONSTOP);
    // The refusal comes before the file dialog, and neither the pending count nor the buffer
    // changes.
    EXPECT_EQ(m_zntr.GetPendDisplay(), 0u);
    EXPECT_EQ(Buffer(1), "EE");
    EXPECT_EQ(editor.m_calls, "") << "no dialog, the editor stays";
}

TEST_F(ZntrDispq, TheEditorsFlagIsClearedBeforeItsExitAsksAgain)
{
    MakeProject();
    NTest::CFakeEditor editor;
    editor.m_strPath = InDir("anzeige.txt");

    OnMldrUplDispqTable(&editor);

    EXPECT_EQ(editor.m_calls, "ask,wait,done,clear,exit,");
    // The display listing uses defExt "txt" without a dot and no overwrite prompt, while the
    // module-table listings use ".txt" and prompt.
    EXPECT_STREQ(editor.m_dlg.strName, "DISPQ_Tabelle_20240610.txt");
    EXPECT_STREQ(editor.m_dlg.strDefExt, "txt");
    EXPECT_STREQ(editor.m_dlg.strFilter, "Textdatei (*.TXT)");
    EXPECT_FALSE(editor.m_dlg.bOverwritePrompt);
    EXPECT_EQ(m_zntr.GetPendDisplay(), 1900u);
    EXPECT_EQ(FileBytes(InDir("anzeige.txt")).substr(0, 11), "  QMB/DISPQ");

    // A second table while this one waits for its upload would replace its bytes.
    m_zntr.SetPendIoIds(1);
    editor.m_calls.clear();
    NTest::CMsgBoxAnswerer boxes({IDOK});
    // The display table is still pending and the identifier count is set, so the call shows one
    // box and its calls end after "done".
    OnMldrUplDispqTable(&editor);
    EXPECT_EQ(boxes.Count(), 1);
    EXPECT_EQ(editor.m_calls, "ask,wait,done,") << "the flag stays set, the editor open";
}

} // namespace
