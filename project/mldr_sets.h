// Read-only row sets over modules and their rows, opened by the module manager and read row by
// row: the motorised-damper outputs (maintenance) and the rows of the modules on the bus
// (simulation).
#pragma once

#include "platform/base/cstring.h"
#include "platform/db/daorecordset.h"

namespace NMldr
{

// One motorised-damper output per row: output 2 of Tirl and Rusk modules, outputs 1 and 2 of
// Tirlo modules.
class CMotoSet : public CDaoRecordset
{
  public:
    explicit CMotoSet(CDaoDatabase* pDatabase);

    // Copies the current row into the members and moves on; FALSE once every row was read.
    BOOL ReadRow();

    int m_nBus = 0;       // MelderBus
    CString m_strSnr;     // MelderSNr
    CString m_strTyp;     // MelderTyp
    CString m_strDevType; // MelderDevType
    CString m_strOrt;     // MelderOrt
    CString m_strBez;     // Bez: the output's identifier
    int m_nNr = 0;        // Nr
    LONG m_nMgId = 0;     // io_MgId
    CString m_strMgCode;  // io_MgCode
    LONG m_nMldrId = 0;   // MelderID
    LONG m_nIoId = 0;     // MelderEAID
    CString m_strNutz;    // EANutz: the maintenance name
    BOOL m_bEnd = FALSE;
};

// One input or output of a module on the bus per row.
class CSimSet : public CDaoRecordset
{
  public:
    explicit CSimSet(CDaoDatabase* pDatabase);

    // Copies the current row into the members and moves on; FALSE once every row was read.
    BOOL ReadRow();
    // Back to the first row; returns the end flag (TRUE when the set has no row).
    BOOL Rewind();

    int m_nBus = 0;     // MelderBus
    CString m_strSnr;   // MelderSNr
    CString m_strTyp;   // MelderTyp
    CString m_strBez;   // Bez
    CString m_strOrt;   // MelderOrt
    CString m_strIoTyp; // Typ: "E" or "A"
    int m_nNr = 0;      // Nr
    BOOL m_bEnd = FALSE;
};

} // namespace NMldr
