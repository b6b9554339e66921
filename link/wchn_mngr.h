// The monitoring manager (kind 6): while monitoring is on it classifies every line sent to and
// received from the central unit, turns it into a monitoring event, keeps the monitored state of
// each module on the bus, writes the daily monitoring log and the line printer, and shows the
// events in the main view's message list. It computes the plant state and gives the state
// display its records. One manager per open project, g_pWchnMngr, on the user-interface thread.
#pragma once

#include "framework/mr.h"
#include "link/prot_hooks.h"
#include "link/wchn_hooks.h"
#include "link/wchn_rec.h"
#include "link/zntr_mngr.h"
#include "platform/base/cstring.h"

#include <memory>
#include <vector>

namespace NLib
{
class CDailyLogFile;
}

class CWchnMngr : public NMr::CMngr, public IProtWchn
{
  public:
    // Run state
    enum
    {
        eStopped = 0,
        eRunning = 2,
    };
    // Start results
    enum
    {
        eStartOk = 0,
        eStartRefused = 1, // the central unit is busy with another command
        eStartNoLog = 2,   // the log folder cannot be made
    };
    // Line classes
    enum
    {
        eClassNone = -1,
        eClassPing = 1,     // never shown
        eClassInternal = 2, // shown only with Opt_LogAll
        eClassVersion = 6,
        eClassIoChange = 8, // always shown
    };
    // The notification to the observer windows that opens the module information (data: the
    // module's state record).
    static constexpr int NOTIFY_MLDR_INFO_CODE = 100;
    static constexpr int NOTIFY_MLDR_INFO_VALUE = 9;

    CWchnMngr();
    ~CWchnMngr() override;

    void SetKind() override;
    // From the central-unit manager: codes 2, 3 and 4 with value 1 go on to the observer windows
    // as code 5, value 1. From the module manager: a saved module (code 1) rebuilds the state
    // records when the state display is on (Opt_StateView).
    BOOL OnNotify(const NMr::CNotifyRec* pRec) override;

    // The main view's side; nullptr: lines are never taken.
    void SetHost(IWchnHost* pHost)
    {
        m_pHost = pHost;
    }

    // 0 started, 1 the central unit refused, 2 the log folder cannot be made. While running, the
    // result of the start before.
    int Start();
    int Stop();
    // Stopped; the files stay open.
    int Reset();
    int GetRunState() const
    {
        return m_nRunState;
    }

    // The monitoring of one line (flags as above); -1.
    int OnLine(const CString& sLine, int nFlags) override;
    int ClassifyLine(const CString& sLine);
    const CWchnChgRec& GetLastChg() const
    {
        return m_chg;
    }

    // Rebuilds the state records from the modules on the bus (bus position 1 and up) and the
    // central-unit manager's module slots.
    void OnLoadMldr();
    // The number of state records.
    int GetMldrCount() const
    {
        return static_cast<int>(m_recs.size());
    }
    // The highest bus position that has a record (0 without records): the length of the bus
    // the state display draws.
    int GetMaxBus() const
    {
        return m_recs.empty() ? 0 : m_recs.back().m_nBus;
    }
    // The record of a bus position; nullptr for a position without a module.
    CWchnStateRec* GetStateRec(int nBus);
    // The record's actual words from the central-unit manager's module slot; online.
    void TakeSlotState(int nBus);
    // Tells the observer windows to open the module information of that bus position.
    void ShowMldrInfo(int nBus);
    // The actual words of every record become its nominal words; the number of records.
    int TakeActualAsSoll();
    // -1 a module deviates; 0 a module is offline or none is OK; 1 all are OK.
    int GetPlantState();
    // The number of deviating inputs and outputs, summed by the last GetPlantState.
    int GetDeviations() const
    {
        return m_nDeviations;
    }

    // The central-unit manager's slot of a bus position; nullptr outside its table or without
    // a manager.
    static const CZntrMngr::CMldrSlot* SlotOf(int nBus);

  private:
    // The event of a parsed line; false when the state records must not take it.
    bool MakeChange(const CString& sLine);
    // Whether the change line's serial is the project's module at the line's bus position, the
    // one the state display shows there.
    bool HoldsModule(const CZntrMsg& rec, const CString& sLine);
    void TakeChange();
    void WriteLog(const CString& sLine);
    void PrintLine();
    CWchnRow MakeRow(const CString& sHeading) const;
    // Whether an input or output change of this row is shown, logged and printed.
    bool ShowsIoRow() const;
    // The log folder below the program folder: false when the project name is not a plain
    // folder name.
    bool MakeLog();

    int m_nRunState = eStopped;
    int m_nStartResult = eStartOk;
    CWchnChgRec m_chg;
    std::vector<CWchnStateRec> m_recs; // in bus order, one per bus position
    std::vector<int> m_index;          // bus position -> index into m_recs, -1 none
    int m_nDeviations = 0;
    std::unique_ptr<NLib::CDailyLogFile> m_pLog;
    IWchnHost* m_pHost = nullptr;
};

extern CWchnMngr* g_pWchnMngr;
