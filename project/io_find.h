// How a name finds its input, output or marker row: the one rule of every lookup by identifier
// (links, their compilation and text, group links, maintenance positions, BACnet objects, the
// tables for the central unit, renames). A name finds the row stored with exactly its text;
// else the one row whose identifier it is without regard to case and to the blanks around both
// (the no-break space among them). A name stored exactly by several rows, or the identifier of
// several rows none of which has it exactly, points at all of them and finds none: rows an older
// file left differing only in blanks or case keep the names that are theirs, and no lookup takes
// one of two by their order. Whoever meets such a name refuses, naming the rows (CIoTwinsExcp).
#pragma once

#include "framework/excp.h"
#include "platform/base/cstring.h"
#include "platform/base/wintypes.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CDaoDatabase;

namespace NMldr
{

// A row of "MelderEA" as a lookup by name sees it: its id, its identifier as stored, and where it
// stands, to name it.
struct CIoRef
{
    LONG nId = 0;
    CString strBez;
    char cTyp = 0; // 'E', 'A' or 'M'
    int nNr = 0;
    CString strSnr; // of its module; empty for a marker
};

// A name that points at several rows: the text names them and asks to rename one.
class CIoTwinsExcp : public NLib::CExcp
{
  public:
    using NLib::CExcp::CExcp;
};

// Rows by their identifiers, with the rule above.
class CIoFinder
{
  public:
    // Every row of the project that has an identifier, in record order.
    static CIoFinder ReadAll(CDaoDatabase* pDb);
    // The rows the name can find: those of its identifier (for one lookup).
    static CIoFinder ReadFor(CDaoDatabase* pDb, const CString& strName);

    void Reserve(std::size_t nRows);
    // Rows in record order, the order in which twins are named. A row whose identifier is empty
    // (or blanks) is found by no name and left out.
    void Add(CIoRef row);
    // The row the name finds; null when no row has it. CIoTwinsExcp when it points at several.
    const CIoRef* Find(const CString& strName) const;
    // The same without the refusal: null when it finds no row, and then, when it points at
    // several, those in *pTwins (emptied first).
    const CIoRef* Lookup(const CString& strName, std::vector<const CIoRef*>* pTwins = nullptr) const;
    // Adds to ids the row the name finds, or the rows it points at (for a set of names, such as
    // the link outputs: what they drive, or what a refusal would leave undecided).
    void Named(const CString& strName, std::unordered_set<LONG>& ids) const;
    // The rows whose identifiers are one without regard to case and blanks, each set in record
    // order, the sets in the order of their first rows.
    std::vector<std::vector<const CIoRef*>> Twins() const;
    const std::vector<CIoRef>& Rows() const
    {
        return m_rows;
    }

  private:
    static constexpr std::size_t c_nNone = static_cast<std::size_t>(-1);
    // The rows of a chain, from its last one back, in record order.
    std::vector<const CIoRef*> Chain(std::size_t nLast, const std::vector<std::size_t>& prev) const;

    std::vector<CIoRef> m_rows;
    std::vector<std::size_t> m_prevExact; // per row: the row before it with the same text
    std::vector<std::size_t> m_prevKey;   // per row: the row before it with the same identifier
    std::unordered_map<std::string, std::size_t> m_lastExact;
    std::unordered_map<std::string, std::size_t> m_lastKey;
};

// The question who names a row: the rows a name (a row's identifier) points at, the one it finds
// or the several it points at. Another name means them when it finds one of them or points at
// one among others; when the name points at no row, a name that finds none means it too. Only
// names of the same identifier can mean them: IoNameClashSql bound to Identifier() reads them.
class CIoNamesOf
{
  public:
    CIoNamesOf(CDaoDatabase* pDb, const CString& strIo);
    const CString& Identifier() const
    {
        return m_strIdentifier;
    }
    bool Means(const CString& strName) const;

  private:
    CString m_strIdentifier;
    CIoFinder m_rows;
    std::vector<LONG> m_ids;
};

// What blanks stand around the text: "Leerzeichen am Ende", "geschütztes Leerzeichen am
// Anfang"; empty when none.
CString IoBlanksNote(const CString& strBez);
// Where the row stands: "Ausgang 02 von Melder D0000011", "Eingang 01 ohne Melder", "Merker 003".
CString IoPlaceText(char cTyp, int nNr, const CString& strSnr);
// A row for a box: its identifier in quotes (a control character named, IoVisibleText), where
// it stands and what blanks are around it:
// "Klappe 1 " (Ausgang 01 von Melder D0000012, Leerzeichen am Ende).
CString IoRowText(const CIoRef& row);
// The rows, one line each (IoRowText), each line after a line break.
CString IoTwinsList(const std::vector<const CIoRef*>& twins);
// The refusal for a name that points at several rows: names them and asks to rename one.
CString IoTwinsText(const CString& strName, const std::vector<const CIoRef*>& twins);

// The id of the row the name finds in the project; 0 when none. CIoTwinsExcp when it points at
// several.
LONG FindIoId(CDaoDatabase* pDb, const CString& strName);

// The project's identifiers held by several rows, for the check at opening: a text that names
// each set of rows (the first nListed, then how many more) and asks the user to rename one of
// each; empty when there are none.
CString IoTwinsReport(CDaoDatabase* pDb, std::size_t nListed = 10);

// The project's identifiers that hold a character no window shows (a control character, which
// an older import could store and which no export writes, or a no-break space), for the check
// at opening: a text naming each row (the first nListed, then how many more) and asking to
// rename it; empty when there are none.
CString IoOddCharsReport(CDaoDatabase* pDb, std::size_t nListed = 10);

} // namespace NMldr
