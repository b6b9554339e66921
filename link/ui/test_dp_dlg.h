// The PC-protocol test window: command lines typed or sent by button to the central unit, its
// answers shown as they arrive. And the plain ASCII terminal window.
#pragma once

#include "link/prot_hooks.h"
#include "platform/ui/dialog.h"

class CTestDpDlg : public CDialog, public IProtTerminal
{
  public:
    enum
    {
        IDD = 135,
        IDC_CMD = 1121,
        IDC_ANSWER = 1122,
        IDC_SEND = 1124,
        IDC_STATUS = 1125,
        IDC_BACNET = 1126,
        IDC_IPCONFIG = 1127,
        IDC_OBJECTS = 1128,
        IDC_NOTIFY = 1129,
        IDC_BUILD = 1130,
        IDC_SCAN = 1131,
        IDC_ALARMS = 1132,
        IDC_HELP = 1133,
    };
    // Lines kept in the answer text; older ones give way.
    static constexpr int ANSWER_LINES = 2000;

    explicit CTestDpDlg(CWnd* pParent = nullptr);
    ~CTestDpDlg() override;
    static const NDlg::CDlgTemplate& Template();

    // True while a window of this kind exists (the link supervision sends no ping then).
    static bool IsOpen();

    // A line the protocol engine stored.
    void AddLine(const CString& sLine) override;

    CString m_strAnswer;
    CString m_strCmd;

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnDestroy() override;

  private:
    void OnSend();
    void OnFixed(UINT nID);
    void SendCmd();
    void ShowLine(const CString& sLine);
    void Detach();

    bool m_bWithCmd = false; // the exchange also moves the command line
    bool m_bAttached = false;
    int m_nLines = 0;
};

// "ASCII - Terminal": a text area and a button that closes it.
class CTrmlDlg : public CDialog
{
  public:
    enum
    {
        IDD = 148,
        IDC_TEXT = 1102,
        IDC_END = 1038,
    };
    explicit CTrmlDlg(CWnd* pParent = nullptr);
    static const NDlg::CDlgTemplate& Template();

  private:
    void OnEnd();
};
