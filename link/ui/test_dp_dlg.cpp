/*
 * The PC-protocol test window makes itself the terminal of the global protocol engine while it is
 * open. On init it switches the engine to the PC protocol, sets the ping interval, resets it and
 * attaches; Detach undoes this once. A command typed or picked by button is cut to one line and
 * sent with SendTerminalLine. The engine hands back answer lines through AddLine, which keeps at
 * most ANSWER_LINES of them in m_strAnswer and appends each line to the control directly. The
 * small ASCII terminal window only closes on its button.
 */
#include "link/ui/test_dp_dlg.h"

#include "framework/excp.h"
#include "link/prot_dp.h"
#include "platform/base/msgbox.h"
#include "platform/ui/dlgdata.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

namespace
{
// Number of windows attached between OnInitDialog and Detach; IsOpen tests it for more than zero.
int s_nOpen = 0;

struct CFixedCmd
{
    int nId;
    const char* pszLine;
};
// Each fixed button's id with the line it sends. OnFixed searches this list, and an id not in it
// sends nothing.
const CFixedCmd c_fixed[] = {
    {CTestDpDlg::IDC_HELP, "help"},
    {CTestDpDlg::IDC_STATUS, "status"},
    {CTestDpDlg::IDC_IPCONFIG, "ipconfig all"},
    {CTestDpDlg::IDC_BACNET, "bacnet"},
    {CTestDpDlg::IDC_OBJECTS, "bacnet objects"},
    {CTestDpDlg::IDC_NOTIFY, "bacnet notify"},
    {CTestDpDlg::IDC_ALARMS, "bacnet alarms"},
    {CTestDpDlg::IDC_BUILD, "build"},
    {CTestDpDlg::IDC_SCAN, "scan"},
};

// A typed line goes out as one line: CR and LF (as from pasted text) and other control
// characters are taken out, so they can neither split it into two commands nor have it refused.
CString OneLine(const CString& s)
{
    // Only bytes 0x20 and up, other than DEL, are kept; for example "sta\r\ntus" becomes "status".
    CString out;
    for (const char ch : s.Str())
    {
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x20 && b != 0x7F)
            out += ch;
    }
    return out;
}
} // namespace

const NDlg::CDlgTemplate& CTestDpDlg::Template()
{
    using namespace NDlg;
    static const CDlgTemplate res{
        IDD,
        "PC-Protokoll (9600,N,8,1)",
        {
            Row({
                Column({
                    Static("Befehlseingabe zur Zentrale"),
                    Row({Edit(IDC_CMD, ES_AUTOHSCROLL).Chars(48), Push(IDC_SEND, "&Senden", BS_DEFPUSHBUTTON)}),
                    Static("Antwort der Zentrale"),
                    Edit(IDC_ANSWER, ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL)
                        .Chars(72)
                        .Lines(24),
                }),
                ButtonColumn({
                    Push(IDC_HELP, "&Help"),
                    Push(IDC_STATUS, "&Status"),
                    Push(IDC_IPCONFIG, "&IPconfig"),
                    Push(IDC_BACNET, "&BACnet"),
                    Push(IDC_OBJECTS, "&Objektliste"),
                    Push(IDC_NOTIFY, "&NTF class"),
                    Push(IDC_ALARMS, "Objekte in &Alarm"),
                    Push(IDC_BUILD, "&Build"),
                    Push(IDC_SCAN, "&Scan"),
                    Stretch(),
                    Push(IDOK, "&Beenden"),
                }),
            }),
        }};
    return res;
}

CTestDpDlg::CTestDpDlg(CWnd* pParent) : CDialog(Template(), pParent)
{
    MapCommand(IDC_SEND, &CTestDpDlg::OnSend);
    // The range 1125 to 1133 covers exactly the nine fixed buttons; a new one needs an id inside
    // it and an entry in c_fixed.
    MapControlRange(BN_CLICKED, IDC_STATUS, IDC_HELP, &CTestDpDlg::OnFixed);
}

CTestDpDlg::~CTestDpDlg()
{
    // Detach is guarded by m_bAttached, so calling it again after OnDestroy changes nothing; the
    // count still drops if the window was never destroyed through OnDestroy.
    Detach();
}

bool CTestDpDlg::IsOpen()
{
    return s_nOpen > 0;
}

BOOL CTestDpDlg::OnInitDialog()
{
    // The count and the flag are set together so that Detach undoes the count exactly once.
    ++s_nOpen;
    m_bAttached = true;
    if (g_pProt)
    {
        g_pProt->SetProtocol(CProt_DP::PROT_PC);
        g_pProt->SetPingInterval(10);
        g_pProt->Reset();
        g_pProt->SetTerminal(this);
    }
    // The exchange moves the command line only for this one call, so the edit shows "help" without
    // it being sent.
    m_strCmd = "help";
    m_bWithCmd = true; // the line "help" is shown, not sent
    UpdateData(FALSE);
    m_bWithCmd = false;
    return TRUE;
}

void CTestDpDlg::OnDestroy()
{
    Detach();
    CDialog::OnDestroy();
}

void CTestDpDlg::Detach()
{
    if (!m_bAttached)
        return;
    m_bAttached = false;
    --s_nOpen;
    if (g_pProt)
    {
        g_pProt->SetTerminal(nullptr);
        g_pProt->Reset();
    }
}

void CTestDpDlg::DoDataExchange(CDataExchange* pDX)
{
    // The answer always moves; the command line moves only when m_bWithCmd is set, so refreshing
    // the answer never overwrites a line being typed.
    DDX_Text(pDX, IDC_ANSWER, m_strAnswer);
    if (m_bWithCmd)
        DDX_Text(pDX, IDC_CMD, m_strCmd);
}

void CTestDpDlg::OnSend()
{
    m_bWithCmd = true;
    // The return value is ignored: the line is sent even if the exchange failed.
    UpdateData(TRUE);
    m_bWithCmd = false;
    SendCmd();
}

void CTestDpDlg::OnFixed(UINT nID)
{
    for (const CFixedCmd& f : c_fixed)
        if (f.nId == static_cast<int>(nID))
        {
            m_strCmd = f.pszLine;
            m_bWithCmd = true;
            UpdateData(FALSE);
            m_bWithCmd = false;
            SendCmd();
            return;
        }
}

void CTestDpDlg::SendCmd()
{
    try
    {
        // The cleaned line is written back to the edit below. An empty line, or no engine, sends
        // nothing, but the answer is still cleared.
        m_strCmd = OneLine(m_strCmd);
        if (g_pProt && !m_strCmd.IsEmpty())
            g_pProt->SendTerminalLine(m_strCmd);
        m_strAnswer.Empty();
        m_nLines = 0;
        m_bWithCmd = true;
        UpdateData(FALSE);
        m_bWithCmd = false;
        Invalidate();
    }
    catch (const NLib::CExcp& e)
    {
        // The exception may come between setting and clearing the flag, so it is cleared here too.
        m_bWithCmd = false;
        AfxMessageBox(e.GetText());
    }
}

void CTestDpDlg::AddLine(const CString& sLine)
{
    // The count stops at ANSWER_LINES: the 2001st line drops the text up to the first CRLF,
    // keeping 2000.
    if (++m_nLines > ANSWER_LINES)
    {
        const int nEnd = m_strAnswer.Find("\r\n");
        if (nEnd >= 0)
            m_strAnswer = m_strAnswer.Mid(nEnd + 2);
        m_nLines = ANSWER_LINES;
    }
    m_strAnswer.AppendFormat("%s\r\n", static_cast<const char*>(sLine));
    ShowLine(sLine);
}

// The line goes to the end of the answer text; the control drops the oldest lines itself, as the
// member does, and the newest line stays in sight. (Loading the whole text for each line would
// slow down with every line kept.)
void CTestDpDlg::ShowLine(const CString& sLine)
{
    // Before the window has a widget, only the member text is updated.
    CWnd* pAnswer = GetWidget() ? GetDlgItem(IDC_ANSWER) : nullptr;
    auto* edit = pAnswer ? qobject_cast<QPlainTextEdit*>(pAnswer->GetWidget()) : nullptr;
    if (!edit)
        return;
    NPlat::CQuietChange quiet;
    // A limit of 2001 blocks, because the newline after the last line leaves an empty block at the
    // end.
    edit->setMaximumBlockCount(ANSWER_LINES + 1); // the lines and the empty one after the last
    QTextCursor end(edit->document());
    end.movePosition(QTextCursor::End);
    end.insertText(QString::fromStdString(sLine.Str()) + '\n');
    // Scrolls to the bottom so the newest line stays in view.
    edit->verticalScrollBar()->setValue(edit->verticalScrollBar()->maximum());
}

// ---------------------------------------------------------------------------------------------

const NDlg::CDlgTemplate& CTrmlDlg::Template()
{
    using namespace NDlg;
    static const CDlgTemplate res{IDD,
                                  "ASCII - Terminal",
                                  {
                                      Edit(IDC_TEXT, ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL).Chars(72).Lines(20),
                                      Buttons({Push(IDC_END, "Beenden")}),
                                  }};
    return res;
}

CTrmlDlg::CTrmlDlg(CWnd* pParent) : CDialog(Template(), pParent)
{
    MapCommand(IDC_END, &CTrmlDlg::OnEnd);
}

void CTrmlDlg::OnEnd()
{
    EndDialog(IDOK);
}
