// The module data that links are checked, compiled and read from text against: the input,
// output and marker rows and the bus positions of their modules. Each identifier and serial
// number is read once per object, so one object serves one ordering, compilation or text; make
// a new one after the module data or the marker numbers changed.
#pragma once

#include "logic/vk_prg.h"
#include "platform/base/cstring.h"
#include "platform/base/wintypes.h"

#include <string>
#include <unordered_map>

class CVrknIoData : public NVkPrg::IIoPositions
{
  public:
    // An input, output or marker row.
    struct CRow
    {
        CString strSnr; // the module's serial number; empty for a marker
        CString strTyp; // "E", "A" or "M"
        int nNr = 0;    // input, output or marker number
        BOOL bUsed = FALSE;
    };

    // The row with this identifier (texts compare as the database compares them).
    BOOL ReadIoByName(const CString& strName, CRow& row);
    // The bus position of the module with this serial number.
    BOOL GetBusBySnr(const CString& strSnr, int& nBus);
    // FALSE when the identifier or, for an input or output, its module is unknown.
    BOOL GetIoPosition(const CString& strName, NVkPrg::CIoPos& pos) override;
    // The identifier of input (cKind 'E') or output ('A') nNr on the module at the bus position.
    static BOOL GetIoNameByBus(int nBus, char cKind, int nNr, CString& strName);
    // The outputs and markers that no link output names, ordered by identifier.
    static void GetUnlinkedOutputNames(CStringArray& names);

    // The markers numbered 1, 2, 3, ... in the order of their numbers (equal numbers by record
    // id), in one transaction.
    static void RenumberMarkers();
    // The identifier of the one marker with this number; FALSE unless exactly one has it.
    static BOOL GetMarkerNameByNr(int nNr, CString& strName);

  private:
    struct CFound
    {
        BOOL bFound = FALSE;
        CRow row;
    };
    std::unordered_map<std::string, CFound> m_rows;
    std::unordered_map<std::string, int> m_buses; // -1: no such module
};
