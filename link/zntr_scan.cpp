// The central-unit manager: the scan steps of commissioning, the lines the scan brings, and
// monitoring started and stopped on the central unit.
#include "link/prot_dp.h"
#include "link/zntr_lines.h"
#include "link/zntr_mngr.h"
#include "project/prop_card.h"

namespace
{
bool ContainsNoCase(const CString& s, const char* psz)
{
    return CString(ToUpperText(s.Str())).Find(ToUpperText(psz).c_str()) >= 0;
}
} // namespace

int CZntrMngr::ScanStep(int nStep)
{
    if (m_nCmd == eCmdNone)
    {
        m_nCmd = eCmdScanSteps;
        m_nResult[eResScanStep] = -1;
    }
    if (m_nCmd != eCmdScanSteps)
        return m_nResult[eResScanStep];
    CProt_DP* pProt = Prot();
    bool bAnswer = false;
    if (nStep >= 2 && nStep <= 5 && pProt && pProt->IsAnswerPending())
    {
        bAnswer = true;
        NotifyLine(4, pProt->GetLastLine());
    }
    switch (nStep)
    {
    case 1:
        if (pProt)
            pProt->FlushRecv();
        if (ChkConnect() == -1)
            return m_nResult[eResScanStep] = 2;
        m_wrtn.Owed().SendAgain(CWrtnOwed::eLoglevel);
        break;
    case 2:
        if (pProt)
            pProt->FlushRecv();
        m_wrtn.Owed().Hold(CWrtnOwed::Mode(CWrtnOwed::ePause, eWrtnHolderInbt, 10));
        break;
    case 3:
        SendText("scan reset", true);
        break;
    case 4: {
        if (bAnswer)
        {
            CString s = pProt->GetLastLine();
            s.TrimLeft(" ");
            int n = 0;
            m_nScanCount = NZntrLine::ReadDecimal(s, 0, 9, n) ? n : 0;
        }
        CString sText = "Verknüpfungsbearbeitung abschalten...";
        Notify(2, 1, &sText);
        // Commissioning holds them off until it lets go; the line goes also when they are off.
        m_wrtn.Owed().Hold(CWrtnOwed::Mode(CWrtnOwed::eManual, eWrtnHolderInbt, 1));
        m_wrtn.Owed().SendAgain(CWrtnOwed::eManual);
        break;
    }
    case 5: {
        m_nCmd = eCmdScanRunning;
        CString s = "scan a";
        const int nModules = GetLivePropCard().m_opt.m_nModuls;
        if (nModules >= 2)
            s.AppendFormat(" %d", nModules);
        SendText(s, true);
        m_nScanCursor = -1;
        if (pProt)
        {
            pProt->FlushRecv();
            // The scan's lines are read from here on, also those that come before the first
            // ReadScanResult.
            m_nScanCursor = pProt->GetRecvIn();
        }
        break;
    }
    default:
        break;
    }
    return m_nResult[eResScanStep] = 0;
}

int CZntrMngr::ReadScanResult(CZntrMsg& rec)
{
    CProt_DP* pProt = Prot();
    if (!pProt)
        return m_nResult[eResScan] = 1;
    if (m_nScanCursor < 0)
        m_nScanCursor = pProt->GetRecvIn();
    // Stops behind each module line and behind the end line, so that none is lost when several
    // came since the last call; the caller calls again while it gets 2. The end line goes to
    // the caller (it names the number of modules).
    while (m_nScanCursor != pProt->GetRecvIn())
    {
        const CString sLine = pProt->GetRecv(m_nScanCursor).sText;
        m_nScanCursor = (m_nScanCursor + 1) % CProt_DP::RECV_LINES;
        NotifyLine(4, sLine);
        if (ContainsNoCase(sLine, "Es wurden") || ContainsNoCase(sLine, "There has"))
        {
            rec = CZntrMsg();
            rec.sText = sLine;
            m_nCmd = eCmdScanEnded;
            return m_nResult[eResScan] = 0;
        }
        CZntrMsg m;
        MsgToRec(sLine, m);
        if (m.nKind == CZntrMsg::eModule && m.nNumber > 0 && !m.sType.IsEmpty())
        {
            rec.nNumber = m.nNumber;
            rec.sSerial = m.sSerial;
            rec.sType = m.sType;
            rec.sText = m.sText;
            return m_nResult[eResScan] = 2;
        }
    }
    return m_nResult[eResScan] = 1;
}

int CZntrMngr::StartWchn()
{
    if (m_nCmd == eCmdNone)
    {
        m_nCmd = eCmdWchnStarting;
        m_nResult[eResWchnStart] = -1;
    }
    if (m_nCmd != eCmdWchnStarting)
        return m_nResult[eResWchnStart];
    // The unit reports every change again (unless a transfer holds it quiet meanwhile).
    m_wrtn.Owed().SendAgain(CWrtnOwed::eLoglevel);
    m_nPollPasses = 0;
    m_nResult[eResWchnStart] = 0;
    m_nCmd = eCmdWchnOn;
    return 0;
}

int CZntrMngr::StopWchn()
{
    m_nResult[eResWchnStop] = 0;
    m_nCmd = eCmdNone;
    return 0;
}
