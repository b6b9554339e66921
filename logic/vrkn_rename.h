// Renaming identifiers in the tables of links: the logic links' and, over the same functions,
// the maintenance groups' links. Both name an identifier as a driven output and as an operand
// of a condition.
#pragma once

#include "platform/base/cstring.h"
#include "platform/db/variant.h"
#include "project/io_find.h"
#include "project/vrkn_services.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace NVrknRename
{

// Where a kind of links names identifiers: the output table with its name column, and the
// symbol table with its kind and text columns; each with the column of its link's id, and the
// links' table with its id and name columns (to name a link in a refusal).
struct TTables
{
    const char* pszOuts;
    const char* pszOutName;
    const char* pszOutLink;
    const char* pszSymbols;
    const char* pszSymbolKind;
    const char* pszSymbolText;
    const char* pszSymbolLink;
    const char* pszLinks;
    const char* pszLinkId;
    const char* pszLinkName;
};

// The logic links' tables.
inline constexpr TTables c_vrknTables{"vkoF_VrknAusg", "vko_OutKn", "vko_VkId", "vksF_VrknStack", "vks_ItTyp",
                                      "vks_ItVal",     "vks_VkId",  "vkF_Vrkn", "vk_Id",          "vk_Kn"};

// The renames of one store (old, new; an empty old one renames nothing) taken into the tables
// that name rows by identifier, in the caller's transaction and before it writes the rows. The
// old identifier (as stored) finds the renamed row, and a name that finds that row
// (NMldr::CIoFinder, over the rows as stored before the store) takes its new identifier,
// whatever case and blanks it was written with; every other name stays, also one that differs
// from the old identifier only in case or blanks and finds another row. Every row of the tables is
// read before any is written, so a swap, shift, chain or cycle comes out right, and the rows
// pass through names of their own, so no statement makes two outputs of one link alike in
// between. What the compiler reads as a word, a keyword as written ("START"), is never renamed in
// links: the links that name it mean the word. Refused with NMldr::CIoTwinsExcp, nothing
// written, when a name points at several rows one of which is renamed (or an old identifier
// points at several rows one of which a name finds): which one it follows would be a guess.
// A database error raises CDaoException.
class CRenamer
{
  public:
    explicit CRenamer(const NMldr::TIoRenames& renames);
    ~CRenamer();

    // The outputs and operands of the kinds of links. When the links name a new identifier
    // already while the name found no renamed row, nothing is written and the result is that
    // identifier: the links would be joined to the renamed row. Empty when done.
    CString Links(std::initializer_list<const TTables*> kinds);
    // One text column of a table, over the rows that the condition (program text, its values
    // in params) selects.
    void Column(const char* pszTable, const char* pszField, const char* pszWhere, const CDaoParams& params);
    // Whether the name finds a renamed row, or points at one among others.
    bool Touches(const CString& strName);

  private:
    struct TNamed;
    const NMldr::CIoFinder& Rows();
    // The rows the renames rename (m_renamed), and those an old identifier points at among
    // others (m_unsure), read on the first question.
    void FindRenamed();
    // Whether the name follows a renamed row (its new identifier in strNew), stays, or points at
    // a renamed row among others (those rows in rows): which it would follow is a guess.
    enum EFollow
    {
        eStays,
        eFollows,
        eUndecided
    };
    EFollow Follows(const CString& strName, CString& strNew, std::vector<const NMldr::CIoRef*>& rows);
    // The renamed rows of the names, with their new texts; the refusal for a name that points
    // at a renamed row among others.
    std::vector<std::pair<long long, CString>> ToRename(const TNamed& named, bool bLinks);

    NMldr::TIoRenames m_renames;
    bool m_bAnyOld = false;
    std::unique_ptr<NMldr::CIoFinder> m_pRows;
    std::unordered_map<LONG, CString> m_renamed; // the new identifier by row id
    std::unordered_set<LONG> m_unsure;
    bool m_bFound = false;
};

// CRenamer(renames).Links(kinds).
CString RenameIos(std::initializer_list<const TTables*> kinds, const NMldr::TIoRenames& renames);

} // namespace NVrknRename
