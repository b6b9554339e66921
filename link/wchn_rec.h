// The records of the monitoring: the monitored state of one module on the bus and one
// monitoring event.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/wintypes.h"

#include <cstdint>

// The monitored state of one module: what the central unit reports against what the project
// wants. Bit n - 1 of each word stands for input or output n.
class CWchnStateRec
{
  public:
    // Online, no supervised input or output away from its normal state, and (for a bus position)
    // the module's power supply not failed. Computes the deviation masks and counts.
    BOOL IsOk();
    // Online and not OK.
    BOOL IsDeviating();

    int m_bOnline = 0;   // the central unit has reported states for this module
    CString m_sSerial;   // MelderSNr
    CString m_sOrt;      // MelderOrt
    CString m_sTyp;      // short type text: the type name, "PW" and "PZ" for Pelwen and Pelzan
    DWORD m_nInputs = 0; // actual
    DWORD m_nOutputs = 0;
    DWORD m_nSollInputs = 0; // nominal: the rows whose normal state is 1
    DWORD m_nSollOutputs = 0;
    DWORD m_nMaskInputs = 0; // supervised: used rows whose normal state is not 2
    DWORD m_nMaskOutputs = 0;
    DWORD m_nDevInputs = 0; // deviating, from the last IsOk
    DWORD m_nDevOutputs = 0;
    int m_nDevInCount = 0;
    int m_nDevOutCount = 0;
    WORD m_nBus = 0;
};

// One monitoring event, made from one line sent to or received from the central unit.
class CWchnChgRec
{
  public:
    // Events (code, sub-code): (0, 0) an input or output changed (an "SN" line), (3, 3000) the
    // input and output words of a module, (2, 2002) an error, (0, 1) any other line.
    enum ECode
    {
        eCodeIo = 0,
        eCodeError = 2,
        eCodeState = 3,
    };
    enum ESubCode
    {
        eSubIo = 0,
        eSubOther = 1,
        eSubError = 2002,
        eSubState = 3000,
    };

    CWchnChgRec() = default;
    virtual ~CWchnChgRec() = default;
    CWchnChgRec(const CWchnChgRec&) = default;
    CWchnChgRec& operator=(const CWchnChgRec&) = default;

    // Every field empty or 0; code 0, sub-code 2002, time 0.
    virtual void Init();

    bool IsIoChange() const
    {
        return m_nCode == eCodeIo && m_nSubCode == eSubIo;
    }
    bool IsModuleState() const
    {
        return m_nCode == eCodeState && m_nSubCode == eSubState;
    }

    int m_nCode = 0;
    int m_nSubCode = eSubError;
    std::int64_t m_tTime = 0; // seconds since 1970
    WORD m_nBus = 0;
    CString m_sLine; // the whole line
    CString m_sOrt;
    CString m_sGruppe;
    WORD m_nIoNr = 0;
    CString m_sBez;  // the row's identifier
    char m_cTyp = 0; // 'E', 'A' or 'M'
    WORD m_nLevel = 0;
    WORD m_nNorm = 0;
    int m_nBenutzt = 0;
    DWORD m_nInputs = 0;
    DWORD m_nOutputs = 0;
};
