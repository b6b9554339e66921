// Reading the import file: the file and the project's rows, the header, one line after the
// other into the changes they make.
#include "editors/mldr_import.h"

#include "editors/mldr_csv.h"
#include "editors/zntr_area.h"
#include "framework/dbmanager.h"
#include "framework/files.h"
#include "framework/text_encoding.h"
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
#include <initializer_list>
#include <unordered_set>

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
    {"MelderID", nullptr, "die MelderID", false},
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

// The texts of the project whose bytes in code page 1252 hold such a sequence (a text that
// was taken from a garbled file once): its own export writes them, and they are no sign of
// UTF-8 in that file.
std::unordered_set<std::string> ProjectTextsLikeUtf8()
{
    std::unordered_set<std::string> texts;
    CDaoRecordset rs(g_pDbManager->GetDatabase());
    for (const char* pszSql : {"SELECT Bez,EANutz,BACobjectName,BACobjectDesc FROM MelderEA",
                               "SELECT MelderOrt,MelderGruppe,MelderTyp,MelderDevType FROM MelderS"})
        for (rs.Open(dbOpenSnapshot, pszSql); !rs.IsEOF(); rs.MoveNext())
            for (short i = 0; i < rs.GetFieldCount(); ++i)
            {
                if (std::string bytes = NPlat::Utf8ToCp1252(NZntrArea::FieldText(rs, i).Str());
                    NLib::HoldsUtf8Sign(bytes))
                    texts.insert(std::move(bytes));
            }
    return texts;
}

// Whether the bytes are UTF-16, as "Unicode-Text" of a spreadsheet: with its mark, or with a
// zero byte beside most characters, all on even or all on odd offsets (as the Latin letters
// are written). A stray zero byte in a text is no such pattern.
bool IsUtf16(std::string_view bytes)
{
    if (bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF')))
        return true;
    if (bytes.size() % 2 != 0)
        return false;
    std::size_t nZeros[2] = {0, 0};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\0')
            ++nZeros[i % 2];
    return (nZeros[0] == 0) != (nZeros[1] == 0) && (nZeros[0] + nZeros[1]) * 4 > bytes.size();
}

// A line of blanks and separators only, as a spreadsheet writes an empty row (a line of blanks
// as some editors leave it at the end).
bool IsEmptyRecord(const NMldrCsv::TRecord& rec)
{
    return !rec.bOpenQuote && std::all_of(rec.fields.begin(), rec.fields.end(), [](const std::string& field) {
        return field.find_first_not_of(" \t") == std::string::npos;
    });
}

// A key field (serial number, number, bus position) without the blanks around it.
std::string_view KeyText(const std::string& field)
{
    const std::size_t nFirst = field.find_first_not_of(" \t");
    if (nFirst == std::string::npos)
        return {};
    return std::string_view(field).substr(nFirst, field.find_last_not_of(" \t") + 1 - nFirst);
}

// The kind letter as stored ("E", "A", "M"), without blanks, in capitals.
std::string KindText(const std::string& field)
{
    std::string strKind(KeyText(field));
    if (strKind.size() == 1 && strKind[0] >= 'a' && strKind[0] <= 'z')
        strKind[0] = static_cast<char>(strKind[0] - 'a' + 'A');
    return strKind;
}

// The line ends a field holds (CR LF counts once).
std::size_t LineEnds(const std::string& field)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < field.size(); ++i)
        if (field[i] == '\n' || (field[i] == '\r' && (i + 1 >= field.size() || field[i + 1] != '\n')))
            ++n;
    return n;
}

// What to do about a quote that takes in lines.
constexpr const char* c_pszDittoAdvice =
    "Schreiben Sie statt des Anführungszeichens den Wert aus; soll es im Feld stehen, schreiben Sie \"\"\"\" (das "
    "Feld in Anführungszeichen, das Zeichen darin doppelt).";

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
    // A FIFO, a device or a folder is not read; no more is read than an import takes.
    std::string bytes;
    NPlat::EFileFault fault = NPlat::EFileFault::eNone;
    if (!NLib::ReadWholeFile(strPath.GetString(), static_cast<std::size_t>(c_nFileMax), bytes, fault))
    {
        Box(fault == NPlat::EFileFault::eTooLarge
                ? Formatted("Die Datei %s ist größer als 64 MB und wird nicht importiert.", strPath)
                : NPlat::FileFaultText(strPath, fault, false));
        return false;
    }
    if (IsUtf16(bytes))
    {
        Box(Formatted("Die Datei %s ist in UTF-16 (Unicode-Text) gespeichert und wird nicht importiert. Der Import "
                      "liest Code-Page 1252 und UTF-8: speichern Sie die Datei als \"CSV (Trennzeichen-getrennt)\" "
                      "oder als \"CSV UTF-8\".",
                      strPath));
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
    if (const std::size_t nZero = bytes.find('\0'); nZero != std::string::npos)
    {
        CString strText;
        strText.Format("Die Datei %s ist keine Textdatei und wird nicht importiert: Zeile %zu enthält das Byte 0x00.",
                       strPath.GetString(),
                       static_cast<std::size_t>(std::count(bytes.begin(), bytes.begin() + nZero, '\n')) + 1);
        Box(strText);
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
    m_byNumber.clear();
    m_strStale.Empty();
    m_strRefusal.Empty();
    m_nPhase = ePhaseImport;
    return true;
}

bool CImport::Decode(std::string bytes, CString& strWhy)
{
    // The fields of the file's lines, and the headings of the first line that is not blanks and
    // separators only.
    std::vector<std::string> headings;
    NLib::TFileReading reading;
    reading.pieces = [&headings](std::string_view text, const auto& visit) {
        NMldrCsv::CReader reader(text);
        NMldrCsv::TRecord rec;
        headings.clear();
        while (reader.Next(rec))
        {
            const bool bHeading =
                headings.empty() && std::any_of(rec.fields.begin(), rec.fields.end(), [](const auto& f) {
                    return f.find_first_not_of(" \t") != std::string::npos;
                });
            if (bHeading)
                headings = rec.fields;
            for (std::size_t i = 0; i < rec.fields.size(); ++i)
                visit(rec.fields[i], NLib::TFilePlace{rec.nRow, rec.nLine, i, bHeading});
        }
    };
    reading.name = [&headings](const NLib::TFilePlace& place) {
        CString strPlace = LineName(place.nRow, place.nLine);
        if (!place.bHeading && place.nField < headings.size())
            strPlace.AppendFormat(", Spalte \"%s\"",
                                  CString(NLib::ReadBothEncodings(headings[place.nField])).Trim().GetString());
        else
            strPlace.AppendFormat(", Spalte %zu", place.nField + 1);
        return strPlace;
    };
    reading.ownTexts = ProjectTextsLikeUtf8;
    return NLib::DecodeWholeFile(std::move(bytes), reading, m_encoding, m_text, strWhy);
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

bool CImport::HasHeaderFields(const std::vector<std::string>& fields) const
{
    if (fields.size() == m_nHeaderFields)
        return true;
    const std::size_t nTyp = m_cols[eColTyp];
    return fields.size() == m_nMarkerFields && nTyp < fields.size() && KindText(fields[nTyp]) == "M";
}

bool CImport::ReadsAsDataLine(std::string_view line, std::size_t& nKeysAt) const
{
    const char cSep = m_pReader->GetSeparator();
    std::vector<std::string> fields;
    std::vector<std::size_t> starts;
    for (std::size_t n = 0, e = 0; e != std::string_view::npos; n = e + 1)
    {
        starts.push_back(n);
        fields.emplace_back(line.substr(n, (e = line.find(cSep, n)) - n));
    }
    if (!HasHeaderFields(fields))
        return false;
    const std::string strKind = KindText(fields[m_cols[eColTyp]]);
    std::string_view strSnr = KeyText(fields[m_cols[eColSnr]]);
    if (!strSnr.empty() && (strSnr.front() == 'D' || strSnr.front() == 'd'))
        strSnr.remove_prefix(1);
    long nNr = 0;
    nKeysAt = starts[std::min({m_cols[eColSnr], m_cols[eColTyp], m_cols[eColNr]})];
    return (strKind == "E" || strKind == "A" || strKind == "M") &&
           ParseNumber(KeyText(fields[m_cols[eColNr]]), nNr, false) &&
           (strSnr.empty() ? strKind == "M" : NMldr::IsValidSnr(CString(std::string(strSnr))));
}

bool CImport::RefuseMergedLines(const NMldrCsv::TRecord& rec)
{
    if (rec.nEndLine == rec.nLine)
        return false;
    // A key field never holds a line end: a quote typed there as a ditto mark took in the text
    // up to the next quote, whatever the lines it took read as.
    std::size_t nField = c_nNoColumn, nLines = 0; // the field that holds the line end, its last line
    const char* pszHolds = "; die Spalte hält keinen Zeilenumbruch";
    for (const EColumn nCol : {eColSnr, eColTyp, eColNr, eColBus})
        if (m_cols[nCol] < rec.fields.size() && LineEnds(rec.fields[m_cols[nCol]]) > 0)
            nField = std::min(nField, m_cols[nCol]);
    if (nField != c_nNoColumn)
        for (std::size_t n = 0; n <= nField; ++n)
            nLines += LineEnds(rec.fields[n]);
    else
    {
        // The record's lines in the text: every one after the first begins inside a quoted field.
        const std::string_view text = std::string_view(m_text).substr(rec.nStart, rec.nLength);
        std::size_t nSwallowed = 0; // the first of them that reads as a data line, from the record's line
        std::size_t nAt = 0;
        for (std::size_t nLine = 0; nAt < text.size() && nSwallowed == 0; ++nLine)
        {
            const std::size_t nEnd = std::min(text.find_first_of("\r\n", nAt), text.size());
            const std::string_view line = text.substr(nAt, nEnd - nAt);
            // The line's data taken in: its keys inside the quoted text, which closes at the
            // first quote not doubled (or not in this line).
            std::size_t nKeysAt = 0;
            if (nLine > 0 && ReadsAsDataLine(line, nKeysAt))
            {
                std::size_t nClose = 0;
                while ((nClose = line.find('"', nClose)) != std::string_view::npos && nClose + 1 < line.size() &&
                       line[nClose + 1] == '"')
                    nClose += 2;
                if (nClose == std::string_view::npos || nKeysAt < nClose)
                    nSwallowed = nLine;
            }
            nAt = nEnd + (text.compare(nEnd, 2, "\r\n") == 0 ? 2 : 1);
        }
        if (nSwallowed == 0)
            return false;
        // The field that holds the line end before it.
        for (nField = 0; nField < rec.fields.size(); ++nField)
            if ((nLines += LineEnds(rec.fields[nField])) >= nSwallowed)
                break;
        pszHolds = " und die Felder ganzer Zeilen enthält";
    }
    CString strWhy;
    strWhy.Format("in Spalte %s öffnet ein Anführungszeichen einen Text, der erst in Zeile %zu des Texteditors "
                  "endet%s; so gelesen, gingen Zeilen verloren. %s",
                  ColumnName(nField).GetString(), rec.nLine + nLines, pszHolds, c_pszDittoAdvice);
    Refuse(rec, strWhy);
    return true;
}

CString CImport::ColumnName(std::size_t nField) const
{
    CString text;
    if (nField < m_header.fields.size())
        text.Format("\"%s\"", CString(m_header.fields[nField]).Trim().GetString());
    else
        text.Format("%zu", nField + 1);
    return text;
}

bool CImport::MatchesHeader(const NMldrCsv::TRecord& rec)
{
    if (HasHeaderFields(rec.fields))
        return true;
    const std::size_t nFields = rec.fields.size();
    const std::size_t nTyp = m_cols[eColTyp];
    const bool bMarker = nTyp < nFields && KindText(rec.fields[nTyp]) == "M";
    // A line split otherwise than its header is read wrongly from the first extra or missing
    // separator on: its texts would land in other columns.
    CString strWhy;
    strWhy.Format("die Zeile hat %zu Felder, die Kopfzeile %zu.", nFields, m_nHeaderFields);
    // A marker's line as the export writes it ends with the group: padded it is read. Of any
    // other length it has a separator too many or too few, as a line of a module would.
    const std::size_t nGruppe = m_cols[eColGruppe];
    std::size_t nQuoted = 0;
    while (nQuoted < nFields && LineEnds(rec.fields[nQuoted]) == 0)
        ++nQuoted;
    if (nQuoted < nFields)
    {
        // A quote typed as a ditto mark takes in the text up to the next quote.
        strWhy.AppendFormat(" In Spalte %s öffnet ein Anführungszeichen einen Text, der erst in Zeile %zu des "
                            "Texteditors endet. %s",
                            ColumnName(nQuoted).GetString(), rec.nLine + LineEnds(rec.fields[nQuoted]),
                            c_pszDittoAdvice);
    }
    else if (bMarker && nGruppe != c_nNoColumn && nFields == nGruppe + 1 && nFields < m_nHeaderFields)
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
        const std::string strChar = pText->substr(nPos, nLen);
        strWhy.Format("%s \"%s\" enthält das Zeichen \"%s\", das es in Code-Page 1252 (dem Zeichensatz der "
                      "Zentrale und der Exportdateien) nicht gibt.",
                      desc.pszWhat, pText->c_str(), strChar.c_str());
        if (m_encoding != NLib::EFileEncoding::eCp1252 && strChar == "\uFFFD")
            // What a program writes for a character it could not read, mostly a file of code
            // page 1252 opened as UTF-8: the character is lost in this file.
            strWhy.AppendFormat(" Ein Programm hat es für ein Zeichen geschrieben, das es nicht lesen konnte, meist "
                                "beim Öffnen einer Datei in Code-Page 1252 als UTF-8; das Zeichen ist in dieser Datei "
                                "verloren. Geben Sie den Text neu ein, oder öffnen Sie die ursprüngliche Datei im "
                                "Zeichensatz Westeuropäisch (Windows-1252).");
        // A letter of code page 1252 before symbols may read as such a character ("Ü€" as "܀").
        else if (m_encoding == NLib::EFileEncoding::eUtf8 && nLen > 1 && NLib::IsCp1252Text(strChar))
            strWhy.AppendFormat(" Die Datei ist durchgehend gültiges UTF-8 und wurde so gelesen; in Code-Page 1252 "
                                "gelesen stünde dort \"%s\". Ist die Datei in Code-Page 1252 geschrieben, öffnen "
                                "Sie sie im Zeichensatz Westeuropäisch (Windows-1252) und speichern Sie sie als "
                                "UTF-8; sonst geben Sie den Text ohne das Zeichen neu ein.",
                                NPlat::Cp1252ToUtf8(strChar).c_str());
    }
    else if (const std::size_t nCtl = NMldr::FindControlChar(*pText); nCtl != std::string::npos)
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
    m_names = NMldr::CIoFinder();
    m_names.Reserve(m_rows.size());
    for (std::size_t i = 0; i < m_rows.size(); ++i)
    {
        TRow& row = m_rows[i];
        m_names.Add({static_cast<LONG>(i), row.strBez, row.strTyp.IsEmpty() ? '\0' : row.strTyp.GetString()[0],
                     static_cast<int>(row.nNr), row.strSnr});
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
            CString strWhy;
            strWhy.Format("die Datei hat mehr als %d Datenzeilen; sie wird nur ganz importiert.", c_nLinesMax);
            Refuse(rec, strWhy);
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
    // A file is read to its end or not at all.
    if (rec.bOpenQuote)
    {
        Refuse(rec, "ein Anführungszeichen öffnet hier ein Feld, das bis zum Ende der Datei nicht geschlossen wird; "
                    "die Zeilen danach können nicht gelesen werden.");
        return;
    }
    if (RefuseMergedLines(rec))
        return;
    // The characters as the file writes them: a letter that code page 1252 writes in one byte
    // takes two in the text read.
    if (rec.nLength > static_cast<std::size_t>(c_nLineMax) &&
        NPlat::Utf8Length(std::string_view(m_text).substr(rec.nStart, rec.nLength)) >
            static_cast<std::size_t>(c_nLineMax))
    {
        strWhy.Format("länger als %d Zeichen", c_nLineMax);
        Skip(rec, strWhy);
        return;
    }
    if (!MatchesHeader(rec))
        return;
    // The columns every import reads are never those a marker's line may lack.
    const std::string_view strFileSnr = KeyText(*Field(rec, eColSnr));
    const std::string strTyp = KindText(*Field(rec, eColTyp));
    const std::string_view strNr = KeyText(*Field(rec, eColNr));
    // "D0012345" as the export writes it (the "D" may be missing); empty for a marker.
    const CString strSnr(std::string((!strFileSnr.empty() && (strFileSnr.front() == 'D' || strFileSnr.front() == 'd'))
                                         ? strFileSnr.substr(1)
                                         : strFileSnr));
    long nNr = 0;
    if (!strFileSnr.empty() && !NMldr::IsValidSnr(strSnr))
    {
        Skip(rec, "die Seriennummer \"" + CString(std::string(strFileSnr)) + "\" ist ungültig (" +
                      NMldr::SnrRangeText() + ")");
        return;
    }
    if (!ParseNumber(strNr, nNr, false))
    {
        Skip(rec, Formatted("die E/A-Nr. \"%s\" ist keine Zahl", CString(std::string(strNr))));
        return;
    }
    // The export lists a module's rows in record order: the row after the last one found is
    // tried first.
    const std::string snrKey = NMldr::SnrKey(strSnr);
    std::size_t nFound = m_nNextRow;
    if (nFound >= m_rows.size() || !m_rows[nFound].bFirstOfKey || m_rows[nFound].nNr != nNr ||
        m_rows[nFound].strTyp.Str() != strTyp || m_rows[nFound].snrKey != snrKey)
        nFound = FindRow(snrKey, strTyp, nNr);
    if (strTyp == "M" && strFileSnr.empty() && choices.bMarker)
    {
        // The record id the export writes; none for an empty or foreign field.
        long nFileId = 0;
        if (const std::string* pId = Field(rec, eColId); !pId || !ParseNumber(KeyText(*pId), nFileId, false))
            nFileId = 0;
        const std::optional<std::size_t> nMarker = MarkerRow(rec, nNr, nFound, static_cast<LONG>(nFileId));
        if (!nMarker)
            return;
        nFound = *nMarker;
    }
    if (nFound == TRow::c_nNone)
    {
        CString strKey;
        strKey.Format("D%07ld %s%02ld", NMldr::SnrNumber(strSnr), strTyp.c_str(), nNr);
        Skip(rec, Formatted("das Projekt hat keinen Ein-/Ausgang oder Merker %s", strKey));
        return;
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
    // The very text stored (an identifier of an older file with a blank at its end, as its own
    // export writes it) is no change.
    const CString strFileBez = pBez && *pBez != row.strBez.Str() ? NMldr::IoName(*pBez) : row.strBez;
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
    if (choices.bLocation && pBus && ParseNumber(KeyText(*pBus), nBus, false) && nBus >= 1 && nBus <= 999 &&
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
