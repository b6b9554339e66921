// The commissioning manager: the scan's modules, their check against the project and the
// update of the module table, the link checks, and the texts of the results and actions.
#include "framework/dbmanager.h"
#include "framework/excp.h"
#include "framework/logfile.h"
#include "link/inbt_hooks.h"
#include "link/inbt_mngr.h"
#include "link/zntr_mngr.h"
#include "platform/db/dao.h"
#include "project/io_find.h"
#include "project/mldr_mngr.h"
#include "project/mldr_snr.h"
#include "project/mldr_typ.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace
{

// A text table: codes with their texts; -1 is the empty text, other codes the fallback.
struct CTextTable
{
    std::vector<std::pair<int, const char*>> entries;
    const char* pszOther;
};

const CTextTable c_chk{{{0, "OK"},
                        {1, "falsche Bus-Nr."},
                        {2, "Neue Seriennr."},
                        {3, "keine Bus-Nr."},
                        {4, "Abweichender Melder-Typ"},
                        {5, "Neuer Melder"},
                        {6, "eingefügt"}},
                       "unbekannt"};
// Listed in the order the reverse lookup tests them.
const CTextTable c_action{
    {{0, "OK"}, {1, "anlegen"}, {5, "auslassen"}, {3, "updaten"}, {2, "ersetzen"}, {4, "Auto-Korrektur"}}, "unbekannt"};
const CTextTable c_iosChk{{{0, "OK"}, {1, "nicht vorhanden"}}, "unbekannt"};
const CTextTable c_iosAction{{{0, "OK"}, {1, "korrigieren"}}, "unbekannt"};
const CTextTable c_recChk{{{0, "OK"}}, "unbekannt"};
const CTextTable c_recAction{{{0, "OK"}, {1, "korrigieren"}}, "Rekursion"};

CString TextOf(const CTextTable& table, int nCode)
{
    if (nCode == -1)
        return CString();
    for (const auto& [n, psz] : table.entries)
        if (n == nCode)
            return psz;
    return table.pszOther;
}

int CodeOf(const CTextTable& table, const CString& sText)
{
    for (const auto& [n, psz] : table.entries)
        if (sText == psz)
            return n;
    return -1;
}

bool IsDamperType(int nType)
{
    return nType == NMldr::eTypTirl || nType == NMldr::eTypTirlo || nType == NMldr::eTypRusk;
}

// The unit writes the type in capitals, padded with blanks ("KABO    "); the word decides,
// as in the lines of a bus build.
int ScanTypeCode(const CString& sType)
{
    CString s(sType);
    s.Trim();
    const int nCode = NMldr::CTyp::CodeFromName(s);
    if (nCode != NMldr::eTypNone)
        return nCode;
    CZntrMngr::CMldrSlot slot;
    slot.SetModuleType(s);
    return slot.m_nType;
}

CDaoDatabase* Db()
{
    return g_pDbManager->GetDatabase();
}

CString BusText(int nBus)
{
    CString s;
    if (nBus > 0)
        s.Format("an Bus-Nr. %03d", nBus);
    else
        s = "ohne Bus-Nr.";
    return s;
}

// The first number in a line ("Es wurden 12 Module gefunden"), -1 when it has none.
int FirstNumber(const CString& sLine)
{
    const std::string s = sLine.Str();
    const std::size_t nAt = s.find_first_of("0123456789");
    if (nAt == std::string::npos)
        return -1;
    int n = 0;
    for (std::size_t i = nAt; i < s.size() && s[i] >= '0' && s[i] <= '9' && n < 100000; ++i)
        n = n * 10 + (s[i] - '0');
    return n;
}

} // namespace

CString CInbtMngr::GetChkText(int nCode)
{
    return TextOf(c_chk, nCode);
}

int CInbtMngr::GetChkCode(const CString& sText)
{
    return CodeOf(c_chk, sText);
}

CString CInbtMngr::GetActionText(int nCode)
{
    return TextOf(c_action, nCode);
}

int CInbtMngr::GetActionCode(const CString& sText)
{
    return CodeOf(c_action, sText);
}

CString CInbtMngr::GetIosChkText(int nCode)
{
    return TextOf(c_iosChk, nCode);
}

int CInbtMngr::GetIosChkCode(const CString& sText)
{
    return CodeOf(c_iosChk, sText);
}

CString CInbtMngr::GetIosActionText(int nCode)
{
    return TextOf(c_iosAction, nCode);
}

int CInbtMngr::GetIosActionCode(const CString& sText)
{
    return CodeOf(c_iosAction, sText);
}

CString CInbtMngr::GetRecChkText(int nCode)
{
    return TextOf(c_recChk, nCode);
}

int CInbtMngr::GetRecChkCode(const CString& sText)
{
    return CodeOf(c_recChk, sText);
}

CString CInbtMngr::GetRecActionText(int nCode)
{
    return TextOf(c_recAction, nCode);
}

int CInbtMngr::GetRecActionCode(const CString& sText)
{
    return CodeOf(c_recAction, sText);
}

int CInbtMngr::DefaultAction(const CMldrRec& rec)
{
    const bool bKnownType = rec.nType != NMldr::eTypNone;
    switch (rec.nResult)
    {
    case eChkOk:
        return eActOk;
    case eChkNewMldr:
    case eChkInserted:
        return bKnownType ? eActCreate : eActSkip;
    case eChkNewSerial:
        return eActReplace;
    case eChkWrongBus:
        return eActUpdate;
    case eChkOtherType:
        return bKnownType ? eActUpdate : eActSkip;
    case eChkNoBus:
        // A type change is confirmed by the user.
        return TakesType(rec) ? eActUpdate : eActAuto;
    default:
        return eActNone;
    }
}

std::vector<int> CInbtMngr::Choices(const CMldrRec& rec)
{
    const bool bKnownType = rec.nType != NMldr::eTypNone;
    switch (rec.nResult)
    {
    case eChkNewMldr:
        if (bKnownType)
            return {eActCreate, eActSkip};
        return {eActSkip};
    case eChkNewSerial:
        if (bKnownType)
            return {eActReplace, eActCreate, eActSkip};
        return {eActReplace, eActSkip};
    default:
        return {rec.nAction};
    }
}

bool CInbtMngr::TakesType(const CMldrRec& rec)
{
    return (rec.nResult == eChkWrongBus || rec.nResult == eChkNoBus) && rec.nType != NMldr::eTypNone &&
           rec.nType != rec.nProjType;
}

// ---------------------------------------------------------------------------------------------
// The scan

int CInbtMngr::ReadScan()
{
    CZntrMsg rec;
    for (;;)
    {
        // One module line per call of the central-unit manager; the step takes them all.
        switch (g_pZntrMngr->ReadScanResult(rec))
        {
        case 2:
            TakeScanRec(rec);
            continue;
        case 0:
            m_nScanReported = FirstNumber(rec.sText);
            m_sScanEnd = rec.sText;
            Notify(4, 0, nullptr);
            return m_nSub[eSubScan] = 3;
        default:
            return m_nSub[eSubScan] = 1;
        }
    }
}

void CInbtMngr::ScanFault(const CString& sText)
{
    Log(sText);
    m_scanFaults.push_back(sText);
}

void CInbtMngr::TakeScanRec(const CZntrMsg& msg)
{
    ++m_nScanLines;
    if (msg.nNumber < 1 || msg.nNumber > CZntrMngr::MLDR_SLOTS)
    {
        ScanFault(CString("Ungültige Meldung der Bussuche: ") + msg.sText);
        return;
    }
    // A serial field of other places than the unit writes, or a number no module can have, is
    // no module of the project, nor one it could make.
    const long nSnr = NMldr::SnrFromUnit(msg.sSerial);
    if (nSnr == 0)
    {
        ScanFault(CString("Ungültige Meldung der Bussuche (Seriennummer nicht 7 Ziffern im Bereich ") +
                  NMldr::SnrRangeText() + "): " + msg.sText);
        return;
    }
    const CString sSerial = NMldr::SnrText(nSnr);
    const std::size_t nIndex = static_cast<std::size_t>(msg.nNumber - 1);
    if (nIndex < m_found.size() && !m_found[nIndex].sSerial.IsEmpty())
    {
        CString s;
        s.Format("Die Bus-Nr. %03d wird zweimal gemeldet: mit Melder %s und mit Melder %s.", msg.nNumber,
                 m_found[nIndex].sSerial.GetString(), sSerial.GetString());
        ScanFault(s);
        return;
    }
    // One module cannot stand at two positions: a fault of the bus or of a module, which the
    // user must see. Both are listed.
    for (const CMldrRec& other : m_found)
        if (!other.sSerial.IsEmpty() && NMldr::SameSnr(other.sSerial, sSerial))
        {
            CString s;
            s.Format("Die Seriennummer %s wird an Bus-Nr. %03d und an Bus-Nr. %03d gemeldet; ein Melder kann nicht an "
                     "zwei Stellen am Bus sein.",
                     sSerial.GetString(), other.nBus, msg.nNumber);
            ScanFault(s);
            break;
        }
    CMldrRec rec;
    rec.nBus = msg.nNumber;
    rec.sSerial = sSerial;
    rec.sTypeText = msg.sType;
    rec.sTypeText.Trim();
    rec.nType = ScanTypeCode(msg.sType);
    rec.nResult = eChkNone;
    rec.nAction = eActNone;
    ++m_nFound;
    Notify(3, 4, &rec);
    if (m_found.size() <= nIndex)
        m_found.resize(nIndex + 1);
    m_found[nIndex] = rec;
}

CString CInbtMngr::ScanRefusal() const
{
    // Lines lost between the unit and the program: the unit counted more modules than came, or
    // its end line came without its count (a count cut off cannot be checked).
    CString s;
    if (m_nScanReported < 0)
        s = "Die Zentrale hat das Ende der Bussuche ohne die Zahl der Module gemeldet: \"" + m_sScanEnd + "\".";
    else if (m_nScanReported != m_nScanLines)
        s.Format("Die Zentrale meldet %d Module, von der Bussuche sind %d Modulzeilen angekommen.", m_nScanReported,
                 m_nScanLines);
    const bool bLinesLost = !s.IsEmpty();
    if (!bLinesLost && m_scanFaults.empty())
        return s;
    if (!m_scanFaults.empty())
        s += s.IsEmpty() ? "Die Bussuche hat Meldungen geliefert, die nicht übernommen werden können (oben genannt)."
                         : " Einige Meldungen können nicht übernommen werden (oben genannt).";
    s += "\r\nDie Bussuche wird nicht übernommen; es wurde kein Melder geändert. ";
    return s + (bLinesLost ? "Die Zeilen der Zentrale sind unvollständig angekommen. Prüfen Sie die Verbindung zur "
                             "Zentrale und wiederholen Sie die Inbetriebnahme."
                           : "Beheben Sie den Fehler am Bus und wiederholen Sie die Inbetriebnahme.");
}

// ---------------------------------------------------------------------------------------------
// Module check and update

bool CInbtMngr::IsReported(const CString& sSerial) const
{
    return !sSerial.IsEmpty() && std::any_of(m_found.begin(), m_found.end(), [&](const CMldrRec& rec) {
        return !rec.sSerial.IsEmpty() && NMldr::SameSnr(rec.sSerial, sSerial);
    });
}

int CInbtMngr::ChkMldr(CMldrRec& rec)
{
    NMldr::CMngr& mldr = *g_pMldrMngr;
    rec.sProjSnr.Empty();
    rec.nProjType = NMldr::eTypNone;
    rec.nProjBus = 0;
    mldr.OnCloseCard();
    int nResult = eChkNewMldr;
    NMldr::CCard* pCard = nullptr;
    if (mldr.OnTakeCardBySnr(rec.sSerial) && mldr.GetCard(&pCard) && pCard)
    {
        rec.sProjSnr = pCard->m_strSnr;
        rec.nProjType = NMldr::CTyp::CodeFromName(pCard->m_strTyp);
        rec.nProjBus = pCard->m_nBus;
        nResult = pCard->m_nBus == rec.nBus ? eChkOk : (pCard->m_nBus == 0 ? eChkNoBus : eChkWrongBus);
        if (nResult == eChkOk && rec.nProjType != rec.nType)
            nResult = eChkOtherType;
    }
    else if (mldr.TakeCardByBus(rec.nBus) && mldr.GetCard(&pCard) && pCard && !IsReported(pCard->m_strSnr))
    {
        // Only a module the scan found nowhere can have been replaced here; one it found at
        // another position moves there, and this position takes a new module.
        rec.sProjSnr = pCard->m_strSnr;
        rec.nProjType = NMldr::CTyp::CodeFromName(pCard->m_strTyp);
        rec.nProjBus = pCard->m_nBus;
        nResult = rec.nProjType == rec.nType ? eChkNewSerial : eChkInserted;
    }
    mldr.OnCloseCard();
    return nResult;
}

void CInbtMngr::LogFinding(const CMldrRec& rec)
{
    if (rec.nResult == eChkOk || rec.nResult == eChkNone)
        return;
    const CString sType = NMldr::CTyp::NameFromCode(rec.nType);
    const CString sProjType = NMldr::CTyp::NameFromCode(rec.nProjType);
    const CString sProjSnr = NMldr::SnrShown(rec.sProjSnr);
    CString s;
    s.Format("Bus-Nr. %03d: Melder %s ", rec.nBus, rec.sSerial.GetString());
    if (TakesType(rec))
    {
        Log(s + "wird als " + sType + " gemeldet (im Projekt " + sProjType +
            ") und erhält mit der Bus-Nr. den gemeldeten Melder-Typ.");
        return;
    }
    if (rec.nType == NMldr::eTypNone && rec.nAction == eActSkip)
    {
        Log(s + "meldet den Melder-Typ \"" + rec.sTypeText +
            "\", den das Programm nicht kennt; er kann nur ausgelassen werden.");
        return;
    }
    CString sWhat;
    switch (rec.nResult)
    {
    case eChkWrongBus:
        sWhat.Format("steht im Projekt an Bus-Nr. %03d", rec.nProjBus);
        break;
    case eChkNewSerial:
        sWhat = "an Stelle von Melder " + sProjSnr + ", den die Bussuche nicht gefunden hat";
        break;
    case eChkNoBus:
        sWhat = "steht im Projekt ohne Bus-Nr.";
        break;
    case eChkOtherType:
        sWhat = "wird als " + sType + " gemeldet, im Projekt " + sProjType;
        break;
    case eChkInserted:
        sWhat = "(" + sType + ") an Stelle von Melder " + sProjSnr + " (" + sProjType +
                "), den die Bussuche nicht gefunden hat";
        break;
    default:
        sWhat = "(" + sType + ") ist nicht im Projekt";
        break;
    }
    Log(s + sWhat + " (" + GetChkText(rec.nResult) + "; " + GetActionText(rec.nAction) + ").");
}

bool CInbtMngr::LogProjectDuplicates()
{
    std::vector<std::pair<CString, int>> modules;
    {
        CDaoRecordset rs(Db());
        rs.Open(dbOpenSnapshot, "SELECT MelderSNr,MelderBus FROM MelderS ORDER BY MelderBus,MelderID");
        for (; !rs.IsEOF(); rs.MoveNext())
            modules.emplace_back(rs.GetFieldValue(0).ToText(), static_cast<int>(rs.GetFieldValue(1).ToLong()));
    }
    bool bFound = false;
    for (const CMldrRec& rec : m_found)
    {
        if (rec.sSerial.IsEmpty())
            continue;
        CString sHolders;
        int nHolders = 0;
        for (const auto& [sSnr, nBus] : modules)
        {
            if (!NMldr::SameSnr(sSnr, rec.sSerial))
                continue;
            sHolders += nHolders++ == 0 ? "" : ", ";
            sHolders += "Melder \"" + sSnr + "\" " + BusText(nBus);
        }
        if (nHolders < 2)
            continue;
        Log("Die Seriennummer " + rec.sSerial + " ist im Projekt mehrfach vergeben: " + sHolders +
            ". Bereinigen Sie die Melder-Stammdaten und wiederholen Sie die Inbetriebnahme.");
        bFound = true;
    }
    return bFound;
}

bool CInbtMngr::LogMissing()
{
    // The project's modules on the bus that the scan found nowhere, other than a module the
    // found one replaces. Whatever the unit reports at its position (a module left out, of a
    // type the program does not know, of another type), it is not there: it leaves the bus, and
    // its links with it.
    const int n = static_cast<int>(m_found.size());
    bool bMissing = false;
    CDaoRecordset rs(Db());
    rs.Open(dbOpenSnapshot, "SELECT MelderSNr,MelderBus FROM MelderS WHERE MelderBus > 0 ORDER BY MelderBus,MelderID");
    for (; !rs.IsEOF(); rs.MoveNext())
    {
        const CString sSerial = rs.GetFieldValue(0).ToText();
        const int nBus = static_cast<int>(rs.GetFieldValue(1).ToLong());
        if (IsReported(sSerial))
            continue;
        if (nBus <= n)
        {
            const CMldrRec& rec = m_found[static_cast<std::size_t>(nBus - 1)];
            if (rec.nResult == eChkNewSerial && (rec.nAction == eActReplace || rec.nAction == eActAuto))
                continue;
        }
        CString s;
        s.Format("Bus-Nr. %03d: Melder %s wurde bei der Bussuche nicht gefunden und verliert die Bus-Nr.", nBus,
                 NMldr::SnrShown(sSerial).GetString());
        Log(s);
        bMissing = true;
    }
    return bMissing;
}

int CInbtMngr::OnCheckMldrCard()
{
    Notify(5, 0, nullptr);
    // The check changes nothing: what the user confirms, the update does (positions beyond the
    // scan's last one too).
    if (LogProjectDuplicates())
        return 1;
    const int n = static_cast<int>(m_found.size());
    bool bDiffers = false;
    bool bNeedsUser = false;
    for (int i = 0; i < n; ++i)
    {
        CMldrRec& rec = m_found[static_cast<std::size_t>(i)];
        // A position the scan did not report: a project module there leaves it (below).
        if (rec.sSerial.IsEmpty())
            continue;
        const int nResult = ChkMldr(rec);
        bool bNewFinding = false;
        if (nResult == eChkOk)
        {
            rec.nResult = eChkOk;
            rec.nAction = eActOk;
        }
        else if (rec.nAction == eActNone || rec.nResult != nResult)
        {
            // An action decided for another finding does not carry over to this one. A module
            // left out stays left out when the update took its position from the project's
            // module ("Neue Seriennr." becomes "Neuer Melder"): the user has seen it.
            const bool bLeftOut = rec.nAction == eActSkip;
            rec.nResult = nResult;
            rec.nAction = DefaultAction(rec);
            const std::vector<int> choices = Choices(rec);
            if (bLeftOut && std::find(choices.begin(), choices.end(), eActSkip) != choices.end())
                rec.nAction = eActSkip;
            else
            {
                bNewFinding = true;
                LogFinding(rec);
            }
        }
        if (nResult != eChkOk && rec.nAction != eActSkip)
        {
            bDiffers = true;
            if (rec.nAction != eActAuto)
                bNeedsUser = true;
        }
        // A module left out by default (a type the program does not know) is shown once.
        if (bNewFinding && rec.nAction == eActSkip)
            bNeedsUser = true;
        CChkRec chk{rec.nBus, rec.nResult, rec.nAction};
        Notify(5, 3, &chk);
    }
    // A module that leaves the bus is confirmed by the user.
    if (LogMissing())
        bDiffers = bNeedsUser = true;
    return bNeedsUser ? 2 : (bDiffers ? 3 : 0);
}

bool CInbtMngr::MakeMldr(const CMldrRec& rec)
{
    NMldr::CMngr& mldr = *g_pMldrMngr;
    NMldr::CCard card;
    card.Clear();
    card.m_strSnr = rec.sSerial;
    card.m_strTyp = NMldr::CTyp::NameFromCode(rec.nType);
    card.m_nBus = static_cast<WORD>(rec.nBus);
    card.m_nBenutzt = 1;
    // A module found where the project has none, or one that takes over the bus position of a
    // module of its type ("anlegen" for a new serial); one inserted before another type has none.
    if (rec.nResult != eChkInserted && IsDamperType(rec.nType))
        card.m_strDevType = "BSK";
    // "anlegen" for a new serial: the module that held the position leaves the bus (the check
    // named it only while it was offered for replacement).
    if (rec.nResult == eChkNewSerial && !rec.sProjSnr.IsEmpty())
    {
        CString s;
        s.Format("Bus-Nr. %03d: Melder %s verliert die Bus-Nr. an den neuen Melder %s.", rec.nBus,
                 NMldr::SnrShown(rec.sProjSnr).GetString(), rec.sSerial.GetString());
        Log(s);
    }
    if (!mldr.ClearBusPositions(rec.nBus, rec.nBus))
        return false;
    NMldr::CMngr::FitIoToType(card);
    mldr.FreeNewIoNames(card);
    mldr.OnCloseCard();
    LONG nId = 0;
    const BOOL bMade = mldr.OnMakeCard(&card, &nId);
    mldr.OnCloseCard();
    return bMade != FALSE;
}

bool CInbtMngr::UpdateEntry(const CMldrRec& rec)
{
    NMldr::CMngr& mldr = *g_pMldrMngr;
    const bool bAuto = rec.nAction == eActAuto;
    const bool bKnownType = rec.nType != NMldr::eTypNone;
    switch (rec.nResult)
    {
    case eChkWrongBus:
    case eChkNoBus:
        if (rec.nAction != eActUpdate && !bAuto)
            return true;
        // The module the project has at the position is not there (the scan found this one): it
        // leaves the position first, as it leaves it at the end anyway, so that no two modules
        // stand at one position on the way.
        if (!mldr.ClearBusPositions(rec.nBus, rec.nBus) || !mldr.SetBusBySnr(rec.sSerial, rec.nBus))
            return false;
        return !TakesType(rec) || mldr.SetTypeBySnr(rec.sSerial, rec.nType) != FALSE;
    case eChkNewSerial:
        if (rec.nAction == eActReplace || bAuto)
            return mldr.SetSnrAtBus(rec.nBus, rec.sSerial) != FALSE;
        // The module found is made anew; the one that held its bus position loses it.
        if (rec.nAction == eActCreate && bKnownType)
            return MakeMldr(rec);
        if (rec.nAction == eActSkip && !rec.sProjSnr.IsEmpty())
        {
            // Left out: the module found stays out of the project, and the one that held the
            // position, found nowhere, leaves the bus (below), as any missing module does.
            CString s;
            s.Format("Bus-Nr. %03d: Melder %s wurde bei der Bussuche nicht gefunden und verliert die Bus-Nr.; der "
                     "gefundene Melder %s wird ausgelassen.",
                     rec.nBus, NMldr::SnrShown(rec.sProjSnr).GetString(), rec.sSerial.GetString());
            Log(s);
        }
        return true;
    case eChkOtherType:
        if ((rec.nAction == eActUpdate || bAuto) && bKnownType)
            return mldr.SetTypeBySnr(rec.sSerial, rec.nType) != FALSE;
        return true;
    case eChkNewMldr:
    case eChkInserted:
        if ((rec.nAction == eActCreate || bAuto) && bKnownType)
            return MakeMldr(rec);
        return true;
    default:
        return true;
    }
}

bool CInbtMngr::ClearStalePositions()
{
    const int n = static_cast<int>(m_found.size());
    std::vector<LONG> stale;
    {
        CDaoRecordset rs(Db());
        rs.Open(dbOpenSnapshot, "SELECT MelderS.MelderID,MelderS.MelderSNr,MelderS.MelderBus FROM MelderS "
                                "ORDER BY MelderS.MelderId");
        for (; !rs.IsEOF(); rs.MoveNext())
        {
            const int nBus = static_cast<int>(rs.GetFieldValue(2).ToLong());
            if (nBus < 1)
                continue;
            if (nBus > n ||
                !NMldr::SameSnr(rs.GetFieldValue(1).ToText(), m_found[static_cast<std::size_t>(nBus - 1)].sSerial))
                stale.push_back(rs.GetFieldValue(0).ToLong());
        }
    }
    for (LONG nId : stale)
        if (!g_pDbManager->Execute("UPDATE MelderS SET MelderBus = 0 WHERE MelderID = ?", {COleVariant(nId)}, FALSE))
            return false;
    return true;
}

CString CInbtMngr::UpdateFailText(const CMldrRec& rec)
{
    CString s;
    if (rec.nResult == eChkNewSerial && rec.nAction != eActCreate)
    {
        s.Format("Bus-Nr. %03d: Melder %s wurde nicht durch den gefundenen Melder %s ersetzt.", rec.nBus,
                 NMldr::SnrShown(rec.sProjSnr).GetString(), rec.sSerial.GetString());
        return s;
    }
    const char* pszWhat = "wurde nicht angelegt";
    if (TakesType(rec))
        pszWhat = "hat die Bus-Nr. und den gemeldeten Melder-Typ nicht erhalten";
    else if (rec.nResult == eChkWrongBus || rec.nResult == eChkNoBus)
        pszWhat = "hat die Bus-Nr. nicht erhalten";
    else if (rec.nResult == eChkOtherType)
        pszWhat = "hat den gemeldeten Melder-Typ nicht erhalten";
    s.Format("Bus-Nr. %03d: Melder %s %s.", rec.nBus, rec.sSerial.GetString(), pszWhat);
    return s;
}

CString CInbtMngr::DispqFailText(int nRow)
{
    if (nRow < 0 || nRow >= NMldr::c_nDispqRows)
        return "Die Bus-Nummern der Anzeigemodul-Zuordnung konnten nicht angepasst werden.";
    const NMldr::CDispqRow& row = g_pMldrMngr->m_dispq[static_cast<std::size_t>(nRow)];
    CString s;
    if (row.m_nBus > 0)
        s.Format("Bus-Nr. %03d: ", row.m_nBus);
    s += "Die Anzeigemodul-Zuordnung von Melder " + NMldr::SnrText(row.m_nSnr) + " hat die Bus-Nummern nicht erhalten.";
    return s;
}

int CInbtMngr::OnUpdateMldrCard()
{
    Log("Melder werden aktualisiert...");
    // One transaction: a refused change leaves the module table as it was.
    bool bOk = true;
    try
    {
        CDbTrans trans(g_pDbManager);
        for (const CMldrRec& rec : m_found)
        {
            if (rec.sSerial.IsEmpty())
                continue;
            try
            {
                bOk = UpdateEntry(rec);
                if (!bOk)
                    Log(UpdateFailText(rec));
            }
            catch (const CDaoException& e)
            {
                LogDbError(UpdateFailText(rec), e);
                bOk = false;
            }
            catch (const NMldr::CDbRefusedExcp& e)
            {
                // What failed; the database's words go to the error log only.
                Log(UpdateFailText(rec) + "\r\n" + e.GetWhat());
                g_logErrorAct.Write(CString("Commissioning: ") + UpdateFailText(rec) + " " + e.GetText().ToCString());
                bOk = false;
            }
            catch (const NLib::CExcp& e)
            {
                // The module manager's refusal, in its own words.
                Log(UpdateFailText(rec) + "\r\n" + CString(static_cast<const char*>(e.GetText())));
                bOk = false;
            }
            if (!bOk)
                break;
        }
        if (bOk)
        {
            const CString sStale = "Die Bus-Nummern der nicht gefundenen Melder konnten nicht gelöscht werden.";
            try
            {
                bOk = ClearStalePositions();
                if (!bOk)
                    Log(sStale);
            }
            catch (const CDaoException& e)
            {
                LogDbError(sStale, e);
                bOk = false;
            }
        }
        if (bOk)
        {
            // The display channels name the modules' new bus positions, in the file as well.
            int nRow = -1;
            try
            {
                g_pMldrMngr->LoadDispqTable(false);
                bOk = g_pMldrMngr->SyncDispqTable(&nRow) != FALSE;
                if (!bOk)
                    Log(DispqFailText(nRow));
            }
            catch (const CDaoException& e)
            {
                LogDbError(DispqFailText(nRow), e);
                bOk = false;
            }
        }
        if (bOk)
            trans.Commit();
    }
    catch (const CDaoException& e)
    {
        LogDbError("Die Änderungen der Melder konnten nicht gespeichert werden.", e);
        bOk = false;
    }
    if (!bOk)
        Log("Es wurde kein Melder geändert.");
    g_pMldrMngr->OnCloseCard();
    return bOk ? 0 : 1;
}

// ---------------------------------------------------------------------------------------------
// Link checks

int CInbtMngr::CheckVrknSymbols()
{
    Notify(8, 0, nullptr);
    m_iosList.clear();
    const IInbtVrkn* pVrkn = GetInbtVrkn();
    // A name is known when it finds its row as the link compiler finds it, or points at several
    // (which the compilation refuses, naming them); an operand is a symbol of kind 5 in a
    // link's condition. The rows of the project are read once.
    static const char* const c_queries[] = {
        "SELECT vko_OutKn,vk_Kn FROM vkoF_VrknAusg,vkF_Vrkn WHERE (vko_VkId = vk_Id) "
        "ORDER BY vk_Kn COLLATE TVX_NOCASE,vko_OutKn COLLATE TVX_NOCASE",
        "SELECT vks_ItVal,vk_Kn FROM vksF_VrknStack,vkF_Vrkn WHERE (vks_VkId = vk_Id AND vks_ItTyp = 5) "
        "ORDER BY vk_Kn COLLATE TVX_NOCASE,vks_ItVal COLLATE TVX_NOCASE",
    };
    try
    {
        const NMldr::CIoFinder ios = NMldr::CIoFinder::ReadAll(Db());
        std::vector<const NMldr::CIoRef*> twins;
        for (int q = 0; q < 2; ++q)
        {
            CDaoRecordset rs(Db());
            rs.Open(dbOpenSnapshot, c_queries[q]);
            for (; !rs.IsEOF(); rs.MoveNext())
            {
                // A Null identifier names no row either.
                const COleVariant io = rs.GetFieldValue(0);
                if (!io.IsNull() && (ios.Lookup(io.ToText(), &twins) || !twins.empty()))
                    continue;
                CVrknIosCrRec rec;
                rec.sIo = io.ToText();
                rec.sVrkn = rs.GetFieldValue(1).ToText();
                if (pVrkn && pVrkn->IsKeyword(rec.sIo))
                    continue;
                rec.nKind = q == 0 ? 'A' : 'C';
                rec.nResult = 1;
                rec.nAction = 1;
                Notify(9, 6, &rec);
                m_iosList.push_back(rec);
            }
        }
    }
    catch (const CDaoException& e)
    {
        LogDbError("Die Verknüpfungen konnten nicht nach Symbolen geprüft werden.", e);
    }
    return m_iosList.empty() ? 0 : 2;
}

int CInbtMngr::CheckVrknRecords()
{
    Notify(10, 0, nullptr);
    m_recList.clear();
    IInbtVrkn* pVrkn = GetInbtVrkn();
    if (!pVrkn)
        return 0;
    std::vector<IInbtVrkn::CUnplaced> unplaced;
    try
    {
        if (pVrkn->OrderVrkn(unplaced))
            return 0;
    }
    catch (const NLib::CExcp& e)
    {
        Log(CString(static_cast<const char*>(e.GetText())));
        return 1;
    }
    catch (const CDaoException& e)
    {
        LogDbError("Die Verknüpfungen konnten nicht geordnet werden.", e);
        return 1;
    }
    for (const IInbtVrkn::CUnplaced& vk : unplaced)
    {
        const std::size_t nRows = std::max(vk.inputs.size(), vk.outputs.size());
        for (std::size_t i = 0; i < nRows; ++i)
        {
            CVrknRecCrRec rec;
            rec.sVrkn = vk.sName;
            if (i < vk.inputs.size())
                rec.sInput = vk.inputs[i];
            if (i < vk.outputs.size())
                rec.sOutput = vk.outputs[i];
            rec.nResult = 1;
            rec.nAction = 1;
            Notify(11, 7, &rec);
            m_recList.push_back(rec);
        }
    }
    return 2;
}
