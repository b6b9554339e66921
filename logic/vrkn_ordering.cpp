// The links in execution order, checked against the module data, and as postfix statements for
// the program.
#include "editors/mrkr_mngr.h"
#include "framework/excp.h"
#include "link/vrkn_hooks.h"
#include "logic/vk_prg.h"
#include "logic/vrkn_io_data.h"
#include "logic/vrkn_mngr.h"
#include "logic/vrkn_order.h"
#include "logic/vrkn_text.h"
#include "logic/vrkn_zntr_prg.h"
#include "project/prop_card.h"

#include <map>

namespace
{

// pszFormat must take exactly two %s; callers pass the identifier first and the link name second,
// and the formatted text is thrown as CExcp.
[[noreturn]] void Fail(const char* pszFormat, const CString& strA, const CString& strB)
{
    CString strText;
    strText.Format(pszFormat, strA.GetString(), strB.GetString());
    throw NLib::CExcp(strText);
}

// An operand (bInput) or output of a link, checked against its row and module.
CVrknMngr::CTerm Term(CVrknIoData& io, const CString& strName, const CVrknCard& card, bool bInput)
{
    CVrknIoData::CRow row;
    BOOL bFound = FALSE;
    // A name matching several rows is rethrown as the same exception type with the link's name in
    // front, so the message says which link holds it.
    try
    {
        bFound = io.ReadIoByName(strName, row);
    }
    catch (const NMldr::CIoTwinsExcp& e)
    {
        throw NMldr::CIoTwinsExcp("Verknüpfung '" + card.m_strName + "': " + e.GetText().ToCString());
    }
    if (!bFound)
        Fail(bInput ? "Unbekannter Eingang %s in Verknüpfung %s." : "Unbekannter Ausgang %s in Verknüpfung %s.",
             strName, card.m_strName);
    CVrknMngr::CTerm term;
    term.m_strName = strName;
    term.m_nRow = row.nId;
    // The checks run in order: the row must exist, an A or E row's module serial must resolve to a
    // bus, the type must be A, E or M, and the row must be marked used; the first failure throws.
    int nBus = 0;
    if (row.strTyp == "A" || row.strTyp == "E")
    {
        if (!io.GetBusBySnr(row.strSnr, nBus))
        {
            CString strText;
            strText.Format(row.strTyp == "A" ? "Das Modul SN%s zum Ausgang '%s' in Verknüpfung '%s' nicht vorhanden."
                                             : "Das Modul SN%s zum Eingang '%s' in Verknüpfung '%s' nicht vorhanden.",
                           row.strSnr.GetString(), strName.GetString(), card.m_strName.GetString());
            throw NLib::CExcp(strText);
        }
        // An A row counts as driven and an E row only as read; an M row is always driven.
        term.m_bDriven = row.strTyp == "A";
    }
    else if (row.strTyp == "M")
        term.m_bDriven = TRUE;
    else
        Fail("Unbekannter Symbol-Typ %s in Verknüpfung %s.", strName, card.m_strName);
    if (!row.bUsed)
        Fail(bInput ? "Unbenutzter Eingang %s in Verknüpfung %s gefunden."
                    : "Unbenutzter Ausgang %s in Verknüpfung %s gefunden.",
             strName, card.m_strName);
    return term;
}

} // namespace

// On FALSE, cards holds only the links the passes placed and unplaced carries each leftover's
// missing terms.
BOOL CVrknMngr::OrderVrkn(std::vector<CVrknCard>& cards, std::vector<CVk>& unplaced, const CPropCard& settings)
{
    std::vector<CVrknCard> all;
    ReadAllCards(all);
    return OrderCards(all, cards, unplaced, settings);
}

BOOL CVrknMngr::OrderCards(const std::vector<CVrknCard>& all, std::vector<CVrknCard>& cards, std::vector<CVk>& unplaced,
                           const CPropCard& settings)
{
    // Both outputs are cleared first, so nothing a caller left in them mixes into this result.
    cards.clear();
    unplaced.clear();

    CVrknIoData io;
    std::vector<CVk> pending;
    std::vector<const CVrknCard*> pendingCards;
    std::map<int, const CVrknCard*> fixed;
    for (const CVrknCard& card : all)
    {
        // Disabled cards take no part: their terms are not checked and they get no place in the
        // program.
        if (card.m_bDisabled)
            continue;
        CVk vk;
        vk.m_nId = card.m_nId;
        vk.m_strName = card.m_strName;
        // A keyword read in a condition is checked like any identifier.
        for (const CSymbol& sym : card.m_condition)
            if (sym.IsOperand())
                vk.m_inputs.push_back(Term(io, sym.GetText(), card, true));
        for (const CVrknCard::COut& out : card.m_outs)
            if (!NVkPrg::IsKeyword(out.m_strName))
                vk.m_outputs.push_back(Term(io, out.m_strName, card, false));
        // Only cards with order number 0 go through the dependency passes; the others still have
        // their terms checked here but keep their number and are appended later in ascending
        // order, as std::map iterates by key, so numbers 5 and 2 come out as 2 then 5.
        if (card.m_nOrder == 0)
        {
            pending.push_back(vk);
            pendingCards.push_back(&card);
        }
        else if (const auto [it, bNew] = fixed.emplace(card.m_nOrder, &card); !bNew)
        {
            // One of the two would be left out of the program.
            CString strText;
            strText.Format("Die Verknüpfungen '%s' und '%s' haben dieselbe Reihenfolge-Nummer %d. Berechnung nicht "
                           "möglich !",
                           it->second->m_strName.GetString(), card.m_strName.GetString(), card.m_nOrder);
            throw NLib::CExcp(strText);
        }
    }

    // The indexes in order.placed and order.pending refer to pending, which lines up with
    // pendingCards because both were pushed together.
    const NVrknOrder::CResult order = NVrknOrder::Order(pending);
    for (int i : order.placed)
        cards.push_back(*pendingCards[static_cast<std::size_t>(i)]);
    BOOL bResult = TRUE;
    if (!order.pending.empty())
    {
        // With m_bRecurs set, the links left over are appended in list order and the result stays
        // TRUE; otherwise the function returns FALSE with the missing terms.
        if (settings.m_opt.m_bRecurs)
            for (int i : order.pending)
                cards.push_back(*pendingCards[static_cast<std::size_t>(i)]);
        else
        {
            bResult = FALSE;
            unplaced = order.missing;
        }
    }
    // Fixed-order cards follow all computed ones, and only when the ordering succeeded.
    if (bResult)
        for (const auto& [nOrder, pCard] : fixed)
            cards.push_back(*pCard);

    // A value of 2 leaves outputs no link drives alone; 1 adds a card 'Rest' assigning the
    // constant 1 to each of them, and any other value assigns 0. The card is added even when the
    // ordering failed.
    if (settings.m_nVkUnusedOuts != 2)
    {
        CStringArray names;
        io.GetUnlinkedOutputNames(names);
        if (!names.IsEmpty())
        {
            CVrknCard rest;
            // Id -1 marks the generated card; SendToZntr skips it when counting the user's links.
            rest.m_nId = -1;
            rest.m_strName = "Rest";
            CSymbol value;
            value.SetNumber(eSymValue, settings.m_nVkUnusedOuts == 1 ? 1 : 0, 0);
            rest.m_condition.AddTail(value);
            for (const CString& strName : names)
                rest.m_outs.emplace_back(strName);
            cards.push_back(rest);
        }
    }
    return bResult;
}

CString CVrknMngr::GetUnplacedText(const std::vector<CVk>& unplaced)
{
    CString strNames;
    // At most three link names are shown; with five leftovers the list reads 'a, b, c, ...'.
    for (std::size_t i = 0; i < unplaced.size() && i < 3; ++i)
        strNames += (i ? ", " : "") + unplaced[i].m_strName;
    if (unplaced.size() > 3)
        strNames += ", ...";
    CString strText;
    strText.Format("Die Verknüpfungen weisen Rekursionen oder unverknüpfte Ausgänge auf. Berechnung nicht möglich "
                   "!\n\nVerknüpfungen: %s",
                   strNames.GetString());
    return strText;
}

void CVrknMngr::MakeStatements(CPostfixExpressionList& statements, const CPropCard& settings)
{
    std::vector<CVrknCard> cards;
    MakeStatements(statements, cards, settings);
}

void CVrknMngr::MakeStatements(CPostfixExpressionList& statements, std::vector<CVrknCard>& cards,
                               const CPropCard& settings)
{
    statements.RemoveAll();
    std::vector<CVk> unplaced;
    if (!OrderVrkn(cards, unplaced, settings))
        throw NLib::CExcp(GetUnplacedText(unplaced));
    // Any exception from the conversion, of whatever kind, is replaced by one generic CExcp, so
    // its own text is lost; statements added before it stay in the list.
    try
    {
        for (const CVrknCard& card : cards)
            statements.AddTail(card.GetInfix().ToPostfix());
    }
    catch (...)
    {
        throw NLib::CExcp("Converting to postfix notation failed.");
    }
    CMrkrMngr::RenumberMarkers();
}

int CVrknMngr::SendToZntr(const CPropCard& settings, const std::function<bool(const CLeftOut&)>& confirm,
                          CLeftOut* pLeftOut)
{
    CPostfixExpressionList statements;
    std::vector<CVrknCard> cards;
    MakeStatements(statements, cards, settings);
    CLeftOut left;
    CVrknIoData io;
    bool bKept = false;
    // i stays in step with cards because MakeStatements adds one statement per card in the same
    // order; statements beyond the cards, or of the Rest card, are skipped.
    std::size_t i = 0;
    for (int nPos = statements.GetHeadPosition(); nPos != -1; ++i)
    {
        const CPostfixExpression stmt = statements.GetNextCopy(nPos);
        // The outputs no link drives are no link of the user's.
        if (i >= cards.size() || cards[i].m_nId == -1)
            continue;
        ++left.nLinks;
        const NVkPrg::CLeftOut out = NVkPrg::LeftOut(stmt, io);
        // Links that LeftOut reports as lost whole go to whole; every other link counts as kept
        // and is listed in part only when it loses some identifiers.
        if (out.bWhole)
            left.whole.push_back(cards[i].m_strName);
        else
        {
            bKept = true;
            if (!out.names.empty())
                left.part.emplace_back(cards[i].m_strName, out.names);
        }
    }
    // bNoLink is set when no user link is kept, including when there are none at all.
    left.bNoLink = !bKept;
    if (pLeftOut)
        *pLeftOut = left;
    // Sending stops with 0 only when something is left out, a confirm callback is given and it
    // declines; without a callback it always proceeds.
    if (!left.IsEmpty() && confirm && !confirm(left))
        return 0;
    GetVrknZntrPrg().SetStatements(statements);
    // Returns SendVrkn's result, or 1 when there is no link connection object.
    return GetZntrVrkn() ? GetZntrVrkn()->SendVrkn() : 1;
}

CString CVrknMngr::SendLeftOutText(const CLeftOut& left)
{
    CString s;
    if (left.nLinks == 0)
        s = "Es gibt keine Verknüpfung: das Programm für die Zentrale enthält keine, die Zentrale bearbeitet danach "
            "keine Verknüpfung mehr.";
    else if (!left.whole.empty())
    {
        s.Format("Von %d Verknüpfungen fehlen im Programm für die Zentrale %d, weil keiner ihrer Ausgänge auf einem "
                 "Modul mit Busposition liegt:",
                 left.nLinks, static_cast<int>(left.whole.size()));
        s += NVrknText::NamesText(left.whole);
    }
    if (!left.part.empty())
    {
        // Each link with the identifiers it loses, the first few of them.
        constexpr std::size_t c_nIos = 6;
        std::vector<CString> lines;
        for (const auto& [strName, ios] : left.part)
        {
            CString strLine = strName + " (";
            for (std::size_t k = 0; k < ios.size() && k < c_nIos; ++k)
                strLine += (k ? ", " : "") + ios[k];
            strLine += ios.size() > c_nIos ? ", ...)" : ")";
            lines.push_back(strLine);
        }
        CString t;
        t.Format("Bei %d Verknüpfungen fehlen im Programm Ein- oder Ausgänge, weil ihre Module keine Busposition "
                 "haben:",
                 static_cast<int>(left.part.size()));
        s += (s.IsEmpty() ? "" : "\n\n") + t + NVrknText::NamesText(lines);
    }
    // This note is added only when links existed but none survived, since the text for nLinks 0
    // already says the same.
    if (left.bNoLink && left.nLinks > 0)
        s += CString(s.IsEmpty() ? "" : "\n\n") +
             "Das Programm enthält damit keine Verknüpfung: die Zentrale bearbeitet danach keine Verknüpfung mehr.";
    return s;
}
