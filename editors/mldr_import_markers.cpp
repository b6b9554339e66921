// The marker a marker's line of the import writes into. The export writes beside a marker's
// number its record id and its identifier; the numbers change whenever links are compiled
// (markers deleted leave gaps that are closed), so a line whose number is now another
// marker's finds the marker it was written for by what is written beside it.
#include "editors/mldr_import.h"

#include "project/io_rename.h"

#include <algorithm>

namespace NMldrImport
{

namespace
{

const char c_szRenumbered[] =
    " Entweder wurden die Merker seit dem Export umnummeriert (beim Übersetzen der Verknüpfungen), oder die Zeile "
    "gäbe einem Merker die Kennung eines anderen: welcher Merker gemeint ist, ist nicht entschieden. Bitte "
    "exportieren Sie die Liste neu und übertragen Sie Ihre Änderungen hinein.";

} // namespace

std::size_t CImport::RowById(LONG nId) const
{
    const auto it =
        std::lower_bound(m_rows.begin(), m_rows.end(), nId, [](const TRow& row, LONG nKey) { return row.nId < nKey; });
    return it != m_rows.end() && it->nId == nId ? static_cast<std::size_t>(it - m_rows.begin()) : TRow::c_nNone;
}

std::optional<std::size_t> CImport::MarkerRow(const NMldrCsv::TRecord& rec, long nNr, std::size_t nAtNr, LONG nFileId)
{
    const auto marker = [this](std::size_t nRow) {
        return nRow != TRow::c_nNone && m_rows[nRow].strTyp == "M" ? nRow : TRow::c_nNone;
    };
    const auto atNr = [this, nNr, nAtNr] {
        CString text;
        if (nAtNr == TRow::c_nNone)
            text.Format("die Nummer %02ld hat im Projekt kein Merker", nNr);
        else
            text.Format("die Nummer %02ld hat im Projekt der Merker \"%s\"", nNr,
                        NMldr::IoVisibleText(m_rows[nAtNr].strBez).GetString());
        return text;
    };
    // Found under another number than the file's: its numbers are not the project's.
    const auto found = [this, &rec, nNr](std::size_t nRow) {
        if (m_rows[nRow].nNr != nNr && m_strStale.IsEmpty())
            m_strStale.Format("%s: der Merker \"%s\" hat jetzt die Nummer %02ld, die Datei nennt %02ld",
                              LineName(rec.nRow, rec.nLine).GetString(),
                              NMldr::IoVisibleText(m_rows[nRow].strBez).GetString(),
                              static_cast<long>(m_rows[nRow].nNr), nNr);
        return nRow;
    };

    const std::size_t nOfId = nFileId > 0 ? RowById(nFileId) : TRow::c_nNone;
    const std::string* pBez = Field(rec, eColBez);
    const bool bNamed = pBez && !NMldr::IoName(*pBez).IsEmpty();
    const NMldr::CIoRef* pNamed = bNamed ? m_names.Lookup(*pBez) : nullptr;
    const std::size_t nNamed = marker(pNamed ? static_cast<std::size_t>(pNamed->nId) : TRow::c_nNone);
    nAtNr = marker(nAtNr);

    // The marker the line was written for, where its number or its identifier confirms it, or
    // no marker has its number.
    if (const std::size_t nOf = marker(nOfId); nOf != TRow::c_nNone)
    {
        if (nAtNr == nOf || nNamed == nOf || nAtNr == TRow::c_nNone)
            return found(nOf);
        CString strWhy;
        strWhy.Format(
            "die Zeile wurde für den Merker \"%s\" (MelderID %ld, im Projekt jetzt Merker %02ld) geschrieben, "
            "%s, und die Kennung \"%s\" der Zeile ist die keines der beiden.",
            NMldr::IoVisibleText(m_rows[nOf].strBez).GetString(), static_cast<long>(nFileId),
            static_cast<long>(m_rows[nOf].nNr), atNr().GetString(),
            NMldr::IoVisibleText(pBez ? CString(*pBez) : CString()).GetString());
        Refuse(rec, strWhy + c_szRenumbered);
        return std::nullopt;
    }
    // A record id that is no row's: the marker was deleted since the export.
    if (nOfId == TRow::c_nNone && nFileId > 0 && nNamed == TRow::c_nNone)
    {
        CString strWhy;
        strWhy.Format("der Merker, für den die Zeile geschrieben wurde (MelderID %ld), ist nicht mehr im Projekt",
                      static_cast<long>(nFileId));
        Skip(rec, strWhy);
        return std::nullopt;
    }
    // The marker of the line's identifier, unless the number is another's.
    if (nNamed != TRow::c_nNone)
    {
        if (nAtNr == TRow::c_nNone || nAtNr == nNamed)
            return found(nNamed);
        CString strWhy;
        strWhy.Format("die Kennung \"%s\" ist im Projekt die des Merkers %02ld, %s.",
                      NMldr::IoVisibleText(*pBez).GetString(), static_cast<long>(m_rows[nNamed].nNr),
                      atNr().GetString());
        Refuse(rec, strWhy + c_szRenumbered);
        return std::nullopt;
    }
    if (nAtNr == TRow::c_nNone)
        return nAtNr;
    // By its number alone: a new identifier for the marker of the number, which holds only
    // while no line shows that the file's numbers are no longer the project's.
    if (bNamed && *pBez != m_rows[nAtNr].strBez.Str() && NMldr::IoName(*pBez) != m_rows[nAtNr].strBez)
        m_byNumber.push_back(LineName(rec.nRow, rec.nLine) + ": " + RowText(nAtNr) + " (\"" +
                             NMldr::IoVisibleText(m_rows[nAtNr].strBez) + "\") bekäme die Kennung \"" +
                             NMldr::IoVisibleText(NMldr::IoName(*pBez)) + "\"");
    return nAtNr;
}

bool CImport::RefuseRenamesByNumber()
{
    if (m_byNumber.empty() || m_strStale.IsEmpty() || !m_strRefusal.IsEmpty())
        return false;
    constexpr std::size_t c_nShown = 8;
    m_strRefusal = "Die Datei benennt Merker allein nach ihrer Nummer um, doch ihre Merker-Nummern sind nicht mehr die "
                   "des Projekts (" +
                   m_strStale + "):";
    for (std::size_t i = 0; i < m_byNumber.size() && i < c_nShown; ++i)
        m_strRefusal += "\n" + m_byNumber[i];
    if (m_byNumber.size() > c_nShown)
        m_strRefusal.AppendFormat("\n... und %zu weitere", m_byNumber.size() - c_nShown);
    m_strRefusal += "\n\nDie Merker wurden seit dem Export umnummeriert (beim Übersetzen der Verknüpfungen). Bitte "
                    "exportieren Sie die Liste neu und übertragen Sie Ihre Änderungen hinein.";
    return true;
}

} // namespace NMldrImport
