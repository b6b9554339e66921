// The module data that links are checked, compiled and read from text against: the input,
// output and marker rows and the bus positions of their modules. The rows are read once, on
// the first question; a name finds its row as every lookup does (NMldr::CIoFinder: the row of
// exactly that text, else the one row of its identifier; a name that points at several rows is
// refused with NMldr::CIoTwinsExcp, naming them), serial numbers compare as the database
// compares them; so one object serves one ordering, compilation or text, and a new one is made
// after the module data or the marker numbers changed.
#pragma once

#include "logic/vk_prg.h"
#include "platform/base/cstring.h"
#include "platform/base/wintypes.h"
#include "project/io_find.h"

#include <map>
#include <string>
#include <tuple>
#include <unordered_map>

class CVrknIoData : public NVkPrg::IIoPositions
{
  public:
    // An input, output or marker row.
    struct CRow
    {
        LONG nId = 0;   // MelderEAID
        CString strBez; // as stored
        CString strSnr; // the module's serial number; empty for a marker
        CString strTyp; // "E", "A" or "M"
        int nNr = 0;    // input, output or marker number
        BOOL bUsed = FALSE;
    };

    // The rows, for a caller that looks up sets of names.
    const NMldr::CIoFinder& Rows();
    // The row the name finds. CIoTwinsExcp when it points at several.
    BOOL ReadIoByName(const CString& strName, CRow& row);
    // Whether the two names find one row (a name that finds none only itself, written alike).
    // CIoTwinsExcp when one of them points at several.
    bool SameRow(const CString& strA, const CString& strB);
    // The bus position of the module with this serial number.
    BOOL GetBusBySnr(const CString& strSnr, int& nBus);
    // FALSE when the identifier or, for an input or output, its module is unknown.
    BOOL GetIoPosition(const CString& strName, NVkPrg::CIoPos& pos) override;
    // Input (cKind 'E') or output ('A') nNr of the module at the bus position; null when none.
    const CRow* IoAtBus(int nBus, char cKind, int nNr);
    // The one marker with this number; null unless exactly one has it.
    const CRow* MarkerByNr(int nNr);
    // The outputs and markers whose rows no link output finds, ordered by identifier.
    // CIoTwinsExcp for a link output that points at several rows.
    void GetUnlinkedOutputNames(CStringArray& names);

  private:
    void Load();

    bool m_bLoaded = false;
    NMldr::CIoFinder m_finder;
    std::unordered_map<LONG, CRow> m_rows;                       // by id
    std::unordered_map<std::string, int> m_buses;                // by folded serial number, the first module
    std::multimap<int, std::string> m_busModules;                // bus position: folded serial numbers in order
    std::map<std::tuple<std::string, char, int>, LONG> m_points; // (folded serial, kind, number): row id
    std::unordered_map<int, std::pair<int, LONG>> m_markers;     // number: count, row id
};
