// The central-unit manager: life, connection, the command lines, the request slots and their
// getters, the module slots.
#include "link/zntr_mngr.h"

#include "framework/logfile.h"
#include "link/prot_dp.h"
#include "link/zntr_lines.h"
#include "link/zntr_trf.h"
#include "platform/base/ctime.h"
#include "platform/base/msgbox.h"
#include "project/mldr_snr.h"
#include "project/prop_card.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>

// Cleared in the destructor only while it still points at the manager being destroyed.
CZntrMngr* g_pZntrMngr = nullptr;

namespace
{
IZntrEditors* s_pEditors = nullptr;
IZntrVrknPrg* s_pVrknPrg = nullptr;

// TVX_PRINTF lets the compiler check the arguments against the format string.
CString Text(const char* pszFormat, ...) TVX_PRINTF(1, 2);
CString Text(const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    CString s;
    s.FormatV(pszFormat, args);
    va_end(args);
    return s;
}

// Role words of the login, by number.
const char* RoleWord(int nRole)
{
    // Index 0 is an empty placeholder, so the role numbers 1 to 5 index the table directly; any
    // other number gives "".
    static const char* const s_words[] = {"", "supervisor", "observer", "controller", "maintenance", "processor"};
    return nRole >= 1 && nRole <= 5 ? s_words[nRole] : "";
}

} // namespace

void SetZntrEditors(IZntrEditors* pEditors)
{
    s_pEditors = pEditors;
}

IZntrEditors* GetZntrEditors()
{
    return s_pEditors;
}

void SetZntrVrknPrg(IZntrVrknPrg* pPrg)
{
    s_pVrknPrg = pPrg;
}

IZntrVrknPrg* GetZntrVrknPrg()
{
    return s_pVrknPrg;
}

// ---------------------------------------------------------------------------------------------
// Life

CZntrMngr::CZntrMngr() : NMr::CMngr(&m_card), m_mldr(MLDR_SLOTS), g_TransferBuf(TRANSFER_BUF)
{
    // The qualified call fixes this class's version; during construction a virtual call would not
    // reach a derived class anyway.
    CZntrMngr::SetKind();
    // -1 in a result word means no result yet; RequestTable and ResetCmd rely on it.
    std::fill(std::begin(m_nResult), std::end(m_nResult), -1);
    // The transfer engine is given a reference to this manager, so it must not outlive it.
    m_pTrf = std::make_unique<CZntrTrf>(*this);
    if (s_pEditors)
        s_pEditors->CreateBACnetMngr();
    NMldr::SetZntrTables(this);
    SetZntrEdit(this);
    SetZntrVrkn(this);
    SetZntrMngrWrtn(&m_wrtn);
    m_bPrgStale = ReadPrgStale();
}

CZntrMngr::~CZntrMngr()
{
    // Each registration is undone only if it still names this object, so a newer manager's
    // registration stays in place.
    if (NMldr::GetZntrTables() == this)
        NMldr::SetZntrTables(nullptr);
    if (GetZntrEdit() == this)
        SetZntrEdit(nullptr);
    if (GetZntrVrkn() == this)
        SetZntrVrkn(nullptr);
    if (GetZntrMngrWrtn() == &m_wrtn)
        SetZntrMngrWrtn(nullptr);
    if (s_pEditors)
        s_pEditors->DeleteBACnetMngr();
    if (g_pZntrMngr == this)
        g_pZntrMngr = nullptr;
}

void CZntrMngr::SetKind()
{
    m_nKind = NMr::eKindZntr;
}

BOOL CZntrMngr::OnNewCard(int nId)
{
    m_card.Clear();
    m_card.m_nId = nId;
    return TRUE;
}

CProt_DP* CZntrMngr::Prot() const
{
    return g_pProt;
}

void CZntrMngr::StatusReport(const char* pszText) const
{
    if (m_pHost)
        m_pHost->ShowStatusReport(pszText);
}

void CZntrMngr::TellUser(const CString& strText)
{
    g_logUserInfo.Write(strText);
    StatusReport(strText.GetString());
    NPlat::MessageBox(nullptr, strText, "Warnung", MB_OK | MB_ICONWARNING);
}

void CZntrMngr::OnDisconnecting(bool bPutBack)
{
    IZntrOwed& owed = m_wrtn.Owed();
    // What is due goes ahead of "quit", and the log level as the unit must hold it without the
    // session.
    if (bPutBack)
    {
        owed.Pay();
        owed.SendAgain(CWrtnOwed::eLoglevel);
    }
    NoteWhatStays();
}

void CZntrMngr::NoteWhatStays()
{
    IZntrOwed& owed = m_wrtn.Owed();
    std::vector<CWrtnOwed> stays;
    // Non-mode items that are still owed are kept as they are; the modes are judged separately
    // below from wanted and actual state.
    for (const CWrtnOwed& o : owed.GetOwed(0))
        if (!CWrtnOwed::IsMode(o.nWhat))
            stays.push_back(o);
    for (int nWhat :
         {CWrtnOwed::ePause, CWrtnOwed::eManual, CWrtnOwed::eLoglevel, CWrtnOwed::eSimulation, CWrtnOwed::eExternal})
    {
        const int nWanted = owed.Wanted(nWhat);
        const int nState = owed.ModeState(nWhat);
        // Set as it must be, or not taken back by the unit (a line on its way goes first).
        if (nWanted != 0)
            stays.push_back(CWrtnOwed::Mode(nWhat, 0, nWanted));
        else if (nState == eWrtnModeRefused || nState == eWrtnModeAskedAgain || nState == eWrtnModeNoLink)
            stays.push_back(CWrtnOwed::Mode(nWhat, 0, 1));
    }
    const CString strStays = CZntrOwed::Describe(stays);
    // The log line is written only when something stays set in the unit.
    if (!strStays.IsEmpty())
        g_logUserInfo.Write("Die PC-Verbindung zur Zentrale endet; in der Zentrale bleibt gesetzt, was das Programm "
                            "gesetzt hat:" +
                            strStays);
}

// ---------------------------------------------------------------------------------------------
// Connection

int CZntrMngr::ChkConnect()
{
    // While a holder is logged in for maintenance the unit's login is the owner's: the ordinary
    // login would take the maintenance rights from under a run.
    if (Owed().HoldsLogin())
        return m_bConnected ? 1 : -1;
    // Gives 1 or -1 from the current connection flag. The login line is only queued, so its
    // outcome shows up later.
    return LogIn(ROLE_SUPERVISOR);
}

int CZntrMngr::LogIn(int nRole)
{
    // Every role other than maintenance becomes supervisor.
    m_nRole = nRole == ROLE_MAINTENANCE ? ROLE_MAINTENANCE : ROLE_SUPERVISOR;
    Queue(5, Text("login %s %s", RoleWord(m_nRole), "dp"), false);
    return m_bConnected ? 1 : -1;
}

int CZntrMngr::DisConnect()
{
    m_bConnected = 0;
    m_nAnswerBits = 0;
    m_bTransfer = 0;
    // A flag left from the unit before is wrong for the next one: all of them go.
    m_bFwPc = m_bFwDispq = m_bFwBacnet = m_bFwVerify = m_bFwSync = 0;
    m_bFwStatusReg = m_bFwFastBlock = m_bFwBacnetList = m_bFwMaintGroups = m_bFwUpblock = 0;
    m_bPendBacnetIp = 0;
    m_bPendParams = 0;
    m_nZntrSteps = 0;
    return 0;
}

int CZntrMngr::OnQuit()
{
    NoteWhatStays();
    return DisConnect();
}

int CZntrMngr::ResetCmd()
{
    // A transfer still ending brings back the command it interrupted: none now.
    m_nCmd = m_nSavedCmd = eCmdNone;
    // Only these result words are reset; the table results such as eResVdw keep their values.
    for (int i : {eResScanStep, eResScan, eResVrkn, eResWchnStart, eResReserved, eResWchnStop})
        m_nResult[i] = -1;
    return 1;
}

void CZntrMngr::SetMldrCount(int nCount)
{
    // A count outside 2 to 999 is ignored and the previous count stays.
    if (nCount >= 2 && nCount <= 999)
        m_nMldrCount = nCount;
}

// ---------------------------------------------------------------------------------------------
// Command lines

void CZntrMngr::NotifyLine(int nCode, const CString& sLine)
{
    MsgToRec(sLine, m_msg);
    Notify(nCode, 10, &m_msg);
}

bool CZntrMngr::Queue(int nReqCode, const CString& sLine, bool bNotify)
{
    // The notification goes out even when the line then cannot be queued.
    if (bNotify)
        NotifyLine(3, sLine);
    CProt_DP* pProt = Prot();
    // False when there is no protocol object or it refuses the line.
    return pProt && pProt->SendText(nReqCode, sLine);
}

int CZntrMngr::SendText(const CString& sLine, bool bNotify)
{
    return Queue(10, sLine, bNotify) ? 1 : 0;
}

int CZntrMngr::SendLoglevel(int nLevel, bool bNotify)
{
    Queue(10, Text("loglevel %d", nLevel), bNotify);
    // The level is recorded and 1 returned whether or not the line was queued.
    m_nLogLevel = nLevel;
    return 1;
}

int CZntrMngr::SendProtocol(int nProtocol, bool bNotify)
{
    const char* pszWord = "dp";
    if (nProtocol == 1 && m_bFwPc)
        pszWord = "pc";
    else if (nProtocol == 2)
        pszWord = "3964r";
    else if (nProtocol == 3)
        pszWord = "modbus";
    // A switch the unit never got is not reported as sent.
    return Queue(10, CString("protocol ") + pszWord, bNotify) ? 0 : 1;
}

int CZntrMngr::Send3964rPara(int nBlock, int nExtBlock, int nErrBlock, bool bNotify)
{
    if (ChkConnect() == -1)
        return 1;
    return Queue(10, Text("3964r %d %d %d", nBlock, nExtBlock, nErrBlock), bNotify) ? 0 : 1;
}

int CZntrMngr::SendModbusPara(int nSlave, int nRegOffset, bool bNotify)
{
    if (ChkConnect() == -1)
        return 1;
    return Queue(10, Text("modbus %d %d", nSlave, nRegOffset), bNotify) ? 0 : 1;
}

int CZntrMngr::SendClear()
{
    m_nCmd = eCmdClear;
    return Queue(10, "clear", false) ? 0 : 1;
}

int CZntrMngr::NewReqSlot()
{
    // Slot 0 is never used. After the last slot the counter wraps to 1, so a slot and its answer
    // are overwritten once REQ_SLOTS - 1 newer requests have been made.
    if (++m_nLastReq >= REQ_SLOTS)
        m_nLastReq = 1;
    // The slot is reset to its defaults, so bValid starts at 0 and getters report it as pending.
    m_req[m_nLastReq] = CReqSlot{};
    m_req[m_nLastReq].nNumber = m_nLastReq;
    return m_nLastReq;
}

void CZntrMngr::DropReqSlot(int nSlot)
{
    // A dropped slot counts as answered with an error, so getters report a failure instead of
    // waiting for ever.
    m_req[nSlot].bValid = 1;
    m_req[nSlot].bError = 1;
    m_req[nSlot].bLost = 1;
}

bool CZntrMngr::IsReqLost(int nSlot) const
{
    return nSlot >= 1 && nSlot < REQ_SLOTS && m_req[nSlot].bLost != 0;
}

void CZntrMngr::SendRequest(int n, int nKind, int nArg1, int nArg2, const CString& sCmd, bool bNotify)
{
    m_req[n].nKind = nKind;
    m_req[n].nArg1 = nArg1;
    m_req[n].nArg2 = nArg2;
    // An increasing stamp that records the order in which requests were sent.
    m_req[n].nOrder = ++m_nOrder;
    CString s;
    // The "[n]" prefix carries the slot number, which CmdNumber reads back from the answer.
    s.Format("[%d] %s", n, sCmd.GetString());
    // A request of kind eReqNone expects no answer, so no slot is dropped for it.
    if (!Queue(10, s, bNotify) && nKind != eReqNone)
        DropReqSlot(n);
}

int CZntrMngr::ReadIo(int nBus, bool bNotify)
{
    const int n = NewReqSlot();
    // The slot is taken before the bus is checked; on success 1 is returned, not the slot number.
    if (!IsValidBus(nBus))
        return 0;
    SendRequest(n, eReqIo, nBus, 99, Text("io %d", nBus), bNotify);
    return 1;
}

int CZntrMngr::SetMaintenance(int nGroup, int nValue, bool bNotify)
{
    const int n = NewReqSlot();
    if (nGroup < 0 || nGroup > MLDR_SLOTS)
        return 0;
    const CString sCmd =
        nGroup == 0 ? Text("maintenance %s", nValue ? "on" : "off") : Text("maintenance %d %d", nGroup, nValue);
    SendRequest(n, eReqMaintSet, nGroup, nValue, sCmd, bNotify);
    return n;
}

int CZntrMngr::ReadMaintenance(int nGroup, bool bNotify)
{
    const int n = NewReqSlot();
    if (nGroup < 1 || nGroup > 20)
        return 0;
    SendRequest(n, eReqMaintGet, 0, nGroup, Text("maintenance get %d", nGroup), bNotify);
    return n;
}

int CZntrMngr::ClearMaintenance(bool bNotify)
{
    const int n = NewReqSlot();
    SendRequest(n, eReqMaintClear, 0, 0, "maintenance clear", bNotify);
    return n;
}

int CZntrMngr::ReadMldrIo(int nBus, bool bNotify)
{
    if (!IsValidBus(nBus))
        return 0;
    // Unlike ReadIo, the bus is checked before a slot is taken, and the slot number is returned
    // for GetMldrIoResult.
    const int n = NewReqSlot();
    SendRequest(n, eReqMldrIo, nBus, 0, Text("io %d", nBus), bNotify);
    return n;
}

int CZntrMngr::SendPause(int nSeconds, bool bNotify)
{
    Queue(10, Text("pause %d", nSeconds), bNotify);
    return 1;
}

int CZntrMngr::ReadPoint(int nKind, const char* pszWord, int nBus, int nIo, bool bNotify)
{
    const int n = NewReqSlot();
    // Inputs and outputs are numbered up to 32, the bits of one 32-bit word.
    if (!IsValidBus(nBus) || nIo > 32)
        return 0;
    SendRequest(n, nKind, nBus, nIo, Text("%s %d %d", pszWord, nBus, nIo), bNotify);
    return 1;
}

int CZntrMngr::ReadOutput(int nBus, int nOutput, bool bNotify)
{
    return ReadPoint(eReqReadOutput, "output", nBus, nOutput, bNotify);
}

int CZntrMngr::SetOutput(int nBus, int nOutput, int nValue, bool bNotify)
{
    SendRequest(NewReqSlot(), eReqSetOutput, nBus, nOutput, Text("output %d %d %d", nBus, nOutput, nValue), bNotify);
    return 1;
}

int CZntrMngr::ReadInput(int nBus, int nInput, bool bNotify)
{
    return ReadPoint(eReqReadInput, "input", nBus, nInput, bNotify);
}

int CZntrMngr::SetInput(int nBus, int nInput, int nValue, bool bNotify)
{
    SendRequest(NewReqSlot(), eReqNone, 0, 0, Text("input %d %d %d", nBus, nInput, nValue), bNotify);
    return 1;
}

int CZntrMngr::SendUpdate(int nBus, bool bNotify)
{
    SendRequest(NewReqSlot(), eReqUpdate, nBus, 99, Text("update %d", nBus), bNotify);
    return 1;
}

int CZntrMngr::SendManual(BOOL bFlag, bool bNotify)
{
    Queue(10, bFlag ? "manual 1" : "manual 0", bNotify);
    m_bManual = bFlag ? 1 : 0;
    return 1;
}

int CZntrMngr::SendSimulation(int nValue)
{
    return Queue(10, Text("simulation %d", nValue), false) ? 1 : 0;
}

int CZntrMngr::ReadSignature()
{
    if (CProt_DP* pProt = Prot())
        pProt->SendCmd(2);
    return 1;
}

int CZntrMngr::WriteSignature(const CString& sText, bool bNotify)
{
    // Text shorter than 5 characters is replaced by the current time as ten digits: day, month,
    // two-digit year, hour, minute.
    m_sSignature = sText.GetLength() < 5 ? CTime::GetCurrentTime().Format("%d%m%y%H%M") : sText;
    return Queue(2, CString("signature ") + m_sSignature, bNotify) ? 1 : 0;
}

int CZntrMngr::SendLogout(bool bNotify)
{
    return Queue(6, "logout", bNotify) ? 1 : 0;
}

int CZntrMngr::SendExternal(int nA, int nB, bool bNotify)
{
    return Queue(7, Text("external %d %d", nA, nB), bNotify) ? 1 : 0;
}

int CZntrMngr::SendExternalTimeout(int nSeconds, bool bNotify)
{
    // The value is kept within 0 to 255, so 300 is sent as 255.
    return Queue(7, Text("external timeout %d", std::clamp(nSeconds, 0, 255)), bNotify) ? 1 : 0;
}

int CZntrMngr::SendExternalClear(bool bNotify)
{
    return Queue(7, "external clear", bNotify) ? 1 : 0;
}

int CZntrMngr::EndInbt(bool /*bNotify*/)
{
    // The external access as it must be: cleared, unless a holder keeps it open.
    m_wrtn.Owed().SendAgain(CWrtnOwed::eExternal);
    return 1;
}

int CZntrMngr::StartBusBuild(BOOL bFromB, bool bNotify)
{
    // Queued ahead of the build line, so the unit gets the required log level before the build
    // begins.
    m_wrtn.Owed().SendAgain(CWrtnOwed::eLoglevel);
    Queue(10, bFromB ? "build B" : "build", bNotify);
    m_nBusBuild = eBusStarted;
    return 1;
}

int CZntrMngr::SendReset()
{
    m_bResetFlag = 0;
    return Queue(10, "reset", true) ? 1 : 0;
}

int CZntrMngr::SendBuild()
{
    m_bBuildFlag = 0;
    return Queue(10, "build", true) ? 1 : 0;
}

int CZntrMngr::SendStop()
{
    return SendText("stop", true);
}

int CZntrMngr::SendBacnetCmd(const char* pszCmd)
{
    return SendText(CString("bacnet ") + pszCmd, false);
}

// ---------------------------------------------------------------------------------------------
// Tables of the module manager

int CZntrMngr::RequestTable(int nResultWord, int& nTrfResult, int nStartState, const char* pszLog)
{
    int& nResult = m_nResult[nResultWord];
    // Gives 1 without starting when there is no link or this table's transfer is already running.
    if (!g_pProt || !g_pProt->GetLinkUp() || nTrfResult == eTrfRunning)
        return nResult = 1;
    if (!IsTrfAtRest())
    {
        BusyBox("Bitte senden Sie die Zuordnungstabelle, wenn sie beendet ist.");
        return nResult = 1;
    }
    // Only starts the transfer: the state machine begins at nStartState, and the transfer engine
    // carries the table over.
    nResult = 0;
    m_nTrfState = nStartState;
    nTrfResult = eTrfRequested;
    g_logUserInfo.Write(pszLog);
    return 0;
}

int CZntrMngr::SendVdwTable()
{
    return RequestTable(eResVdw, m_nVdwResult, ZNTR_MNGR_STATE_VDW_TABLE_START,
                        "Zuordnungstabelle für 3964R Datenworte an Zentrale senden... ");
}

int CZntrMngr::SendRegNrTable()
{
    return RequestTable(eResRegNr, m_nRegNrResult, ZNTR_MNGR_STATE_MODBUS_RN_START,
                        "Zuordnungstabelle für MODBUS Register an Zentrale senden... ");
}

// ---------------------------------------------------------------------------------------------
// Answers to request slots

int CZntrMngr::ReqState(int nSlot, int nKind, int CReqSlot::*pArg, int nArg) const
{
    // A slot number outside 1 to REQ_SLOTS - 1 is reported as belonging to another request.
    if (nSlot < 1 || nSlot >= REQ_SLOTS)
        return eReqOther;
    const CReqSlot& r = m_req[nSlot];
    if (!r.bValid)
        return eReqPending;
    // The kind and the identifying argument, chosen through pArg, must match. A slot reused by a
    // newer request then reads as eReqOther rather than giving someone else's answer.
    if (r.nKind != nKind || r.*pArg != nArg)
        return eReqOther;
    return r.bError ? eReqFailed : eReqOk;
}

int CZntrMngr::GetMaintResult(int nSlot, int nGroup) const
{
    if (nGroup < 1 || nGroup > MLDR_SLOTS)
        return eReqBadArg;
    return ReqState(nSlot, eReqMaintSet, &CReqSlot::nArg1, nGroup);
}

int CZntrMngr::GetMaintGetResult(int nSlot, int nGroup, int& nValue, BOOL& bFlag) const
{
    if (nGroup < 1 || nGroup > 20)
        return eReqBadArg;
    const int nState = ReqState(nSlot, eReqMaintGet, &CReqSlot::nArg2, nGroup);
    if (nState == eReqOk)
    {
        // The value read back is taken from nArg1, which the request left at 0, and any non-zero
        // value sets the flag.
        nValue = m_req[nSlot].nArg1;
        bFlag = nValue != 0;
    }
    return nState;
}

int CZntrMngr::GetMldrIoResult(int nSlot, int nBus, DWORD& nInputs, DWORD& nOutputs) const
{
    if (!IsValidBus(nBus))
        return eReqBadArg;
    const int nState = ReqState(nSlot, eReqMldrIo, &CReqSlot::nArg1, nBus);
    if (nState == eReqOk)
    {
        // The slot array starts at bus 1, so bus n is at index n - 1.
        nInputs = m_mldr[static_cast<std::size_t>(nBus - 1)].m_nInputs;
        nOutputs = m_mldr[static_cast<std::size_t>(nBus - 1)].m_nOutputs;
    }
    return nState;
}

void CZntrMngr::OnLinkLost()
{
    // The queued request lines are gone: a request still waiting will never be answered.
    for (int i = 1; i < REQ_SLOTS; ++i)
        if (m_req[i].nKind != eReqNone && !m_req[i].bValid)
            DropReqSlot(i);
}

// ---------------------------------------------------------------------------------------------
// Module slots

void CZntrMngr::SetSlotModule(int nBus, const CString& strSnr, const CString& strTyp, int nNtfClass)
{
    if (CMldrSlot* p = GetMldr(nBus))
    {
        p->SetSerial(strSnr);
        p->SetModuleType(strTyp);
        p->m_nNtfClass = nNtfClass;
    }
}

CString CZntrMngr::GetSlotSerial(int nBus) const
{
    const CMldrSlot* p = GetMldr(nBus);
    // An unknown bus gives an empty serial, and the word getters below give 0.
    return p ? p->m_sSerial : CString();
}

DWORD CZntrMngr::GetSlotInputs(int nBus) const
{
    const CMldrSlot* p = GetMldr(nBus);
    return p ? p->m_nInputs : 0;
}

DWORD CZntrMngr::GetSlotOutputs(int nBus) const
{
    const CMldrSlot* p = GetMldr(nBus);
    return p ? p->m_nOutputs : 0;
}

void CZntrMngr::SetSlotWords(int nBus, DWORD nInputs, DWORD nOutputs)
{
    if (CMldrSlot* p = GetMldr(nBus))
    {
        p->m_nInputs = nInputs;
        p->m_nOutputs = nOutputs;
    }
}

void CZntrMngr::CMldrSlot::SetSerialNr(long nSerial)
{
    m_nSerial = nSerial;
    // The number and text forms of the serial are kept in step by both setters.
    m_sSerial = NMldr::SnrText(nSerial);
}

void CZntrMngr::CMldrSlot::SetSerial(const CString& sSerial)
{
    m_sSerial = sSerial;
    m_nSerial = NMldr::SnrNumber(sSerial);
}

void CZntrMngr::CMldrSlot::SetModuleType(const CString& sType)
{
    // Longer words before the shorter ones they contain.
    static const struct
    {
        const char* pszWord;
        int nType;
    } s_types[] = {{"KABO", 1}, {"DUVO", 3},   {"RUSK", 6},   {"TIRLO", 7},
                   {"TIRL", 2}, {"PELWEN", 4}, {"PELZAN", 5}, {"DISPQ", 8}};
    const CString up(ToUpperText(sType.Str()));
    m_nType = 0;
    for (const auto& t : s_types)
        if (up.Find(t.pszWord) >= 0)
        {
            m_nType = t.nType;
            return;
        }
    // Reached only when no word matches: the type stays 0 and the supply-fail and present flags
    // are cleared.
    m_bSupplyFail = 0;
    m_bPresent = 0;
}

DWORD CZntrMngr::CMldrSlot::SetInputsHex(const CString& sHex)
{
    // After a failed parse the word keeps its old value and is not marked changed; the current
    // word is returned either way.
    if (NZntrLine::ParseHexWord(sHex, m_nInputs))
        m_bChanged = 1;
    return m_nInputs;
}

DWORD CZntrMngr::CMldrSlot::SetOutputsHex(const CString& sHex)
{
    if (NZntrLine::ParseHexWord(sHex, m_nOutputs))
        m_bChanged = 1;
    return m_nOutputs;
}

namespace
{
bool SetBit(DWORD& w, int n, BOOL bOn)
{
    if (n < 1 || n > 32)
        return false;
    // Bit 1 is the lowest bit, so n = 3 gives mask 0x4; n outside 1 to 32 leaves the word
    // unchanged.
    const DWORD mask = DWORD(1) << (n - 1);
    w = bOn ? (w | mask) : (w & ~mask);
    return true;
}

int GetBit(DWORD w, int n)
{
    // -1 for a bit number outside 1 to 32, otherwise 0 or 1.
    return n < 1 || n > 32 ? -1 : static_cast<int>((w >> (n - 1)) & 1);
}

DWORD RawWord(const BYTE* p)
{
    // Four bytes, lowest first: 01 02 03 04 gives 0x04030201. The pointer must reach four readable
    // bytes.
    return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
}
} // namespace

void CZntrMngr::CMldrSlot::SetInputBit(int n, BOOL bOn)
{
    if (SetBit(m_nInputs, n, bOn))
        m_bChanged = 1;
}

void CZntrMngr::CMldrSlot::SetOutputBit(int n, BOOL bOn)
{
    if (SetBit(m_nOutputs, n, bOn))
        m_bChanged = 1;
}

int CZntrMngr::CMldrSlot::GetInputBit(int n) const
{
    return GetBit(m_nInputs, n);
}

int CZntrMngr::CMldrSlot::GetOutputBit(int n) const
{
    return GetBit(m_nOutputs, n);
}

void CZntrMngr::CMldrSlot::SetInputsRaw(const BYTE* p)
{
    m_nInputs = RawWord(p);
    // Raw words are marked changed unconditionally, even when the value is the same.
    m_bChanged = 1;
}

void CZntrMngr::CMldrSlot::SetOutputsRaw(const BYTE* p)
{
    m_nOutputs = RawWord(p);
    m_bChanged = 1;
}
