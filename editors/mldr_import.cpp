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

// A whole decimal number; false for any other text (an empty one gives 0 where allowed).
bool ParseNumber(const std::string& text, long& nValue, bool bEmptyIsZero)
{
    if (text.empty())
    {
        nValue = 0;
        return bEmptyIsZero;
    }
    if (text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
        return false;
    nValue = std::strtol(text.c_str(), nullptr, 10);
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

// The line, from 1, of the byte at nPos: CR LF, LF and CR alone end a line, as the reader has it.
std::size_t LineOf(std::string_view bytes, std::size_t nPos)
{
    std::size_t nLine = 1;
    for (std::size_t i = 0; i < nPos && i < bytes.size(); ++i)
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')))
            ++nLine;
    return nLine;
}

// The offset of the first well-formed UTF-8 sequence of more than one byte, npos when none.
std::size_t FindUtf8Sequence(std::string_view bytes)
{
    for (std::size_t pos = 0; pos < bytes.size(); ++pos)
        if (static_cast<unsigned char>(bytes[pos]) >= 0x80)
        {
            std::size_t nLen = 1;
            NPlat::Utf8Decode(bytes, pos, nLen);
            if (nLen > 1)
                return pos;
        }
    return std::string_view::npos;
}

// A line of separators only, as a spreadsheet writes an empty row.
bool IsEmptyRecord(const NMldrCsv::TRecord& rec)
{
    return !rec.bOpenQuote &&
           std::all_of(rec.fields.begin(), rec.fields.end(), [](const std::string& field) { return field.empty(); });
}

} // namespace

CImport::CImport() = default;
CImport::~CImport() = default;

bool CImport::Start(const CString& strPath)
{
    if (m_nPhase != ePhaseIdle || !g_pDbManager)
        return false;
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
        Box(Formatted("Die erste Zeile der Datei %s ist nicht die Kopfzeile eines E/A-Exports: ", strPath) + strWhy +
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
    m_moduleChanges.clear();
    m_nLinesRead = m_nInputs = m_nOutputs = m_nMarkers = m_nImported = m_nModulesUpdated = m_nSkipped = 0;
    m_skipped.clear();
    m_strRefusal.Empty();
    m_nPhase = ePhaseImport;
    return true;
}

bool CImport::Decode(std::string bytes, CString& strWhy)
{
    // A file that says it is UTF-8 is read so, and so is one that is UTF-8 throughout (a
    // spreadsheet writes it without the mark); one without a UTF-8 sequence as code page 1252,
    // whose umlauts are never one. A file with both would be read wrongly either way: its
    // umlauts garbled as two characters each, or its stray byte as a character it is not.
    const std::string_view bom = "\xEF\xBB\xBF";
    const bool bMark = bytes.compare(0, bom.size(), bom) == 0;
    const std::size_t nStray = NPlat::FindNonUtf8(bytes);
    const std::size_t nUtf8 = bMark ? 0 : FindUtf8Sequence(bytes);
    if (nStray == std::string::npos || nUtf8 == std::string::npos)
    {
        if (bMark)
            bytes.erase(0, bom.size());
        m_text = nStray == std::string::npos ? std::move(bytes) : NPlat::Cp1252ToUtf8(bytes);
        return true;
    }
    const std::size_t nStrayLine = LineOf(bytes, nStray);
    if (bMark)
        strWhy.Format("ist als UTF-8 gekennzeichnet, enthält aber in Zeile %zu das Byte 0x%02X, das kein UTF-8 ist.",
                      nStrayLine, static_cast<unsigned char>(bytes[nStray]));
    else
        strWhy.Format("enthält UTF-8-Zeichen (zuerst in Zeile %zu) und in Zeile %zu das Byte 0x%02X, das kein UTF-8 "
                      "ist: sie ist weder ganz in UTF-8 noch ganz in Code-Page 1252 geschrieben. Speichern Sie sie "
                      "in einer der beiden Kodierungen.",
                      LineOf(bytes, nUtf8), nStrayLine, static_cast<unsigned char>(bytes[nStray]));
    return false;
}

bool CImport::ReadHeader(CString& strWhy)
{
    NMldrCsv::TRecord rec;
    do
        if (!m_pReader->Next(rec))
        {
            strWhy = "sie hat keine Spalten.";
            return false;
        }
    while (IsEmptyRecord(rec));
    m_nHeaderLine = rec.nLine;
    m_nHeaderFields = rec.fields.size();
    std::vector<CString> headings;
    for (const std::string& field : rec.fields)
        headings.push_back(CString(field).Trim());
    CString strMissing;
    for (int nCol = 0; nCol < eColCount; ++nCol)
    {
        const TColumnDesc& desc = c_columns[nCol];
        std::size_t& nPos = m_cols[nCol];
        nPos = c_nNoColumn;
        for (std::size_t i = 0; i < headings.size(); ++i)
        {
            if (headings[i] != desc.pszHeading)
                continue;
            if (nPos != c_nNoColumn)
            {
                strWhy.Format("die Spalte \"%s\" steht zweimal darin (Spalten %zu und %zu).", desc.pszHeading, nPos + 1,
                              i + 1);
                return false;
            }
            nPos = i;
        }
        for (std::size_t i = 0; nPos == c_nNoColumn && desc.pszPart && i < headings.size(); ++i)
            if (headings[i].Find(desc.pszPart) >= 0)
                nPos = i;
        if (nPos == c_nNoColumn && desc.bAlways)
            strMissing.AppendFormat("%s\"%s\"", strMissing.IsEmpty() ? "" : ", ", desc.pszHeading);
    }
    if (strMissing.IsEmpty())
        return true;
    strWhy = (strMissing.Find(',') >= 0 ? "es fehlen die Spalten " : "es fehlt die Spalte ") + strMissing + ".";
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
            Refuse(m_nHeaderLine, strWhy);
            return false;
        }
    return true;
}

const std::string* CImport::Field(const NMldrCsv::TRecord& rec, EColumn nCol) const
{
    const std::size_t nPos = m_cols[nCol];
    return nPos < rec.fields.size() ? &rec.fields[nPos] : nullptr;
}

bool CImport::RefuseText(std::size_t nLine, EColumn nCol, const std::string* pText)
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
    Refuse(nLine, strWhy);
    return true;
}

std::string CImport::Key(const CString& strSnr, const std::string& strTyp, long nNr)
{
    // The number's bytes, the kind and the serial as modules compare (NMldr::SnrKey).
    const auto nNumber = static_cast<std::int32_t>(nNr);
    std::string key(sizeof nNumber, '\0');
    std::memcpy(key.data(), &nNumber, sizeof nNumber);
    return key + strTyp + '\0' + NMldr::SnrKey(strSnr);
}

bool CImport::LoadRows()
{
    m_rowByKey.reserve(1024);
    m_rows.clear();
    m_rowByKey.clear();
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
    rs.Open(dbOpenSnapshot, "SELECT MelderEAID,MelderSnr,Typ,Nr,Bez,EANutz,BACobjectName,BACobjectDesc FROM MelderEA "
                            "ORDER BY MelderEAID");
    for (; !rs.IsEOF(); rs.MoveNext())
    {
        TRow row;
        row.nId = rs.GetFieldValue(0).ToLong();
        row.strSnr = NZntrArea::FieldText(rs, 1);
        row.strTyp = NZntrArea::FieldText(rs, 2);
        row.nNr = rs.GetFieldValue(3).ToLong();
        row.strBez = NZntrArea::FieldText(rs, 4);
        row.strNutz = NZntrArea::FieldText(rs, 5);
        row.strObjName = NZntrArea::FieldText(rs, 6);
        row.strDescr = NZntrArea::FieldText(rs, 7);
        // The rows of a module mostly follow each other.
        if (m_rows.empty() || row.strSnr != m_rows.back().strSnr)
        {
            const auto it = m_moduleBySnr.find(NMldr::SnrKey(row.strSnr));
            row.nModule = it == m_moduleBySnr.end() ? TRow::c_nNone : it->second;
        }
        else
            row.nModule = m_rows.back().nModule;
        // The first row in record order answers a key.
        m_rowByKey.emplace(Key(row.strSnr, row.strTyp.Str(), row.nNr), m_rows.size());
        m_rows.push_back(std::move(row));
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
            text.Format("Die Datei hat mehr als %d Datenzeilen: die Zeilen ab Zeile %zu wurden nicht gelesen.",
                        c_nLinesMax, rec.nLine);
            ++m_nSkipped;
            m_skipped.push_back(text);
            Finish();
            return;
        }
        ++m_nLinesRead;
        ReadLine(rec, choices);
    }
}

void CImport::Skip(std::size_t nLine, const CString& strWhy)
{
    ++m_nSkipped;
    if (m_skipped.size() < c_nSkippedShown)
    {
        CString text;
        text.Format("Zeile %zu: %s", nLine, strWhy.GetString());
        m_skipped.push_back(text);
    }
}

void CImport::Refuse(std::size_t nLine, const CString& strWhy)
{
    if (m_strRefusal.IsEmpty())
        m_strRefusal.Format("Zeile %zu: %s", nLine, strWhy.GetString());
}

void CImport::ReadLine(const NMldrCsv::TRecord& rec, const TChoices& choices)
{
    CString strWhy;
    if (rec.bOpenQuote)
    {
        Skip(rec.nLine, "ein Anführungszeichen ist nicht geschlossen, der Rest der Datei wurde nicht gelesen");
        return;
    }
    if (rec.nLength > static_cast<std::size_t>(c_nLineMax))
    {
        strWhy.Format("länger als %d Zeichen", c_nLineMax);
        Skip(rec.nLine, strWhy);
        return;
    }
    const std::vector<std::string>& f = rec.fields;
    // A line split otherwise than its header is read wrongly from the first extra or missing
    // separator on: its texts would land in other columns. The export writes a marker's line
    // without the module's last three columns.
    const std::string* pTyp = Field(rec, eColTyp);
    const bool bMarkerLine = pTyp && *pTyp == "M" && f.size() + c_nMarkerFieldsLess == m_nHeaderFields;
    if (f.size() != m_nHeaderFields && !bMarkerLine)
    {
        strWhy.Format("die Zeile hat %zu Felder, die Kopfzeile %zu. Trennzeichen ist \"%c\" wie in der Kopfzeile; "
                      "ein Text, der es enthält, muss in Anführungszeichen stehen.",
                      f.size(), m_nHeaderFields, m_pReader->GetSeparator());
        Refuse(rec.nLine, strWhy);
        return;
    }
    const std::string* pSnr = Field(rec, eColSnr);
    const std::string* pNr = Field(rec, eColNr);
    if (!pSnr || !pTyp || !pNr)
    {
        strWhy.Format("zu wenige Felder (%zu)", f.size());
        Skip(rec.nLine, strWhy);
        return;
    }
    // "D0012345" as the export writes it (the "D" may be missing); empty for a marker.
    const CString strSnr((!pSnr->empty() && (pSnr->front() == 'D' || pSnr->front() == 'd')) ? pSnr->substr(1) : *pSnr);
    long nNr = 0;
    if (!pSnr->empty() && !NMldr::IsValidSnr(strSnr))
    {
        Skip(rec.nLine, "die Seriennummer \"" + CString(*pSnr) + "\" ist ungültig (" + NMldr::SnrRangeText() + ")");
        return;
    }
    if (!ParseNumber(*pNr, nNr, false))
    {
        Skip(rec.nLine, Formatted("die E/A-Nr. \"%s\" ist keine Zahl", CString(*pNr)));
        return;
    }
    const auto it = m_rowByKey.find(Key(strSnr, *pTyp, nNr));
    if (it == m_rowByKey.end())
    {
        CString strKey;
        strKey.Format("D%07ld %s%02ld", NMldr::SnrNumber(strSnr), pTyp->c_str(), nNr);
        Skip(rec.nLine, Formatted("das Projekt hat keinen Ein-/Ausgang oder Merker %s", strKey));
        return;
    }
    TRow& row = m_rows[it->second];
    if (row.nLine != 0)
    {
        strWhy.Format("%s stand schon in Zeile %zu", RowText(it->second).GetString(), row.nLine);
        Skip(rec.nLine, strWhy);
        return;
    }
    if (!TakeLine(rec, choices, it->second, strWhy))
    {
        if (m_strRefusal.IsEmpty())
            Skip(rec.nLine, strWhy);
        return;
    }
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
    const auto refused = [this, &rec](const std::string* pText, EColumn nCol) {
        return RefuseText(rec.nLine, nCol, pText);
    };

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
        if (strBez.GetLength() > c_nIoNameMax)
        {
            CString text;
            text.Format("E/A Name %s hat mehr wie 49 Zeichen !", strBez.GetString());
            AfxMessageBox(text, MB_OK);
            strBez = NMldr::IoName(strBez.Left(c_nIoNameMax));
        }
        // A word of the link language refuses the import: the links would read the word.
        if (const CString strRefusal = NMldr::IoNameRefusal(strBez); !strRefusal.IsEmpty())
        {
            Refuse(rec.nLine, strRefusal);
            return false;
        }
        if (strBez != row.strBez)
            change.bez = std::move(strBez);
    }
    const std::string* pNutz = choices.bIoName2 ? changed(eColNutz, row.strNutz) : nullptr;
    // The list shows the identifier for a name shorter than 2 characters: that is no change.
    const std::string* pObjName = changed(eColObjName, row.strObjName.GetLength() < 2 ? row.strBez : row.strObjName);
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
        m_changes[nRow] = std::move(change);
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
