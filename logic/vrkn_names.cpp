/*
 * Builds a name finder over the project's link cards and turns its sets of twin names into German
 * message texts. Finder keys each card by its position in the vector, so TwinsText and TwinsReport
 * map every CIoRef back to its card through nId, and the vector passed to them must be the one the
 * finder was built from. TwinsReport reads the cards itself, in vk_Id order, and returns an empty
 * string when the finder reports no twin sets.
 */
#include "logic/vrkn_names.h"

#include "platform/db/dao.h"
#include "project/io_rename.h"

#include <cstddef>
#include <string>

namespace NVrknNames
{

NMldr::CIoFinder Finder(const std::vector<CVrknCard>& cards)
{
    NMldr::CIoFinder finder;
    finder.Reserve(cards.size());
    for (std::size_t i = 0; i < cards.size(); ++i)
    {
        NMldr::CIoRef ref;
        // nId is the position in cards, not a database id, so the functions below index cards with
        // it directly.
        ref.nId = static_cast<LONG>(i);
        ref.strBez = cards[i].m_strName;
        finder.Add(std::move(ref));
    }
    return finder;
}

CString LinkText(const CVrknCard& card)
{
    // The note puts 'gesperrt' first, then the blanks note, joined by a comma; with neither, the
    // text is the quoted name alone.
    CString strNote = card.m_bDisabled ? "gesperrt" : "";
    if (const CString strBlanks = NMldr::IoBlanksNote(card.m_strName); !strBlanks.IsEmpty())
        strNote += (strNote.IsEmpty() ? "" : ", ") + strBlanks;
    CString text = "'" + NMldr::IoVisibleText(card.m_strName) + "'";
    return strNote.IsEmpty() ? text : text + " (" + strNote + ")";
}

CString TwinsText(const CString& strName, const std::vector<const NMldr::CIoRef*>& twins,
                  const std::vector<CVrknCard>& cards)
{
    CString text;
    text.Format("Die Verknüpfung '%s' der Datei passt zu mehreren Verknüpfungen des Projekts, deren Namen sich nur "
                "in Groß- und Kleinschreibung oder in Leerzeichen am Anfang oder Ende unterscheiden:",
                strName.GetString());
    for (const NMldr::CIoRef* pRef : twins)
        text += "\n" + LinkText(cards[static_cast<std::size_t>(pRef->nId)]);
    return text + "\n\nWelche sie ersetzen soll, ist nicht entschieden. Bitte benennen Sie im Projekt alle bis auf "
                  "eine um.";
}

CString TwinsReport(CDaoDatabase* pDb, std::size_t nListed)
{
    std::vector<CVrknCard> cards;
    CDaoRecordset rs(pDb);
    rs.Open(dbOpenSnapshot, "SELECT vk_Kn,vk_Disabled FROM vkF_Vrkn ORDER BY vk_Id");
    for (; !rs.IsEOF(); rs.MoveNext())
    {
        CVrknCard& card = cards.emplace_back();
        card.m_strName = rs.GetFieldValue(0).ToText();
        card.m_bDisabled = rs.GetFieldValue(1).ToBool() ? TRUE : FALSE;
    }
    const NMldr::CIoFinder finder = Finder(cards);
    const std::vector<std::vector<const NMldr::CIoRef*>> sets = finder.Twins();
    if (sets.empty())
        return CString();
    CString text = "Mehrere Verknüpfungen des Projekts haben Namen, die sich nur in Groß- und Kleinschreibung oder in "
                   "Leerzeichen am Anfang oder Ende unterscheiden (aus einer älteren Programmversion):";
    // Only the first nListed sets get a line each; with 12 sets and nListed 10, ten lines follow
    // and the tail reads '... und 2 weitere'.
    for (std::size_t i = 0; i < sets.size() && i < nListed; ++i)
    {
        text += "\r\n";
        for (std::size_t j = 0; j < sets[i].size(); ++j)
            text += (j == 0                    ? ""
                     : j + 1 == sets[i].size() ? " und "
                                               : ", ") +
                    LinkText(cards[static_cast<std::size_t>(sets[i][j]->nId)]);
    }
    if (sets.size() > nListed)
        text.AppendFormat("\r\n... und %zu weitere", sets.size() - nListed);
    return text + "\r\n\nEine Verknüpfungsdatei, die einen dieser Namen anders schreibt, wird nicht eingelesen. Bitte "
                  "benennen Sie jeweils alle bis auf eine um.";
}

} // namespace NVrknNames
