// The end of an import: the check that no identifier is held twice, the one transaction that
// writes the rows, the modules and the renames in the links, and the report of skipped lines.
#include "editors/mldr_import.h"

#include "framework/dbmanager.h"
#include "framework/excp.h"
#include "platform/base/msgbox.h"
#include "platform/db/dao.h"
#include "platform/db/sqlite_util.h"
#include "project/io_rename.h"

#include <algorithm>
#include <deque>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace NMldrImport
{

namespace
{

// The rows of one table with the fields each changes, written with one statement per set of
// fields: a field that does not change is not written, nor is its index.
class CFieldUpdates
{
  public:
    CFieldUpdates(const char* pszTable, const char* pszKey, std::vector<const char*> fields)
        : m_pszTable(pszTable), m_pszKey(pszKey), m_fields(std::move(fields))
    {
    }
    // The values in the order of the fields, taken over; an empty one leaves its field.
    void Add(LONG nKey, std::initializer_list<std::optional<CString>*> values)
    {
        unsigned nFields = 0;
        CDaoParams params;
        unsigned nBit = 1;
        for (std::optional<CString>* pValue : values)
        {
            if (*pValue)
            {
                nFields |= nBit;
                params.Add(COleVariant(std::move(**pValue)));
            }
            nBit <<= 1;
        }
        if (nFields == 0)
            return;
        params.Add(COleVariant(nKey));
        m_rows[nFields].push_back(std::move(params));
    }
    bool IsEmpty() const
    {
        return m_rows.empty();
    }
    void Write(CDaoDatabase* pDb) const
    {
        for (const auto& [nFields, rows] : m_rows)
        {
            std::string sql = std::string("UPDATE ") + m_pszTable + " SET ";
            const char* pszSep = "";
            for (std::size_t i = 0; i < m_fields.size(); ++i)
                if (nFields & (1u << i))
                {
                    sql += pszSep + std::string(m_fields[i]) + " = ?";
                    pszSep = ",";
                }
            sql += std::string(" WHERE ") + m_pszKey + " = ?";
            pDb->ExecuteEach(sql.c_str(), rows);
        }
    }

  private:
    const char* m_pszTable;
    const char* m_pszKey;
    std::vector<const char*> m_fields;
    std::map<unsigned, std::vector<CDaoParams>> m_rows; // by the bits of the fields they write
};

} // namespace

void CImport::Finish()
{
    m_nPhase = ePhaseDone;
    m_pReader.reset();
    RefuseRenamesByNumber();
    if (!m_strRefusal.IsEmpty())
    {
        m_nImported = 0;
        AfxMessageBox(m_strRefusal + "\n\nEs wurde nichts importiert.", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (m_nLinesRead == 0)
    {
        AfxMessageBox("Die Datei enthält nach der Kopfzeile keine Zeilen: es wurde nichts importiert.",
                      MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (!CheckNames())
    {
        m_nImported = 0;
        return;
    }
    if (!m_changes.empty() || !m_moduleChanges.empty())
    {
        try
        {
            Write();
            m_nModulesUpdated = static_cast<int>(m_moduleChanges.size());
        }
        catch (const CDaoException& e)
        {
            m_nImported = 0;
            CString text;
            text.Format("Der Import konnte nicht gespeichert werden:\n%s\n\nDas Projekt ist unverändert.",
                        e.GetDescription().GetString());
            AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        catch (const NLib::CExcp& e)
        {
            m_nImported = 0;
            AfxMessageBox(e.GetText().ToCString() + "\n\nDas Projekt ist unverändert.", MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    }
    ShowSkipped();
}

bool CImport::CheckNames()
{
    // The identifier of every row after the import.
    std::vector<const CString*> names(m_rows.size(), nullptr);
    for (const auto& [nRow, change] : m_changes)
        if (change.bez)
            names[nRow] = &*change.bez;
    if (std::none_of(names.begin(), names.end(), [](const CString* p) { return p != nullptr; }))
        return true;
    // A stored identifier with blanks around it (from an older file) counts as the one without.
    std::deque<CString> trimmed;
    std::vector<const CString*> stored(m_rows.size(), nullptr);
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (!names[i])
        {
            CString strName = NMldr::IoName(m_rows[i].strBez);
            stored[i] = strName == m_rows[i].strBez ? &m_rows[i].strBez : &trimmed.emplace_back(std::move(strName));
        }
    const auto name = [&](std::size_t nRow) -> const CString& { return names[nRow] ? *names[nRow] : *stored[nRow]; };
    // Each folded identifier with the first row that holds it; a later row with the same one
    // collides when one of the two takes it from the file. The collision of the earliest line
    // is told.
    NSqlite::CFirstNoCase holders(m_rows.size(),
                                  [&name](std::size_t nRow) -> std::string_view { return name(nRow).Str(); });
    std::size_t nFirst = TRow::c_nNone, nOther = TRow::c_nNone;
    for (std::size_t i = 0; i < m_rows.size(); ++i)
    {
        if (name(i).IsEmpty())
            continue;
        const std::size_t j = holders.Add(name(i).Str(), i);
        if (j == i || (!names[i] && !names[j]))
            continue;
        std::size_t a = names[i] ? i : j, b = names[i] ? j : i;
        if (names[i] && names[j] && m_rows[j].nRow < m_rows[i].nRow)
            std::swap(a, b);
        if (nFirst == TRow::c_nNone || m_rows[a].nRow < m_rows[nFirst].nRow)
        {
            nFirst = a;
            nOther = b;
        }
    }
    if (nFirst == TRow::c_nNone)
        return true;
    const auto where = [this](std::size_t nRow) {
        CString text;
        if (m_rows[nRow].nRow != 0)
            text.Format("%s der Datei: %s", LineName(m_rows[nRow].nRow, m_rows[nRow].nLine).GetString(),
                        RowText(nRow).GetString());
        else
            text.Format("im Projekt: %s", RowText(nRow).GetString());
        return text;
    };
    CString text;
    text.Format("Die E/A-Kennung \"%s\" wäre doppelt vergeben:\n\n%s\n%s (\"%s\")\n\nEs wurde nichts importiert.",
                name(nFirst).GetString(), where(nFirst).GetString(), where(nOther).GetString(),
                name(nOther).GetString());
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    return false;
}

void CImport::Write()
{
    // The changes are handed over: the import ends here, written or not.
    CFieldUpdates rows("MelderEA", "MelderEAID", {"Bez", "EANutz", "BACobjectName", "BACobjectDesc"});
    std::vector<std::pair<CString, CString>> renames;
    for (auto& [nRow, change] : m_changes)
    {
        if (change.bez)
            renames.emplace_back(m_rows[nRow].strBez, *change.bez);
        rows.Add(m_rows[nRow].nId, {&change.bez, &change.nutz, &change.objName, &change.descr});
    }
    CFieldUpdates modules("MelderS", "MelderID", {"MelderOrt", "MelderGruppe"});
    for (auto& [nModule, change] : m_moduleChanges)
        modules.Add(m_modules[nModule].nId, {&change.ort, &change.gruppe});

    CDaoDatabase* pDb = g_pDbManager->GetDatabase();
    CDbTrans trans(g_pDbManager);
    // The links follow the rows their names find as stored before the import.
    NMldr::RenameIos(renames);
    rows.Write(pDb);
    modules.Write(pDb);
    trans.Commit();
}

void CImport::ShowSkipped() const
{
    if (m_nSkipped == 0)
        return;
    CString text;
    text.Format("Nicht übernommene Zeilen der Datei: %d\n", m_nSkipped);
    for (const CString& strLine : m_skipped)
        text += "\n" + strLine;
    if (m_nSkipped > static_cast<int>(m_skipped.size()))
        text.AppendFormat("\n... und %d weitere.", m_nSkipped - static_cast<int>(m_skipped.size()));
    if (m_nImported > 0)
        text.AppendFormat("\n\nDie übrigen Zeilen wurden importiert (%d Ein-/Ausgänge und Merker).", m_nImported);
    AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
}

} // namespace NMldrImport
