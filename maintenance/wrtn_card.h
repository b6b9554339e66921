// A maintenance run ("Wartungslauf"): the head with its parameters and status, and one test
// position per motorised damper.
#pragma once

#include "framework/mr.h"
#include "framework/str.h"
#include "framework/timevalues.h"
#include "platform/base/cstring.h"
#include "platform/base/wintypes.h"

#include <vector>

// The status of a run and the result of a position.
enum EWrtnStatus
{
    eWrtnStatusNew = 0,        // "neu"
    eWrtnStatusOk = 1,         // "in Ordnung"
    eWrtnStatusRunning = 2,    // "Wartung läuft..."
    eWrtnStatusAborted = 3,    // "abgebrochen"
    eWrtnStatusTimeout = 4,    // "Timeout"
    eWrtnStatusFaulty = 5,     // "fehlerhaft"
    eWrtnStatusCheckError = 6, // "Prüfungsfehler"
    eWrtnStatusExtTimeout = 7, // "Externer Zugriff-Timeout"
    eWrtnStatusNoBus = 8,      // "Modul ohne Busposition": the damper's module is not on the bus
    eWrtnStatusGone = 9,       // "Klappe nicht mehr im Projekt": no damper output has its name now
    eWrtnStatusLinkLost = 10,  // "Verbindung unterbrochen": the line to the unit failed during the test
    eWrtnStatusUnknown = 99,   // a text that is none of these
};

// The test state of a position.
enum EWrtnPosState
{
    ePosIdle = 0,
    ePosOutputSet = 1,
    ePosLz1Moved = 2,
    ePosLz1First = 3,
    ePosLz1Second = 4,
    ePosLz2Moved = 5,
    ePosLz2First = 6,
    ePosLz2Second = 7,
    ePosDone = 8,
    ePosAborted = 9,
    ePosError = 10,
    ePosLz1WaitStop = 11,
    ePosPrepare = 21,
    ePosWaitCond = 22,
    ePosReadStart = 23,
    ePosStartDelay = 24,
    ePosUnmarked = 26,
    ePosMark = 27,
    ePosVerifyMark = 28,
    ePosUnknown = 99, // a text that is none of the states
};

class CWrtnCard : public NMr::CCard
{
  public:
    // The run-time window of a device type: run time 1 and run time 2, each minimum and maximum.
    struct CWindow
    {
        NLib::CDuration m_rt1Min;
        NLib::CDuration m_rt1Max;
        NLib::CDuration m_rt2Min;
        NLib::CDuration m_rt2Max;
    };

    // One test position: one motorised damper output.
    class CPos
    {
      public:
        // Finished: done, aborted or failed.
        bool IsDone() const
        {
            return m_nState == ePosDone || m_nState == ePosAborted || m_nState == ePosError;
        }
        CString GetResultText() const;
        // Whether a position in this state has had its initial value read: not before its
        // test began, nor when it was aborted or failed in its first state.
        static bool HasInitialValue(int nState, int nPrevState);
        // The state's text; nDelayLeft fills the one of the start delay.
        CString GetStateText(int nDelayLeft = 0) const;
        CString GetPrevStateText() const;
        static CString GetStateText(int nState, int nDelayLeft);
        // The state of a text; ePosUnknown for another text.
        static int GetStateCode(const CString& strText);

        int m_nId = 0;          // 0 while not stored
        int m_nWrtnCid = 0;     // Cid of the run
        CString m_strKlappe;    // the damper output's identifier
        CString m_strMaintName; // the output's maintenance name
        WORD m_nModBusPos = 0;
        int m_nIOnum = 0; // the output number on the module
        CString m_strModType;
        CString m_strDevType; // "BSK", "ERK" or empty
        CString m_strModSerNr;
        CString m_strModOrt;
        BOOL m_bCheck = FALSE; // selected for test
        int m_nStatus = eWrtnStatusNew;
        NLib::CDateTime m_tRt1Start, m_tRt1Fc, m_tRt1Sc; // run time 1: start, first and second end switch
        NLib::CDateTime m_tRt2Start, m_tRt2Fc, m_tRt2Sc;
        int m_nAnfangswert = -1; // initial output value: -1 not read yet, 0 or 1
        DWORD m_nRt1StInVect = 0, m_nRt1FcInVect = 0, m_nRt1ScInVect = 0; // input words at those moments
        DWORD m_nRt2StInVect = 0, m_nRt2FcInVect = 0, m_nRt2ScInVect = 0;
        int m_nState = ePosIdle;
        int m_nPrevState = ePosIdle;
        NLib::CDuration m_tsRuntime1, m_tsRuntime2;
        // Memory only: the end-switch inputs (1-based, 0 none) of run times 1 and 2.
        int m_nRt1FirstBit = 0, m_nRt1SecondBit = 0, m_nRt2FirstBit = 0, m_nRt2SecondBit = 0;
        int m_nMaintGrpId = 0;
        CString m_strGroupName; // memory only
        int m_nMarkRequest = 0; // memory only: the request number of the maintenance marking
    };

    CWrtnCard() = default;
    // Copies every field but the name and the user code (the copy's user code is empty).
    CWrtnCard(const CWrtnCard& other);
    CWrtnCard& operator=(const CWrtnCard& other);
    // Takes every field of the other card, its name and user code too: the card a run kept or
    // ran is the whole card.
    void TakeWhole(const CWrtnCard& other);

    // Resets id, user code, window size, single test, template and automatic start and removes
    // the positions; the other fields stay.
    void Clear() override;
    // Copies are made with the assignment; these two serve no caller.
    void CopyFrom(const NMr::CCard& other) override;
    BOOL IsEqual(const NMr::CCard& other) const override;

    CString GetStatusText() const
    {
        return GetStatusText(m_nStatus);
    }
    // "ASSERT" for a code that has no text.
    static CString GetStatusText(int nStatus);
    // The code of a text; eWrtnStatusUnknown for another text.
    static int GetStatusCode(const CString& strText);

    int m_nCid = 0;           // 0 while not stored
    NLib::CDateTime m_tDatum; // start of the last execution
    CString m_strName;
    NLib::CStr m_strUserCode; // the user who started the last execution
    int m_nPrecision = 0;     // positions under test at the same time
    BOOL m_bSingle = FALSE;   // new positions are not selected for test
    CWindow m_bsk;            // run-time window of device type "BSK"
    CWindow m_erk;            // and of "ERK"
    NLib::CDuration m_tsTimeout;
    int m_nRt1EndWait = 0; // percent of run time 1
    int m_nStatus = eWrtnStatusNew;
    std::vector<CPos> m_arrPos;
    int m_nMtId = 0; // the template the run was made from
    CString m_strMtCode;
    BOOL m_bAutoStart = FALSE;
    NLib::CDateTime m_tNextMaintDate;
};
