/*
 * Tests OnMldrUplEAKennung (identifiers) and OnMldrUplDescription (BACnet descriptions), which
 * pack one record per MelderEA row into the unit manager's transfer buffer in MelderEAID order,
 * set the table's pending byte count, write a dated listing and log the result. An identifier
 * record is an 8-byte head, up to 51 name bytes in code page 1252 and the tail 00 0A 05. A
 * description record is a length byte, up to 51 bytes and the same tail. The tests cover the
 * layout, matching objects by name, the 255998-byte limit, firmware and connection checks above 64
 * KB, refusal while another table holds the buffer, and the editor's save dialog.
 */
#include "editors/zntr_tables.h"
#include "tests/editors/fake_editor.h"
#include "tests/editors/zntr_db.h"
#include "tests/support/msgbox_answerer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// Both listings start with this head; comparisons use sizeof - 1 to drop its terminating NUL.
const char c_szHead[] = "Melder_ID  S/N   EA-Kennung                                                  I/O-Nr used "
                        "def_Value\r\n";

class ZntrTables : public NTest::CZntrDb
{
  public:
    // Rows whose identifier records make nBytes: records of 62 bytes (51-character
    // identifiers), the last one shorter.
    void FillIdentifiers(long nBytes)
    {
        // All inserts go into one transaction committed at the end, since the limit test adds
        // thousands of rows.
        CDbTrans trans(&m_mngr);
        long nId = 0;
        // Each full record is 8 head bytes + 51 characters + 3 tail bytes = 62. The remainder
        // becomes a name of nBytes - 11 characters, so it must be 0 or at least 11. 255998 is
        // exactly 4129 × 62, so no short row is added there.
        for (; nBytes >= 62; nBytes -= 62)
        {
            ++nId;
            AddRow(nId, "0000001", "E", Text51(nId).c_str(), 1);
        }
        if (nBytes > 0)
            AddRow(++nId, "0000001", "E", std::string(static_cast<std::size_t>(nBytes - 11), 'r').c_str(), 1);
        m_nRows = nId;
        trans.Commit();
    }
    // Rows with BACnet objects whose descriptions make nBytes: records of 55 bytes, the last
    // one shorter.
    void FillDescriptions(long nBytes)
    {
        CDbTrans trans(&m_mngr);
        long nId = 0;
        // Each full record is 1 length byte + 51 + 3 = 55. For 255998: 4654 × 55 = 255970, which
        // leaves 28, so the last description is 24 "r"s.
        for (; nBytes >= 55; nBytes -= 55)
        {
            ++nId;
            AddDescribed(nId, Text51(nId));
        }
        if (nBytes > 0)
            AddDescribed(++nId, std::string(static_cast<std::size_t>(nBytes - 4), 'r'));
        m_nRows = nId;
        trans.Commit();
    }
    void AddDescribed(long nId, const std::string& strDescr)
    {
        // The row's identifier and the object's name are both "IO<n>", so each row finds its own
        // object.
        const std::string strName = "IO" + std::to_string(nId);
        AddRow(nId, "0000001", "E", strName.c_str(), 1);
        Exec("INSERT INTO BACnet_Objekte (bac_Id,bac_Type,bac_Inst,bac_Name,bac_Description) VALUES (?,3,?,?,?)",
             {COleVariant(LONG(nId)), COleVariant(LONG(nId)), strName.c_str(), strDescr.c_str()});
    }
    // The decimal id is padded with "e" to 51 characters. For example, id 1 gives "1" and 50 "e"s,
    // so the first record's text starts 31 65.
    static std::string Text51(long nId)
    {
        const std::string strNr = std::to_string(nId);
        return strNr + std::string(51 - strNr.size(), 'e');
    }

    // The last line of the "UserInfo" log.
    std::string LastLogLine() const
    {
        std::string strLog = UserLog();
        // Drops the log's final CRLF, then returns what follows the previous one; a one-line log
        // comes back whole. Example: "a\r\nb\r\n" gives "b".
        if (strLog.size() >= 2)
            strLog.resize(strLog.size() - 2);
        const std::size_t nStart = strLog.rfind("\r\n");
        return nStart == std::string::npos ? strLog : strLog.substr(nStart + 2);
    }

    // The number of rows the last Fill call made; the limit test adds its extra row at m_nRows +
    // 1.
    long m_nRows = 0;
};

// One row of "MelderEA" and the record the identifier table holds for it.
struct TIoNameCase
{
    long nId;
    const char* pszSnr;
    const char* pszTyp;
    std::string strBez;
    int nNr;
    bool bUsed;
    int nNorm;
    std::string strRecord;
};

TEST_F(ZntrTables, IdentifierTableHasOneRecordPerRowByRecordId)
{
    const std::string strLong49(49, 'k');
    const std::string strLong60 = std::string(51, 'x') + "abcdefghi";
    // The serial becomes three big-endian bytes (0012345 gives 00 30 39, 9876543 gives 96 B4 3F,
    // empty gives 00 00 00). The sixth byte is the name length, and Nr follows as two
    // little-endian bytes (300 gives 2C 01).
    const std::vector<TIoNameCase> cases = {
        {1, "0012345", "E", "Taster", 1, true, 1, "00 30 39 01 61 06 01 00 54 61 73 74 65 72 00 0A 05"},
        {2, "0012345", "A", "Klappe", 2, false, 0, "00 30 39 82 01 06 02 00 4B 6C 61 70 70 65 00 0A 05"},
        {3, "", "M", "M300", 300, true, 0, "00 00 00 2C 21 04 2C 01 4D 33 30 30 00 0A 05"},
        {4, "9876543", "o", "", 1, false, 2, "96 B4 3F 81 41 00 01 00 00 0A 05"},
        {5, "0000007", "E", "Tür", 3, true, 0, "00 00 07 03 21 03 03 00 54 FC 72 00 0A 05"},
        {6, "0000007", "a", strLong49, 1, true, 0, "00 00 07 81 21 31 01 00 " + Hex(strLong49) + " 00 0A 05"},
        // Only 51 characters go into a record, and its length byte says so.
        {7, "0000007", "E", strLong60, 2, true, 0,
         "00 00 07 02 21 33 02 00 " + Hex(std::string(51, 'x')) + " 00 0A 05"},
    };
    std::string strTable;
    // Rows go in from id 7 down to 1, so the expected id order shows the builder sorts them rather
    // than keeping insertion order.
    for (auto it = cases.rbegin(); it != cases.rend(); ++it)
        AddRow(it->nId, it->pszSnr, it->pszTyp, it->strBez.c_str(), it->nNr, it->bUsed, it->nNorm);
    for (const TIoNameCase& c : cases)
        strTable += (strTable.empty() ? "" : " ") + c.strRecord;
    FillBuffer(0xEE);

    OnMldrUplEAKennung(nullptr);

    // The hex text has three characters per byte, less the final blank, so (size + 1) / 3 is the
    // byte count.
    const std::size_t nLen = (strTable.size() + 1) / 3;
    EXPECT_EQ(m_zntr.GetPendIoIds(), nLen);
    EXPECT_EQ(Buffer(nLen), strTable);
    EXPECT_EQ(m_zntr.GetTransferBuf()[nLen], 0) << "the area behind the table is cleared";
    EXPECT_EQ(m_zntr.GetTransferBuf()[CZntrMngr::TABLE_MAX - 1], 0);
    EXPECT_EQ(m_zntr.GetTransferBuf()[CZntrMngr::TABLE_MAX], 0xEE) << "nothing beyond the table area";

    const std::string strListing = FileBytes(InDir("Melder_EA_Namen_20240610.txt"));
    const std::string strDashes = std::string(97, '-') + "\r\n";
    EXPECT_EQ(strListing.substr(0, sizeof c_szHead - 1 + strDashes.size()), c_szHead + strDashes);
    // A listing row has a 4-digit id, a "D" before the serial, and the identifier padded to 60
    // characters ("Taster" + 54). Then come the type with a two-digit Nr, "Ja" for used, and Norm.
    EXPECT_NE(strListing.find("\r\n 0001  D0012345  Taster" + std::string(54, ' ') + "  E01 Ja     1\r\n"),
              std::string::npos);
    EXPECT_NE(strListing.find("\r\n 0005  D0000007  T\xFCr" + std::string(57, ' ') + "  E03 Ja     0\r\n"),
              std::string::npos)
        << "code page 1252, padded by characters";
    // The count in parentheses is one more than the rows: 7 rows give (8) here, 3 give (4) and
    // none give (1).
    EXPECT_NE(UserLog().find("Tabelle der E/A Bezeichner (8) an BACnet-Zentrale gesendet ( Grösse: " +
                             std::to_string(nLen) + " byte )..."),
              std::string::npos);
}

TEST_F(ZntrTables, DescriptionIsTheFirstObjectOfTheIdentifier)
{
    const std::string strLong = std::string(51, 'd') + "zuviel";
    Exec("INSERT INTO BACnet_Objekte (bac_Id,bac_Type,bac_Inst,bac_Name,bac_Description) VALUES "
         "(12,3,1,'TÜR','Tür Nord'),(13,3,2,'Tür','zweite'),(14,3,3,'Lang',?)",
         {strLong.c_str()});
    AddRow(1, "0000007", "E", "tür", 1);
    AddRow(2, "0000007", "E", "ohne Objekt", 2);
    AddRow(3, "0000007", "A", "Lang", 1);

    OnMldrUplDescription(nullptr);

    // "tür" matches "TÜR" (id 12) and "Tür" (id 13) only by case, and gets id 12's "Tür Nord".
    // "ohne Objekt" has no object and gets 00 00 0A 05. "Lang" gets its description cut to 51
    // bytes, with length byte 33.
    const std::string strTable = "08 54 FC 72 20 4E 6F 72 64 00 0A 05 "
                                 "00 00 0A 05 "
                                 "33 " +
                                 Hex(std::string(51, 'd')) + " 00 0A 05";
    // 12 + 4 + 55 = 71, the size the log reports.
    ASSERT_EQ(m_zntr.GetPendDescr(), 12u + 4u + 55u);
    EXPECT_EQ(Buffer(m_zntr.GetPendDescr()), strTable);
    const std::string strListing = FileBytes(InDir("Melder_Description_20240610.txt"));
    EXPECT_EQ(strListing.substr(0, sizeof c_szHead - 1), c_szHead);
    // The description listing adds a running number, also pads the description to 60 characters
    // ("Tür Nord" + 52), and uses 101 dashes.
    EXPECT_NE(strListing.find(std::string(101, '-') + "\r\n  1 0001  D0000007  t\xFCr" + std::string(57, ' ') +
                              "  T\xFCr Nord" + std::string(52, ' ') + "  E01 Ja     0\r\n  2 0002"),
              std::string::npos);
    EXPECT_NE(UserLog().find("Tabelle der BACnet-Descriptions (4) an BACnet-Zentrale gesendet ( Grösse: 71 byte )"),
              std::string::npos);
}

// A row finds its object by the identifier in any case and without the blanks around either
// text, as an older file or a rename not yet taken into the object list leaves them.
TEST_F(ZntrTables, DescriptionOfARowWithBlanksAroundItsIdentifier)
{
    const struct
    {
        const char* pszName;
        const char* pszObject; // bac_Name
        const char* pszRow;    // Bez
    } cases[] = {
        {"case", "TÜR", "tür"},
        {"row_with_nbsp", "Tür", "Tür\u00A0"},
        {"object_with_nbsp", "Tür\u00A0", "tür"},
        {"row_with_blank", "Tür", " Tür"},
    };
    // Each case starts from empty tables and pending 0, so only its one object and one row count.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        Exec("DELETE FROM BACnet_Objekte");
        Exec("DELETE FROM MelderEA");
        Exec("INSERT INTO BACnet_Objekte (bac_Id,bac_Type,bac_Inst,bac_Name,bac_Description) VALUES "
             "(12,3,1,?,'Tür Nord')",
             {CString(c.pszObject)});
        AddRow(1, "0000007", "E", c.pszRow, 1);
        m_zntr.SetPendDescr(0);
        OnMldrUplDescription(nullptr);
        // "Tür Nord" in code page 1252, its end and the row's tail.
        EXPECT_EQ(Buffer(12), "08 54 FC 72 20 4E 6F 72 64 00 0A 05");
    }
}

// Rows an older file left differing only in a blank, a no-break space or case: each takes the
// description of the object of its very name; an object whose name is both rows' identifier but
// neither's text refuses the table, naming the rows, and nothing is queued.
TEST_F(ZntrTables, TwinRowsTakeTheirOwnDescriptionsOrRefuseTheTable)
{
    // pszTwin is both the second row's text and an object's name. pszNeither differs from both row
    // texts only in case or blanks.
    const struct
    {
        const char* pszTwin;
        const char* pszNeither;
    } cases[] = {{"Tür ", "TÜR"}, {" Tür", "TÜR"}, {"Tür\u00A0", "TÜR"}, {"TÜR", "tür"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszTwin);
        Exec("DELETE FROM BACnet_Objekte");
        Exec("DELETE FROM MelderEA");
        Exec("INSERT INTO BACnet_Objekte (bac_Id,bac_Type,bac_Inst,bac_Name,bac_Description) VALUES "
             "(12,3,1,?,'zwei'),(11,3,2,'Tür','eins')",
             {CString(c.pszTwin)});
        AddRow(1, "0000007", "E", "Tür", 1);
        AddRow(2, "0000008", "E", c.pszTwin, 1);
        m_zntr.SetPendDescr(0);
        OnMldrUplDescription(nullptr);
        // Row 1 "Tür" takes object 11's "eins", and row 2 takes "zwei" from the object named
        // exactly as its text.
        EXPECT_EQ(Buffer(16), "04 65 69 6E 73 00 0A 05 04 7A 77 65 69 00 0A 05");

        Exec("INSERT INTO BACnet_Objekte (bac_Id,bac_Type,bac_Inst,bac_Name,bac_Description) VALUES "
             "(13,3,3,?,'drei')",
             {CString(c.pszNeither)});
        // Pending holds 16 from the first build, so resetting it lets the final check show that
        // the refused table queued nothing.
        m_zntr.SetPendDescr(0);
        NTest::CMsgBoxAnswerer boxes({IDOK});
        OnMldrUplDescription(nullptr);
        ASSERT_EQ(boxes.Count(), 1);
        const std::string strBox = boxes.Last().text.Str();
        // The box names the object, then each row by its quoted text, "Eingang", its two-digit Nr
        // and its serial with a "D".
        EXPECT_NE(strBox.find("Das BACnet-Objekt '" + std::string(c.pszNeither) + "': Die Kennung"), std::string::npos)
            << strBox;
        EXPECT_NE(strBox.find("\"Tür\" (Eingang 01 von Melder D0000007)"), std::string::npos) << strBox;
        EXPECT_NE(strBox.find("\"" + std::string(c.pszTwin) + "\" (Eingang 01 von Melder D0000008"), std::string::npos)
            << strBox;
        EXPECT_NE(strBox.find("Die Tabelle der BACnet-Descriptions wurde nicht gesendet."), std::string::npos)
            << strBox;
        EXPECT_EQ(m_zntr.GetPendDescr(), 0u);
    }
}

TEST_F(ZntrTables, WithoutRowsTheTableIsEmpty)
{
    // A nonzero count before the call shows that the empty build resets it to 0.
    m_zntr.SetPendIoIds(40);
    OnMldrUplEAKennung(nullptr);
    EXPECT_EQ(m_zntr.GetPendIoIds(), 0u);
    EXPECT_EQ(FileBytes(InDir("Melder_EA_Namen_20240610.txt")), "") << "the listing is emptied";
    EXPECT_NE(UserLog().find("Tabelle der E/A Bezeichner (1) an BACnet-Zentrale gesendet ( Grösse: 0 byte )"),
              std::string::npos);
}

// Ties a table's name in the refusal box to its builder, its pending slot and the Fill method that
// sizes it.
struct TLimitCase
{
    const char* pszTable;
    void (*build)(IMldrUplParent*);
    IZntrEdit::ETable eTable;
    void (ZntrTables::*fill)(long);
    const char* pszFirst; // the first bytes of the table
};

TEST_F(ZntrTables, TheLargestTableThatFitsIsQueuedOneRowMoreIsRefused)
{
    const TLimitCase cases[] = {
        {"E/A-Kennungen", &OnMldrUplEAKennung, IZntrEdit::eTableIoIds, &ZntrTables::FillIdentifiers,
         "00 00 01 01 21 33 01 00 31 65"},
        {"BACnet-Descriptions", &OnMldrUplDescription, IZntrEdit::eTableDescr, &ZntrTables::FillDescriptions,
         "33 31 65"},
    };
    // The area is 256,000 bytes; the upload writes the CRC into the two behind the table.
    constexpr DWORD nLargest = 255998;
    for (const TLimitCase& c : cases)
    {
        SCOPED_TRACE(c.pszTable);
        Exec("DELETE FROM MelderEA");
        Exec("DELETE FROM BACnet_Objekte");
        (this->*c.fill)(nLargest);
        FillBuffer(0xEE);
        c.build(nullptr);
        EXPECT_EQ(m_zntr.GetPending(c.eTable), nLargest);
        EXPECT_EQ(Buffer((std::strlen(c.pszFirst) + 1) / 3), c.pszFirst) << "the first record";
        // The table ends on the last record's 05 tail, and the two bytes after it are zero.
        EXPECT_EQ(m_zntr.GetTransferBuf()[nLargest - 1], 0x05) << "the last record ends the table";
        EXPECT_EQ(m_zntr.GetTransferBuf()[nLargest], 0);
        EXPECT_EQ(m_zntr.GetTransferBuf()[nLargest + 1], 0);
        EXPECT_EQ(m_zntr.GetTransferBuf()[CZntrMngr::TABLE_MAX], 0xEE);

        m_zntr.DropTable(c.eTable);
        // One more row overflows both tables. An empty identifier adds an 11-byte record (256009
        // bytes), and the same row, which has no object, adds a 4-byte description (256002).
        AddRow(m_nRows + 1, "0000001", "E", "", 2);
        FillBuffer(0xEE);
        NTest::CMsgBoxAnswerer boxes({IDOK});
        c.build(nullptr);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_NE(boxes.Last().text.Str().find("höchstens 255998 Byte"), std::string::npos) << boxes.Last().text.Str();
        EXPECT_NE(boxes.Last().text.Str().find(c.pszTable), std::string::npos);
        EXPECT_EQ(m_zntr.GetPending(c.eTable), 0u);
        // The refusal leaves the buffer untouched, from its first bytes to TABLE_MAX - 1.
        EXPECT_EQ(Buffer(2), "EE EE") << "the buffer is left alone";
        EXPECT_EQ(m_zntr.GetTransferBuf()[CZntrMngr::TABLE_MAX - 1], 0xEE);
        EXPECT_NE(LastLogLine().find("nicht gesendet"), std::string::npos) << LastLogLine();
    }
}

TEST_F(ZntrTables, IdentifierTableAbove64KbNeedsFirmware5027)
{
    // 1100 records × 62 = 68200 bytes, above 65536.
    FillIdentifiers(62 * 1100);
    const struct
    {
        int nVersion;
        bool bConnected;
        DWORD nPending;
    } cases[] = {{50026, true, 0}, {50027, true, 62 * 1100}, {50039, false, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nVersion);
        SetFirmware(c.nVersion);
        // The disconnected case comes last, so the earlier cases still run connected.
        if (!c.bConnected)
            m_zntr.DisConnect();
        // A stale count of 7 shows that a refusal resets the pending count to 0.
        m_zntr.SetPendIoIds(7);
        NTest::CMsgBoxAnswerer boxes;
        boxes.AnswerAlways(IDOK);
        OnMldrUplEAKennung(nullptr);
        EXPECT_EQ(m_zntr.GetPendIoIds(), c.nPending);
        if (c.nPending != 0)
        {
            EXPECT_EQ(boxes.Count(), 0);
            continue;
        }
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_STREQ(boxes.Last().text, "Die E/A-Kennungen können nicht in die Zentrale übertragen werden!\r\n\n"
                                        "Kürzen Sie die E/A-Kennungen ein oder aktualisieren Sie die Zentrale");
        EXPECT_EQ(boxes.Last().flags & MB_ICONMASK, MB_ICONERROR);
        EXPECT_NE(LastLogLine().find("Tabelle der E/A Bezeichner (1101) nicht gesendet"), std::string::npos)
            << LastLogLine();
    }
}

TEST_F(ZntrTables, ATableWaitingInTheBufferIsNotOverwritten)
{
    AddRow(1, "0000001", "E", "Taster", 1);
    const struct
    {
        const char* pszWhat;
        void (CZntrMngr::*pSetPending)(DWORD);
        DWORD (CZntrMngr::*pGetPending)() const;
        bool bTransfer;
        bool bRefused;
    } cases[] = {
        {"display table waits", &CZntrMngr::SetPendDisplay, &CZntrMngr::GetPendDisplay, false, true},
        {"BACnet table waits", &CZntrMngr::SetPendBacnet, &CZntrMngr::GetPendBacnet, false, true},
        {"descriptions wait", &CZntrMngr::SetPendDescr, &CZntrMngr::GetPendDescr, false, true},
        {"own upload running", &CZntrMngr::SetPendIoIds, &CZntrMngr::GetPendIoIds, true, true},
        {"own table waits", &CZntrMngr::SetPendIoIds, &CZntrMngr::GetPendIoIds, false, false},
        {"another upload running", &CZntrMngr::SetPendDescr, &CZntrMngr::GetPendDescr, true, true},
    };
    // All four pending counts are zeroed, then one is set to 5, and SetTransfer states whether an
    // upload is running.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        m_zntr.SetPendIoIds(0);
        m_zntr.SetPendDescr(0);
        m_zntr.SetPendDisplay(0);
        m_zntr.SetPendBacnet(0);
        (m_zntr.*c.pSetPending)(5);
        m_zntr.SetTransfer(c.bTransfer ? 1 : 0);
        FillBuffer(0xEE);
        NTest::CMsgBoxAnswerer boxes;
        boxes.AnswerAlways(IDOK);
        NTest::CFakeEditor editor;
        editor.m_strPath = InDir("liste.txt");
        OnMldrUplEAKennung(&editor);
        // Another table pending refuses whether or not an upload runs. The identifier table's own
        // pending count refuses only while an upload runs; otherwise the table is rebuilt.
        if (!c.bRefused)
        {
            // 17 = 8 head bytes + "Taster" (6) + 3 tail bytes.
            EXPECT_EQ(m_zntr.GetPendIoIds(), 17u) << "the table is built anew";
            EXPECT_EQ(boxes.Count(), 0);
            continue;
        }
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_NE(boxes.Last().text.Str().find("Bitte senden Sie die E/A-Kennungen erneut"), std::string::npos);
        // The waiting table keeps its count of 5, and the buffer keeps its EE bytes.
        EXPECT_EQ((m_zntr.*c.pGetPending)(), 5u);
        EXPECT_EQ(Buffer(1), "EE");
        EXPECT_EQ(editor.m_calls, "ask,wait,done,") << "the editor stays open to send again";
    }
}

TEST_F(ZntrTables, TheModuleEditorChoosesTheListingAndEndsAfterTheSend)
{
    AddRow(1, "0000001", "E", "Taster", 1);
    NTest::CFakeEditor editor;
    OnMldrUplEAKennung(&editor);
    EXPECT_EQ(editor.m_calls, "ask,") << "cancelled: nothing more";
    EXPECT_EQ(m_zntr.GetPendIoIds(), 0u);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(InDir("Melder_EA_Namen_20240610.txt"))));
    // The dialog opens in the project folder with a dated default name, ".txt" with its dot, and
    // an overwrite prompt.
    EXPECT_STREQ(editor.m_dlg.strFolder, m_dir.path().toStdString().c_str()) << "the folder of the project file";
    EXPECT_STREQ(editor.m_dlg.strName, "Melder_EA_Namen_20240610.txt");
    EXPECT_STREQ(editor.m_dlg.strDefExt, ".txt");
    EXPECT_STREQ(editor.m_dlg.strFilter,
                 "Textdateien (*.txt)|*.txt|CSV Dateiformat (*.csv)|*.csv|Alle Dateien (*.*)|*.*|");
    EXPECT_TRUE(editor.m_dlg.bOverwritePrompt);

    editor.m_calls.clear();
    editor.m_strPath = InDir("eigene.txt");
    OnMldrUplDescription(&editor);
    // Unlike the display table, these calls have no "clear" before "exit".
    EXPECT_EQ(editor.m_calls, "ask,wait,done,exit,");
    EXPECT_STREQ(editor.m_dlg.strName, "Melder_Description_20240610.txt");
    // "Taster" has no BACnet object, so its description record is the 4 bytes 00 00 0A 05.
    EXPECT_EQ(m_zntr.GetPendDescr(), 4u);
    EXPECT_EQ(FileBytes(InDir("eigene.txt")).substr(0, 9), "Melder_ID");

    // A listing that cannot be written is left out; the table goes all the same.
    m_zntr.SetPendDescr(0);
    editor.m_strPath = InDir("fehlt/auch/liste.txt");
    OnMldrUplEAKennung(&editor);
    // This is the same 17-byte identifier table, queued although its listing could not be written.
    EXPECT_EQ(m_zntr.GetPendIoIds(), 17u);
}

} // namespace
