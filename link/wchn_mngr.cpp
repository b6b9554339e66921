// The monitoring manager: start and stop, the state records of the modules on the bus, the
// plant state and the notifications. The lines themselves are taken in wchn_line.cpp.
#include "link/wchn_mngr.h"

#include "framework/dailylog.h"
#include "framework/dbmanager.h"
#include "framework/files.h"
#include "framework/logfile.h"
#include "link/zntr_mngr.h"
#include "project/mldr_snr.h"
#include "project/mldr_typ.h"
#include "project/prop_card.h"

#include <bit>
#include <string>
#include <unordered_map>

// Cleared by the destructor, and only when it points at the manager being destroyed.
CWchnMngr* g_pWchnMngr = nullptr;

namespace
{
// Pelwen and Pelzan go by two letters, every other type by its name.
CString ShortType(const CString& sTyp)
{
    switch (NMldr::CTyp::CodeFromName(sTyp))
    {
    case NMldr::eTypPelwen:
        return "PW";
    case NMldr::eTypPelzan:
        return "PZ";
    default:
        return sTyp;
    }
}

DWORD Bit(long nNr)
{
    return nNr >= 1 && nNr <= 32 ? DWORD{1} << (nNr - 1) : 0;
}

// A folder name of its own: no path separator, no drive, no way up.
bool IsPlainFolderName(const CString& sName)
{
    // A ".." anywhere is refused, even inside a name such as "a..b". Control characters below 0x20
    // are refused as well.
    const std::string& s = sName.Str();
    if (s.empty() || s == "." || s.find("..") != std::string::npos)
        return false;
    for (const char c : s)
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20)
            return false;
    return true;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Records

const CZntrMngr::CMldrSlot* CWchnMngr::SlotOf(int nBus)
{
    return g_pZntrMngr ? g_pZntrMngr->GetMldr(nBus) : nullptr;
}

// Recomputes the deviation words and counts on every call, so they are zero for an offline record.
BOOL CWchnStateRec::IsOk()
{
    m_nDevInputs = m_nDevOutputs = 0;
    m_nDevInCount = m_nDevOutCount = 0;
    if (!m_bOnline)
        return FALSE;
    // A bit deviates when its actual and nominal values differ and the mask holds it. For example,
    // outputs 0b0110, nominal 0b0010 and mask 0b0111 give 0b0100, which is one deviating output.
    m_nDevOutputs = (m_nOutputs ^ m_nSollOutputs) & m_nMaskOutputs;
    m_nDevInputs = (m_nInputs ^ m_nSollInputs) & m_nMaskInputs;
    m_nDevOutCount = std::popcount(m_nDevOutputs);
    m_nDevInCount = std::popcount(m_nDevInputs);
    if (m_nDevOutCount != 0 || m_nDevInCount != 0)
        return FALSE;
    // Even with no deviating bit, a slot that reports a supply failure makes the record not OK;
    // bus 0 has no slot to ask.
    const CZntrMngr::CMldrSlot* pSlot = m_nBus != 0 ? CWchnMngr::SlotOf(m_nBus) : nullptr;
    return pSlot && pSlot->m_bSupplyFail ? FALSE : TRUE;
}

BOOL CWchnStateRec::IsDeviating()
{
    // An offline record is never deviating, only not OK.
    return m_bOnline && !IsOk() ? TRUE : FALSE;
}

void CWchnChgRec::Init()
{
    m_nCode = eCodeIo;
    m_nSubCode = eSubError;
    m_tTime = 0;
    m_nBus = 0;
    m_sLine.Empty();
    m_sOrt.Empty();
    m_sGruppe.Empty();
    m_nIoNr = 0;
    m_sBez.Empty();
    m_cTyp = 0;
    m_nLevel = 0;
    m_nNorm = 0;
    m_nBenutzt = 0;
    m_nInputs = 0;
    m_nOutputs = 0;
}

// ---------------------------------------------------------------------------------------------
// Life

CWchnMngr::CWchnMngr() : NMr::CMngr(nullptr)
{
    CWchnMngr::SetKind();
}

CWchnMngr::~CWchnMngr()
{
    if (g_pWchnMngr == this)
        g_pWchnMngr = nullptr;
}

void CWchnMngr::SetKind()
{
    m_nKind = NMr::eKindWchn;
}

BOOL CWchnMngr::OnNotify(const NMr::CNotifyRec* pRec)
{
    if (!pRec)
        return 1;
    // A central-unit notification with value 1 and code 2 to 4 is passed on as this manager's code
    // 5, value 1, with the same data. A module notification with code 1 reloads the state records,
    // but only with the state view option on. The return value is always 1.
    if (pRec->nKind == NMr::eKindZntr && pRec->nValue == 1 && pRec->nCode >= 2 && pRec->nCode <= 4)
        Notify(5, 1, pRec->pData);
    else if (pRec->nKind == NMr::eKindMldr && pRec->nCode == 1 && GetLivePropCard().m_opt.m_bStateView)
        OnLoadMldr();
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Start and stop

int CWchnMngr::Start()
{
    // While running, the earlier result is returned and the unit is not asked again.
    if (m_nRunState == eRunning)
        return m_nStartResult;
    // Any nonzero answer from StartWchn counts as a refusal.
    if (!g_pZntrMngr || g_pZntrMngr->StartWchn() != 0)
    {
        if (g_pZntrMngr)
            g_pZntrMngr->ResetCmd();
        m_nStartResult = eStartRefused;
        return m_nStartResult;
    }
    // Without the log, the run state is left as it was and the result tells why.
    if (GetLivePropCard().m_wchn.m_bLogFile && !MakeLog())
    {
        m_nStartResult = eStartNoLog;
        return m_nStartResult;
    }
    m_nRunState = eRunning;
    m_nStartResult = eStartOk;
    return m_nStartResult;
}

// Always returns 0.
int CWchnMngr::Stop()
{
    if (g_pZntrMngr)
        g_pZntrMngr->StopWchn();
    m_nRunState = eStopped;
    // The printer is opened and closed for every line; only the log stays open.
    if (GetLivePropCard().m_wchn.m_bLogFile && m_pLog)
        m_pLog->Close();
    return 0;
}

int CWchnMngr::Reset()
{
    // The unit is told to stop only while monitoring runs.
    if (m_nRunState == eRunning && g_pZntrMngr)
        g_pZntrMngr->StopWchn();
    m_nRunState = eStopped;
    return 1;
}

// Any earlier log is closed and dropped first, so a failure below leaves no log at all.
bool CWchnMngr::MakeLog()
{
    if (m_pLog)
        m_pLog->Close();
    m_pLog.reset();
    const CString sProject = m_pHost ? m_pHost->GetProjectName() : CString();
    if (!IsPlainFolderName(sProject))
    {
        g_logErrorAct.Write(CString("Monitoring log: the project name \"") + sProject +
                            "\" is no folder name; no log is written.");
        return false;
    }
    const CString sWorkDir = m_pHost ? m_pHost->GetWorkDir() : CString();
    // With no work folder, the project name alone is the base of the log path.
    const CString sBase = sWorkDir.IsEmpty() ? sProject : NLib::JoinPath(sWorkDir, sProject).ToCString();
    m_pLog = std::make_unique<NLib::CDailyLogFile>(sBase, 0, 1000, "Dp");
    if (m_pLog->Open())
        return true;
    m_pLog.reset();
    return false;
}

// ---------------------------------------------------------------------------------------------
// State records

void CWchnMngr::OnLoadMldr()
{
    // The records and the index are built in local vectors and swapped in only at the end. A
    // database exception therefore keeps the previous ones, and with no database empty ones are
    // installed.
    std::vector<CWchnStateRec> recs;
    std::vector<int> index;
    try
    {
        CDaoDatabase* pDb = g_pDbManager ? g_pDbManager->GetDatabase() : nullptr;
        if (pDb)
        {
            // The module manager's current card belongs to whoever edits it: the modules are
            // read here, not walked through the manager.
            std::unordered_map<std::string, std::size_t> bySerial;
            CDaoRecordset rs(pDb);
            // Sorting by bus and then ID puts the modules of one position next to each other,
            // first module first; the recs.back() test below relies on that order.
            rs.Open(dbOpenSnapshot, "SELECT MelderBus,MelderSNr,MelderOrt,MelderTyp FROM MelderS WHERE MelderBus >= 1 "
                                    "ORDER BY MelderBus,MelderID");
            for (; !rs.IsEOF(); rs.MoveNext())
            {
                const long nBus = rs.GetFieldValue(0).ToLong();
                // One record per bus position (the first module there), within the unit's slots.
                if (!CZntrMngr::IsValidBus(static_cast<int>(nBus)) || (!recs.empty() && recs.back().m_nBus == nBus))
                    continue;
                CWchnStateRec rec;
                rec.m_nBus = static_cast<WORD>(nBus);
                rec.m_sSerial = rs.GetFieldValue(1).ToText();
                rec.m_sOrt = rs.GetFieldValue(2).ToText();
                rec.m_sTyp = ShortType(rs.GetFieldValue(3).ToText());
                // emplace keeps an existing key, so a serial that appears twice stays with its
                // first record.
                bySerial.emplace(NMldr::SnrKey(rec.m_sSerial), recs.size());
                recs.push_back(rec);
            }
            rs.Close();
            rs.Open(dbOpenSnapshot, "SELECT MelderSnr,Typ,Nr,Norm,EABenutzt FROM MelderEA WHERE Typ <> 'M'");
            for (; !rs.IsEOF(); rs.MoveNext())
            {
                const auto it = bySerial.find(NMldr::SnrKey(rs.GetFieldValue(0).ToText()));
                if (it == bySerial.end())
                    continue;
                CWchnStateRec& rec = recs[it->second];
                const bool bInput = rs.GetFieldValue(1).ToText().Left(1) == "E";
                const DWORD nBit = Bit(rs.GetFieldValue(2).ToLong());
                const long nNorm = rs.GetFieldValue(3).ToLong();
                const bool bUsed = rs.GetFieldValue(4).ToLong() != 0;
                // Only used points whose Norm is not 2 enter the mask, and Norm 1 sets the nominal
                // bit. Input 3 used with Norm 1 adds 0x4 to both words; with Norm 2 it adds to
                // neither.
                if (bUsed && nNorm != 2)
                    (bInput ? rec.m_nMaskInputs : rec.m_nMaskOutputs) |= nBit;
                if (nNorm == 1)
                    (bInput ? rec.m_nSollInputs : rec.m_nSollOutputs) |= nBit;
            }
        }
    }
    catch (const CDaoException& e)
    {
        g_logErrorAct.Write(CString("Monitoring: the modules cannot be read: ") + e.GetDescription());
        return;
    }

    for (CWchnStateRec& rec : recs)
        if (const CZntrMngr::CMldrSlot* pSlot = SlotOf(rec.m_nBus))
        {
            // Online and actual states come from the unit's slot, where one exists; the others
            // keep the record's defaults.
            rec.m_bOnline = pSlot->m_bChanged;
            rec.m_nInputs = pSlot->m_nInputs;
            rec.m_nOutputs = pSlot->m_nOutputs;
        }
    // Records are in ascending bus order, so the last one gives the index size. Buses 1 and 3 give
    // [-1, 0, -1, 1]; with no records the size is 1.
    index.assign(recs.empty() ? 1 : static_cast<std::size_t>(recs.back().m_nBus) + 1, -1);
    for (std::size_t i = 0; i < recs.size(); ++i)
        index[recs[i].m_nBus] = static_cast<int>(i);
    m_recs.swap(recs);
    m_index.swap(index);
    // Tells the unit manager the value of GetMaxBus.
    if (g_pZntrMngr)
        g_pZntrMngr->SetMldrCount(GetMaxBus());
}

// Gives nullptr for bus 0 or below, beyond the index, or a position without a record. The pointer
// holds only until the next OnLoadMldr swaps the vectors.
CWchnStateRec* CWchnMngr::GetStateRec(int nBus)
{
    if (nBus < 1 || static_cast<std::size_t>(nBus) >= m_index.size() || m_index[static_cast<std::size_t>(nBus)] < 0)
        return nullptr;
    return &m_recs[static_cast<std::size_t>(m_index[static_cast<std::size_t>(nBus)])];
}

void CWchnMngr::TakeSlotState(int nBus)
{
    // Nothing changes when either the record or the unit's slot is missing.
    CWchnStateRec* pRec = GetStateRec(nBus);
    const CZntrMngr::CMldrSlot* pSlot = SlotOf(nBus);
    if (!pRec || !pSlot)
        return;
    pRec->m_nInputs = pSlot->m_nInputs;
    pRec->m_nOutputs = pSlot->m_nOutputs;
    pRec->m_bOnline = 1;
    if (m_pHost)
        m_pHost->UpdateMldr(nBus);
}

void CWchnMngr::ShowMldrInfo(int nBus)
{
    if (CWchnStateRec* pRec = GetStateRec(nBus))
        Notify(NOTIFY_MLDR_INFO_CODE, NOTIFY_MLDR_INFO_VALUE, pRec);
}

// The masks stay as they are, so points left out of the mask still do not count after the actual
// values become nominal.
int CWchnMngr::TakeActualAsSoll()
{
    for (CWchnStateRec& rec : m_recs)
    {
        rec.m_nSollInputs = rec.m_nInputs;
        rec.m_nSollOutputs = rec.m_nOutputs;
    }
    m_nDeviations = 0;
    return GetMldrCount();
}

// IsOk refreshes each record's deviation counts, and this loop adds them into m_nDeviations. An
// online record that fails only through its supply counts as deviating with zero deviations.
int CWchnMngr::GetPlantState()
{
    m_nDeviations = 0;
    int nOk = 0;
    int nDeviating = 0;
    int nOffline = 0;
    for (CWchnStateRec& rec : m_recs)
    {
        if (rec.IsOk())
            ++nOk;
        else if (rec.m_bOnline)
            ++nDeviating;
        else
            ++nOffline;
        m_nDeviations += rec.m_nDevInCount + rec.m_nDevOutCount;
    }
    if (nDeviating != 0)
        return -1;
    // Any deviating record gives -1. Then any offline record, or no OK record at all (as with no
    // records), gives 0. Only when every record is OK is the result 1.
    return nOffline != 0 || nOk == 0 ? 0 : 1;
}
