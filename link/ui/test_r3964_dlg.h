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
    // Ticks the unit has to answer the switch to the PC protocol before the window tells that it
    // has not confirmed it.
    static constexpr int SWITCH_TIMEOUT_TICKS = 40;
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
    void OnCancel() override;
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
    // The fetch that asks the unit to switch to the PC protocol.
    void StartSwitch();
    // Whether the window may close now: the unit that answers in 3964R is offered the switch back.
    bool MayClose();
    // The unit printed its banner: it speaks the PC protocol again.
    void UnitRestarted();
    // The exchange ended with the line's fault (a wrong block check, a NAK): shown, counted.
    void LineFault(int nNextState, const char* pszLog, const char* pszError, const char* pszWhy);

    void StartFetch();
    void StartSend();
    void NextFetch();
    void NextSend();
    void Transmit(const std::vector<BYTE>& payload, bool bNext, bool bFlag);
    void ClearTexts();
    void RunStep();
    void OnAnswer();
    // strWhy: what went wrong, for the switch that the unit did not confirm (empty: it did).
    void AfterExchange(bool bFailed, const CString& strWhy = CString());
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
    bool m_bToPc = false;         // the exchange under way asks the unit to switch to the PC protocol
    int m_nSwitchTicks = 0;       // ticks it has waited for its answer
    bool m_bUnitR3964 = false;    // the unit has answered in 3964R and not confirmed a switch since
    bool m_bAwaitPartner = false; // a telegram went out and the partner has not answered it yet
    unsigned m_nRestarts = 0;     // the unit's restarts the engine had seen
    bool m_bInTimer = false;
    bool m_bClosed = false;
};
