// The MODBUS-RTU test window: reads input and holding registers of one or two units once or
// cyclically, writes a register or a coil, and asks the unit to return to the PC protocol. It
// builds the requests itself, sends them through the protocol engine as raw blocks and checks
// the replies (echo, CRC, length, slave address, exception) from the engine's raw buffer.
#pragma once

#include "link/modbus_rtu.h"
#include "platform/ui/dialog.h"

class CTestModbusDlg : public CDialog
{
  public:
    enum
    {
        IDD = 149,
        IDC_SLAVE = 1112,
        IDC_READ_INPUT = 1113,
        IDC_INPUT_REGS = 1114,
        IDC_START_REG = 1115,
        IDC_COUNT = 1117,
        IDC_OUTPUT_REGS = 1118,
        IDC_RTS = 1125,
        IDC_POLL_TWO = 1226,
        IDC_INTERVAL = 1227,
        IDC_READ_HOLDING = 1218,
        IDC_TO_PC = 1219,
        IDC_WRITE = 1220,
        IDC_POLL_ONE = 1231,
    };
    enum
    {
        TIMER_TICK = 1, // every 200 ms
        TIMER_POLL = 2, // every interval
    };
    static constexpr int TICK_MS = 200;
    static constexpr int STARTUP_TICKS = 5;
    static constexpr int ANSWER_TICKS = 5;
    // The register that switches the unit to the PC protocol, above the settings' offset.
    static constexpr int TO_PC_REGISTER = 50001;

    explicit CTestModbusDlg(CWnd* pParent = nullptr);
    static const NDlg::CDlgTemplate& Template();

    int m_nSlave = 0;
    int m_nStartReg = 0;
    int m_nCount = 1;
    int m_nInterval = 500;
    CString m_strInputRegs;
    CString m_strOutputRegs;

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnOK() override;
    void OnCancel() override;
    void OnDestroy() override;

  private:
    void OnReadInput();
    void OnReadHolding();
    void OnPollOne();
    void OnPollTwo();
    void OnWrite();
    void OnToPc();
    // The request that asks the unit to switch to the PC protocol, with bAsk after the question;
    // false when the controls or the register refuse it (told), or the user says no.
    bool StartSwitch(bool bAsk);
    // Whether the window may close now: the unit that answers in MODBUS is offered the switch back.
    bool MayClose();
    // The unit printed its banner: it speaks the PC protocol again.
    void UnitRestarted();

    void EnableSending(bool bEnable);
    // Reads the controls; false (the refusal shown) when a value is out of range.
    bool ReadControls();
    void Read(int nSlave, BYTE byFunc);
    void Send(int nSlave, BYTE byFunc, int nReg, int nValue);
    void StopPolling();
    void TakeAnswer();
    void ShowRegisters(const NModbus::CReply& reply);
    // A fault of the reply: polling stops and the box tells it.
    void Fault(const CString& sText);
    void Warn(const CString& sText);
    void BackToPc(int nResult);
    void PollStep();

    bool m_bPollOne = false;
    bool m_bPollTwo = false;
    BYTE m_req[NModbus::REQ_LEN] = {};
    bool m_bSent = false;       // m_req holds a request
    bool m_bSwitching = false;  // the last request asks the unit to switch to the PC protocol
    bool m_bUnitModbus = false; // the unit has answered in MODBUS and not confirmed a switch since
    unsigned m_nRestarts = 0;   // the unit's restarts the engine had seen
    bool m_bInTimer = false;    // a box shown from the timer: the ticks meanwhile wait
    bool m_bClosing = false;
    int m_nAnswerWait = 0; // ticks left for the answer
    int m_nStartup = 0;    // ticks before the line runs MODBUS
    int m_nPhase = 0;
    int m_nAnswers = 0;
    int m_nAnswersAtPhase0 = 0;
    int m_nPollSlave = 0;
    DWORD m_nLastLen = 0;  // bytes seen at the last tick of the 200 ms timer
    int m_nStillTicks = 0; // its ticks since the last byte came
};

// "MODBUS: Ausgänge setzen": register address, value and the kind of write. The values stay
// from one use to the next.
class CModbusSetOutDlg : public CDialog
{
  public:
    enum
    {
        IDD = 185,
        IDC_REGISTER = 1278,
        IDC_VALUE = 1279,
        IDC_REGISTER16 = 1280,
        IDC_COIL = 1281,
    };
    explicit CModbusSetOutDlg(CWnd* pParent = nullptr);
    static const NDlg::CDlgTemplate& Template();

    static UINT s_nRegister;
    static UINT s_nValue;
    static int s_nKind; // 0: 16-bit register (function 6), 1: single coil (function 5)

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
