// The supervision of the serial link that the application's document carries: it opens the
// COM port of the settings (again after a failure or after the adapter was lost), pings the
// central unit when the line has been quiet or the link is down, and tells the central-unit
// manager whether the unit answers. The document (CTvxDoc) derives from it and the main view
// calls SuperviseLink once a second. It works on the protocol engine g_pProt and its port, and
// on g_pZntrMngr when a project is open. User-interface thread only.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/wintypes.h"

#include <cstdint>

namespace NPlat
{
class ISerialPort;
}

// What the supervision asks of the application.
class ILinkDocHost
{
  public:
    virtual ~ILinkDocHost() = default;
    // The COM port of the live settings (Rs232_ComPort).
    virtual int GetComPort() const = 0;
    // Monitoring is on (the close question).
    virtual bool IsWchnOn() const = 0;
    // The PC-protocol test window is open: no keep-alive ping then.
    virtual bool IsTerminalOpen() const = 0;
    // The main frame's status-bar text.
    virtual void SetStatusText(const CString& sText) = 0;
};

class CLinkSupervisor
{
  public:
    // m_nLinkState
    enum
    {
        eLinkDown = 0,      // the central unit does not answer
        eLinkUp = 1,        // it answers
        eLinkUndecided = 2, // at start, after a port change, while a ping of the line-down case is out
    };
    // m_nStep
    enum
    {
        eStepWatch = 0,
        eStepWait = 1,     // wait for the answer to a ping
        eStepRestart = 10, // restart the PC protocol and ping
        eStepPing = 20,    // ping while the link is up
    };
    static constexpr int PING_WAIT_SECONDS = 4;
    // A port that could not be opened, or was lost, is tried again after this many seconds.
    static constexpr int REOPEN_SECONDS = 5;

    CLinkSupervisor() = default;
    virtual ~CLinkSupervisor() = default;
    CLinkSupervisor(const CLinkSupervisor&) = delete;
    CLinkSupervisor& operator=(const CLinkSupervisor&) = delete;

    void SetLinkHost(ILinkDocHost* pHost)
    {
        m_pLinkHost = pHost;
    }

    // One supervision step; returns m_nLinkState.
    int SuperviseLink();
    // Opens and sets up the engine's port; returns m_bPortOpen.
    BYTE OpenComPort(int nPort, int nBaud);
    // The unit may answer: the link is up, or the PC protocol runs on the open port and the
    // supervision has not found the unit silent (after a protocol test it restarts the link).
    bool MayAnswer() const;
    // The question before the main window closes while monitoring runs and the link is up;
    // TRUE: closing is allowed.
    BOOL CanCloseWhileWatching();

    int m_bCloseFree = 1;  // 0 while the close question is shown
    int m_bAutoScroll = 1; // the main view's "Automatisches Blättern"
    int m_nComPort = 0;    // the port last opened
    int m_nLinkState = eLinkUndecided;
    BYTE m_bPortOpen = 0;
    BYTE m_bAnswerShown = 0; // the main view's message that the unit answers again
    BYTE m_bFirstResult = 1; // no verdict yet
    int m_nOpenFailures = 0; // failed opens of the current port
    int m_nStep = eStepWatch;

  private:
    NPlat::ISerialPort* Port() const;
    void StatusText(const CString& sText) const;
    void Step();
    void PortLost();
    void SetConnected(bool bConnected) const;

    ILinkDocHost* m_pLinkHost = nullptr;
    bool m_bInStep = false;   // a step runs (a box of it may be open)
    bool m_bBoxShown = false; // an error box is open
    bool m_bLost = false;     // the open port was lost; reopening is tried quietly
    std::int64_t m_tPing = 0; // when the last ping was queued
    std::int64_t m_tOpenTried = 0;
    CString m_sPortText; // as shown in the status bar
};
