// CInbtDlg ("Inbetriebnahme"): the modal commissioning dialog. It owns the commissioning manager
// while it is open, steps it every 100 ms, shows its progress in a log and a status line, lists
// the modules found (later the faulty links) in a grid, lets the user choose the actions for the
// modules that differ from the project and confirm them, offers the ring-bus test after success
// and then sends the BACnet object list, the display-module table, the I/O identifiers and the
// BACnet descriptions.
#pragma once

#include "controls/grid.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

#include <set>

class CInbtMngr;

class CInbtDlg : public CDialog
{
  public:
    enum
    {
        IDD = 142,
        IDC_GRID = 1072,
        IDC_START = 1070,
        IDC_CLOSE = 1074,
        IDC_LOG = 1076,
        IDC_EXECUTE = 1077,
        IDC_ABORT = 1078,
        IDC_PRINT = 1091,
        IDC_STUB = 1098,
        IDC_STUB_COUNT = 1099,
        IDC_IOIDS = 1100,
        IDC_DISPQ = 1101,
        IDC_BACNET_1TO1 = 1102,
        IDC_NUMBER_1TO1 = 1248,
        IDC_NUMBER_CONTINUE = 1249,
        IDC_STUB_LABEL = 1251,
        IDC_STATUS = 1284,
        IDC_NUMBERING = 1335,
        IDC_STUB_GROUP = 1336,
        IDC_BACNET_GROUP = 1337,
    };
    // Phases the dialog writes into the manager's result for its table transfers.
    enum
    {
        ePhaseTables = 300,
        ePhaseBacnet = 320,
        ePhaseEnding = 336,
        ePhaseComplete = 340,
    };

    explicit CInbtDlg(CWnd* pParent = nullptr);
    ~CInbtDlg() override;
    static const NDlg::CDlgTemplate& Template();

    // One tick of the 100 ms timer: a step of the manager, then the phase handling.
    void Tick();

    CGrid m_grid;
    CEdit m_editLog;
    CString m_strLog;
    CString m_strStatus;
    int m_bStub = 0;
    int m_nNumbering = 0; // 0: 1:1 by bus position, 1: continue
    CString m_strStubCount;
    int m_nStubCount = 0;
    int m_bIoIds = 1;
    int m_bDispq = 1;
    int m_bBacnet1to1 = 0;

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    // Enter and Escape do nothing; the dialog closes through "&Beenden" or the close box.
    void OnOK() override;
    void OnCancel() override;
    void OnClose() override;

  private:
    // Grid contents
    enum EGridMode
    {
        eGridModules,
        eGridSymbols,
        eGridRecords,
    };

    void OnStart();
    void OnExecute();
    void OnAbort();
    void OnPrint();
    void OnStub();
    void OnNumbering();
    void OnEnd();
    void End();

    void RunPhase(int nPhase);
    void PhaseStopped(int nStep);
    void PhaseSuccess();
    void PhaseFailed();
    void PhaseRingDone();
    // The phases 300 to 336 (after the end step, the tables), a table of phases.
    void PhaseTables(int nPhase);
    struct CPhaseRow
    {
        int nPhase;
        void (CInbtDlg::*pStep)(int nPhase);
    };
    static const CPhaseRow s_phases[];
    struct CTablePhase;
    static const CTablePhase s_tables[];
    static const CTablePhase& TableOf(int nPhase);
    void NextPhase(int nPhase);
    bool TableAcked() const;
    void TableAnnounce(int nPhase);
    void TableBuild(int nPhase);
    void TableWait(int nPhase);
    void TableDone(int nPhase);
    void PhaseDescrNext(int nPhase);
    void BacnetBuild(int nPhase);
    void BacnetWait(int nPhase);
    void BacnetDone(int nPhase);
    void BacnetNext(int nPhase);
    void PhaseEnding(int nPhase);
    // After the end step: the tables follow with firmware 5.0.32, else commissioning is over.
    void EndOrTables();
    void OnMngrNotify(int nCode, int nValue, const void* pData);

    void Log(const CString& sText);
    void LogToMngr(const CString& sText);
    void Enable(int nID, BOOL bEnable);
    bool IsEnabledItem(int nID) const;
    CString StatusText() const;
    void SetupGrid(EGridMode mode);
    // The grid row of a bus position, 0 when there is none.
    int RowOfBus(int nBus) const;
    // The row of a bus position, inserted in bus order when missing; 0 for position 0.
    int TakeRowOfBus(int nBus);
    // The window takes the width the list of modules needs for its longest texts.
    void AskForModuleColumns();
    void LayoutColumns();
    void ShowRow(int nRow);
    // At a halt: the first row whose module differs from the project, scrolled to and selected
    // with its action.
    void ShowFirstToDecide();
    void FillChoices(int nRow, CStringArray* pChoices) const;
    // Closes after asking while commissioning is active; false when the user keeps it open.
    bool CanClose();
    // A box when the unit's link processing stays off because the line could not carry the
    // command that switches it back.
    void ShowLinksNote();

    CInbtMngr* m_pMngr = nullptr;
    bool m_bOwnMngr = false;
    EGridMode m_gridMode = eGridModules;
    int m_nPhaseTicks = 0;
    int m_nSuccessTicks = 0;
    bool m_bInPhase = false;
    bool m_bFailShowing = false;
    // The waiting steps (3, 11, 14) whose stop was reported in this run: a stop that comes again
    // (the user's decisions carried out and the modules still differ) is the same halt.
    std::set<int> m_stopsShown;
    bool m_bDecisionShown = false; // the halt for the user's decision showed its first row
    bool m_bTimer = false;
};
