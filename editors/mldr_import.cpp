// Reading the import file: the file and the project's rows, the header, one line after the
// other into the changes they make.
#include "editors/mldr_import.h"

#include "editors/mldr_csv.h"
#include "editors/zntr_area.h"
#include "framework/dbmanager.h"
#include "framework/files.h"
#include "platform/base/codec.h"
#include "platform/base/msgbox.h"
#include "platform/db/dao.h"
#include "platform/db/sqlite_util.h"
#include "project/io_rename.h"
#include "project/mldr_snr.h"
#include "project/prop_hooks.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace NMldrImport
{

namespace
{

// The right to change the project's modules.
constexpr int c_nRightStore = 2;
// The columns by the export's headings. A heading that holds pszPart is taken when none is
// the export's own; the import needs the columns marked always, the others when a choice
// writes them.
struct TColumnDesc
{
    const char* pszHeading;
    const char* pszPart;
    const char* pszWhat; // the field in a message
    bool bAlways;
};
constexpr TColumnDesc c_columns[] = {
    {"S/N", nullptr, "die Seriennummer", true},
    {"E/A-Kennung", "E/A-Kenn", "die E/A-Kennung", true},
    {"Wartungsnamen", nullptr, "der Wartungsname", false},
    {"E/A-Typ", nullptr, "der E/A-Typ", true},
    {"E/A-Nr", nullptr, "die E/A-Nr.", true},
    {"BACnetObjectname", "Objectname", "der BACnet-Objektname", true},
    {"AlarmValue", "AlarmValue", "der AlarmValue", true},
    {"BusPosition", nullptr, "die Busposition", false},
    {"Einbauort", nullptr, "der Einbauort", false},
    {"Gruppe", nullptr, "die Gruppe", false},
    {"BACnetDescription", nullptr, "die BACnet-Description", false},
};
// The columns the export leaves out at the end of a marker's line.
constexpr const char* c_markerLacks[] = {"BACnetDescription", "Meldertype", "Gerätetyp"};
// The longest text of the other columns.
constexpr int c_nTextMax = 80;

void Box(const CString& strText)
{
    AfxMessageBox(strText, MB_OK | MB_ICONEXCLAMATION);
}

CString Formatted(const char* pszFormat, const CString& strArg)
{
    CString text;
    text.Format(pszFormat, strArg.GetString());
    return text;
}

// The name of the physical line of the text (which holds a character, so it is no empty line).
CString NameOfLine(std::string_view text, std::size_t nLine)
{
    NMldrCsv::CReader reader(text);
    NMldrCsv::TRecord rec;
    while (reader.Next(rec))
        if (reader.GetLine() > nLine)
            return LineName(rec.nRow, nLine);
    return LineName(nLine, nLine);
}

// A whole decimal number; false for any other text (an empty one gives 0 where allowed).
bool ParseNumber(std::string_view text, long& nValue, bool bEmptyIsZero)
{
    if (text.empty())
    {
        nValue = 0;
        return bEmptyIsZero;
    }
    if (text.size() > 9)
        return false;
    nValue = 0;
    for (const char ch : text)
    {
        if (ch < '0' || ch > '9')
            return false;
        nValue = nValue * 10 + (ch - '0');
    }
    return true;
}

// The first control character of the text (a line break among them), npos when none.
std::size_t FindControlChar(const std::string& text)
{
    const auto it = std::find_if(text.begin(), text.end(), [](char ch) {
        const auto b = static_cast<unsigned char>(ch);
        return b < 0x20 || b == 0x7F;
    });
    return it == text.end() ? std::string::npos : static_cast<std::size_t>(it - text.begin());
}

// A letter of code page 1252 that UTF-8 writes in two bytes (umlauts, ß, accented letters).
// Read as code page 1252 such a pair is a capital letter or a symbol followed by a symbol,
// which no German text holds.
bool IsTwoByteLetter(char32_t cp)
{
    return (cp >= 0xC0 && cp <= 0xFF && cp != 0xD7 && cp != 0xF7) || cp == 0x152 || cp == 0x153 || cp == 0x160 ||
           cp == 0x161 || cp == 0x178 || cp == 0x17D || cp == 0x17E;
}

// Where a text shows its encoding, by lines: the first line with a byte that is no UTF-8; the
// first line that is UTF-8 throughout and shows UTF-8 (a letter in two bytes, or any character
// in three or four, such as "–" or "€": read as code page 1252 each is a small accented letter
// followed by symbols); the first such line with a two-byte character that code page 1252
// lacks (what a capital umlaut or "ß" before a symbol in code page 1252 reads as). Line 0: none.
struct TEncodingSigns
{
    std::size_t nStrayLine = 0, nStrayPos = 0;
    std::size_t nUtf8Line = 0, nUtf8Pos = 0, nUtf8Len = 0;
    std::size_t nPairLine = 0;
};

TEncodingSigns FindEncodingSigns(std::string_view bytes)
{
    TEncodingSigns signs;
    constexpr std::size_t c_nNone = std::string_view::npos;
    // The signs of the current line.
    std::size_t nStray = c_nNone, nUtf8 = c_nNone, nUtf8Len = 0;
    bool bPair = false;
    std::size_t nLine = 1;
    const auto endLine = [&] {
        if (nStray != c_nNone)
        {
            if (signs.nStrayLine == 0)
                signs.nStrayLine = nLine, signs.nStrayPos = nStray;
        }
        else
        {
            if (nUtf8 != c_nNone && signs.nUtf8Line == 0)
                signs.nUtf8Line = nLine, signs.nUtf8Pos = nUtf8, signs.nUtf8Len = nUtf8Len;
            if (bPair && signs.nPairLine == 0)
                signs.nPairLine = nLine;
        }
        nStray = nUtf8 = c_nNone;
        bPair = false;
        ++nLine;
    };
    const std::size_t nSize = bytes.size();
    for (std::size_t pos = 0; pos < nSize;)
    {
        const auto b = static_cast<unsigned char>(bytes[pos]);
        if (b < 0x80)
        {
            if (b == '\n' || (b == '\r' && (pos + 1 >= nSize || bytes[pos + 1] != '\n')))
                endLine();
            ++pos;
            continue;
        }
        std::size_t nLen = 1;
        const char32_t cp = NPlat::Utf8Decode(bytes, pos, nLen);
        if (nLen == 1)
        {
            // The rest of the line shows nothing more: it is code page 1252.
            nStray = pos;
            while (pos < nSize && bytes[pos] != '\r' && bytes[pos] != '\n')
                ++pos;
            continue;
        }
        else if (nLen > 2 || IsTwoByteLetter(cp))
        {
            if (nUtf8 == c_nNone)
                nUtf8 = pos, nUtf8Len = nLen;
        }
        else if (NPlat::Cp1252FromCodePoint(cp) < 0)
            bPair = true;
        pos += nLen;
    }
    endLine();
    return signs;
}

// A line of blanks and separators only, as a spreadsheet writes an empty row (a line of blanks
// as some editors leave it at the end).
bool IsEmptyRecord(const NMldrCsv::TRecord& rec)
{
    return !rec.bOpenQuote && std::all_of(rec.fields.begin(), rec.fields.end(), [](const std::string& field) {
        return field.find_first_not_of(" \t") == std::string::npos;
    });
}

// A heading as it is compared: without the blanks around it, in small letters.
std::string HeadingKey(const std::string& strHeading)
{
    CString strTrimmed(strHeading);
    return NSqlite::FoldNoCase(strTrimmed.Trim().Str());
}

} // namespace

CString LineName(std::size_t nRow, std::size_t nLine)
{
    CString text;
    if (nRow == nLine)
        text.Format("Zeile %zu", nRow);
    else
        text.Format("Zeile %zu (im Texteditor Zeile %zu)", nRow, nLine);
    return text;
}

CImport::CImport() = default;
CImport::~CImport() = default;

bool CImport::Start(const CString& strPath)
{
    if (m_nPhase != ePhaseIdle || !g_pDbManager)
        return false;
    // A refused start shows no counts of an earlier import.
    m_nLinesRead = m_nInputs = m_nOutputs = m_nMarkers = m_nImported = m_nModulesUpdated = m_nSkipped = 0;
    const IPropHooks* pHooks = GetPropHooks();
    if (!pHooks || !pHooks->HasRight(c_nRightStore))
    {
        AfxMessageBox("Sie haben keine Berechtigung für diese Funktion !", MB_OK | MB_ICONINFORMATION);
        return false;
    }
    NLib::CWinFile file;
    if (!file.OpenRead(strPath.GetString()))
    {
        Box(Formatted("Die Datei %s kann nicht geöffnet werden.", strPath));
        return false;
    }
    const DWORD nSize = file.GetSize();
    if (nSize > static_cast<DWORD>(c_nFileMax))
    {
        Box(Formatted("Die Datei %s ist größer als 64 MB und wird nicht importiert.", strPath));
        return false;
    }
    std::string bytes(nSize, '\0');
    DWORD nRead = 0;
    if (nSize > 0 && (!file.Read(bytes.data(), nSize, nRead) || nRead != nSize))
    {
        Box(Formatted("Die Datei %s kann nicht gelesen werden.", strPath));
        return false;
    }
    // Some editors end a text with Ctrl+Z: it and the line ends and blanks around it are no
    // line of the file.
    if (const std::size_t nEnd = bytes.find_last_not_of("\r\n \t\x1A");
        nEnd + 1 < bytes.size() && bytes.find('\x1A', nEnd + 1) != std::string::npos)
        bytes.erase(bytes.find('\x1A', nEnd + 1));
    // Line ends, separators and blanks only, behind a UTF-8 mark or not.
    const std::size_t nText = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    if (bytes.find_first_not_of("\r\n \t;,\"", nText) == std::string::npos)
    {
        Box(Formatted("Die Datei %s ist leer.", strPath));
        return false;
    }
    if (bytes.find('\0') != std::string::npos)
    {
        Box(Formatted("Die Datei %s ist keine Textdatei und wird nicht importiert.", strPath));
        return false;
    }
    CString strWhy;
    if (!Decode(std::move(bytes), strWhy))
    {
        Box(Formatted("Die Datei %s ", strPath) + strWhy + "\n\nEs wurde nichts importiert.");
        return false;
    }
    m_pReader = std::make_unique<NMldrCsv::CReader>(m_text);
    if (!ReadHeader(strWhy))
    {
        Box(LineName(m_header.nRow, m_header.nLine) +
            Formatted(" der Datei %s ist nicht die Kopfzeile eines E/A-Exports: ", strPath) + strWhy +
            "\n\nEs wurde nichts importiert.");
        Close();
        return false;
    }
    if (!LoadRows())
    {
        AfxMessageBox("Das Projekt hat keine Ein-/Ausgänge und keine Merker: es gibt nichts zu importieren.",
                      MB_OK | MB_ICONINFORMATION);
        Close();
        return false;
    }
    m_changes.clear();
    m_changes.reserve(m_rows.size());
    m_moduleChanges.clear();
    m_nNextRow = 0;
    m_nLinesRead = m_nInputs = m_nOutputs = m_nMarkers = m_nImported = m_nModulesUpdated = m_nSkipped = 0;
    m_skipped.clear();
    m_strRefusal.Empty();
    m_nPhase = ePhaseImport;
    return true;
}

bool CImport::Decode(std::string bytes, CString& strWhy)
{
    // One reading for the whole file. A file that says it is UTF-8 is read so, and so is one
    // that is UTF-8 throughout, unless its only characters beyond ASCII that code page 1252
    // lacks are two-byte ones and nothing else shows UTF-8: then it is code page 1252 whose
    // capital letters stand before symbols ("Ü€", "ß–" are pairs that UTF-8 reads as one
    // character). A file with a byte that is no UTF-8 is code page 1252, unless a line that is
    // UTF-8 throughout shows UTF-8 as well: lines of two programs put together, which either
    // reading would garble.
    const std::string_view bom = "\xEF\xBB\xBF";
    const bool bMark = bytes.compare(0, bom.size(), bom) == 0;
    if (bMark)
        bytes.erase(0, bom.size());
    const TEncodingSigns signs = FindEncodingSigns(bytes);
    if (bMark && signs.nStrayLine != 0)
    {
        strWhy.Format("ist als UTF-8 gekennzeichnet, enthält aber in %s das Byte 0x%02X, das kein UTF-8 ist.",
                      NameOfLine(bytes, signs.nStrayLine).GetString(),
                      static_cast<unsigned>(static_cast<unsigned char>(bytes[signs.nStrayPos])));
        return false;
    }
    if (!bMark && signs.nStrayLine != 0 && signs.nUtf8Line != 0)
    {
        strWhy.Format("mischt zwei Kodierungen: %s schreibt \"%s\" in UTF-8, %s hat das Zeichen \"%s\" in Code-Page "
                      "1252. Speichern Sie die Datei ganz in einer der beiden Kodierungen.",
                      NameOfLine(bytes, signs.nUtf8Line).GetString(),
                      bytes.substr(signs.nUtf8Pos, signs.nUtf8Len).c_str(),
                      NameOfLine(bytes, signs.nStrayLine).GetString(),
                      NPlat::Cp1252ToUtf8(bytes.substr(signs.nStrayPos, 1)).c_str());
        return false;
    }
    const bool bCp1252 = !bMark && (signs.nStrayLine != 0 || (signs.nPairLine != 0 && signs.nUtf8Line == 0));
    m_text = bCp1252 ? NPlat::Cp1252ToUtf8(bytes) : std::move(bytes);
    return true;
}

bool CImport::ReadHeader(CString& strWhy)
{
    m_header = NMldrCsv::TRecord();
    do
        if (!m_pReader->Next(m_header))
        {
            m_header.nRow = m_header.nLine = 1;
            strWhy = "sie hat keine Spalten.";
            return false;
        }
    while (IsEmptyRecord(m_header));
    m_nHeaderFields = m_header.fields.size();
    std::vector<std::string> keys;
    for (const std::string& field : m_header.fields)
        keys.push_back(HeadingKey(field));
    const auto heading = [this](std::size_t nPos) {
        CString text;
        text.Format("\"%s\" (Spalte %zu)", CString(m_header.fields[nPos]).Trim().GetString(), nPos + 1);
        return text;
    };
    // A heading that is exactly one the program knows is never another column's by a part.
    std::vector<bool> known(keys.size(), false);
    for (std::size_t i = 0; i < keys.size(); ++i)
    {
        for (const TColumnDesc& desc : c_columns)
            known[i] = known[i] || keys[i] == NSqlite::FoldNoCase(desc.pszHeading);
        for (const char* pszLacks : c_markerLacks)
            known[i] = known[i] || keys[i] == NSqlite::FoldNoCase(pszLacks);
    }
    CString strMissing;
    for (int nCol = 0; nCol < eColCount; ++nCol)
    {
        const TColumnDesc& desc = c_columns[nCol];
        std::size_t& nPos = m_cols[nCol];
        nPos = c_nNoColumn;
        const std::string key = NSqlite::FoldNoCase(desc.pszHeading);
        for (std::size_t i = 0; i < keys.size(); ++i)
        {
            if (keys[i] != key)
                continue;
            if (nPos != c_nNoColumn)
            {
                strWhy.Format("die Spalte \"%s\" steht zweimal darin: %s und %s.", desc.pszHeading,
                              heading(nPos).GetString(), heading(i).GetString());
                return false;
            }
            nPos = i;
        }
        // Without its own heading a column may be the one heading that holds the part: of two
        // such ("E/A-Kennung alt", "E/A-Kennung neu") it is not known which is meant.
        const std::string part = desc.pszPart ? NSqlite::FoldNoCase(desc.pszPart) : std::string();
        for (std::size_t i = 0; nPos == c_nNoColumn && desc.pszPart && i < keys.size(); ++i)
        {
            if (known[i] || keys[i].find(part) == std::string::npos)
                continue;
            for (std::size_t j = i + 1; j < keys.size(); ++j)
                if (!known[j] && keys[j].find(part) != std::string::npos)
                {
                    strWhy.Format("die Spalten %s und %s könnten beide die Spalte \"%s\" sein. Benennen Sie die "
                                  "zu importierende Spalte \"%s\".",
                                  heading(i).GetString(), heading(j).GetString(), desc.pszHeading, desc.pszHeading);
                    return false;
                }
            nPos = i;
        }
        if (nPos == c_nNoColumn && desc.bAlways)
            strMissing.AppendFormat("%s\"%s\"", strMissing.IsEmpty() ? "" : ", ", desc.pszHeading);
    }
    if (!strMissing.IsEmpty())
    {
        strWhy = (strMissing.Find(',') >= 0 ? "es fehlen die Spalten " : "es fehlt die Spalte ") + strMissing + ".";
        return false;
    }
    // A marker's line may lack the columns the export leaves out for markers, when the header
    // ends with exactly those.
    std::size_t nLacks = 0;
    for (std::size_t i = 0; i < keys.size(); ++i)
        for (const char* pszLacks : c_markerLacks)
            if (keys[i] == NSqlite::FoldNoCase(pszLacks))
            {
                ++nLacks;
                break;
            }
    m_nMarkerFields = c_nNoColumn;
    if (nLacks > 0 &&
        std::all_of(keys.end() - static_cast<std::ptrdiff_t>(nLacks), keys.end(), [](const std::string& key) {
            return std::any_of(std::begin(c_markerLacks), std::end(c_markerLacks),
                               [&key](const char* pszLacks) { return key == NSqlite::FoldNoCase(pszLacks); });
        }))
        m_nMarkerFields = keys.size() - nLacks;
    return true;
}

bool CImport::MatchesHeader(const NMldrCsv::TRecord& rec)
{
    const std::size_t nFields = rec.fields.size();
    if (nFields == m_nHeaderFields)
        return true;
    const std::size_t nTyp = m_cols[eColTyp];
    const bool bMarker = nTyp < nFields && rec.fields[nTyp] == "M";
    if (bMarker && nFields == m_nMarkerFields)
        return true;
    // A line split otherwise than its header is read wrongly from the first extra or missing
    // separator on: its texts would land in other columns.
    CString strWhy;
    strWhy.Format("die Zeile hat %zu Felder, die Kopfzeile %zu.", nFields, m_nHeaderFields);
    if (bMarker && nFields < m_nHeaderFields)
    {
        CString strLacks;
        for (std::size_t i = nFields; i < m_nHeaderFields; ++i)
            strLacks.AppendFormat("%s\"%s\"", i == nFields ? "" : ", ", CString(m_header.fields[i]).Trim().GetString());
        strWhy.AppendFormat(" Der Zeile eines Merkers fehlen die Spalten %s; sie darf nur ohne die Spalten "
                            "\"BACnetDescription\", \"Meldertype\" und \"Gerätetyp\" enden, wenn die Kopfzeile mit "
                            "ihnen endet. Füllen Sie die Zeile bis zur letzten Spalte auf.",
                            strLacks.GetString());
    }
    else
        strWhy.AppendFormat(" Trennzeichen ist \"%c\" wie in der Kopfzeile; ein Text, der es enthält, muss in "
                            "Anführungszeichen stehen.",
                            m_pReader->GetSeparator());
    Refuse(rec, strWhy);
    return false;
}

bool CImport::CheckColumns(const TChoices& choices)
{
    // What TakeLine writes with these choices.
    const bool bWrites = choices.bIoName || choices.bIoName2 || choices.bMarker;
    const struct
    {
        EColumn nCol;
        BOOL bChoice;
        const char* pszChoice;
    } needs[] = {
        {eColNutz, choices.bIoName2, "E/A Bezeichnung auf GLT"}, {eColBus, choices.bLocation, "Einbauort / Gruppe"},
        {eColOrt, choices.bLocation, "Einbauort / Gruppe"},      {eColGruppe, choices.bLocation, "Einbauort / Gruppe"},
        {eColDescr, choices.bDescription, "BACnet Description"},
    };
    for (const auto& need : needs)
        if (bWrites && need.bChoice && m_cols[need.nCol] == c_nNoColumn)
        {
            CString strWhy;
            strWhy.Format("der Kopfzeile fehlt die Spalte \"%s\", die mit \"%s\" importiert wird.",
                          c_columns[need.nCol].pszHeading, need.pszChoice);
            Refuse(m_header, strWhy);
            return false;
        }
    return true;
}

const std::string* CImport::Field(const NMldrCsv::TRecord& rec, EColumn nCol) const
{
    const std::size_t nPos = m_cols[nCol];
    return nPos < rec.fields.size() ? &rec.fields[nPos] : nullptr;
}

bool CImport::RefuseText(const NMldrCsv::TRecord& rec, EColumn nCol, const std::string* pText)
{
    if (!pText)
        return false;
    const TColumnDesc& desc = c_columns[nCol];
    CString strWhy;
    if (const std::size_t nPos = NPlat::FindNonCp1252(*pText); nPos != std::string::npos)
    {
        std::size_t nLen = 1;
        NPlat::Utf8Decode(*pText, nPos, nLen);
        strWhy.Format("%s \"%s\" enthält das Zeichen \"%s\", das es in Code-Page 1252 (dem Zeichensatz der "
                      "Zentrale und der Exportdateien) nicht gibt.",
                      desc.pszWhat, pText->c_str(), pText->substr(nPos, nLen).c_str());
    }
    else if (const std::size_t nCtl = FindControlChar(*pText); nCtl != std::string::npos)
    {
        // Shown up to the character: a line break would break the box's text as well.
        const std::string strBefore = pText->substr(0, nCtl);
        const char ch = (*pText)[nCtl];
        if (ch == '\r' || ch == '\n')
            strWhy.Format("%s \"%s...\" (Spalte \"%s\") enthält einen Zeilenumbruch. In den Tabellen der Zentrale, "
                          "den Exporten und den Ausdrucken muss er in einer Zeile stehen.",
                          desc.pszWhat, strBefore.c_str(), desc.pszHeading);
        else
            strWhy.Format("%s \"%s...\" (Spalte \"%s\") enthält das Steuerzeichen 0x%02X.", desc.pszWhat,
                          strBefore.c_str(), desc.pszHeading, static_cast<unsigned char>(ch));
    }
    else
        return false;
    Refuse(rec, strWhy);
    return true;
}

std::size_t CImport::KeyHash(const std::string& snrKey, const std::string& strTyp, long nNr)
{
    const std::size_t h = std::hash<std::string_view>()(snrKey);
    return (h ^ (std::hash<std::string_view>()(strTyp) + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2))) * 31 +
           static_cast<std::size_t>(nNr);
}

std::size_t CImport::FindRow(const std::string& snrKey, const std::string& strTyp, long nNr) const
{
    // The rows of the key's hash in record order: the first whose key it is.
    const std::size_t nHash = KeyHash(snrKey, strTyp, nNr);
    auto it = std::lower_bound(m_keyIndex.begin(), m_keyIndex.end(), std::make_pair(nHash, std::size_t{0}));
    for (; it != m_keyIndex.end() && it->first == nHash; ++it)
    {
        const TRow& row = m_rows[it->second];
        if (row.nNr == nNr && row.strTyp.Str() == strTyp && row.snrKey == snrKey)
            return it->second;
    }
    return TRow::c_nNone;
}

bool CImport::LoadRows()
{
    m_rows.clear();
    m_keyIndex.clear();
    m_modules.clear();
    m_moduleBySnr.clear();
    CDaoRecordset rs(g_pDbManager->GetDatabase());
    rs.Open(dbOpenSnapshot, "SELECT MelderID,MelderSNr,MelderOrt,MelderGruppe FROM MelderS ORDER BY MelderID");
    for (; !rs.IsEOF(); rs.MoveNext())
    {
        TModule mod;
        mod.nId = rs.GetFieldValue(0).ToLong();
        mod.strSnr = NZntrArea::FieldText(rs, 1);
        mod.strOrt = NZntrArea::FieldText(rs, 2);
        mod.strGruppe = NZntrArea::FieldText(rs, 3);
        m_moduleBySnr.emplace(NMldr::SnrKey(mod.strSnr), m_modules.size());
        m_modules.push_back(std::move(mod));
    }
    rs.Open(dbOpenSnapshot, "SELECT COUNT(*) FROM MelderEA");
    const auto nCount = static_cast<std::size_t>(rs.IsEOF() ? 0 : rs.GetFieldValue(0).ToLong());
    m_rows.reserve(nCount);
    m_keyIndex.reserve(nCount);
    // Read as stored (in record order, ordered by the index, each row would be looked up
    // twice), then put in record order.
    rs.Open(dbOpenSnapshot, "SELECT MelderEAID,MelderSnr,Typ,Nr,Bez,EANutz,BACobjectName,BACobjectDesc FROM MelderEA");
    for (; !rs.IsEOF(); rs.MoveNext())
    {
        TRow& row = m_rows.emplace_back();
        row.nId = rs.GetFieldValue(0).ToLong();
        row.strSnr = NZntrArea::FieldText(rs, 1);
        row.strTyp = NZntrArea::FieldText(rs, 2);
        row.nNr = rs.GetFieldValue(3).ToLong();
        row.strBez = NZntrArea::FieldText(rs, 4);
        row.strNutz = NZntrArea::FieldText(rs, 5);
        row.strObjName = NZntrArea::FieldText(rs, 6);
        row.strDescr = NZntrArea::FieldText(rs, 7);
    }
    const auto byId = [](const TRow& a, const TRow& b) { return a.nId < b.nId; };
    if (!std::is_sorted(m_rows.begin(), m_rows.end(), byId))
        std::sort(m_rows.begin(), m_rows.end(), byId);
    for (std::size_t i = 0; i < m_rows.size(); ++i)
    {
        TRow& row = m_rows[i];
        // The rows of a module mostly follow each other.
        if (i == 0 || row.strSnr != m_rows[i - 1].strSnr)
        {
            const auto it = m_moduleBySnr.find(NMldr::SnrKey(row.strSnr));
            row.nModule = it == m_moduleBySnr.end() ? TRow::c_nNone : it->second;
        }
        else
            row.nModule = m_rows[i - 1].nModule;
        row.snrKey = NMldr::SnrKey(row.strSnr);
        m_keyIndex.emplace_back(KeyHash(row.snrKey, row.strTyp.Str(), row.nNr), i);
    }
    // The first row in record order answers a key; rows with the key after it are never found.
    std::sort(m_keyIndex.begin(), m_keyIndex.end());
    for (std::size_t i = 1; i < m_keyIndex.size(); ++i)
        for (std::size_t j = i; j-- > 0 && m_keyIndex[j].first == m_keyIndex[i].first;)
        {
            const TRow& earlier = m_rows[m_keyIndex[j].second];
            TRow& row = m_rows[m_keyIndex[i].second];
            if (earlier.nNr == row.nNr && earlier.strTyp == row.strTyp && earlier.snrKey == row.snrKey)
            {
                row.bFirstOfKey = false;
                break;
            }
        }
    return !m_rows.empty();
}

void CImport::Step(const TChoices& choices)
{
    if (m_nPhase != ePhaseImport)
        return;
    if (!CheckColumns(choices))
    {
        Finish();
        return;
    }
    NMldrCsv::TRecord rec;
    for (int n = 0; n < c_nLinesPerStep; ++n)
    {
        if (!m_strRefusal.IsEmpty() || !m_pReader->Next(rec))
        {
            Finish();
            return;
        }
        if (IsEmptyRecord(rec))
            continue;
        if (m_nLinesRead >= c_nLinesMax)
        {
            CString text;
            text.Format("Die Datei hat mehr als %d Datenzeilen: die Zeilen ab %s wurden nicht gelesen.", c_nLinesMax,
                        LineName(rec.nRow, rec.nLine).GetString());
            ++m_nSkipped;
            m_skipped.push_back(text);
            Finish();
            return;
        }
        ++m_nLinesRead;
        ReadLine(rec, choices);
    }
}

void CImport::Skip(const NMldrCsv::TRecord& rec, const CString& strWhy)
{
    ++m_nSkipped;
    if (m_skipped.size() < c_nSkippedShown)
        m_skipped.push_back(LineName(rec.nRow, rec.nLine) + ": " + strWhy);
}

void CImport::Refuse(const NMldrCsv::TRecord& rec, const CString& strWhy)
{
    if (m_strRefusal.IsEmpty())
        m_strRefusal = LineName(rec.nRow, rec.nLine) + ": " + strWhy;
}

void CImport::ReadLine(const NMldrCsv::TRecord& rec, const TChoices& choices)
{
    CString strWhy;
    if (rec.bOpenQuote)
    {
        Skip(rec, "ein Anführungszeichen ist nicht geschlossen, der Rest der Datei wurde nicht gelesen");
        return;
    }
    if (rec.nLength > static_cast<std::size_t>(c_nLineMax))
    {
        strWhy.Format("länger als %d Zeichen", c_nLineMax);
        Skip(rec, strWhy);
        return;
    }
    if (!MatchesHeader(rec))
        return;
    // The columns every import reads are never those a marker's line may lack.
    const std::string& strFileSnr = *Field(rec, eColSnr);
    const std::string& strTyp = *Field(rec, eColTyp);
    const std::string& strNr = *Field(rec, eColNr);
    // "D0012345" as the export writes it (the "D" may be missing); empty for a marker.
    const CString strSnr((!strFileSnr.empty() && (strFileSnr.front() == 'D' || strFileSnr.front() == 'd'))
                             ? strFileSnr.substr(1)
                             : strFileSnr);
    long nNr = 0;
    if (!strFileSnr.empty() && !NMldr::IsValidSnr(strSnr))
    {
        Skip(rec, "die Seriennummer \"" + CString(strFileSnr) + "\" ist ungültig (" + NMldr::SnrRangeText() + ")");
        return;
    }
    if (!ParseNumber(strNr, nNr, false))
    {
        Skip(rec, Formatted("die E/A-Nr. \"%s\" ist keine Zahl", CString(strNr)));
        return;
    }
    // The export lists a module's rows in record order: the row after the last one found is
    // tried first.
    const std::string snrKey = NMldr::SnrKey(strSnr);
    std::size_t nFound = m_nNextRow;
    if (nFound >= m_rows.size() || !m_rows[nFound].bFirstOfKey || m_rows[nFound].nNr != nNr ||
        m_rows[nFound].strTyp.Str() != strTyp || m_rows[nFound].snrKey != snrKey)
    {
        nFound = FindRow(snrKey, strTyp, nNr);
        if (nFound == TRow::c_nNone)
        {
            CString strKey;
            strKey.Format("D%07ld %s%02ld", NMldr::SnrNumber(strSnr), strTyp.c_str(), nNr);
            Skip(rec, Formatted("das Projekt hat keinen Ein-/Ausgang oder Merker %s", strKey));
            return;
        }
    }
    m_nNextRow = nFound + 1;
    TRow& row = m_rows[nFound];
    if (row.nRow != 0)
    {
        strWhy.Format("%s stand schon in %s", RowText(nFound).GetString(), LineName(row.nRow, row.nLine).GetString());
        Skip(rec, strWhy);
        return;
    }
    if (!TakeLine(rec, choices, nFound, strWhy))
    {
        if (m_strRefusal.IsEmpty())
            Skip(rec, strWhy);
        return;
    }
    row.nRow = rec.nRow;
    row.nLine = rec.nLine;
}

bool CImport::TakeLine(const NMldrCsv::TRecord& rec, const TChoices& choices, std::size_t nRow, CString& strWhy)
{
    const TRow& row = m_rows[nRow];
    const bool bMarker = row.strTyp == "M";
    // The field's text when the line has the field and the text differs from the stored one: a
    // field the line does not have changes nothing.
    const auto changed = [this, &rec](EColumn nCol, const CString& strStored) -> const std::string* {
        const std::string* pText = Field(rec, nCol);
        return pText && *pText != strStored.Str() ? pText : nullptr;
    };
    // A stored text fits its field: only a changed one can be too long.
    const auto tooLong = [&strWhy](const std::string* pText, EColumn nCol) {
        if (!pText || NPlat::Utf8Length(*pText) <= static_cast<std::size_t>(c_nTextMax))
            return false;
        strWhy.Format("%s länger als %d Zeichen", c_columns[nCol].pszWhat, c_nTextMax);
        return true;
    };
    const auto text = [](const std::string* pText) { return pText ? std::optional<CString>(*pText) : std::nullopt; };
    // A text to be written that the central unit's code page cannot hold, or that would not
    // stay on one line, refuses the import.
    const auto refused = [this, &rec](const std::string* pText, EColumn nCol) { return RefuseText(rec, nCol, pText); };

    if ((bMarker && !choices.bMarker) || (!choices.bIoName && !choices.bIoName2 && !choices.bMarker))
    {
        ++(bMarker ? m_nMarkers : row.strTyp == "E" ? m_nInputs : m_nOutputs);
        return true;
    }
    TChange change;
    // The blanks around an identifier are no part of it.
    const std::string* pBez = Field(rec, eColBez);
    const CString strFileBez = pBez ? NMldr::IoName(*pBez) : row.strBez;
    if ((choices.bIoName || choices.bMarker) && strFileBez != row.strBez)
    {
        CString strBez = strFileBez;
        if (strBez.IsEmpty())
        {
            strWhy = "die E/A-Kennung ist leer";
            return false;
        }
        if (refused(pBez, eColBez))
            return false;
        if (strBez.Str().size() > static_cast<std::size_t>(c_nIoNameMax) && strBez.GetLength() > c_nIoNameMax)
        {
            CString text;
            text.Format("E/A Name %s hat mehr wie 49 Zeichen !", strBez.GetString());
            AfxMessageBox(text, MB_OK);
            strBez = NMldr::IoName(strBez.Left(c_nIoNameMax));
        }
        // A word of the link language refuses the import: the links would read the word.
        if (const CString strRefusal = NMldr::IoNameRefusal(strBez); !strRefusal.IsEmpty())
        {
            Refuse(rec, strRefusal);
            return false;
        }
        if (strBez != row.strBez)
            change.bez = std::move(strBez);
    }
    const std::string* pNutz = choices.bIoName2 ? changed(eColNutz, row.strNutz) : nullptr;
    // The list shows the identifier for a name shorter than 2 characters: that is no change.
    const std::string& strObjName = row.strObjName.Str();
    const bool bNoObjName = strObjName.size() < 2 || (strObjName.size() <= 4 && NPlat::Utf8Length(strObjName) < 2);
    const std::string* pObjName = changed(eColObjName, bNoObjName ? row.strBez : row.strObjName);
    const std::string* pDescr = choices.bDescription ? changed(eColDescr, row.strDescr) : nullptr;
    // The export writes no description for a marker: an empty field in its line (a spreadsheet
    // fills every line to the header's width) is no text given.
    if (bMarker && pDescr && pDescr->empty())
        pDescr = nullptr;
    if (refused(pNutz, eColNutz) || refused(pObjName, eColObjName) || refused(pDescr, eColDescr))
        return false;
    if (tooLong(pNutz, eColNutz) || tooLong(pObjName, eColObjName) || tooLong(pDescr, eColDescr))
        return false;
    change.nutz = text(pNutz);
    change.objName = text(pObjName);
    change.descr = text(pDescr);

    // The module's location and group, for a line of a module on the bus.
    long nBus = 0;
    const std::string* pBus = Field(rec, eColBus);
    if (choices.bLocation && pBus && ParseNumber(*pBus, nBus, false) && nBus >= 1 && nBus <= 999 &&
        row.nModule != TRow::c_nNone)
    {
        const TModule& mod = m_modules[row.nModule];
        const std::string* pOrt = changed(eColOrt, mod.strOrt);
        const std::string* pGruppe = changed(eColGruppe, mod.strGruppe);
        if (refused(pOrt, eColOrt) || refused(pGruppe, eColGruppe) || tooLong(pOrt, eColOrt) ||
            tooLong(pGruppe, eColGruppe))
            return false;
        // A text of one character or none leaves the stored one; the last line of a module wins.
        if (pOrt && NPlat::Utf8Length(*pOrt) > 1)
            m_moduleChanges[row.nModule].ort = text(pOrt);
        if (pGruppe && NPlat::Utf8Length(*pGruppe) > 1)
            m_moduleChanges[row.nModule].gruppe = text(pGruppe);
    }

    ++(bMarker ? m_nMarkers : row.strTyp == "E" ? m_nInputs : m_nOutputs);
    ++m_nImported;
    if (change.bez || change.nutz || change.objName || change.descr)
        m_changes.emplace_back(nRow, std::move(change));
    return true;
}

CString CImport::RowText(std::size_t nRow) const
{
    const TRow& row = m_rows[nRow];
    CString text;
    if (row.strTyp == "M")
        text.Format("der Merker %02ld", static_cast<long>(row.nNr));
    else
        text.Format("der Ein-/Ausgang D%s %s%02ld", row.strSnr.GetString(), row.strTyp.GetString(),
                    static_cast<long>(row.nNr));
    return text;
}

CString CImport::GetProgressText() const
{
    const int nRows = std::max(GetIoCount(), 1);
    const int nPercent = std::min(m_nLinesRead * 100 / nRows + 1, 100);
    CString text;
    text.Format("Fortschritt  %3d %%\n\n\n%04d  Zeilen\n\n%04d  Eingänge\n%04d  Ausgänge\n%04d  Merker\n\n%d "
                "importiert !",
                nPercent, m_nLinesRead, m_nInputs, m_nOutputs, m_nMarkers, m_nImported);
    return text;
}

void CImport::Close()
{
    m_nPhase = ePhaseIdle;
    m_pReader.reset();
    m_text.clear();
    m_text.shrink_to_fit();
}

} // namespace NMldrImport
