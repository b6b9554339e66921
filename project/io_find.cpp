#include "project/io_find.h"

#include "platform/db/dao.h"
#include "project/io_rename.h"

#include <algorithm>
#include <utility>

namespace NMldr
{

namespace
{

// AddRows reads these columns by index in this order: 0 id, 1 Bez, 2 Typ, 3 Nr, 4 MelderSnr.
const char c_szRowFields[] = "SELECT MelderEAID,Bez,Typ,Nr,MelderSnr FROM MelderEA";

void AddRows(CIoFinder& finder, CDaoRecordset& rs)
{
    for (; !rs.IsEOF(); rs.MoveNext())
    {
        const COleVariant bez = rs.GetFieldValue(1);
        // Rows with a null Bez are skipped here; Add separately drops identifiers whose key is
        // empty.
        if (bez.IsNull())
            continue;
        CIoRef row;
        row.nId = rs.GetFieldValue(0).ToLong();
        row.strBez = bez.ToText();
        const CString strTyp = rs.GetFieldValue(2).ToText();
        // Only the first character of Typ is kept. An empty Typ gives '\0', which IoPlaceText
        // shows as "Eingang".
        row.cTyp = strTyp.IsEmpty() ? '\0' : strTyp.GetString()[0];
        row.nNr = static_cast<int>(rs.GetFieldValue(3).ToLong());
        row.strSnr = rs.GetFieldValue(4).ToText();
        finder.Add(std::move(row));
    }
}

} // namespace

CIoFinder CIoFinder::ReadAll(CDaoDatabase* pDb)
{
    CIoFinder finder;
    CDaoRecordset rs(pDb);
    // Ordering by MelderEAID sets the record order in which Add links the chains and in which
    // twins are named.
    rs.Open(dbOpenSnapshot, (std::string(c_szRowFields) + " ORDER BY MelderEAID").c_str());
    AddRows(finder, rs);
    return finder;
}

CIoFinder CIoFinder::ReadFor(CDaoDatabase* pDb, const CString& strName)
{
    CIoFinder finder;
    // A name with an empty identifier can find no row, so no query is run and the finder stays
    // empty.
    const CString strIdentifier = IoName(strName);
    if (strIdentifier.IsEmpty())
        return finder;
    CDaoRecordset rs(pDb);
    // The query is narrowed by the condition IoNameClashSql builds on Bez, with the identifier
    // bound as its parameter.
    rs.Open(dbOpenSnapshot,
            (std::string(c_szRowFields) + " WHERE " + IoNameClashSql("Bez") + " ORDER BY MelderEAID").c_str(),
            CDaoParams{strIdentifier});
    AddRows(finder, rs);
    return finder;
}

void CIoFinder::Reserve(std::size_t nRows)
{
    // All five containers are reserved together, since Add grows each by at most one entry per
    // row.
    m_rows.reserve(nRows);
    m_prevExact.reserve(nRows);
    m_prevKey.reserve(nRows);
    m_lastExact.reserve(nRows);
    m_lastKey.reserve(nRows);
}

void CIoFinder::Add(CIoRef row)
{
    // The key is computed before anything is pushed, so a dropped row leaves every vector the same
    // length as m_rows.
    std::string key = IoNameClashKey(row.strBez);
    if (key.empty())
        return;
    const std::size_t nRow = m_rows.size();
    // try_emplace records nRow for a new text; for a known text, exchange stores nRow and returns
    // the old last row as this row's predecessor. Example: "Pumpe", " pumpe", "Pumpe" added as
    // rows 0, 1, 2 under one key give m_prevExact [none, none, 0] and m_prevKey [none, 0, 1].
    const auto [itExact, bNewText] = m_lastExact.try_emplace(row.strBez.Str(), nRow);
    m_prevExact.push_back(bNewText ? c_nNone : std::exchange(itExact->second, nRow));
    const auto [itKey, bNewKey] = m_lastKey.try_emplace(std::move(key), nRow);
    m_prevKey.push_back(bNewKey ? c_nNone : std::exchange(itKey->second, nRow));
    m_rows.push_back(std::move(row));
}

std::vector<const CIoRef*> CIoFinder::Chain(std::size_t nLast, const std::vector<std::size_t>& prev) const
{
    std::vector<const CIoRef*> rows;
    // Walks the prev links down to c_nNone, then reverses; with m_prevKey [none, 0, 1] and nLast 2
    // this gives rows 0, 1, 2.
    for (std::size_t n = nLast; n != c_nNone; n = prev[n])
        rows.push_back(&m_rows[n]);
    std::reverse(rows.begin(), rows.end());
    return rows;
}

const CIoRef* CIoFinder::Lookup(const CString& strName, std::vector<const CIoRef*>* pTwins) const
{
    if (pTwins)
        pTwins->clear();
    // An exact text wins even when other rows share its key. In the example above, "Pumpe" gives
    // twins 0 and 2 and no row, while " pumpe" finds row 1 alone.
    if (const auto it = m_lastExact.find(strName.Str()); it != m_lastExact.end())
    {
        if (m_prevExact[it->second] == c_nNone)
            return &m_rows[it->second];
        if (pTwins)
            *pTwins = Chain(it->second, m_prevExact);
        return nullptr;
    }
    const std::string key = IoNameClashKey(strName);
    const auto it = key.empty() ? m_lastKey.end() : m_lastKey.find(key);
    if (it == m_lastKey.end())
        return nullptr;
    if (m_prevKey[it->second] == c_nNone)
        return &m_rows[it->second];
    if (pTwins)
        *pTwins = Chain(it->second, m_prevKey);
    return nullptr;
}

const CIoRef* CIoFinder::Find(const CString& strName) const
{
    std::vector<const CIoRef*> twins;
    const CIoRef* pRow = Lookup(strName, &twins);
    // Twins become CIoTwinsExcp carrying a text that names them; otherwise the result is the row
    // or null.
    if (!twins.empty())
        throw CIoTwinsExcp(IoTwinsText(strName, twins));
    return pRow;
}

void CIoFinder::Named(const CString& strName, std::unordered_set<LONG>& ids) const
{
    std::vector<const CIoRef*> rows;
    // A single match adds one id, an ambiguous name adds every twin, and no match adds nothing;
    // ids already in the set are merged.
    if (const CIoRef* pRow = Lookup(strName, &rows))
        rows.push_back(pRow);
    for (const CIoRef* pRow : rows)
        ids.insert(pRow->nId);
}

std::vector<std::vector<const CIoRef*>> CIoFinder::Twins() const
{
    std::vector<std::vector<const CIoRef*>> sets;
    // Only key chains longer than one row form a set. Sorting by the address of each set's first
    // row follows record order, because every pointer points into m_rows.
    for (const auto& [key, nLast] : m_lastKey)
        if (m_prevKey[nLast] != c_nNone)
            sets.push_back(Chain(nLast, m_prevKey));
    std::sort(sets.begin(), sets.end(), [this](const auto& a, const auto& b) { return a.front() < b.front(); });
    return sets;
}

CIoNamesOf::CIoNamesOf(CDaoDatabase* pDb, const CString& strIo)
    : m_strIdentifier(IoName(strIo)), m_rows(CIoFinder::ReadFor(pDb, strIo))
{
    std::vector<const CIoRef*> rows;
    if (const CIoRef* pRow = m_rows.Lookup(strIo, &rows))
        rows.push_back(pRow);
    for (const CIoRef* pRow : rows)
        m_ids.push_back(pRow->nId);
}

bool CIoNamesOf::Means(const CString& strName) const
{
    // A name with another identifier means nothing, and so does every name when strIo has no
    // identifier.
    if (IoNameClashKey(strName) != IoNameClashKey(m_strIdentifier) || m_strIdentifier.IsEmpty())
        return false;
    std::vector<const CIoRef*> rows;
    if (const CIoRef* pRow = m_rows.Lookup(strName, &rows))
        rows.push_back(pRow);
    // When strIo finds no row, a name means it only if it also finds none. Otherwise it must reach
    // one of m_ids: with twins 0 and 2 for "Pumpe", " pumpe" finds row 1 and so means nothing.
    if (m_ids.empty())
        return rows.empty();
    return std::any_of(rows.begin(), rows.end(), [this](const CIoRef* pRow) {
        return std::find(m_ids.begin(), m_ids.end(), pRow->nId) != m_ids.end();
    });
}

CString IoBlanksNote(const CString& strBez)
{
    const CString strName = IoName(strBez);
    if (strName == strBez)
        return CString();
    const std::string& text = strBez.Str();
    // The identifier is located inside the stored text, and the parts before and after it are the
    // blanks; an empty identifier makes the whole text the lead. Control characters outrank the
    // no-break space in the name given.
    const std::size_t nLead = strName.IsEmpty() ? text.size() : text.find(strName.Str());
    const std::string lead = text.substr(0, nLead);
    const std::string trail = text.substr(std::min(text.size(), nLead + strName.Str().size()));
    const auto kind = [](const std::string& blanks) {
        return FindControlChar(blanks) != std::string::npos ? "Steuerzeichen"
               : blanks.find("\u00A0") != std::string::npos ? "geschütztes Leerzeichen"
                                                            : "Leerzeichen";
    };
    CString strNote;
    if (!lead.empty())
        strNote.Format("%s am Anfang", kind(lead));
    if (!trail.empty())
    {
        if (!strNote.IsEmpty())
            strNote += ", ";
        strNote.AppendFormat("%s am Ende", kind(trail));
    }
    return strNote;
}

CString IoPlaceText(char cTyp, int nNr, const CString& strSnr)
{
    CString text;
    // 'M' gives a three-digit marker; every type other than 'A' is shown as an input, so ('E', 1,
    // "") gives "Eingang 01 ohne Melder".
    if (cTyp == 'M')
        text.Format("Merker %03d", nNr);
    else
    {
        text.Format("%s %02d ", cTyp == 'A' ? "Ausgang" : "Eingang", nNr);
        text += strSnr.IsEmpty() ? CString("ohne Melder") : "von Melder D" + strSnr;
    }
    return text;
}

CString IoRowText(const CIoRef& row)
{
    CString text = "\"" + IoVisibleText(row.strBez) + "\" (" + IoPlaceText(row.cTyp, row.nNr, row.strSnr);
    if (const CString strNote = IoBlanksNote(row.strBez); !strNote.IsEmpty())
        text += ", " + strNote;
    return text + ")";
}

CString IoTwinsList(const std::vector<const CIoRef*>& twins)
{
    CString text;
    // Every row is prefixed by CR LF, so the list starts with a line break and follows a heading
    // line directly.
    for (const CIoRef* pRow : twins)
        text += "\r\n" + IoRowText(*pRow);
    return text;
}

CString IoTwinsText(const CString& strName, const std::vector<const CIoRef*>& twins)
{
    CString text;
    text.Format("Die Kennung \"%s\" nennt keinen Ein-/Ausgang oder Merker eindeutig. Sie passt zu:",
                strName.GetString());
    return text + IoTwinsList(twins) + "\r\n\nBitte benennen Sie einen davon um.";
}

LONG FindIoId(CDaoDatabase* pDb, const CString& strName)
{
    // Only the candidate rows for this name are read; Find throws on twins, and no row gives 0.
    const CIoFinder finder = CIoFinder::ReadFor(pDb, strName);
    const CIoRef* pRow = finder.Find(strName);
    return pRow ? pRow->nId : 0;
}

CString IoTwinsReport(CDaoDatabase* pDb, std::size_t nListed)
{
    const CIoFinder finder = CIoFinder::ReadAll(pDb);
    const std::vector<std::vector<const CIoRef*>> sets = finder.Twins();
    if (sets.empty())
        return CString();
    CString text = "Mehrere Ein-/Ausgänge oder Merker des Projekts haben eine Kennung, die sich nur in Groß- und "
                   "Kleinschreibung oder in Leerzeichen am Anfang oder Ende unterscheidet (aus einer älteren "
                   "Programmversion):";
    for (std::size_t i = 0; i < sets.size() && i < nListed; ++i)
    {
        text += "\r\n";
        // The rows of a set are joined as "a, b und c": j = 0 adds nothing, the last row adds "
        // und ", and every other row adds ", ".
        for (std::size_t j = 0; j < sets[i].size(); ++j)
            text += (j == 0 ? "" : j + 1 == sets[i].size() ? " und " : ", ") + IoRowText(*sets[i][j]);
    }
    if (sets.size() > nListed)
        text.AppendFormat("\r\n... und %zu weitere", sets.size() - nListed);
    return text + "\r\n\nVerknüpfungen, Wartungsläufe und BACnet-Objekte, die eine solche Kennung nicht genau so "
                  "nennen, wie einer dieser Ein-/Ausgänge sie trägt, werden nicht übertragen und nicht ausgeführt, "
                  "und keine Umbenennung ändert sie. Bitte benennen Sie jeweils alle bis auf einen um.";
}

CString IoOddCharsReport(CDaoDatabase* pDb, std::size_t nListed)
{
    const CIoFinder finder = CIoFinder::ReadAll(pDb);
    std::vector<const CIoRef*> odd;
    // Rows are flagged in record order when their stored text holds a control character or a
    // no-break space.
    for (const CIoRef& row : finder.Rows())
        if (FindControlChar(row.strBez.Str()) != std::string::npos || row.strBez.Find("\u00A0") >= 0)
            odd.push_back(&row);
    if (odd.empty())
        return CString();
    CString text = "Kennungen des Projekts enthalten Zeichen, die kein Fenster zeigt ([CR] Wagenrücklauf, [LF] "
                   "Zeilenvorschub, [Tab] Tabulator, [NBSP] geschütztes Leerzeichen; aus einer älteren "
                   "Programmversion oder einem Import):";
    for (std::size_t i = 0; i < odd.size() && i < nListed; ++i)
        text += "\r\n\"" + IoVisibleText(odd[i]->strBez, true) + "\" (" +
                IoPlaceText(odd[i]->cTyp, odd[i]->nNr, odd[i]->strSnr) + ")";
    if (odd.size() > nListed)
        text.AppendFormat("\r\n... und %zu weitere", odd.size() - nListed);
    return text + "\r\n\nKennungen mit [CR], [LF] oder [Tab] schreibt kein Export. Bitte benennen Sie sie im Melder- "
                  "oder Merker-Editor um.";
}

} // namespace NMldr
