// The 3964R test window: RK512 fetch and send telegrams to the central unit (with their follow-up
// telegrams above 64 words), an automatic test cycle with an error count, and the request to
// return to the PC protocol. The window builds and shows the telegrams; the protocol engine runs
// the 3964R procedure, and the window reads the answer from the engine's raw buffer.
#pragma once

#include "link/rk512.h"
#include "platform/ui/dialog.h"

class CTestR3964Dlg : public CDialog
{
  public:
    enum
    {
        IDD = 138,
        IDC_FETCH = 1105,
        IDC_SEND = 1106,
        IDC_DW = 1107,
        IDC_DB = 1108,
        IDC_WORDS = 1109,
        IDC_TO_PC = 1110,
        IDC_COUNT = 1111,
        IDC_AUTO = 1112,
        IDC_VALUE = 1120,
        IDC_RTS = 1125,
        IDC_TELEGRAM = 1228,
        IDC_NEXT = 1230,
        IDC_ANSWER = 1231,
        IDC_ERRORS = 1375,
        IDC_STRESS = 1376,
    };
    static constexpr int TICK_MS = 50;
    static constexpr int AUTO_TIMEOUT_TICKS = 10;
    static constexpr int COUNT_MAX = 255;

    explicit CTestR3964Dlg(CWnd* pParent = nullptr);
    static const NDlg::CDlgTemplate& Template();

    int m_nDb = 20;
    int m_nDw = 0;
    int m_nCount = 10;
    int m_nValue = 0;
    CString m_strWords;
    CString m_strTelegram;
    CString m_strNext;
    CString m_strAnswer;
    CString m_strErrors = "keine Fehler!";

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnOK() override;
    void OnDestroy() override;

  private:
    enum EKind
    {
        NONE,
        FETCH,
        SEND,
    };
    void OnFetch();
    void OnSend();
    void OnValueKillFocus();
    void OnAuto();
    void OnStress();
    void OnToPc();

    void StartFetch();
    void StartSend();
    void NextFetch();
    void NextSend();
    void Transmit(const std::vector<BYTE>& payload, bool bNext, bool bFlag);
    void ClearTexts();
    void RunStep();
    void OnAnswer();
    void AfterExchange(bool bFailed);
    void CountError();
    void BackToPc();

    int m_nWordCounter = 0; // words shown or sent in this exchange
    int m_nRemaining = 0;   // words left for follow-up telegrams
    EKind m_eKind = NONE;
    bool m_bFirstAnswer = false;
    bool m_bAuto = false;
    int m_nStep = 0;
    int m_nTimeout = 0;
    int m_nErrors = 0;
    bool m_bStress = false;
    bool m_bToPc = false;
    bool m_bInTimer = false;
    bool m_bClosed = false;
};
