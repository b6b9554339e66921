// What the protocol engine calls of the parts above it. The central-unit manager, the
// monitoring manager, the main frame, the application and the PC-protocol test window
// implement these; the application hands them to g_pProt when they exist.
#pragma once

#include "platform/base/cstring.h"

// The central-unit manager of the open project.
class IProtZntr
{
  public:
    virtual ~IProtZntr() = default;

    // A transfer runs (m_bTransfer): SendCmd refuses meanwhile, the idle poll waits.
    virtual bool IsTransfer() const = 0;
    // Firmware features: the "status reg1" idle poll, 200-byte block chunks.
    virtual bool HasFwStatusReg() const = 0;
    virtual bool HasFwFastBlock() const = 0;
    // The idle-poll countdown (m_nPollCountdown).
    virtual int GetPollCountdown() const = 0;
    virtual void SetPollCountdown(int nTicks) = 0;
    // An I/O-identifier, display-module or BACnet table waits for its upload.
    virtual bool IsTablePending() const = 0;
    // A data synchronisation is requested (m_bSyncRequest).
    virtual bool IsSyncRequested() const = 0;

    // The unit's restart banner was received.
    virtual void OnZntrRestart() = 0;
    // The project name the unit reported (m_sUnitProject), then the comparison with the open
    // project (SetProjectName).
    virtual void SetUnitProject(const CString& sName) = 0;
    virtual void SetProjectName(const CString& sOpenProject, bool bNotify) = 0;
    // The answer to "parameter serial".
    virtual void SetUnitSerial(const CString& sSerial) = 0;

    // The answer parsers; each gets every received line, upper-cased.
    virtual void OnFoundModule(const CString& sLine) = 0;
    virtual void OnFoundIOMsg(const CString& sLine) = 0;
    // Parses the line into an answer record and takes it into the request slot it names;
    // sCmdLine is the command line whose answer the line is (empty when it answers none: then
    // only its own number names a slot).
    virtual void OnRequestAnswer(const CString& sLine, const CString& sCmdLine) = 0;
    // Whether a received line (as it came) has the form of an answer to the command with this
    // request code and line; a report the unit prints on its own, a value of another kind, or
    // the answer to another request does not.
    virtual bool TakeAnswer(int nReqCode, const CString& sCmdLine, const CString& sLine) = 0;
    // Whether a received line (as it came) belongs to what the command asks the unit to report
    // at length (its bus build, scan, read-back, the verdict on its block) or names the command;
    // a refusal, which may be an error the unit reports on its own, does not.
    virtual bool IsReportOf(const CString& sCmdLine, const CString& sLine) const = 0;
    // The pending command with this request code has been answered.
    virtual void OnCmdDone(int nReqCode) = 0;
    // The queued lines are gone (missed deadlines took the link down, or the engine was
    // reset): no answer will come for them.
    virtual void OnLinkLost() = 0;

    // The connection ends in order: what stays set in the unit is logged; with bPutBack the unit's
    // log level goes to it as it must be first (its "loglevel" line ahead of "quit").
    virtual void OnDisconnecting(bool bPutBack) = 0;
};

// The monitoring manager: every line sent and received, with what it is.
class IProtWchn
{
  public:
    // Flags of a line
    enum
    {
        eLineAwaited = 1,   // received while an answer is awaited, not taken as the answer
        eLineOther = 2,     // any other received line
        eLineSignature = 4, // the answer to "signature"
        eLineVersion = 8,   // the answer to "version"
        eLineSent = 16,     // sent by this program
        eLineAnswer = 32,   // the answer to another of the program's requests, or its report
    };

    virtual ~IProtWchn() = default;
    virtual int OnLine(const CString& sLine, int nFlags) = 0;
};

// The main frame: status-bar text and the communication-state icons.
class IProtFrame
{
  public:
    virtual ~IProtFrame() = default;
    virtual void SetStatusText(const CString& sText) = 0;
    virtual void PushStateIcon(int nIconId) = 0;
};

// The application: status report on the main view, the open project, the settings record.
class IProtApp
{
  public:
    virtual ~IProtApp() = default;
    virtual void ShowStatusReport(const CString& sText) = 0;
    virtual CString GetProjectName() const = 0;
    // The setting Opt_Synch.
    virtual bool IsOptSynch() const = 0;
};

// The PC-protocol test window while it is open: every stored line.
class IProtTerminal
{
  public:
    virtual ~IProtTerminal() = default;
    virtual void AddLine(const CString& sLine) = 0;
};
