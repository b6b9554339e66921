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
// Field positions of a data line.
enum EField
{
    eFieldSnr = 1,
    eFieldBez = 2,
    eFieldNutz = 3,
    eFieldTyp = 4,
    eFieldNr = 5,
    eFieldBus = 14,
    eFieldOrt = 15,
    eFieldGruppe = 16,
    eFieldDescr = 17,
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

bool HasControlChar(const CString& strText)
{
    return std::any_of(strText.Str().begin(), strText.Str().end(),
                       [](char ch) { return static_cast<unsigned char>(ch) < 0x20; });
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
    const std::string_view bom = "\xEF\xBB\xBF";
    const bool bUtf8 = bytes.compare(0, bom.size(), bom) == 0;
    if (bUtf8)
        bytes.erase(0, bom.size());
    if (bytes.find_first_not_of("\r\n \t;,") == std::string::npos)
    {
        Box(Formatted("Die Datei %s ist leer.", strPath));
        return false;
    }
    if (bytes.find('\0') != std::string::npos)
    {
        Box(Formatted("Die Datei %s ist keine Textdatei und wird nicht importiert.", strPath));
        return false;
    }
    // A file that says it is UTF-8 is read so, and so is one that is UTF-8 throughout (a
    // spreadsheet writes it without the mark); any other as code page 1252, whose umlauts are
    // never a sequence of UTF-8.
    if (bUtf8)
        m_text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())).toStdString();
    else if (NPlat::IsUtf8(bytes))
        m_text = std::move(bytes);
    else
        m_text = NPlat::Cp1252ToUtf8(bytes);
    m_pReader = std::make_unique<NMldrCsv::CReader>(m_text);
    if (!ReadHeader())
    {
        Box(Formatted("Die erste Zeile der Datei %s ist nicht die Kopfzeile eines E/A-Exports: es fehlen die "
                      "Spalten \"Objectname\", \"AlarmValue\" oder \"E/A-Kenn\".\n\nEs wurde nichts importiert.",
                      strPath));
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

bool CImport::ReadHeader()
{
    NMldrCsv::TRecord rec;
    if (!m_pReader->Next(rec))
        return false;
    std::size_t nPos[3] = {0, 0, 0};
    const char* const names[3] = {"Objectname", "AlarmValue", "E/A-Kenn"};
    for (std::size_t i = 1; i < rec.fields.size(); ++i)
        for (int k = 0; k < 3; ++k)
            if (nPos[k] == 0 && rec.fields[i].find(names[k]) != std::string::npos)
                nPos[k] = i;
    m_nObjNamePos = nPos[0];
    m_nHeaderFields = rec.fields.size();
    return nPos[0] != 0 && nPos[1] != 0 && nPos[2] != 0;
}

std::string CImport::Key(long nSnr, const std::string& strTyp, long nNr)
{
    // The numbers' bytes, then the kind: short enough to need no memory of its own. A number
    // of the file has at most 9 digits, one of the project is a long.
    const std::int64_t nSerial = nSnr;
    const auto nNumber = static_cast<std::int32_t>(nNr);
    std::string key(sizeof nSerial + sizeof nNumber, '\0');
    std::memcpy(key.data(), &nSerial, sizeof nSerial);
    std::memcpy(key.data() + sizeof nSerial, &nNumber, sizeof nNumber);
    return key += strTyp;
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
        m_moduleBySnr.emplace(NSqlite::FoldNoCase(mod.strSnr.Str()), m_modules.size());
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
            const auto it = m_moduleBySnr.find(NSqlite::FoldNoCase(row.strSnr.Str()));
            row.nModule = it == m_moduleBySnr.end() ? TRow::c_nNone : it->second;
        }
        else
            row.nModule = m_rows.back().nModule;
        // The first row in record order answers a key.
        m_rowByKey.emplace(Key(std::strtol(row.strSnr.GetString(), nullptr, 10), row.strTyp.Str(), row.nNr),
                           m_rows.size());
        m_rows.push_back(std::move(row));
    }
    return !m_rows.empty();
}

void CImport::Step(const TChoices& choices)
{
    if (m_nPhase != ePhaseImport)
        return;
    NMldrCsv::TRecord rec;
    for (int n = 0; n < c_nLinesPerStep; ++n)
    {
        if (!m_strRefusal.IsEmpty() || !m_pReader->Next(rec))
        {
            Finish();
            return;
        }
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
    const bool bMarkerLine = f.size() > eFieldTyp && f[eFieldTyp] == "M" && f.size() == c_nMarkerFields;
    if (f.size() != m_nHeaderFields && !bMarkerLine)
    {
        strWhy.Format("die Zeile hat %zu Felder, die Kopfzeile %zu. Trennzeichen ist \"%c\" wie in der Kopfzeile; "
                      "ein Text, der es enthält, muss in Anführungszeichen stehen.",
                      f.size(), m_nHeaderFields, m_pReader->GetSeparator());
        Refuse(rec.nLine, strWhy);
        return;
    }
    if (f.size() <= eFieldNr)
    {
        strWhy.Format("zu wenige Felder (%zu)", f.size());
        Skip(rec.nLine, strWhy);
        return;
    }
    long nSnr = 0, nNr = 0;
    if (!ParseNumber(f[eFieldSnr].empty() ? f[eFieldSnr] : f[eFieldSnr].substr(1), nSnr, true))
    {
        Skip(rec.nLine, Formatted("die Seriennummer \"%s\" ist keine Zahl", CString(f[eFieldSnr])));
        return;
    }
    if (!ParseNumber(f[eFieldNr], nNr, false))
    {
        Skip(rec.nLine, Formatted("die E/A-Nr. \"%s\" ist keine Zahl", CString(f[eFieldNr])));
        return;
    }
    const auto it = m_rowByKey.find(Key(nSnr, f[eFieldTyp], nNr));
    if (it == m_rowByKey.end())
    {
        CString strKey;
        strKey.Format("D%07ld %s%02ld", nSnr, f[eFieldTyp].c_str(), nNr);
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
    const std::vector<std::string>& f = rec.fields;
    const TRow& row = m_rows[nRow];
    const bool bMarker = row.strTyp == "M";
    // The field's text when the line has the field and the text differs from the stored one: a
    // field the line does not have changes nothing.
    const auto changed = [&f](std::size_t n, const CString& strStored) -> const std::string* {
        return n < f.size() && f[n] != strStored.Str() ? &f[n] : nullptr;
    };
    // A stored text fits its field: only a changed one can be too long.
    const auto tooLong = [&strWhy](const std::string* pText, const char* pszWhat) {
        if (!pText || NPlat::Utf8Length(*pText) <= static_cast<std::size_t>(c_nTextMax))
            return false;
        strWhy.Format("%s länger als %d Zeichen", pszWhat, c_nTextMax);
        return true;
    };
    const auto text = [](const std::string* pText) { return pText ? std::optional<CString>(*pText) : std::nullopt; };
    // A text to be written that the central unit's code page cannot hold refuses the import.
    const auto foreign = [this, &rec](const std::string* pText, const char* pszWhat) {
        const std::size_t nPos = pText ? NPlat::FindNonCp1252(*pText) : std::string::npos;
        if (nPos == std::string::npos)
            return false;
        std::size_t nLen = 1;
        NPlat::Utf8Decode(*pText, nPos, nLen);
        CString strWhy;
        strWhy.Format("%s \"%s\" enthält das Zeichen \"%s\", das es in Code-Page 1252 (dem Zeichensatz der "
                      "Zentrale und der Exportdateien) nicht gibt.",
                      pszWhat, pText->c_str(), pText->substr(nPos, nLen).c_str());
        Refuse(rec.nLine, strWhy);
        return true;
    };

    if ((bMarker && !choices.bMarker) || (!choices.bIoName && !choices.bIoName2 && !choices.bMarker))
    {
        ++(bMarker ? m_nMarkers : row.strTyp == "E" ? m_nInputs : m_nOutputs);
        return true;
    }
    TChange change;
    if ((choices.bIoName || choices.bMarker) && f[eFieldBez] != row.strBez.Str())
    {
        CString strBez = f[eFieldBez];
        if (strBez.IsEmpty())
        {
            strWhy = "die E/A-Kennung ist leer";
            return false;
        }
        if (foreign(&f[eFieldBez], "die E/A-Kennung"))
            return false;
        if (HasControlChar(strBez))
        {
            strWhy = "die E/A-Kennung enthält Steuerzeichen";
            return false;
        }
        if (strBez.GetLength() > c_nIoNameMax)
        {
            CString text;
            text.Format("E/A Name %s hat mehr wie 49 Zeichen !", strBez.GetString());
            AfxMessageBox(text, MB_OK);
            strBez = strBez.Left(c_nIoNameMax);
        }
        if (strBez != row.strBez)
            change.bez = std::move(strBez);
    }
    const std::string* pNutz = choices.bIoName2 ? changed(eFieldNutz, row.strNutz) : nullptr;
    // The list shows the identifier for a name shorter than 2 characters: that is no change.
    const std::string* pObjName = changed(m_nObjNamePos, row.strObjName.GetLength() < 2 ? row.strBez : row.strObjName);
    const std::string* pDescr = choices.bDescription ? changed(eFieldDescr, row.strDescr) : nullptr;
    if (foreign(pNutz, "der Wartungsname") || foreign(pObjName, "der BACnet-Objektname") ||
        foreign(pDescr, "die BACnet-Description"))
        return false;
    if (tooLong(pNutz, "der Wartungsname") || tooLong(pObjName, "der BACnet-Objektname") ||
        tooLong(pDescr, "die BACnet-Description"))
        return false;
    change.nutz = text(pNutz);
    change.objName = text(pObjName);
    change.descr = text(pDescr);

    // The module's location and group, for a line of a module on the bus.
    long nBus = 0;
    if (choices.bLocation && eFieldBus < f.size() && ParseNumber(f[eFieldBus], nBus, false) && nBus >= 1 &&
        nBus <= 999 && row.nModule != TRow::c_nNone)
    {
        const TModule& mod = m_modules[row.nModule];
        const std::string* pOrt = changed(eFieldOrt, mod.strOrt);
        const std::string* pGruppe = changed(eFieldGruppe, mod.strGruppe);
        if (foreign(pOrt, "der Einbauort") || foreign(pGruppe, "die Gruppe") || tooLong(pOrt, "der Einbauort") ||
            tooLong(pGruppe, "die Gruppe"))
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
