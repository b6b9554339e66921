// CBACnetDlg ("BACnet Objekte"): the project's BACnet objects in a grid with their description,
// alarm value and event-enable bits; the objects whose input or output is in alarm marked red
// while the dialog is open; the rebuild, the sending of the object table, the reset of pending
// alarms and the event-enable bits for groups (CBACnetEventDlg, "Alarming Events einstellen").
#pragma once

#include "controls/grid.h"
#include "editors/bacnet_mngr.h"
#include "platform/ui/dialog.h"

#include <functional>

// The choices of the events dialog, kept for the program run.
extern BOOL g_bBacEvtToOffnormal;
extern BOOL g_bBacEvtToFault;
extern BOOL g_bBacEvtToNormal;
extern BOOL g_bBacEvtInputs;
extern BOOL g_bBacEvtOutputs;
extern BOOL g_bBacEvtSensors;

class CBACnetEventDlg : public CDialog
{
  public:
    enum
    {
        IDD = 241,
        IDC_TO_OFFNORMAL = 1361,
        IDC_TO_FAULT = 1362,
        IDC_TO_NORMAL = 1363,
        IDC_INPUTS = 1364,
        IDC_OUTPUTS = 1365,
        IDC_SENSORS = 1366,
    };
    explicit CBACnetEventDlg(CWnd* pParent = nullptr);
    static const NDlg::CDlgTemplate& Template();

    BOOL m_bToOffnormal;
    BOOL m_bToFault;
    BOOL m_bToNormal;
    BOOL m_bInputs;
    BOOL m_bOutputs;
    BOOL m_bSensors;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CBACnetDlg : public CDialog
{
  public:
    enum
    {
        IDD = 240,
        IDC_GRID = 1358,
        IDC_CLEAR_ALARMS = 1359,
        IDC_ASSIGN = 1360,
        IDC_REFRESH = 1361,
        IDC_SEND = 1362,
        IDC_EVENTS = 1363,
    };
    static constexpr UINT_PTR c_nTimer = 1;
    static constexpr UINT c_nTimerMs = 250;

    // resetAlarms asks, sends the reset of the pending alarms to the central unit and takes the
    // plant's state as normal; empty: the button does nothing but refill. Makes the BACnet
    // manager when there is none.
    explicit CBACnetDlg(CWnd* pParent = nullptr, std::function<void()> resetAlarms = {});
    static const NDlg::CDlgTemplate& Template();
    // Rows handled by one tick of the live marking for a grid of nRows rows.
    static int LiveRowsPerTick(int nRows);

    CGrid m_grid;
    BOOL m_bModified = FALSE; // the grid holds changes not saved

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    // Enter does nothing; Escape and the close box save what was changed and end.
    void OnOK() override;
    void OnCancel() override;
    void OnClose() override;

  private:
    void OnClearAlarms();
    void OnAssign1to1();
    void OnRefreshList();
    void OnSendObjects();
    void OnSetEvents();
    void UpdateLiveRows(int nRow);
    void Refill();
    void LayoutColumns();
    // Runs a handler; a database error or a refusal ends it with a box (false).
    bool Guarded(const std::function<void()>& handler);
    // A description typed with a character code page 1252 lacks: the cell as before and a box
    // (true).
    bool RefuseTypedDescription(const CGridNotifyRec& rec);
    // Saves what was changed and ends; a description refused keeps the dialog open.
    void Finish();

    std::function<void()> m_resetAlarms;
    CString m_strEditText;    // the cell's text when its edit began
    bool m_bDbFailed = false; // the last handler ended with a database error
};
