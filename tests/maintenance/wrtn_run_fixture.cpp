/*
 * Stands in for the central unit, records the run manager's notifications and builds the project
 * and runs that the run tests drive. CRunUnit keeps one input and one output word per bus. It
 * appends each line it is sent to m_sent, which Take and Count read and clear, and to m_all, which
 * keeps every line for GetLineAnswer. CSimDamper objects, keyed by (bus, output), alter the input
 * words on the platform tick once SetOutput tells them a command. m_bLinkDown blocks most sends,
 * and SendUpdate during an outage freezes a bus's inputs until an update goes through with the
 * link up. CWrtnRunDb puts the unit in place of the engine's link in SetUp and restores the
 * previous link and the settings in TearDown, then steps a CWrtnMngr against a fake clock.
 */
#include "tests/maintenance/wrtn_run_fixture.h"

#include "framework/logfile.h"
#include "maintenance/wrtn_time.h"

#include <gtest/gtest.h>

namespace NTest
{

// ---------------------------------------------------------------------------------------------
// The unit

DWORD CRunUnit::GetSlotInputs(int nBus) const
{
    // The frozen word is returned only after SendUpdate ran while the link was down, so damper
    // motion during the outage stays hidden.
    if (m_bLinkDown && m_frozen.count(nBus))
        return m_frozen.at(nBus);
    const auto it = m_inputs.find(nBus);
    // A bus with no entry reads 0. The map key is (bus, output) and is sorted by bus first, so
    // this bus's dampers form one range starting at lower_bound({nBus, 0}). Each of them applies
    // its state at the current tick to the word.
    std::uint32_t word = it == m_inputs.end() ? 0 : it->second;
    for (auto d = m_dampers.lower_bound({nBus, 0}); d != m_dampers.end() && d->first.first == nBus; ++d)
        word = d->second.Apply(word, NPlat::TickMs());
    return word;
}

DWORD CRunUnit::GetSlotOutputs(int nBus) const
{
    const auto it = m_outputs.find(nBus);
    // A bus never set reads 0.
    return it == m_outputs.end() ? 0 : it->second;
}

int CRunUnit::SetOutput(int nBus, int nOutput, int nValue)
{
    if (m_bLinkDown)
        return 0;
    // The line is recorded before the refusal check, so a test sees an attempt even when
    // m_bRefuseOutputs drops it.
    Sent("output " + std::to_string(nBus) + " " + std::to_string(nOutput) + " " + std::to_string(nValue));
    if (m_bRefuseOutputs)
        return 0;
    // Outputs count from 1: output 3 is mask 0x4. With word 0x1, SetOutput(11, 3, 1) gives 0x5,
    // and a later value of 0 gives 0x1 again.
    const DWORD mask = DWORD(1) << (nOutput - 1);
    DWORD& word = m_outputs[nBus];
    word = nValue ? (word | mask) : (word & ~mask);
    const auto d = m_dampers.find({nBus, nOutput});
    if (d != m_dampers.end())
        d->second.OnOutput(nValue != 0, NPlat::TickMs());
    return 1;
}

int CRunUnit::SendUpdate(int nBus)
{
    if (m_bLinkDown)
    {
        // The words stand as the unit reported them last.
        if (!m_frozen.count(nBus))
            m_frozen[nBus] = GetSlotInputs(nBus);
        return 0;
    }
    // An update with the link up drops the freeze, so live words and damper motion show again.
    m_frozen.erase(nBus);
    Sent("update " + std::to_string(nBus));
    return 1;
}

int CRunUnit::ChkConnect()
{
    // The supervisor and maintenance logins differ only in their line, and GetLineAnswer refuses
    // only the maintenance one.
    return Login("login supervisor");
}

int CRunUnit::SendLogin()
{
    return Login("login maintenance");
}

int CRunUnit::Login(const std::string& sLine)
{
    if (m_bLinkDown)
        return -1;
    Sent(sLine);
    // The line is recorded whatever m_bConnected says; that flag alone decides between 1 and -1.
    return m_bConnected ? 1 : -1;
}

int CRunUnit::ReadIo(int nBus)
{
    Sent("io " + std::to_string(nBus));
    // Ignores the link state and records the line even for a bus outside 1..1000, for which it
    // returns 0.
    return nBus >= 1 && nBus <= 1000 ? 1 : 0;
}

int CRunUnit::SetMaintenance(int nBus, int nValue)
{
    // Request numbers start at 1 and are shared with ReadModuleIo, so each number names one
    // request of either kind.
    ++m_nRequest;
    if (m_bLinkDown)
    {
        // -1 marks the request as lost; GetMaintResult answers it with 5.
        m_requests[m_nRequest] = -1;
        return m_nRequest;
    }
    Sent("maintenance " + std::to_string(nBus) + " " + std::to_string(nValue));
    m_requests[m_nRequest] = nValue;
    // An unmarking always updates m_marked, but a marking does so only when m_nMarkAnswer is not
    // 1. With m_nMarkAnswer 1, SetMaintenance(11, 1) leaves m_marked[11] as it was while its
    // result still reads 1.
    if (nValue == 0 || m_nMarkAnswer != 1)
        m_marked[nBus] = nValue;
    return m_nRequest;
}

int CRunUnit::GetMaintResult(int nRequest, int /*nBus*/) const
{
    const auto it = m_requests.find(nRequest);
    if (it == m_requests.end())
        return 4;
    if (it->second < 0)
        return 5;
    // A stored 0 answers 0, and any other value answers m_nMarkAnswer, so one setting decides
    // every marking.
    return it->second == 0 ? 0 : m_nMarkAnswer;
}

int CRunUnit::ReadModuleIo(int nBus)
{
    ++m_nRequest;
    if (m_bLinkDown)
    {
        m_requests[m_nRequest] = -1;
        return m_nRequest;
    }
    Sent("io " + std::to_string(nBus));
    m_requests[m_nRequest] = 0;
    // The words are taken when the request is made, so damper motion afterwards does not change
    // the answer.
    m_ioAnswers[m_nRequest] = {GetSlotInputs(nBus), GetSlotOutputs(nBus)};
    return m_nRequest;
}

int CRunUnit::GetModuleIoResult(int nRequest, int /*nBus*/, DWORD& nInputs, DWORD& nOutputs) const
{
    const auto it = m_ioAnswers.find(nRequest);
    if (it == m_ioAnswers.end())
        return m_requests.count(nRequest) ? 5 : 4;
    nInputs = it->second.first;
    nOutputs = it->second.second;
    return 0;
}

int CRunUnit::SendExternal(int nBus, int nValue)
{
    if (m_bLinkDown)
        return 0;
    Sent("external " + std::to_string(nBus) + " " + std::to_string(nValue));
    return 1;
}

int CRunUnit::SendExternalTimeout(int nSeconds)
{
    return SendMode("external timeout", nSeconds);
}

int CRunUnit::SendExternalClear()
{
    if (m_bLinkDown)
        return 0;
    Sent("external clear");
    return 1;
}

int CRunUnit::SendMode(const char* pszWord, int nValue)
{
    if (m_bLinkDown)
        return 0;
    // Builds "word value", so SendPause(30) sends "pause 30".
    Sent(std::string(pszWord) + " " + std::to_string(nValue));
    return 1;
}

int CRunUnit::SendSimulation(int nValue)
{
    return SendMode("simulation", nValue);
}

int CRunUnit::SendManual(int nValue)
{
    return SendMode("manual", nValue);
}

int CRunUnit::SendLoglevel(int nLevel)
{
    return SendMode("loglevel", nLevel);
}

int CRunUnit::SendPause(int nSeconds)
{
    return SendMode("pause", nSeconds);
}

int CRunUnit::ClearMaintenance()
{
    if (m_bLinkDown)
        return 0;
    Sent("maintenance clear");
    return 1;
}

int CRunUnit::SendLogout()
{
    if (m_bLinkDown)
        return 0;
    Sent("logout");
    return 1;
}

int CRunUnit::GetLineAnswer(const CWrtnLine& line) const
{
    // The slot indexes m_all. LastLine returns the size minus 1, so before any line is sent it
    // gives -1, which answers lost.
    if (line.nSlot < 0 || line.nSlot >= static_cast<int>(m_all.size()))
        return eWrtnAnswerLost;
    // Only "login maintenance" can be refused; "login supervisor" is always answered OK.
    return m_bRefuseLogin && m_all[static_cast<std::size_t>(line.nSlot)] == "login maintenance" ? eWrtnAnswerRefused
                                                                                                : eWrtnAnswerOk;
}

void CRunUnit::SetDamper(int nBus, const CSimDamper::CConfig& cfg)
{
    // The damper starts at its output's current bit: with nOutput 2 and word 0x2, (0x2 >> 1) & 1
    // is 1. A damper already at that key is replaced.
    m_dampers[{nBus, cfg.nOutput}] = CSimDamper(cfg, ((GetSlotOutputs(nBus) >> (cfg.nOutput - 1)) & 1U) != 0);
}

std::vector<std::string> CRunUnit::Take()
{
    std::vector<std::string> out;
    // Swapping empties m_sent but leaves m_all intact, so answers by slot stay valid after Take.
    out.swap(m_sent);
    return out;
}

int CRunUnit::Count(const std::string& prefix) const
{
    int n = 0;
    for (const std::string& line : m_sent)
        n += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

// ---------------------------------------------------------------------------------------------
// Notifications

BOOL CNtfLog::OnNotify(const NMr::CNotifyRec* pRec)
{
    // Non-entries keep index -1 and state 0; the time comes from the program's clock.
    CNtf n{pRec->nCode, pRec->nValue, -1, 0, {}, {}, NPlat::Now()};
    // pData is cast by the notification's value. An entry's position is copied as it was at that
    // moment.
    if (pRec->nValue == eWrtnNtfEntry && pRec->pData)
    {
        const auto* pEntry = static_cast<const CWrtnMngr::CActive*>(pRec->pData);
        n.nIndex = pEntry->nIndex;
        n.nState = pEntry->pPos->m_nState;
        n.pos = *pEntry->pPos;
    }
    else if (pRec->nValue == eWrtnNtfText && pRec->pData)
        n.text = static_cast<const CString*>(pRec->pData)->Str();
    m_ntfs.push_back(n);
    return TRUE;
}

std::vector<int> CNtfLog::CodesOf(int nIndex) const
{
    std::vector<int> out;
    for (const CNtf& n : m_ntfs)
        if (n.nIndex == nIndex)
            out.push_back(n.nCode);
    return out;
}

std::int64_t CNtfLog::TimeOf(int nIndex, int nCode) const
{
    for (const CNtf& n : m_ntfs)
        if (n.nIndex == nIndex && n.nCode == nCode)
            return n.t;
    return 0;
}

CWrtnCard::CPos CNtfLog::LastOf(int nIndex) const
{
    // Searches backwards so the latest entry's position wins; an index never notified gives a
    // default position.
    for (auto it = m_ntfs.rbegin(); it != m_ntfs.rend(); ++it)
        if (it->nIndex == nIndex)
            return it->pos;
    return {};
}

// ---------------------------------------------------------------------------------------------
// The project

void CWrtnRunDb::SetUp()
{
    CMaintDb::SetUp();
    // The engine writes the failures of a run to "ErrorAct".
    ASSERT_TRUE(m_logDir.isValid());
    g_logErrorAct.SetDirectory(m_logDir.path().toStdString().c_str());
    // The previous link is kept so that TearDown can put it back.
    m_pPrevious = SetZntrWrtn(&m_unit);
    // The live settings are copied before the changes each test starts from, and TearDown restores
    // the copy.
    m_settings = GetLivePropCard();
    GetLivePropCard().m_opt.m_bRecurs = FALSE;
    GetLivePropCard().m_nVkUnusedOuts = 0;
}

void CWrtnRunDb::TearDown()
{
    // Undoes SetUp in reverse order.
    GetLivePropCard() = m_settings;
    SetZntrWrtn(m_pPrevious);
    g_logErrorAct.SetDirectory("");
    CMaintDb::TearDown();
}

std::string CWrtnRunDb::DamperModule(int nBus, const char* pszType, const char* pszDevType)
{
    char szSnr[16];
    // The serial is the bus padded to 7 digits (bus 11 gives "0000011"). Damper formats it the
    // same way to find the module.
    std::snprintf(szSnr, sizeof szSnr, "%07d", nBus);
    AddModule(szSnr, nBus, pszType, "Technik", pszDevType);
    return szSnr;
}

LONG CWrtnRunDb::Damper(const char* pszName, int nBus, int nOutput)
{
    char szSnr[16];
    std::snprintf(szSnr, sizeof szSnr, "%07d", nBus);
    return AddIo(pszName, "A", nOutput, szSnr);
}

int CWrtnRunDb::Group(const char* pszName, const std::vector<LONG>& dampers, int nStartDelay)
{
    CWrtnGrpCard card;
    card.m_strName = pszName;
    card.m_nStartDelay = nStartDelay;
    for (LONG nIoId : dampers)
    {
        CDaoRecordset rs(&Db());
        // Each damper's description is read from its row for the group card.
        rs.Open(dbOpenSnapshot, "SELECT Bez FROM MelderEA WHERE MelderEAID = ?", CDaoParams{COleVariant(nIoId)});
        CWrtnGrpCard::CKlappe k;
        k.m_nIoId = nIoId;
        k.m_strBez = rs.GetFieldValue(0).ToText();
        card.AddKlappe(k);
    }
    CWrtnGrpCard current;
    CWrtnGrpMngr groups(&current);
    int nId = 0;
    // OnMakeCard stores the card and writes the new group's id into nId.
    EXPECT_TRUE(groups.OnMakeCard(&card, &nId));
    return nId;
}

void CWrtnRunDb::Condition(int nGroupId, const char* pszCondition)
{
    CDaoRecordset rs(&Db());
    rs.Open(dbOpenSnapshot, "SELECT wgv_Id FROM wgvF_Vrkn WHERE wgv_MdId = ? AND wgv_MdType = ?",
            CDaoParams{COleVariant(static_cast<LONG>(nGroupId)), COleVariant(static_cast<LONG>(eWgvKindCond))});
    // The condition link has to exist already for the group; the test fails here otherwise.
    ASSERT_FALSE(rs.IsEOF());
    CWrtnGrpVkCard card;
    CWrtnGrpVkMngr links(&card);
    ASSERT_TRUE(links.OnTakeCard(rs.GetFieldValue(0).ToLong()));
    // The loaded card is left unchanged and a modified copy is handed to OnModifyCard.
    CWrtnGrpVkCard changed = card;
    changed.m_condition = Syms(pszCondition);
    ASSERT_TRUE(links.OnModifyCard(&changed));
}

void CWrtnRunDb::Link(int nGroupId, int nKind, const char* pszName, const char* pszOutput, const char* pszCondition)
{
    CWrtnGrpVkCard card = GroupLink(pszName, nKind, nGroupId, {{pszOutput, false}}, pszCondition);
    CWrtnGrpVkCard current;
    ASSERT_TRUE(CWrtnGrpVkMngr(&current).OnMakeCard(&card, nullptr));
}

CWrtnCard CWrtnRunDb::Run(std::initializer_list<int> groups, int nWindow, int nTimeout, int nEndWait)
{
    using NLib::CDuration;
    CWrtnCard card;
    card.m_strName = "Lauf";
    // "Datum" is unique among the runs.
    card.m_tDatum = NLib::CDateTime(1600000000 + ++m_nRuns);
    card.m_nPrecision = nWindow;
    card.m_bsk = {CDuration(3), CDuration(20), CDuration(3), CDuration(20)};
    card.m_erk = {CDuration(10), CDuration(60), CDuration(10), CDuration(60)};
    card.m_tsTimeout = CDuration(nTimeout);
    card.m_nRt1EndWait = nEndWait;
    std::vector<CWrtnGrpCard> list;
    // Only ids are set; BuildPosList fills the positions from them.
    for (int nId : groups)
    {
        CWrtnGrpCard group;
        group.m_nId = nId;
        list.push_back(group);
    }
    CWrtnMngr mngr;
    EXPECT_TRUE(mngr.BuildPosList(card, list));
    int nCid = 0;
    EXPECT_TRUE(mngr.OnMakeCard(&card, &nCid));
    // Reloads the card as stored, with its id and positions.
    mngr.GetCard(&card);
    return card;
}

int CWrtnRunDb::RunToEnd(CWrtnMngr& mngr, int nMaxTicks)
{
    int nTicks = 0;
    // Steps, then advances one tick. If the engine never goes idle with nMaxTicks 2000, Step runs
    // 2000 times, the clock advances 1999 times and the function returns 2000; idle on the first
    // Step returns 0.
    while (mngr.Step() != eWrtnIdle && ++nTicks < nMaxTicks)
        m_clock.Advance(1);
    return nTicks;
}

void CWrtnRunDb::StepUntil(CWrtnMngr& mngr, const std::function<bool()>& done, int nMaxTicks)
{
    // done is checked before each step, so a condition already true steps nothing.
    for (int i = 0; i < nMaxTicks && !done(); ++i)
    {
        mngr.Step();
        m_clock.Advance(1);
    }
}

std::map<std::string, std::string> CWrtnRunDb::StoredPositions(int nCid)
{
    std::map<std::string, std::string> out;
    CDaoRecordset rs(&Db());
    rs.Open(dbOpenSnapshot, "SELECT Klappe, State, Status, Runtime1, Runtime2 FROM Wartungspos WHERE WrtnCid = ?",
            CDaoParams{COleVariant(static_cast<LONG>(nCid))});
    for (; !rs.IsEOF(); rs.MoveNext())
    {
        // Stored spans are converted to whole seconds.
        const auto span = [&rs](short i) {
            return std::to_string(NWrtnTime::FromOle(COleDateTimeSpan(rs.GetFieldValue(i).ToDouble())).GetSeconds());
        };
        out[rs.GetFieldValue(0).ToText().Str()] = rs.GetFieldValue(1).ToText().Str() + " " +
                                                  rs.GetFieldValue(2).ToText().Str() + " " + span(3) + " " + span(4);
    }
    return out;
}

int CWrtnRunDb::StoredStatus(int nCid)
{
    CDaoRecordset rs(&Db());
    rs.Open(dbOpenSnapshot, "SELECT Status FROM Wartung WHERE Cid = ?",
            CDaoParams{COleVariant(static_cast<LONG>(nCid))});
    // Returns -1 when no run has that Cid.
    return rs.IsEOF() ? -1 : rs.GetFieldValue(0).ToLong();
}

} // namespace NTest
