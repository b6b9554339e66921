// The monitoring manager takes one line: its class, the event it makes, the state records it
// changes, and the log line, printed line and message-list row it produces.
#include "link/wchn_mngr.h"

#include "framework/dailylog.h"
#include "framework/lineprinter.h"
#include "framework/logfile.h"
#include "link/prot_dp.h"
#include "link/zntr_mngr.h"
#include "platform/base/clock.h"
#include "platform/base/ctime.h"
#include "platform/db/daoexception.h"
#include "project/mldr_mngr.h"
#include "project/mldr_snr.h"
#include "project/prop_card.h"

namespace
{
constexpr COLORREF c_crUnused = RGB(120, 120, 120);
constexpr COLORREF c_crAnyState = RGB(80, 80, 80);
constexpr COLORREF c_crNormal = RGB(0, 0, 0);
constexpr COLORREF c_crAway = RGB(255, 0, 0);

// The text filled with blanks to n characters (a longer text stays whole).
CString Pad(const CString& s, int n)
{
    CString out = s;
    for (int i = s.GetLength(); i < n; ++i)
        out += ' ';
    return out;
}

// Where the text occurs first, -1 when it does not.
int At(const CString& s, const char* pszText)
{
    return s.Find(pszText);
}

bool Has(const CString& s, const char* pszText)
{
    return s.Find(pszText) >= 0;
}
} // namespace

int CWchnMngr::ClassifyLine(const CString& sLine)
{
    CString sUp(sLine);
    sUp.MakeUpper();
    const int nLen = sLine.GetLength();
    int nClass = eClassNone;
    if (Has(sUp, "I:") && Has(sUp, " O:"))
        nClass = eClassInternal;
    if (Has(sUp, "["))
    {
        if (Has(sUp, "] "))
            nClass = eClassInternal;
        if (At(sUp, "]") != 0 && sUp.GetLength() > 32)
            nClass = eClassInternal;
    }
    if (Has(sUp, "OK") && nLen < 8)
        nClass = eClassInternal;
    if ((Has(sUp, "ON") || Has(sUp, "OFF")) && nLen < 4)
        nClass = eClassInternal;
    if (Has(sUp, "SUPERVISOR") || Has(sUp, "I/O INFORMATION") || Has(sUp, "[STAT1]"))
        nClass = eClassInternal;
    const int nQmt = At(sUp, "QMT/S");
    if (nQmt >= 0 && nQmt <= 3)
    {
        nClass = eClassVersion;
        if (g_pZntrMngr)
            g_pZntrMngr->SetPhase(1);
    }
    else if (CProt_DP::FindCmdWord(sLine) == 1)
        nClass = eClassInternal;
    if (Has(sUp, "PING") || Has(sUp, "PONG"))
        nClass = eClassPing;
    const int nSn = At(sUp, "SN ");
    if (nSn >= 0 && nSn <= 2 && At(sUp, ".") != 0 && At(sUp, ":") > 0)
        nClass = eClassIoChange;
    return nClass;
}

int CWchnMngr::OnLine(const CString& sLine, int nFlags)
{
    if (!m_pHost || !m_pHost->IsWchnOn())
        return -1;
    const CPropCard::CWchn& wchn = GetLivePropCard().m_wchn;
    const int nClass = ClassifyLine(sLine);
    // The program's own lines and the unit's answers to them are shown only with Opt_LogAll.
    bool bShow = wchn.m_bLogAll || (nClass != eClassInternal &&
                                    (nFlags & (eLineSent | eLineVersion | eLineSignature | eLineAnswer)) == 0);
    if (nClass == eClassPing)
        bShow = false;
    if (nClass == eClassIoChange)
        bShow = true;
    const CString sHeading = CTime(NPlat::Now()).Format("%d.%m.%Y, %H:%M:%S ");

    if (MakeChange(sLine))
        TakeChange();

    if (bShow && (!m_chg.IsIoChange() || ShowsIoRow()))
    {
        if (wchn.m_bLogFile)
            WriteLog(sLine);
        if (wchn.m_bLogPrn)
            PrintLine();
        m_pHost->AddWchnRow(MakeRow(sHeading));
        m_pHost->ShowWchnRows();
    }
    if (wchn.m_bForeground && (nFlags & eLineOther))
        m_pHost->BringToFront();
    return -1;
}

bool CWchnMngr::MakeChange(const CString& sLine)
{
    m_chg.Init();
    m_chg.m_tTime = NPlat::Now();
    m_chg.m_sLine = sLine;
    m_chg.m_nBenutzt = 1;

    CZntrMsg rec;
    CZntrMngr::MsgToRec(sLine, rec);
    // An answer to a numbered request concerns the module and point of that request; one that
    // came under another number (-2) is not taken.
    bool bTake = true;
    int nBus = 0;
    int nIoNr = 0;
    if (rec.nReqNr >= 0 && rec.nReqNr < CZntrMngr::REQ_SLOTS && g_pZntrMngr)
    {
        const CZntrMngr::CReqSlot& req = g_pZntrMngr->GetReq(rec.nReqNr);
        nBus = req.nArg1;
        nIoNr = req.nArg2;
        bTake = req.nNumber != -2;
    }

    switch (rec.nKind)
    {
    case CZntrMsg::eSerial:
        m_chg.m_nCode = CWchnChgRec::eCodeIo;
        m_chg.m_nSubCode = CWchnChgRec::eSubIo;
        nBus = rec.nNumber;
        nIoNr = rec.nIoNr;
        m_chg.m_cTyp = rec.sLetter.IsEmpty() ? 0 : static_cast<char>(rec.sLetter.GetAt(0));
        m_chg.m_nLevel = rec.nValue != 0 ? 1 : 0;
        // The line names its module twice, by serial and by bus position: it is the project's
        // module only when the project holds that serial at that position. Otherwise (another
        // module there, this one elsewhere, a serial field the unit does not write) it is a line
        // the project does not hold: its row shows the line, and no state record takes it.
        if (HoldsModule(rec, sLine))
        {
            try
            {
                if (!g_pMldrMngr->GetIoInfo(rec.sSerial, rec.sLetter, rec.nIoNr, m_chg.m_sOrt, m_chg.m_sGruppe,
                                            m_chg.m_sBez, m_chg.m_nNorm, m_chg.m_nBenutzt))
                    m_chg.m_nBenutzt = 1;
            }
            catch (const CDaoException& e)
            {
                g_logErrorAct.Write(CString("Monitoring: the row of \"") + sLine +
                                    "\" cannot be read: " + e.GetDescription());
                m_chg.m_nBenutzt = 1;
            }
        }
        else
            bTake = false;
        break;
    case CZntrMsg::eIoState:
        m_chg.m_nCode = CWchnChgRec::eCodeState;
        m_chg.m_nSubCode = CWchnChgRec::eSubState;
        m_chg.m_nInputs = rec.nInputs;
        m_chg.m_nOutputs = rec.nOutputs;
        break;
    case CZntrMsg::eError:
        m_chg.m_nCode = CWchnChgRec::eCodeError;
        m_chg.m_nSubCode = CWchnChgRec::eSubError;
        break;
    default:
        m_chg.m_nCode = CWchnChgRec::eCodeIo;
        m_chg.m_nSubCode = CWchnChgRec::eSubOther;
        break;
    }
    m_chg.m_nBus = nBus >= 0 && nBus <= 0xFFFF ? static_cast<WORD>(nBus) : 0;
    m_chg.m_nIoNr = nIoNr >= 0 && nIoNr <= 0xFFFF ? static_cast<WORD>(nIoNr) : 0;
    return bTake;
}

bool CWchnMngr::HoldsModule(const CZntrMsg& rec, const CString& sLine)
{
    if (!g_pMldrMngr || NMldr::SnrFromUnit(rec.sSerial) == 0)
        return false;
    WORD nBus = 0;
    try
    {
        if (!g_pMldrMngr->GetBusBySnr(rec.sSerial, nBus) || nBus != rec.nNumber)
            return false;
    }
    catch (const CDaoException& e)
    {
        g_logErrorAct.Write(CString("Monitoring: the module of \"") + sLine +
                            "\" cannot be read: " + e.GetDescription());
        return false;
    }
    // The state display shows the module its record has at that position.
    const CWchnStateRec* pRec = GetStateRec(rec.nNumber);
    return !pRec || NMldr::SameSnr(pRec->m_sSerial, rec.sSerial);
}

void CWchnMngr::TakeChange()
{
    CWchnStateRec* pRec = GetStateRec(m_chg.m_nBus);
    if (!pRec)
        return;
    if (m_chg.IsIoChange())
    {
        if (m_chg.m_nIoNr < 1 || m_chg.m_nIoNr > 32)
            return;
        const DWORD nBit = DWORD{1} << (m_chg.m_nIoNr - 1);
        DWORD* pWord = m_chg.m_cTyp == 'E' ? &pRec->m_nInputs : m_chg.m_cTyp == 'A' ? &pRec->m_nOutputs : nullptr;
        if (pWord)
            *pWord = m_chg.m_nLevel ? (*pWord | nBit) : (*pWord & ~nBit);
    }
    else if (m_chg.IsModuleState())
    {
        pRec->m_nInputs = m_chg.m_nInputs;
        pRec->m_nOutputs = m_chg.m_nOutputs;
        pRec->m_bOnline = 1;
        if (m_pHost)
            m_pHost->UpdateMldr(m_chg.m_nBus);
    }
}

bool CWchnMngr::ShowsIoRow() const
{
    return !GetLivePropCard().m_wchn.m_bBlockUnusedEAs || m_chg.m_nBenutzt != 0;
}

void CWchnMngr::WriteLog(const CString& sLine)
{
    // Switched on while monitoring ran: the log is made at its first line.
    if (!m_pLog && !MakeLog())
        return;
    const CString sTime = CTime(m_chg.m_tTime).Format("%d.%m.%Y, %H:%M:%S");
    CString sText;
    if (m_chg.IsIoChange())
        sText = sTime + " " + Pad(m_chg.m_sBez, 30) + " " + Pad(m_chg.m_sOrt, 20) + " " + Pad(m_chg.m_sGruppe, 20) +
                " " + sLine + "\r\n";
    else
        sText = sTime + " " + sLine + "\r\n";
    m_pLog->Write(sText);
}

void CWchnMngr::PrintLine()
{
    if (m_chg.IsModuleState())
        return;
    NLib::CLinePrinter printer;
    if (!printer.Open(static_cast<int>(GetLivePropCard().m_wchn.m_nLogPrnPort)))
        return;
    const CString sTime = CTime(m_chg.m_tTime).Format("%d.%m.%y %H:%M:%S");
    CString sText;
    if (m_chg.IsIoChange())
    {
        const char* pszState =
            m_chg.m_cTyp == 'E' ? (m_chg.m_nLevel ? "ZU (1)" : "AUF (0)") : (m_chg.m_nLevel ? "AN (1)" : "AUS (0)");
        const CString sWhat = m_chg.m_sOrt + ", " + m_chg.m_sBez + " = " + pszState;
        sText = CString("\r   ") + sTime + " " + Pad(sWhat, 30) + " " + Pad(m_chg.m_sOrt, 20) + "\r\n";
    }
    else
        sText = CString("\r   ") + sTime + " " + m_chg.m_sLine + "\r\n";
    printer.Write(sText.GetString());
    printer.Close();
}

CWchnRow CWchnMngr::MakeRow(const CString& sHeading) const
{
    CWchnRow row;
    row.sTime = sHeading;
    row.sIntCode = m_chg.m_sLine;
    if (!m_chg.IsIoChange())
    {
        row.sMeldung = m_chg.m_sLine;
        return row;
    }
    row.sMeldung = m_chg.m_sBez.IsEmpty() ? m_chg.m_sLine : m_chg.m_sBez;
    row.sOrt = m_chg.m_sOrt;
    row.sGruppe = m_chg.m_sGruppe;
    if (!m_chg.m_nBenutzt)
        row.crText = c_crUnused;
    else if (m_chg.m_nNorm == 2)
        row.crText = c_crAnyState;
    else if ((m_chg.m_nLevel != 0) == (m_chg.m_nNorm != 0))
        row.crText = c_crNormal;
    else
        row.crText = c_crAway;
    return row;
}
