// The links written to and read from link text.
#include "editors/mrkr_mngr.h"
#include "framework/dbmanager.h"
#include "framework/excp.h"
#include "logic/vk_prg.h"
#include "logic/vrkn_card.h"
#include "logic/vrkn_io_data.h"
#include "logic/vrkn_mngr.h"
#include "logic/vrkn_names.h"
#include "logic/vrkn_text.h"
#include "logic/vrkn_text_read.h"
#include "platform/base/msgbox.h"
#include "platform/db/dao.h"
#include "project/io_rename.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{

using NVrknText::FailAt;

// The block the ordering adds for the outputs that no link drives.
bool IsRestBlock(const CVrknCard& card)
{
    if (card.m_strName != "Rest" || card.m_nOrder != 0 || card.m_nDelay != 0 || card.m_condition.GetCount() != 1 ||
        card.m_condition.GetHead().GetKind() != eSymValue)
        return false;
    for (const CVrknCard::COut& out : card.m_outs)
        if (out.m_bNot || NVkPrg::IsKeyword(out.m_strName))
            return false;
    return true;
}

// The message on links an export left out, each kind with the names of its first few.
CString LeftOutText(const std::vector<CString>& disabled, const std::vector<CString>& offBus)
{
    CString strText;
    const auto list = [&strText](const char* pszWhy, const std::vector<CString>& names) {
        if (names.empty())
            return;
        if (!strText.IsEmpty())
            strText += "\n\n";
        strText += pszWhy + NVrknText::NamesText(names) + "\n\nEin Import dieser Datei behält sie.";
    };
    list("Diese Verknüpfungen stehen nicht in der Datei, weil sie gesperrt sind:\n", disabled);
    list("Diese Verknüpfungen stehen nicht in der Datei, weil keiner ihrer Ausgänge auf einem Modul mit Busposition "
         "liegt (in der Zentrale steuern sie nichts):\n",
         offBus);
    return strText;
}

// Whether the export leaves the enabled link out: none of its outputs is on the bus. A link
// the export cannot write (an operand the project does not know) is not left out: the export
// fails on it.
bool IsOffTheBus(const CVrknCard& card, CVrknIoData& io)
{
    try
    {
        return NVrknText::PlacedStatement(card.GetPostfix(), card.m_strName, io).IsEmpty();
    }
    catch (const NLib::CExcp&)
    {
        return false;
    }
}

// Whether two statements have the same symbols (their lines aside, operands by the rows they
// find as the compiler finds them, a constant by its value).
bool SameSymbols(const CPostfixExpression& a, const CPostfixExpression& b, CVrknIoData& io)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&io](const CSymbol& x, const CSymbol& y) {
        if (x.GetKind() != y.GetKind() || x.GetValue() != y.GetValue())
            return false;
        if (x.GetKind() == eSymOperand)
            return io.SameRow(x.GetText(), y.GetText());
        return x.GetKind() == eSymValue || x.GetText().CompareNoCase(y.GetText().GetString()) == 0;
    });
}

// The stored link against the file's link of its name.
enum class EFileLink
{
    eAsExported, // the file's link is what the export writes for the stored one
    eOther,      // another link
    eOtherLosing // another link, and the stored one has operands the export leaves out
};
EFileLink CompareWithExport(const CVrknCard& stored, const CVrknCard& file, CVrknIoData& io)
{
    try
    {
        const CPostfixExpression postfix = stored.GetPostfix();
        const CPostfixExpression placed = NVrknText::PlacedStatement(postfix, stored.m_strName, io);
        if (file.m_strName == stored.m_strName && file.m_nOrder == stored.m_nOrder &&
            file.m_nDelay == stored.m_nDelay && SameSymbols(placed, file.GetPostfix(), io))
            return EFileLink::eAsExported;
        return SameSymbols(placed, postfix, io) ? EFileLink::eOther : EFileLink::eOtherLosing;
    }
    catch (const NLib::CExcp&)
    {
        return EFileLink::eOther;
    }
}

// Per stored link the index of the file's link that is it, npos when none: the file's link
// finds it by its name as identifiers find their rows. A name of several stored links none
// of which has it exactly, two of the file's links of one stored link, or two new ones whose
// names differ only in case or blanks, are refused naming the line.
std::vector<std::size_t> FileLinksOf(const std::vector<CVrknCard>& stored, const std::vector<CVrknCard>& cards,
                                     const std::vector<int>& cardLines)
{
    constexpr std::size_t c_nNone = static_cast<std::size_t>(-1);
    std::vector<std::size_t> fileOf(stored.size(), c_nNone);
    const NMldr::CIoFinder storedNames = NVrknNames::Finder(stored);
    std::unordered_map<std::string, std::size_t> newNames;
    for (std::size_t i = 0; i < cards.size(); ++i)
    {
        std::vector<const NMldr::CIoRef*> twins;
        const NMldr::CIoRef* pFound = storedNames.Lookup(cards[i].m_strName, &twins);
        if (!twins.empty())
            FailAt(NVrknNames::TwinsText(cards[i].m_strName, twins, stored), cardLines[i]);
        const bool bTwice = pFound ? fileOf[static_cast<std::size_t>(pFound->nId)] != c_nNone
                                   : !newNames.emplace(NMldr::IoNameClashKey(cards[i].m_strName), i).second;
        if (bTwice)
            FailAt("Die Verknüpfung '%s' steht mehrfach in der Datei.", cards[i].m_strName, cardLines[i]);
        if (pFound)
            fileOf[static_cast<std::size_t>(pFound->nId)] = i;
    }
    return fileOf;
}

// The file's link that takes the place of a stored link the file lacks by its name (renamed in
// the file): one that is no stored link, with the stored link's order number, driving one of
// its outputs; cards.size() when there is none.
std::size_t TakesPlaceOf(const CVrknCard& stored, const std::vector<CVrknCard>& cards,
                         const std::vector<std::size_t>& storedOf, CVrknIoData& io)
{
    for (std::size_t i = 0; i < cards.size(); ++i)
    {
        const CVrknCard& file = cards[i];
        if (file.m_nOrder != stored.m_nOrder || storedOf[i] != static_cast<std::size_t>(-1))
            continue;
        for (const CVrknCard::COut& out : file.m_outs)
            if (std::any_of(stored.m_outs.begin(), stored.m_outs.end(), [&out, &io](const CVrknCard::COut& own) {
                    return io.SameRow(own.m_strName, out.m_strName);
                }))
                return i;
    }
    return cards.size();
}

} // namespace

BOOL CVrknMngr::ExportText(const CString& strFile, const CPropCard& settings)
{
    std::vector<CVrknCard> all, cards;
    std::vector<CVk> unplaced;
    ReadAllCards(all);
    if (!OrderCards(all, cards, unplaced, settings))
        throw NLib::CExcp(GetUnplacedText(unplaced));
    // The ordering leaves the disabled links out, and so does the file.
    std::vector<CString> disabled;
    for (const CVrknCard& card : all)
        if (card.m_bDisabled)
            disabled.push_back(card.m_strName);
    CMrkrMngr::RenumberMarkers();
    CVrknIoData io;
    CStringArray lines;
    std::vector<CString> leftOut;
    std::size_t nWritten = 0;
    for (const CVrknCard& card : cards)
    {
        CPostfixExpression postfix;
        try
        {
            postfix = card.GetPostfix();
        }
        catch (const NLib::CExcp& e)
        {
            throw NLib::CExcp(e.GetText() + "\nVerknüpfung : " + card.m_strName);
        }
        const int nBefore = lines.GetSize();
        if (card.m_nId == -1)
            lines.Add(NVrknText::c_pszRestMark);
        // A block without its statement would end the file as a cut one does: the link drives
        // nothing the program can address and is left out, the user is told (the pseudo-link
        // is made anew on import anyway).
        if (!NVrknText::AppendBlock(lines, card.m_nOrder, card.m_strName, card.m_nDelay, postfix, io))
        {
            lines.SetSize(nBefore);
            if (card.m_nId != -1)
                leftOut.push_back(card.m_strName);
        }
        else if (card.m_nId != -1)
            ++nWritten;
    }
    // A file without a link is one the import refuses: it is not written.
    if (nWritten == 0)
        return FALSE;
    NVrknText::WriteLines(strFile, lines);
    if (!disabled.empty() || !leftOut.empty())
        NPlat::MessageBox(nullptr, LeftOutText(disabled, leftOut), "Export", MB_OK | MB_ICONEXCLAMATION);
    return TRUE;
}

BOOL CVrknMngr::ImportText(const CString& strFile, TImportResult* pResult)
{
    std::vector<std::string> lines;
    if (!NVrknText::ReadLinkText(strFile, lines))
        return FALSE;
    // An empty file is a damaged one, not the wish to delete every link.
    if (lines.empty())
        throw NLib::CExcp("Die Datei ist leer.");
    const NVrknText::TTextSymbols text = NVrknText::ReadSymbols(lines);
    CPostfixExpressionList statements;
    statements.Split(text.symbols);

    struct CRead
    {
        CVrknCard card;
        int nLine = 0;
        int nNameLine = 0;
        bool bRestMark = false;
    };
    std::vector<CRead> read;
    for (const CPostfixExpression& stmt : statements)
    {
        CRead one;
        one.nLine = stmt.IsEmpty() ? 0 : stmt.GetHead().GetLine();
        ParseCard(stmt.ToInfix());
        one.card = m_card;
        OnNewCard(0);
        for (const CSymbol& sym : stmt)
            if (sym.GetKind() == eSymId)
            {
                one.card.m_nOrder = text.Position(sym.GetLine());
                one.bRestMark = text.IsMarkedRest(sym.GetLine());
                one.nNameLine = sym.GetLine();
            }
        read.push_back(one);
    }
    // The block the ordering adds is left out: it is made anew from the links. A file without
    // the mark in front of it gives that block only when a link named "Rest" stands before it.
    const auto isRest = [](const CRead& r) { return r.card.m_strName.CompareNoCase("Rest") == 0; };
    if (!read.empty() && std::none_of(read.begin(), read.end(), [](const CRead& r) { return r.bRestMark; }) &&
        std::count_if(read.begin(), read.end(), isRest) > 1)
        read.back().bRestMark = true;
    // A line whose comment does not name the row at its address refuses the file, but in that
    // block, which is not read.
    std::set<int> restBlocks;
    for (const CRead& r : read)
        if (r.bRestMark && IsRestBlock(r.card))
            restBlocks.insert(r.nNameLine);
    std::vector<CString> mismatches;
    for (const NVrknText::TTextSymbols::TMismatch& mismatch : text.mismatches)
        if (restBlocks.count(mismatch.nBlockLine) == 0)
            mismatches.push_back(mismatch.strText);
    if (!mismatches.empty())
        throw NLib::CExcp(
            "Die Datei nennt Ein-/Ausgänge oder Merker anders, als das Projekt sie an diesen Adressen führt. Seit sie "
            "geschrieben wurde, wurden wohl Melder verschoben oder getauscht, Kennungen umbenannt oder Merker "
            "umnummeriert:" +
            NVrknText::NamesText(mismatches) +
            "\n\nEs wurde nichts eingelesen: die Verknüpfungen steuerten sonst andere Ein-/Ausgänge. Exportieren Sie "
            "die Verknüpfungen neu, oder berichtigen Sie in der Datei die Adresse oder die Kennung hinter dem \"#\".");

    std::vector<CVrknCard> cards;
    std::vector<int> cardLines;
    std::unordered_set<std::string> names; // as written: names alike but in case or blanks below
    std::set<int> orders;
    for (const CRead& r : read)
    {
        if (r.bRestMark && IsRestBlock(r.card))
            continue;
        const CVrknCard& card = r.card;
        if (card.m_strName.IsEmpty())
            FailAt(CString("Verknüpfung ohne Namen."), r.nLine);
        if (!names.insert(card.m_strName.Str()).second)
            FailAt("Die Verknüpfung '%s' steht mehrfach in der Datei.", card.m_strName, r.nLine);
        if (card.m_nOrder != 0 && !orders.insert(card.m_nOrder).second)
            FailAt("Die Reihenfolge-Nummer von '%s' ist bereits vergeben.", card.m_strName, r.nLine);
        cards.push_back(card);
        cardLines.push_back(r.nLine);
    }
    // Nor is a file without a link (comments and empty lines, or only the block the ordering
    // adds): it would only delete the project's links.
    if (cards.empty())
        throw NLib::CExcp("Die Datei enthält keine Verknüpfung: ihr Import würde nur die Verknüpfungen des Projekts "
                          "löschen.");

    // The links the export leaves out stay when the file does not hold them: disabled ones, and
    // those none of whose outputs is on the bus. Any other link the file does not hold would be
    // deleted, and a disabled link the file holds (a file written before it was disabled, or in
    // another project) would be replaced and drive its outputs again: neither without the
    // user's word. A link kept keeps its order number; every clash is found before the question,
    // so that no answer ends in a refusal.
    std::vector<CVrknCard> stored;
    ReadAllCards(stored);
    CVrknIoData io;
    TImportResult result;
    struct TKept
    {
        const CVrknCard* pCard;
        const char* pszWhy; // why it stays, for a clash of order numbers
    };
    std::vector<TKept> keeps;
    // Stored links the file's link of their name would replace only with the user's word:
    // disabled ones, and ones with operands the export leaves out (off the bus) that the file's
    // link lacks.
    std::vector<const CVrknCard*> notInFile, disabledInFile, losingInFile;
    // Each of the file's links is the stored link of its name as identifiers find their rows:
    // exactly that name first (an enabled "Zuluft" beside a disabled "Zuluft " of an older file
    // is each its own), else the one of its name in any case and without blanks around it.
    constexpr std::size_t c_nNone = static_cast<std::size_t>(-1);
    const std::vector<std::size_t> fileOf = FileLinksOf(stored, cards, cardLines); // per stored link
    std::vector<std::size_t> storedOf(cards.size(), c_nNone);                      // per file link
    for (std::size_t i = 0; i < stored.size(); ++i)
        if (fileOf[i] != c_nNone)
            storedOf[fileOf[i]] = i;
    // The file's links not stored (those read as exported) and, by the answer, not read.
    std::vector<bool> dropped(cards.size(), false);
    for (std::size_t s = 0; s < stored.size(); ++s)
    {
        const CVrknCard& card = stored[s];
        const bool bInFile = fileOf[s] != c_nNone;
        if (card.m_bDisabled && bInFile)
            disabledInFile.push_back(&card);
        else if (bInFile && !card.m_bDisabled)
            switch (CompareWithExport(card, cards[fileOf[s]], io))
            {
            case EFileLink::eAsExported:
                // A link the file holds as the export writes it stays as it is, with what the
                // export leaves out: the own export read back changes nothing.
                keeps.push_back({&card, "sie steht so in der Datei"});
                dropped[fileOf[s]] = true;
                break;
            case EFileLink::eOtherLosing:
                losingInFile.push_back(&card);
                break;
            case EFileLink::eOther:
                break;
            }
        else if (card.m_bDisabled)
        {
            keeps.push_back({&card, "sie ist gesperrt und steht nicht in der Datei"});
            result.kept.push_back(card.m_strName);
        }
        else if (!bInFile && IsOffTheBus(card, io))
        {
            keeps.push_back({&card,
                             "keiner ihrer Ausgänge liegt auf einem Modul mit Busposition, und sie steht nicht in "
                             "der Datei"});
            result.keptOffBus.push_back(card.m_strName);
        }
        else if (!bInFile)
            notInFile.push_back(&card);
    }
    // A link renamed in the file is replaced by the file's link that takes its place, as one
    // edited under its name: without its operands off the bus only with the user's word.
    std::map<const CVrknCard*, std::size_t> renamedTo; // the file's link of another name
    std::vector<const CVrknCard*> deleted;
    for (const CVrknCard* pCard : notInFile)
    {
        const std::size_t i = TakesPlaceOf(*pCard, cards, storedOf, io);
        if (i == cards.size() || CompareWithExport(*pCard, cards[i], io) != EFileLink::eOtherLosing ||
            std::any_of(renamedTo.begin(), renamedTo.end(), [i](const auto& to) { return to.second == i; }))
        {
            deleted.push_back(pCard);
            continue;
        }
        renamedTo.emplace(pCard, i);
        losingInFile.push_back(pCard);
    }
    notInFile.swap(deleted);
    // The file's links that would replace a disabled link, or one losing operands off the bus.
    std::unordered_set<std::size_t> replacing;
    for (const auto* pList : {&disabledInFile, &losingInFile})
        for (const CVrknCard* pCard : *pList)
        {
            const auto itTo = renamedTo.find(pCard);
            replacing.insert(itTo == renamedTo.end() ? fileOf[static_cast<std::size_t>(pCard - stored.data())]
                                                     : itTo->second);
        }
    // The file's link that takes the order number of a stored link, among those read with it;
    // cards.size() when none.
    const auto clash = [&cards, &dropped, &replacing](const CVrknCard& card, bool bWithoutReplacing) {
        if (card.m_nOrder == 0)
            return cards.size();
        for (std::size_t i = 0; i < cards.size(); ++i)
            if (!dropped[i] && cards[i].m_nOrder == card.m_nOrder && !(bWithoutReplacing && replacing.count(i) != 0))
                return i;
        return cards.size();
    };
    for (const TKept& kept : keeps)
        if (const std::size_t i = clash(*kept.pCard, false); i < cards.size())
        {
            CString strText;
            strText.Format("Die Reihenfolge-Nummer %d von '%s' hat die Verknüpfung '%s' des Projekts, die behalten "
                           "wird: %s.",
                           kept.pCard->m_nOrder, cards[i].m_strName.GetString(), kept.pCard->m_strName.GetString(),
                           kept.pszWhy);
            FailAt(strText, cardLines[i]);
        }
    if (!notInFile.empty() || !disabledInFile.empty() || !losingInFile.empty())
    {
        // Kept as they are, they stand beside the file's links but those of the disabled ones'
        // names.
        CString strNoKeep;
        for (const auto* pList : {&notInFile, &disabledInFile, &losingInFile})
            for (const CVrknCard* pCard : *pList)
                if (const std::size_t i = clash(*pCard, true); i < cards.size() && strNoKeep.IsEmpty())
                    strNoKeep.Format("die Reihenfolge-Nummer %d von '%s' (Zeile %d der Datei) hat die Verknüpfung "
                                     "'%s' des Projekts.",
                                     pCard->m_nOrder, cards[i].m_strName.GetString(), cardLines[i],
                                     pCard->m_strName.GetString());
        const auto namesOf = [](const std::vector<const CVrknCard*>& list) {
            std::vector<CString> names;
            for (const CVrknCard* pCard : list)
                names.push_back(pCard->m_strName);
            return names;
        };
        CString strQuestion = "Die Verknüpfungen der Datei ersetzen die des Projekts.";
        if (!notInFile.empty())
            strQuestion += "\n\nDiese Verknüpfungen des Projekts stehen nicht in der Datei und würden gelöscht:\n" +
                           NVrknText::NamesText(namesOf(notInFile));
        if (!disabledInFile.empty())
            strQuestion += "\n\nDiese Verknüpfungen sind im Projekt gesperrt, die Datei enthält Verknüpfungen ihres "
                           "Namens; sie würden ersetzt, wären dann nicht mehr gesperrt und steuerten ihre Ausgänge:\n" +
                           NVrknText::NamesText(namesOf(disabledInFile));
        if (!losingInFile.empty())
            strQuestion +=
                "\n\nDiese Verknüpfungen des Projekts lesen oder steuern auch Ein-/Ausgänge von Modulen ohne "
                "Busposition, die ein Export nicht schreibt; die Verknüpfungen ihres Namens aus der Datei "
                "ersetzten sie ohne diese:\n" +
                NVrknText::NamesText([&] {
                    // A link renamed in the file with the name it has there.
                    std::vector<CString> names;
                    for (const CVrknCard* pCard : losingInFile)
                    {
                        const auto itTo = renamedTo.find(pCard);
                        names.push_back(itTo == renamedTo.end() ? pCard->m_strName
                                                                : pCard->m_strName + " (in der Datei '" +
                                                                      cards[itTo->second].m_strName + "')");
                    }
                    return names;
                }());
        const bool bReplaces = !disabledInFile.empty() || !losingInFile.empty();
        const char* pszYes = !bReplaces ? "löschen" : notInFile.empty() ? "ersetzen" : "löschen und ersetzen";
        UINT nFlags = MB_ICONQUESTION | MB_DEFBUTTON2;
        if (strNoKeep.IsEmpty())
        {
            strQuestion.AppendFormat("\n\nJa: %s.\nNein: sie bleiben, wie sie sind%s.\nAbbrechen: nichts einlesen.",
                                     pszYes,
                                     !bReplaces ? ""
                                                : "; die Verknüpfungen ihres Namens aus der Datei werden nicht "
                                                  "eingelesen");
            nFlags |= MB_YESNOCANCEL;
        }
        else
        {
            strQuestion.AppendFormat("\n\nBehalten lassen sie sich nicht: %s\n\nOK: %s.\nAbbrechen: nichts einlesen.",
                                     strNoKeep.GetString(), pszYes);
            nFlags |= MB_OKCANCEL;
        }
        const int nAnswer = AfxMessageBox(strQuestion, nFlags);
        if (nAnswer != IDYES && nAnswer != IDNO && !(nAnswer == IDOK && !strNoKeep.IsEmpty()))
        {
            if (pResult)
                *pResult = TImportResult{{}, {}, {}, {}, {}, true};
            return TRUE;
        }
        if (nAnswer == IDNO)
        {
            for (const CVrknCard* pCard : notInFile)
                keeps.push_back({pCard, nullptr});
            for (const auto* pList : {&disabledInFile, &losingInFile})
                for (const CVrknCard* pCard : *pList)
                    keeps.push_back({pCard, nullptr});
            result.keptNotInFile = namesOf(notInFile);
            result.keptInstead = namesOf(disabledInFile);
            result.keptWhole = namesOf(losingInFile);
            for (const std::size_t i : replacing)
                dropped[i] = true;
        }
    }
    std::vector<int> keep;
    for (const TKept& kept : keeps)
        keep.push_back(kept.pCard->m_nId);

    CDbTrans trans(g_pDbManager);
    try
    {
        DeleteAllBut(keep);
    }
    catch (const CDaoException& e)
    {
        // One message, the import's, with the database's reason.
        throw NMldr::CDbRefusedExcp("Die Verknüpfungen konnten nicht gelöscht werden", e.GetDescription());
    }
    for (std::size_t i = 0; i < cards.size(); ++i)
    {
        if (dropped[i])
            continue;
        CString strError;
        strError.Format("Die Verknüpfung '%s' konnte nicht gespeichert werden.", cards[i].m_strName.GetString());
        bool bStored = false;
        try
        {
            int nId = 0;
            bStored = OnMakeCard(&cards[i], &nId);
        }
        catch (const CDaoException& e)
        {
            strError += "\n" + e.GetDescription();
        }
        OnNewCard(0);
        if (!bStored)
            FailAt(strError, cardLines[i]);
    }
    trans.Commit();
    if (pResult)
        *pResult = std::move(result);
    return TRUE;
}

void CVrknMngr::ParseCard(const CInfixExpression& infix)
{
    OnNewCard(0);
    auto it = infix.begin();
    int nLine = 0;
    auto at = [&it, &infix, &nLine](int nKind) {
        if (it == infix.end() || it->GetKind() != nKind)
            return false;
        nLine = it->GetLine();
        return true;
    };
    if (at(eSymId))
        m_card.m_strName = (it++)->GetText();
    if (at(eSymDelay))
        m_card.m_nDelay = (it++)->GetValue();
    for (;;)
    {
        auto clause = it;
        const bool bNot = clause != infix.end() && clause->GetKind() == eSymNot;
        if (bNot)
            ++clause;
        if (clause == infix.end() || clause->GetKind() != eSymOperand || std::next(clause) == infix.end() ||
            std::next(clause)->GetKind() != eSymAssign)
            break;
        m_card.m_outs.emplace_back(clause->GetText(), bNot ? TRUE : FALSE);
        it = std::next(clause, 2);
        nLine = std::prev(it)->GetLine();
    }
    for (; it != infix.end() && it->GetKind() != eSymEnd; ++it)
    {
        m_card.m_condition.AddTail(*it);
        nLine = it->GetLine();
    }
    if (m_card.m_outs.empty() || m_card.m_condition.IsEmpty())
    {
        CString strText;
        strText.Format("Expression without assignment : %s. (Line = %d)", m_card.m_strName.GetString(), nLine);
        throw NLib::CExcp(strText);
    }
}
