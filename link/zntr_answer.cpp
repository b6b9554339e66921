// The central-unit manager takes the answers that the protocol engine hands over: which line
// answers the pending command, the numbered request slots, the answers to "maintenance get",
// the completed commands, the unit's restart and its project name.
#include "framework/logfile.h"
#include "link/prot_dp.h"
#include "link/zntr_lines.h"
#include "link/zntr_mngr.h"
#include "link/zntr_trf.h"
#include "project/prop_card.h"

namespace
{
// The firmware thresholds of the feature flags (a * 10000 + b * 100 + c).
constexpr int FW_PC = 40101;
constexpr int FW_BACNET = 50000;
constexpr int FW_DISPQ = 50016;
constexpr int FW_VERIFY = 50017;
constexpr int FW_SYNC = 50025;
constexpr int FW_FAST_BLOCK = 50026;
constexpr int FW_STATUS_REG = 50027;
constexpr int FW_BACNET_LIST = 50032;
constexpr int FW_MAINT_GROUPS = 50032;
constexpr int FW_UPBLOCK = 50039;

// Request codes of "login" and "logout" (their command words' indexes).
constexpr int REQ_LOGIN = 5;
constexpr int REQ_LOGOUT = 6;

// What follows the first "]" of a numbered answer, blanks in front removed; the whole line
// when it has no "]".
CString Rest(const CString& sLine)
{
    CString s = sLine.Mid(sLine.Find(']') + 1);
    s.TrimLeft(" ");
    return s;
}

// A line the unit carries out only under the maintenance login: an output switched, a module's
// maintenance marking.
bool NeedsMaintLogin(const CString& sLine)
{
    int nArgs = 0;
    const CString sWord = NZntrLine::CmdWord(sLine, nArgs);
    if (NZntrLine::CmdNumber(sLine) < 0)
        return false;
    if (sWord == "OUTPUT")
        return true;
    // "maintenance get" only reads.
    return sWord == "MAINTENANCE" && !(nArgs >= 1 && NZntrLine::CmdArgs(sLine).front() == "GET");
}

// An answer that reports an error, numbered ("[n] ERROR") or not.
bool IsErrorAnswer(const CZntrMsg& rec)
{
    if (rec.nKind == CZntrMsg::eError)
        return true;
    if (rec.nKind != CZntrMsg::eRequest)
        return false;
    CZntrMsg rest;
    CZntrMngr::MsgToRec(Rest(rec.sText), rest);
    return rest.nKind == CZntrMsg::eError;
}

// The unit's report of the project name that "parameter project <name>" gave it.
bool IsProjectEcho(const CString& up, const CString& sCmdLine)
{
    int nArgs = 0;
    const std::vector<CString> args = NZntrLine::CmdArgs(sCmdLine);
    if (NZntrLine::CmdWord(sCmdLine, nArgs) != "PARAMETER" || args.size() < 2 || args[0] != "PROJECT")
        return false;
    const CString sCmd(ToUpperText(sCmdLine.Str()));
    CString sSent = sCmd.Mid(sCmd.Find("PROJECT") + 7);
    sSent.Trim();
    CString sName = up.Mid(up.Find(": ") + 2);
    sName.Trim();
    return sName == sSent;
}

// A setting the unit confirms in words: the answer names the command or what it sets
// ("LOGLEVEL = 5", "synchronisation started", "HOSTNAME TVX1"), or repeats the address, date
// or time it was given; the clock may answer with its own date or time.
bool IsAnswerInWords(const CString& up, const CString& sCmdLine)
{
    int nArgs = 0;
    const CString sWord = NZntrLine::CmdWord(sCmdLine, nArgs);
    if (sWord.GetLength() >= 3 && NZntrLine::NamesWord(up, sWord))
        return true;
    const std::vector<CString> args = NZntrLine::CmdArgs(sCmdLine);
    if (args.empty())
        return false;
    // What it sets: a word of letters first ("HOSTNAME", "PORT", "RTC"), no value.
    const CString& sWhat = args.front();
    const char32_t c = sWhat.GetAt(0);
    if (sWhat.GetLength() >= 3 && c >= 'A' && c <= 'Z' && NZntrLine::NamesWord(up, sWhat))
        return true;
    const CString& sValue = args.back();
    if (sValue.GetLength() >= 3 && (sValue.Find('.') >= 0 || sValue.Find(':') >= 0) && up.Find(sValue.GetString()) >= 0)
        return true;
    return sWord == "CLOCK" && NZntrLine::EndsWithDateOrTime(up);
}

// The reports of the unit that answer only the command asking for them.
enum : int
{
    eRepBuild = 1,    // the bus build's texts and module lines: "build"
    eRepScan = 2,     // the modules found and the end of the scan: "scan"
    eRepDownload = 4, // read-back data and its check line: "download"
    eRepStatus = 8,   // the status record: "status"
    eRepBlock = 16,   // the verdict on a block: "upload", "upblock"
    eRepIo = 32,      // module words "I:xxxxxxxx O:xxxxxxxx" ("I:" a word of its own)
};

// The reports the line has the form of (eRep... bits).
int ReportOf(const CString& up, const CZntrMsg& rec)
{
    NZntrLine::CModuleLine m;
    int n = 0;
    if (NZntrLine::IsBusText(up) || NZntrLine::IsModuleLine(up, m))
        n |= eRepBuild;
    if (rec.nKind == CZntrMsg::eModule || up.Find("ES WURDEN") >= 0 || up.Find("THERE HAS") >= 0)
        n |= eRepScan;
    if (NZntrLine::IsReadBack(up) || NZntrLine::IsCrcLine(up))
        n |= eRepDownload;
    if (NZntrLine::IsStatusRecord(up))
        n |= eRepStatus;
    if (NZntrLine::CrcAnswer(up) != 0)
        n |= eRepBlock;
    const int nIn = up.Find("I:");
    if (nIn >= 0 && (nIn == 0 || up.GetAt(nIn - 1) == ' ') && up.Find("O:") > nIn)
        n |= eRepIo;
    return n;
}

// A report answers the command with this word; module words without a number answer none.
bool ReportAnswers(int nReport, const CString& sWord)
{
    return ((nReport & eRepBuild) && sWord == "BUILD") || ((nReport & eRepScan) && sWord == "SCAN") ||
           ((nReport & eRepDownload) && sWord == "DOWNLOAD") || ((nReport & eRepStatus) && sWord == "STATUS") ||
           ((nReport & eRepBlock) && (sWord == "UPLOAD" || sWord == "UPBLOCK"));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Which line answers the pending command

bool CZntrMngr::TakeAnswer(int nReqCode, const CString& sCmdLine, const CString& sLine)
{
    if (NZntrLine::IsDamaged(sLine))
        return false;
    const CString up(ToUpperText(sLine.Str()));
    CZntrMsg rec;
    MsgToRec(up, rec);
    // Events the unit reports on its own, a late answer to a ping, an echoed ping. The project
    // line answers only the line that gave the unit that name.
    if (NZntrLine::IsProjectLine(up))
        return IsProjectEcho(up, sCmdLine);
    if (rec.nKind == CZntrMsg::ePong || rec.nKind == CZntrMsg::ePing || NZntrLine::IsChangeLine(up) ||
        NZntrLine::IsSupplyLine(up))
        return false;
    // Whatever else the unit prints answers a line typed in the PC-protocol test window.
    if (nReqCode == CProt_DP::REQ_TERMINAL)
        return true;
    int nArgs = 0;
    const CString sWord = NZntrLine::CmdWord(sCmdLine, nArgs);
    const int nReport = ReportOf(up, rec);
    const bool bIoAnswer = (nReport & eRepIo) != 0;
    const bool bIoRead = sWord == "IO" || sWord == "UPDATE";
    const bool bMaintGet = sWord == "MAINTENANCE" && CString(ToUpperText(sCmdLine.Str())).Find("MAINTENANCE GET") >= 0;
    // A numbered answer belongs to the request with its number, and has the form of its kind:
    // module words answer "io" and "update", a maintenance value answers "maintenance get".
    if (rec.nReqNr >= 0 && !NZntrLine::IsReadBack(up) && !NZntrLine::IsStatusRecord(up))
    {
        if (rec.nReqNr != NZntrLine::CmdNumber(sCmdLine))
            return false;
        if (bIoAnswer)
            return bIoRead;
        if (Rest(up).Find("MAINTENANCE") == 0)
            return bMaintGet;
        return true;
    }
    const bool bValue = (nReqCode == 2 && nArgs == 0) || nReqCode == 3 || nReqCode == 30 || nReqCode == 36;
    // A restart ends whatever was asked, but it is no value.
    if (NZntrLine::IsRestartBanner(up))
        return !bValue;
    const bool bRefused = rec.nKind == CZntrMsg::eError || up.Find("WRONG COMMAND") >= 0;
    // The unit's reports, and the answer to a block, answer only the command that asks for them.
    if (nReport != 0)
        return ReportAnswers(nReport, sWord);
    // The firmware version in its form, or the unit's refusal of the command.
    if (nReqCode == 1)
    {
        int nVersion = 0;
        return bRefused || NZntrLine::ReadVersion(up, nVersion);
    }
    if (bValue)
    {
        // The answers whose text is kept: the signature, the user, the serial.
        if ((nReqCode == 2 || nReqCode == 3 || nReqCode == 36) && !NZntrLine::IsPrintableAscii(sLine))
            return false;
        if (nReqCode == 2 || nReqCode == 3)
            m_sAnswerLine = rec.nKind != CZntrMsg::eOk && !bRefused ? sLine : CString();
        return true;
    }
    // Reads come back with their data under their number (above), or are refused; "update"
    // may be acknowledged before its words come.
    if (bIoRead || bMaintGet)
        return bRefused || (sWord == "UPDATE" && NZntrLine::HasOkWord(up));
    // Every other line the program sends is answered with "OK" or refused; some have answers of
    // their own: the scan's count, an input's or output's state, the external-access state.
    if (bRefused || NZntrLine::HasOkWord(up))
        return true;
    if (sWord == "SCAN")
    {
        // The count the unit reports to "scan reset", blanks in front aside.
        CString sCount(up);
        sCount.TrimLeft(" ");
        if (sCount.GetAt(0) >= '0' && sCount.GetAt(0) <= '9')
            return true;
    }
    if (sWord == "OUTPUT" || sWord == "INPUT")
        return rec.nKind == CZntrMsg::eOnOff;
    // Every "external" line is answered with the state of the external access.
    if (sWord == "EXTERNAL")
        return up.Find("EXTERNAL") >= 0;
    // Login, logout and the numbered requests are only acknowledged; the settings may be
    // confirmed in words.
    return nReqCode != REQ_LOGIN && nReqCode != REQ_LOGOUT && NZntrLine::CmdNumber(sCmdLine) < 0 &&
           IsAnswerInWords(up, sCmdLine);
}

bool CZntrMngr::IsReportOf(const CString& sCmdLine, const CString& sLine) const
{
    if (NZntrLine::IsDamaged(sLine))
        return false;
    const CString up(ToUpperText(sLine.Str()));
    CZntrMsg rec;
    MsgToRec(up, rec);
    // What the unit reports on its own, and a refusal, which may be its own report of an error.
    if (NZntrLine::IsRestartBanner(up) || NZntrLine::IsChangeLine(up) || NZntrLine::IsSupplyLine(up) ||
        rec.nKind == CZntrMsg::eError || rec.nKind == CZntrMsg::ePong || rec.nKind == CZntrMsg::ePing)
        return false;
    int nArgs = 0;
    const CString sWord = NZntrLine::CmdWord(sCmdLine, nArgs);
    return ReportAnswers(ReportOf(up, rec), sWord) || (sWord.GetLength() >= 3 && NZntrLine::NamesWord(up, sWord));
}

// ---------------------------------------------------------------------------------------------
// Numbered request slots

int CZntrMngr::AnswerSlot(const CZntrMsg& rec, const CString& sLine, const CString& sCmdLine) const
{
    switch (rec.nKind)
    {
    case CZntrMsg::eEmpty:
    case CZntrMsg::eText:
    case CZntrMsg::eSerial:
    case CZntrMsg::ePong:
    // I/O answers are taken with their words (OnFoundIOMsg); a module line or an echoed ping
    // answers no request.
    case CZntrMsg::eIoState:
    case CZntrMsg::eModule:
    case CZntrMsg::ePing:
        return 0;
    default:
        break;
    }
    // Read-back data and the status record carry no request number, nor does a damaged line.
    if (NZntrLine::IsReadBack(sLine) || NZntrLine::IsStatusRecord(sLine) || NZntrLine::IsDamaged(sLine))
        return 0;
    int n = rec.nReqNr;
    if (n < 1)
    {
        // Brackets without a number are no request's.
        if (n < 0 && sLine.Find('[') >= 0 && sLine.Find(']') > sLine.Find('['))
            return 0;
        // An answer without number: the request whose line is being answered.
        n = NZntrLine::CmdNumber(sCmdLine);
    }
    return n >= 1 && n < REQ_SLOTS ? n : 0;
}

void CZntrMngr::OnRequestAnswer(const CString& sLine, const CString& sCmdLine)
{
    m_pTrf->OnLine();
    CZntrMsg rec;
    MsgToRec(sLine, rec);
    const int n = AnswerSlot(rec, sLine, sCmdLine);
    if (n == 0)
        return;
    CReqSlot& r = m_req[n];
    // An answer without a number of its own does not change a request already answered.
    if (r.nNumber != n || (rec.nReqNr < 1 && r.bValid))
        return;
    switch (r.nKind)
    {
    case eReqMaintGet:
        OnFoundMaintFlag(n, rec, sLine);
        break;
    case eReqMaintSet:
    case eReqMaintClear:
    case eReqMldrIo:
        r.bValid = 1;
        r.bError = IsErrorAnswer(rec) ? 1 : 0;
        r.bLost = 0;
        break;
    default:
        break;
    }
}

int CZntrMngr::OnFoundMaintFlag(int nSlot, const CZntrMsg& rec, const CString& sLine)
{
    if (nSlot < 1 || nSlot >= REQ_SLOTS)
        return 0;
    CReqSlot& r = m_req[nSlot];
    if (IsErrorAnswer(rec))
    {
        r.bValid = 1;
        r.bError = 1;
        return 0;
    }
    // "MAINTENANCE group = value"
    const CString s = Rest(sLine);
    int p = 0;
    while (s.GetAt(p) != 0 && s.GetAt(p) != ' ' && s.GetAt(p) != '=')
        ++p;
    const CString sFirst = s.Left(p);
    const int q = s.Find('=', p);
    if (sFirst.CompareNoCase("MAINTENANCE") != 0 || r.nNumber == 0 || r.nKind != eReqMaintGet || q < 0)
        return 0;
    CString sThird = s.Mid(q + 1);
    sThird.TrimLeft(" ");
    const int b = sThird.Find(' ');
    int nGroup = 0;
    int nValue = 0;
    if (!NZntrLine::ParseDecimal(s.Mid(p, q - p), nGroup) ||
        !NZntrLine::ParseDecimal(b < 0 ? sThird : sThird.Left(b), nValue))
    {
        Ignored("maintenance answer", sLine);
        return 0;
    }
    if (nGroup == r.nArg2)
    {
        r.nArg1 = nValue;
        r.bValid = 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Completed commands, restart, project name

void CZntrMngr::OnCmdDone(int nReqCode)
{
    m_bRepaint = 1;
    switch (nReqCode)
    {
    case 1: {
        const int v = m_nFwVersion;
        m_bSyncRequest = 0;
        m_bFwPc = v >= FW_PC;
        m_bFwBacnet = v >= FW_BACNET;
        m_bFwDispq = v >= FW_DISPQ;
        m_bFwVerify = v >= FW_VERIFY;
        m_bFwSync = v >= FW_SYNC;
        m_bFwFastBlock = v >= FW_FAST_BLOCK;
        m_bFwStatusReg = v >= FW_STATUS_REG;
        m_bFwBacnetList = v >= FW_BACNET_LIST;
        m_bFwUpblock = v >= FW_UPBLOCK;
        // Once set, the maintenance groups stay for this unit.
        if (v >= FW_MAINT_GROUPS)
            m_bFwMaintGroups = 1;
        m_sFwVersion.Format("%d.%d.%d", v / 10000, (v % 10000) / 100, v % 100);
        m_bVersionSeen = 1;
        m_nAnswerBits |= 2;
        m_bConnected = 1;
        break;
    }
    case 2:
        if (m_sAnswerLine.GetLength() > 4)
            m_sSignature = m_sAnswerLine;
        m_nAnswerBits |= 4;
        break;
    case 3:
        if (!m_sAnswerLine.IsEmpty())
            m_sWhoami = m_sAnswerLine;
        break;
    case 7:
        m_nAnswerBits |= 8;
        break;
    default:
        break;
    }
    m_sAnswerLine.Empty();
}

void CZntrMngr::OnZntrRestart()
{
    ++m_nRestarts;
    // A restart ends the unit's logins: outputs and markings wait for the maintenance login.
    IZntrOwed& owed = m_wrtn.Owed();
    const int nLogin = owed.GetLogin(eWrtnHolderRun);
    owed.UnitRestarted();
    // What was queued under that login does not go to the restarted unit; its senders send it
    // again once the new login is confirmed. Its request gets no answer.
    if (g_pProt && (nLogin == eWrtnLoginWaiting || nLogin == eWrtnLoginConfirmed))
        for (const CString& sLine : g_pProt->DropQueued(NeedsMaintLogin))
        {
            const int n = NZntrLine::CmdNumber(sLine);
            if (n >= 1 && n < REQ_SLOTS && m_req[n].nKind != eReqNone && !m_req[n].bValid)
                DropReqSlot(n);
        }
    m_bSyncRequest = 1;
    m_byInfoStep = 0;
    if (GetLivePropCard().m_opt.m_bSynch)
        m_nSyncState = 1;
    if (m_nCmd == eCmdClear)
        m_nCmd = eCmdWchnOn;
}

void CZntrMngr::SetProjectName(const CString& sOpenProject, bool bNotify)
{
    const CString sName(ToUpperText((sOpenProject + ".MDB").Str()));
    m_sUnitProject = CString(ToUpperText(m_sUnitProject.Str()));
    m_sPrevUnitProject = m_sUnitProject;
    m_bUnitUnknown = 0;
    if (m_sUnitProject != sName)
    {
        m_bUnitUnknown = m_sUnitProject == "UNKNOWN" ? 1 : 0;
        m_sUnitProject = sName;
        m_bNamesEqual = 0;
    }
    else
        m_bNamesEqual = 1;
    m_sUnitProject = m_sUnitProject.Left(80);
    if (!m_bFwSync)
        return;
    const CString sLine = CString("parameter project ") + m_sUnitProject;
    if (bNotify)
        NotifyLine(3, sLine);
    if (CProt_DP* pProt = Prot())
        pProt->SendText(10, sLine);
}
