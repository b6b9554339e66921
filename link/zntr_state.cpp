// The central-unit manager's state as the transfers, the link supervision, commissioning,
// monitoring, the application and the views read it, and the few places where they change it.
#include "framework/dbmanager.h"
#include "framework/files.h"
#include "framework/logfile.h"
#include "link/prot_dp.h"
#include "link/zntr_mngr.h"
#include "platform/base/msgbox.h"
#include "platform/base/profile.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <system_error>

namespace
{
// The registry values' section of the projects whose unit holds a program for the bus as it was.
constexpr char kPrgStaleSection[] = "Links Held Off";

// A path as one entry of that section: the separators written so that it is one entry.
CString EntryText(const std::string& strPath)
{
    CString strEntry;
    for (const char c : strPath)
        if (c == '%')
            strEntry += "%25";
        else if (c == '/')
            strEntry += "%2F";
        else if (c == '\\')
            strEntry += "%5C";
        else
            strEntry += c;
    return strEntry;
}

// A project file's entry: a file in the folder of the registry values or below it (an
// installation that keeps its values in its own folder) by its path relative to that folder, so
// that a copy of the whole folder, or the folder moved, keeps the holds of its projects; any other
// file by its full path. Links are resolved, also one that names the file. The full path is the
// entry that was written for every file before; it is still read, and goes when the entry is
// written.
struct SHeldEntry
{
    CString key;
    CString whole;
};

SHeldEntry PrgStaleEntryOf(const CString& strPath)
{
    std::error_code ec;
    std::filesystem::path path = std::filesystem::weakly_canonical(strPath.GetString(), ec);
    if (ec)
        path = std::filesystem::absolute(strPath.GetString(), ec);
    const std::filesystem::path values(NPlat::ProfileFile().GetString());
    const NLib::CStr below = NLib::PathInFolder(path.string().c_str(), values.parent_path().string().c_str());
    SHeldEntry entry;
    entry.whole = EntryText(path.string());
    entry.key = below.IsEmpty() ? entry.whole : EntryText(static_cast<const char*>(below));
    return entry;
}

// The open project file's entry; empty while no project file is open.
SHeldEntry PrgStaleEntry()
{
    const CDaoDatabase* pDb = g_pDbManager ? g_pDbManager->GetDatabase() : nullptr;
    if (!pDb || !pDb->IsOpen() || pDb->GetName().IsEmpty())
        return {};
    return PrgStaleEntryOf(pDb->GetName());
}

// The entries the registry values refused, with the hold as this program run knows it: they
// hold until the program ends.
std::mutex g_unkeptMutex;
std::map<std::string, bool> g_unkept;

bool ReadEntry(const SHeldEntry& entry)
{
    {
        std::lock_guard lock(g_unkeptMutex);
        const auto it = g_unkept.find(entry.key.GetString());
        if (it != g_unkept.end())
            return it->second;
    }
    return NPlat::GetProfileInt(kPrgStaleSection, entry.key, 0) != 0 ||
           (entry.whole != entry.key && NPlat::GetProfileInt(kPrgStaleSection, entry.whole, 0) != 0);
}

// A hold the registry values refused and this program run keeps for the entry: they hold none.
bool HeldForThisRunOnly(const SHeldEntry& entry)
{
    std::lock_guard lock(g_unkeptMutex);
    const auto it = g_unkept.find(entry.key.GetString());
    return it != g_unkept.end() && it->second;
}

// A write of the entry the registry values refused, not yet made good.
bool Unkept(const SHeldEntry& entry)
{
    std::lock_guard lock(g_unkeptMutex);
    return g_unkept.count(entry.key.GetString()) != 0;
}

// The entry's refused write needs no making good: the values never held what was refused.
void ForgetUnkept(const SHeldEntry& entry)
{
    std::lock_guard lock(g_unkeptMutex);
    g_unkept.erase(entry.key.GetString());
}

// The hold written for the entry (none: the entry goes), the entry by the full path gone; false
// when the registry values refuse it, which keeps it for this program run only.
bool KeepEntry(const SHeldEntry& entry, bool bStale)
{
    bool bWritten = bStale ? NPlat::WriteProfileInt(kPrgStaleSection, entry.key, 1)
                           : NPlat::DeleteProfileEntry(kPrgStaleSection, entry.key);
    if (bWritten && entry.whole != entry.key)
        bWritten = NPlat::DeleteProfileEntry(kPrgStaleSection, entry.whole);
    std::lock_guard lock(g_unkeptMutex);
    if (bWritten)
        g_unkept.erase(entry.key.GetString());
    else
        g_unkept[entry.key.GetString()] = bStale;
    return bWritten;
}
} // namespace

int CZntrMngr::GetCmd() const
{
    return m_nCmd;
}

void CZntrMngr::SetCmd(int nCmd)
{
    m_nCmd = nCmd;
}

int CZntrMngr::GetFwPc() const
{
    return m_bFwPc;
}

void CZntrMngr::SetFwPc(int bOn)
{
    m_bFwPc = bOn;
}

int CZntrMngr::GetFwDispq() const
{
    return m_bFwDispq;
}

void CZntrMngr::SetFwDispq(int bOn)
{
    m_bFwDispq = bOn;
}

int CZntrMngr::GetFwBacnet() const
{
    return m_bFwBacnet;
}

void CZntrMngr::SetFwBacnet(int bOn)
{
    m_bFwBacnet = bOn;
}

int CZntrMngr::GetFwVerify() const
{
    return m_bFwVerify;
}

int CZntrMngr::GetFwSync() const
{
    return m_bFwSync;
}

void CZntrMngr::SetFwSync(int bOn)
{
    m_bFwSync = bOn;
}

int CZntrMngr::GetFwStatusReg() const
{
    return m_bFwStatusReg;
}

void CZntrMngr::SetFwStatusReg(int bOn)
{
    m_bFwStatusReg = bOn;
}

int CZntrMngr::GetFwFastBlock() const
{
    return m_bFwFastBlock;
}

int CZntrMngr::GetFwBacnetList() const
{
    return m_bFwBacnetList;
}

void CZntrMngr::SetFwBacnetList(int bOn)
{
    m_bFwBacnetList = bOn;
}

int CZntrMngr::GetFwMaintGroups() const
{
    return m_bFwMaintGroups;
}

int CZntrMngr::GetFwUpblock() const
{
    return m_bFwUpblock;
}

BYTE CZntrMngr::GetPhase() const
{
    return m_byPhase;
}

void CZntrMngr::SetPhase(BYTE byPhase)
{
    m_byPhase = byPhase;
}

int CZntrMngr::GetPendBacnetIp() const
{
    return m_bPendBacnetIp;
}

void CZntrMngr::SetPendBacnetIp(int bPending)
{
    m_bPendBacnetIp = bPending;
}

int CZntrMngr::GetPendParams() const
{
    return m_bPendParams;
}

void CZntrMngr::SetPendParams(int bPending)
{
    m_bPendParams = bPending;
}

DWORD CZntrMngr::GetPendDescr() const
{
    return m_nPendDescr;
}

void CZntrMngr::SetPendDescr(DWORD nBytes)
{
    m_nPendDescr = nBytes;
}

DWORD CZntrMngr::GetPendIoIds() const
{
    return m_nPendIoIds;
}

void CZntrMngr::SetPendIoIds(DWORD nBytes)
{
    m_nPendIoIds = nBytes;
}

DWORD CZntrMngr::GetPendDisplay() const
{
    return m_nPendDisplay;
}

void CZntrMngr::SetPendDisplay(DWORD nBytes)
{
    m_nPendDisplay = nBytes;
}

DWORD CZntrMngr::GetPendBacnet() const
{
    return m_nPendBacnet;
}

void CZntrMngr::SetPendBacnet(DWORD nBytes)
{
    m_nPendBacnet = nBytes;
}

int CZntrMngr::GetConnected() const
{
    return m_bConnected;
}

void CZntrMngr::SetConnected(int bConnected)
{
    m_bConnected = bConnected;
}

BYTE CZntrMngr::GetInfoStep() const
{
    return m_byInfoStep;
}

void CZntrMngr::SetInfoStep(BYTE byStep)
{
    m_byInfoStep = byStep;
}

int CZntrMngr::GetInfoWait() const
{
    return m_nInfoWait;
}

void CZntrMngr::SetInfoWait(int nTicks)
{
    m_nInfoWait = nTicks;
}

int CZntrMngr::GetAnswerBits() const
{
    return m_nAnswerBits;
}

void CZntrMngr::SetAnswerBits(int nBits)
{
    m_nAnswerBits = nBits;
}

int CZntrMngr::GetVersionSeen() const
{
    return m_bVersionSeen;
}

void CZntrMngr::SetVersionSeen(int bSeen)
{
    m_bVersionSeen = bSeen;
}

bool CZntrMngr::GetPrgStale() const
{
    return m_bPrgStale;
}

bool CZntrMngr::SetPrgStale(bool bStale)
{
    const SHeldEntry entry = PrgStaleEntry();
    const bool bNoFile = entry.key.IsEmpty();
    if (bStale == m_bPrgStale)
    {
        // Written again, without a further word, while the registry values refused it before:
        // the user, told then, may have made them writable meanwhile.
        if (!bNoFile && Unkept(entry))
            KeepEntry(entry, bStale);
        return true;
    }
    m_bPrgStale = bStale;
    const bool bNoneKept = !bNoFile && HeldForThisRunOnly(entry);
    if (bNoFile || KeepEntry(entry, bStale))
        return true;
    // A hold that ended and only this run kept ends with it. One the registry values keep comes
    // back at the next start and keeps the links off although the unit's program fits.
    if (!bStale && bNoneKept)
    {
        ForgetUnkept(entry);
        g_logErrorAct.Write("Die Registrierung nimmt nicht an, dass die Verknüpfungen der Zentrale wieder "
                            "eingeschaltet werden dürfen.");
        return true;
    }
    CString sNote = bStale ? PrgStaleUnkeptNote() : PrgStaleEndUnkeptNote();
    Notify(2, 1, &sNote); // commissioning's log
    TellPrgStaleUnkept(sNote);
    return false;
}

bool CZntrMngr::ReadPrgStale()
{
    const SHeldEntry entry = PrgStaleEntry();
    if (entry.key.IsEmpty() || !ReadEntry(entry))
        return false;
    // A hold written by the full path before goes over to its entry now, so that a copy of the
    // folder made from now on keeps it.
    if (entry.whole != entry.key && NPlat::GetProfileInt(kPrgStaleSection, entry.key, 0) == 0 && !Unkept(entry))
        KeepEntry(entry, true);
    return true;
}

bool CZntrMngr::CopyPrgStale(const CString& strFrom, const CString& strTo)
{
    const bool bStale = ReadEntry(PrgStaleEntryOf(strFrom));
    if (KeepEntry(PrgStaleEntryOf(strTo), bStale) || !bStale)
        return true;
    TellPrgStaleUnkept(PrgStaleUnkeptNote());
    return false;
}

void CZntrMngr::ForgetPrgStale(const CString& strPath)
{
    if (!KeepEntry(PrgStaleEntryOf(strPath), false))
        g_logErrorAct.Write(CString("Die Registrierung nimmt nicht an, dass die Projektdatei ") + strPath +
                            " gelöscht wurde.");
}

CString CZntrMngr::PrgStaleUnkeptNote()
{
    CString s;
    s.Format("Der Hinweis, dass die Verknüpfungen der Zentrale abgeschaltet bleiben müssen, konnte nicht gespeichert "
             "werden: Die Registrierung nimmt keine Werte an (Datei %s).\nDer Hinweis gilt nur, bis das Programm "
             "beendet wird. Wiederholen Sie die Inbetriebnahme, bevor Sie das Programm beenden.",
             NPlat::ProfileFile().GetString());
    return s;
}

CString CZntrMngr::PrgStaleEndUnkeptNote()
{
    CString s;
    s.Format("Die Registrierung nimmt nicht an, dass die Verknüpfungen der Zentrale wieder eingeschaltet werden dürfen "
             "(Datei %s).\nBeim nächsten Start des Programms bleiben die Verknüpfungen der Anlage deshalb "
             "abgeschaltet, bis die Inbetriebnahme wiederholt wird. Geben Sie die Datei zum Schreiben frei, bevor "
             "Sie die Inbetriebnahme wiederholen.",
             NPlat::ProfileFile().GetString());
    return s;
}

void CZntrMngr::TellPrgStaleUnkept(const CString& sNote)
{
    g_logErrorAct.Write(sNote);
    g_logUserInfo.Write(sNote);
    NPlat::MessageBox(nullptr, sNote, "Warnung", MB_OK | MB_ICONWARNING);
}

CString CZntrMngr::PrgStaleNote(bool bLinkUp)
{
    return CString("Achtung: Die Verknüpfungsbearbeitung der Zentrale bleibt abgeschaltet, weil die Zentrale das "
                   "Verknüpfungsprogramm für die geänderten Melder nicht erhalten hat !\nDie Verknüpfungen der "
                   "Anlage arbeiten nicht. Wiederholen Sie die Inbetriebnahme") +
           (bLinkUp ? "." : ", sobald die Verbindung wieder besteht.");
}

int CZntrMngr::GetTransfer() const
{
    return m_bTransfer;
}

void CZntrMngr::SetTransfer(int bTransfer)
{
    m_bTransfer = bTransfer;
}

int CZntrMngr::GetSyncRequest() const
{
    return m_bSyncRequest;
}

void CZntrMngr::SetSyncRequest(int bRequest)
{
    m_bSyncRequest = bRequest;
}

int CZntrMngr::GetSyncState() const
{
    return m_nSyncState;
}

void CZntrMngr::SetSyncState(int nState)
{
    m_nSyncState = nState;
}

int CZntrMngr::GetSyncIoStep() const
{
    return m_nSyncIoStep;
}

int CZntrMngr::GetSyncTableStep() const
{
    return m_nSyncTableStep;
}

int CZntrMngr::GetSyncLinkStep() const
{
    return m_nSyncLinkStep;
}

const CString& CZntrMngr::GetSignature() const
{
    return m_sSignature;
}

const CString& CZntrMngr::GetWhoami() const
{
    return m_sWhoami;
}

const CString& CZntrMngr::GetUnitProject() const
{
    return m_sUnitProject;
}

const CString& CZntrMngr::GetPrevUnitProject() const
{
    return m_sPrevUnitProject;
}

const CString& CZntrMngr::GetUnitSerial() const
{
    return m_sUnitSerial;
}

int CZntrMngr::GetNamesEqual() const
{
    return m_bNamesEqual;
}

int CZntrMngr::GetUnitUnknown() const
{
    return m_bUnitUnknown;
}

int CZntrMngr::GetScanCount() const
{
    return m_nScanCount;
}

int CZntrMngr::GetTrfState() const
{
    return m_nTrfState;
}

void CZntrMngr::SetTrfState(int nState)
{
    m_nTrfState = nState;
}

int CZntrMngr::GetTrfResult() const
{
    return m_nTrfResult;
}

int CZntrMngr::GetRegNrResult() const
{
    return m_nRegNrResult;
}

void CZntrMngr::SetRegNrResult(int nResult)
{
    m_nRegNrResult = nResult;
}

int CZntrMngr::GetVdwResult() const
{
    return m_nVdwResult;
}

void CZntrMngr::SetVdwResult(int nResult)
{
    m_nVdwResult = nResult;
}

int CZntrMngr::GetIoStateResult() const
{
    return m_nIoStateResult;
}

void CZntrMngr::SetIoStateResult(int nResult)
{
    m_nIoStateResult = nResult;
}

int CZntrMngr::GetTrfAcked() const
{
    return m_bTrfAcked;
}

void CZntrMngr::SetTrfAcked(int bAcked)
{
    m_bTrfAcked = bAcked;
}

int CZntrMngr::GetBusBuild() const
{
    return m_nBusBuild;
}

void CZntrMngr::SetBusBuild(int nBuild)
{
    m_nBusBuild = nBuild;
}

int CZntrMngr::GetRestoreWchn() const
{
    return m_bRestoreWchn;
}

void CZntrMngr::SetRestoreWchn(int bRestore)
{
    m_bRestoreWchn = bRestore;
}

int CZntrMngr::GetPollPasses() const
{
    return m_nPollPasses;
}

void CZntrMngr::SetPollPasses(int nPasses)
{
    m_nPollPasses = nPasses;
}

int CZntrMngr::GetResetFlag() const
{
    return m_bResetFlag;
}

void CZntrMngr::SetResetFlag(int bFlag)
{
    m_bResetFlag = bFlag;
}

int CZntrMngr::GetBuildFlag() const
{
    return m_bBuildFlag;
}

void CZntrMngr::SetBuildFlag(int bFlag)
{
    m_bBuildFlag = bFlag;
}

int CZntrMngr::GetMldrCount() const
{
    return m_nMldrCount;
}

int CZntrMngr::GetZntrSteps() const
{
    return m_nZntrSteps;
}

void CZntrMngr::SetZntrSteps(int nSteps)
{
    m_nZntrSteps = nSteps;
}

int CZntrMngr::GetReadBackLen() const
{
    return m_nReadBackLen;
}

int CZntrMngr::GetReadBackCrc() const
{
    return m_nReadBackCrc;
}

BYTE CZntrMngr::GetStateQuery() const
{
    return m_cStateQuery;
}

void CZntrMngr::SetStateQuery(BYTE cQuery)
{
    m_cStateQuery = cQuery;
}

int CZntrMngr::GetResult(int nWord) const
{
    return m_nResult[nWord];
}

void CZntrMngr::SetResult(int nWord, int nValue)
{
    m_nResult[nWord] = nValue;
}

CZntrMngr::CMldrSlot* CZntrMngr::GetMldr(int nBus)
{
    return IsValidBus(nBus) ? &m_mldr[static_cast<std::size_t>(nBus - 1)] : nullptr;
}

const CZntrMngr::CMldrSlot* CZntrMngr::GetMldr(int nBus) const
{
    return IsValidBus(nBus) ? &m_mldr[static_cast<std::size_t>(nBus - 1)] : nullptr;
}

const CZntrMngr::CReqSlot& CZntrMngr::GetReq(int n) const
{
    return m_req[n];
}

void CZntrMngr::SetReq(int n, const CReqSlot& req)
{
    m_req[n] = req;
}

void CZntrMngr::SetLastReqSlot(int n)
{
    m_nLastReq = n;
}

void CZntrMngr::SetFwVersion(int nVersion)
{
    m_nFwVersion = nVersion;
}

bool CZntrMngr::AskFwVersion()
{
    CProt_DP* p = Prot();
    return p && p->SendCmd(1, 0, 0, &m_nFwVersion);
}

void CZntrMngr::StartIoUpload()
{
    m_nIoStateResult = eTrfEnded;
    m_nTrfState = ZNTR_MNGR_STATE_IOUP_START;
}

std::vector<BYTE>& CZntrMngr::GetTransferBuf()
{
    return g_TransferBuf;
}

const std::vector<BYTE>& CZntrMngr::GetTransferBuf() const
{
    return g_TransferBuf;
}

const std::vector<CZntrPrgInstr>& CZntrMngr::GetVrknPrg() const
{
    return m_vrknPrg;
}

// ---------------------------------------------------------------------------------------------
// What the editors ask

DWORD CZntrMngr::*CZntrMngr::PendingOf(ETable eTable)
{
    static constexpr DWORD CZntrMngr::*s_pending[TABLES] = {&CZntrMngr::m_nPendIoIds, &CZntrMngr::m_nPendDescr,
                                                            &CZntrMngr::m_nPendDisplay, &CZntrMngr::m_nPendBacnet};
    return eTable >= 0 && eTable < TABLES ? s_pending[eTable] : nullptr;
}

DWORD CZntrMngr::GetPending(ETable eTable) const
{
    const auto pn = PendingOf(eTable);
    return pn ? this->*pn : 0;
}

void CZntrMngr::QueueTable(ETable eTable, const std::vector<BYTE>& table, bool bClear)
{
    const auto pn = PendingOf(eTable);
    if (!pn)
        return;
    const std::size_t nLen = std::min<std::size_t>(table.size(), TABLE_MAX - 2);
    if (bClear)
        std::fill_n(g_TransferBuf.begin(), TABLE_MAX, BYTE(0));
    std::copy_n(table.begin(), nLen, g_TransferBuf.begin());
    this->*pn = static_cast<DWORD>(nLen);
}

void CZntrMngr::DropTable(ETable eTable)
{
    if (const auto pn = PendingOf(eTable))
        this->*pn = 0;
}

bool CZntrMngr::IsConnected() const
{
    return m_bConnected != 0;
}

bool CZntrMngr::HasFwBacnet() const
{
    return m_bFwBacnet != 0;
}

bool CZntrMngr::HasFwDispq() const
{
    return m_bFwDispq != 0;
}

bool CZntrMngr::IsSupplyFailed(int nBus) const
{
    const CMldrSlot* p = GetMldr(nBus);
    return p && p->m_bSupplyFail;
}

void CZntrMngr::ForgetAnswer(int nBus)
{
    if (CMldrSlot* p = GetMldr(nBus))
        p->m_bAnswered = 0;
}

bool CZntrMngr::IsVrknUploadRunning() const
{
    return m_nCmd == eCmdVrknUpload && m_nTrfState >= ZNTR_MNGR_STATE_VK_START &&
           m_nTrfState <= ZNTR_MNGR_STATE_VK_STOP;
}
