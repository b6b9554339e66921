// CSimDlg ("Simulation"): the modeless window in which the user simulates the digital inputs and
// sets the outputs of the modules on the bus. It lists every input and output of the modules
// with a bus position with the live value the central unit reports, toggles a value on a double
// click, and on closing sets every toggled value back to the one it had before and switches
// simulation, external access and link processing back.
#pragma once

#include "controls/grid.h"
#include "link/wrtn_hooks.h"
#include "platform/ui/dialog.h"

#include <map>
#include <tuple>

class CSimDlg : public CDialog
{
  public:
    enum
    {
        IDD = 161,
        IDC_GRID = 1213,
        IDC_SIM_INPUTS = 1214,
        IDC_SET_OUTPUTS = 1215,
        IDC_CLOSE = 1216,
        IDC_LINKS_OFF = 1217,
    };
    // Bits of a row's state byte.
    static constexpr unsigned STATE_VALUE = 1;    // the value read before the first toggle
    static constexpr unsigned STATE_TOGGLED = 64; // set away from STATE_VALUE by the window
    static constexpr unsigned STATE_VALID = 128;  // STATE_VALUE holds a value read
    static constexpr int CLOSE_WAIT_SECONDS = 20;

    // The window deletes itself once destroyed; make it with new, then Create.
    explicit CSimDlg(CWnd* pParent = nullptr);
    ~CSimDlg() override;
    static const NDlg::CDlgTemplate& Template();

    // The open simulation window, null when there is none (the simulation command is disabled
    // while one is open).
    static CSimDlg* GetOpen();
    // Closes the open window at once when the project or the main window closes: what it
    // simulated is set back, simulation, external access and link processing are switched back
    // (through the owner of what the program set in the unit, which goes on with what the link
    // cannot carry now). bTell: a box names the points the unit may still simulate while the
    // link is down (the main window's closing tells of everything at once).
    static void CloseOpen(bool bTell = true);

    // The logged-in user changed: a user without the simulation right closes the open window as
    // CloseOpen does (what it set goes back, the user is told what the link cannot carry).
    static void UserChanged();

    // One tick of the 1000 ms timer: the closing countdown and 10 rows refreshed.
    void Tick();
    // A double click on a row.
    void ToggleRow(int nRow);
    // "&Beenden".
    void OnEnd();

    CGrid m_grid;
    int m_bSimInputs = 0;
    int m_bSetOutputs = 0;
    int m_bLinksOff = 0;
    // The state byte of the input or output a row shows (0: none kept yet). The states are kept
    // per input or output, whatever row it stands on after a sort.
    unsigned StateOf(int nRow) const;
    int m_nToggles = 0;
    int m_nCloseCount = 0; // 0: not closing

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnOK() override;
    void OnCancel() override;
    void OnClose() override;
    void PostNcDestroy() override;

  private:
    // An input or output of the unit: "E" or "A", bus position, number.
    using CPointKey = std::tuple<bool, int, int>;
    CPointKey KeyOf(int nRow) const;
    unsigned char& State(int nRow);
    // The logged-in user may simulate; else the refusal box (and false).
    bool CheckRight();
    void OnSimInputs();
    void OnSetOutputs();
    void OnLinksOff();
    // The unit's value of the row's input or output, -1 when its module has no live data.
    int LiveValue(int nRow) const;
    void ShowValue(int nRow, int nValue);
    void RefreshRow(int nRow);
    void LayoutColumns();
    // Sends the value of the row's input or output to the unit.
    void SendValue(int nRow, int nValue);
    // The row's input or output with the value it had before the window first set it.
    CWrtnOwed Point(int nRow) const;
    // The row's point goes back to that value: the owner sends it until the unit confirms it.
    void PutBack(int nRow);
    // A mode switched on is held; switched off, it goes back through the owner.
    static void SwitchMode(int nWhat, bool bOn);
    // Sets back the toggled rows; the number of values sent.
    int RestoreRows();
    // Switches simulation, external access and link processing back and destroys the window;
    // bTell: a box names what the link down cannot carry.
    void Finish(bool bTell);

    std::map<CPointKey, unsigned char> m_states;
    bool m_bTimer = false;
    int m_nNextRow = 1;
    bool m_bEnding = false; // "&Beenden" has set everything back and posted the close
};
