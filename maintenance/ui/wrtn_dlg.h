// CWrtnDlg ("Wartung von motorischen Klappen"): one maintenance run of motorised dampers. In
// run mode a run is made from a template or loaded, edited, executed by the run engine on a
// timer and stored; in protocol mode a stored run is shown read-only. Both print the run's
// protocol (wrtn_dlg_print.cpp).
#pragma once

#include "controls/prevdialog.h"
#include "maintenance/ui/wrtn_grid.h"
#include "maintenance/wrtn_card.h"
#include "maintenance/wrtn_grp_card.h"
#include "maintenance/wrtn_grp_vk_card.h"
#include "maintenance/wrtn_tmpl_card.h"
#include "platform/ui/menu.h"

#include <vector>

enum EWrtnDlgMode
{
    eWrtnDlgRun = 0,      // execute or edit a run
    eWrtnDlgProtocol = 1, // show a stored run read-only
};

class CWrtnDlg : public CPrevDialog
{
  public:
    enum
    {
        IDD = 151,
        IDC_GRID = 1136,
        IDC_WRTN_CLOSE = 1142,
        IDC_WRTN_START = 1143,
        IDC_WRTN_STOP = 1144,
        IDC_PRINT = 1145,
        IDC_DATUM = 1146,
        IDC_STATUS = 1147,
        IDC_TIMEOUT = 1173,
        IDC_ERK_RT1_MIN = 1174,
        IDC_ERK_RT1_MAX = 1175,
        IDC_ERK_RT2_MIN = 1176,
        IDC_ERK_RT2_MAX = 1177,
        IDC_NAME = 1178,
        IDC_BSK_RT1_MIN = 1179,
        IDC_BSK_RT1_MAX = 1180,
        IDC_BSK_RT2_MIN = 1181,
        IDC_BSK_RT2_MAX = 1182,
        IDC_USER = 1199,
        IDC_RT1_END_WAIT = 1200,
        IDC_GROUPS = 1350,
        IDC_NEXT_DATE = 1359,
        IDC_SAVE = 1363,
        IDC_AUTO_START = 1365,
    };
    // Menu commands.
    enum
    {
        ID_WRTN_NEW = 32816,
        ID_WRTN_DELETE = 32818,
        ID_WRTN_PRINT = 32819,
        ID_WRTN_EXIT = 32820,
        ID_WRTN_READ = 32821,
        ID_WRTN_SAVE = 32830,
        ID_WRTN_PREVIEW = 32831,
    };
    // GUI-IDs of the damper grid.
    enum
    {
        COL_OBJ = 101,
        COL_MAINT_NAME = 102,
        COL_ORT = 103,
        COL_TYPE = 104,
        COL_CHECK = 106,
        COL_ANFANG = 107,
        COL_RT1 = 108,
        COL_RT2 = 109,
        COL_STATUS = 110,
        COL_BUS = 111,
        COL_GROUP = 112,
    };
    // GUI-IDs of the group grid.
    enum
    {
        COL_GRP_NAME = 1,
        COL_GRP_CHECK = 2,
    };
    // The window bounds in the order of the edits: BSK run time 1 min, max, run time 2 min,
    // max, then the same of ERK.
    static const int c_nWindowIds[8];

    // Always makes a new run manager and, when there is none, the template, group and group-link
    // managers; the destructor deletes every one there is.
    CWrtnDlg(int nMode, int nRunId, int nTmplId, CWnd* pParent);
    ~CWrtnDlg() override;
    static const NDlg::CDlgTemplate& Template();

    // The run as the dialog shows it into the controls and the damper grid.
    void SetGuiData();
    // The controls and the damper grid into the run; FALSE (after the box that says why) when
    // a control holds no valid value or the grid is not in the run's order.
    BOOL GetGuiData();
    // Stores the run (a new one is made); FALSE after the box when that fails.
    BOOL Save();
    // Before leaving a changed run: store it, drop the change, or stay (FALSE).
    BOOL AskSave();

    int m_nMode = eWrtnDlgRun;
    int m_nRunId = 0;
    int m_nTmplId = 0;
    CWrtnCard m_card; // the run as shown and stored
    CWrtnTmplCard m_tmplCard;
    CWrtnGrpCard m_grpCard;
    CWrtnGrpVkCard m_grpVkCard;
    CWrtnGrid m_grid;
    CGrid m_grpGrid;
    BOOL m_bModified = FALSE;

    // The controls' values.
    CString m_sName;
    CString m_strUser;
    CString m_strDatum;
    CString m_strNextDate;
    BOOL m_bAutoStart = FALSE;
    CString m_strStatus;
    CString m_strWindow[8];
    CString m_strTimeout;
    int m_nRt1EndWait = 0;

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // The run engine's notifications; the preview's print button prints the results chosen for
    // the preview.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The run (1 s) and the state query (500 ms).
    void OnTimer(UINT_PTR nIDEvent) override;
    // The unit's external access ends with the dialog.
    void OnDestroy() override;
    // Enter and Escape do not close the dialog; the close box ends as "&Beenden".
    void OnOK() override;
    void OnCancel() override;
    void OnClose() override;

    // The protocol printout (wrtn_dlg_print.cpp).
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;

  private:
    friend class CWrtnGrid;

    // The run (wrtn_dlg_run.cpp).
    void OnStart();
    void OnStop();
    // The run stops as "Sto&p" stops it: aborted (unless it ends already), the markings cleared
    // after the countdown for the dampers (bWait) or at once.
    void StopRun(bool bWait);
    // Run mode: the state query begins; told at once when the plant's states are read.
    void StartQuery();
    void OnQueryTick();
    void OnRunTick();
    // The scheduler learns that the plant's states are read (once per dialog).
    void QueryDone();
    // The engine went idle: the buttons, the scheduler told.
    void RunIdle();
    bool IsRunning() const;
    // Asked before the dialog closes while a run is under way (not when the system asks the
    // program to end): the run ends as "Sto&p" ends it; false when the user lets it go on.
    bool AbortRunForClose();
    void OnRunNotify(const NMr::CNotifyRec& rec);
    void OnPosNotify(int nCode, const void* pEntry);
    void SetStatusText(const CString& strText);

    void OnPrintFromPreview();
    void OnSave();
    void OnExit();
    void OnPrintProtocol();
    void OnPreviewProtocol();
    void OnPrintSetup();
    void SetModified();
    void OnNextDateKillFocus();
    // The group grid's rows and their "Wart." choice.
    void FillGroups();
    void OnGroupChanged(int nRow);
    void ShowPosInfo(int nRow);
    void Enable(int nID, BOOL bEnable);
    // The damper row of one position; every row from the run.
    void SetRow(int nRow, const CWrtnCard::CPos& pos);
    void FillDamperGrid();
    // The grid's "Wart." choices into the run's positions.
    void TakeGridChecks();
    // The position a row of the damper grid shows, and the row of a position (-1: none), matched
    // by the position's id (one not stored yet by its place in the run) wherever the rows stand.
    CWrtnCard::CPos* PosOfRow(int nRow);
    int RowOfPos(std::size_t nIndex) const;
    // Printing: 1 to go on, 0 when the user cancelled the choice of results. Without asking:
    // the grid filtered for the results chosen last.
    int PreparePrint(bool bAsk = true);
    void PrintPageFrame(CDC* pDC, CPrintInfo* pInfo);
    void PrintCover(CDC* pDC, CPrintInfo* pInfo);

    // The window's status line while a run waits for the link, and the run's status again.
    void ShowLink();
    // The run times of position nIndex as the engine has them, into the damper grid.
    void ShowRunTimes(int nIndex, const CWrtnCard::CPos& from);
    // What the run told the user during a tick, one box at a time after it: while a box is open
    // the run's timer steps on, so the run puts back what it set and ends meanwhile.
    void ShowTold();

    CMenu m_menu;
    bool m_bMaintNameColumn = false;
    bool m_bQueryDone = false; // the scheduler was told that the plant's states are read
    bool m_bInTick = false;
    std::vector<CString> m_told;   // the run's texts for the user, to show after its tick
    bool m_bTelling = false;       // a box of ShowTold is open
    bool m_bLinkShown = false;     // the status line says that the link is down
    bool m_bUnitUnreached = false; // the run ended without reaching the unit (its login failed)
    bool m_bResultUnsaved = false; // the run's results could not be stored: they wait in the window
    bool m_bClosing = false;       // the window closes when the aborted run has ended
};
