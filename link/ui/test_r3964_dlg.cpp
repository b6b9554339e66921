/*
 * Runs the 3964R test window: it fetches data words from a data block or sets them to one value,
 * splits longer requests into a first telegram and follow-ups of at most
 * NRk512::WORDS_PER_TELEGRAM words each, can cycle through an automatic test, and can ask the unit
 * to switch to the PC protocol. Telegrams go out through Transmit to the global protocol engine,
 * and the TICK_MS timer picks up the result by reading the engine's 3964R state and restart count.
 * A complete answer goes to OnAnswer and a line error to LineFault. Both end in AfterExchange,
 * which sends the follow-up, runs the next automatic step, or closes the window once the switch is
 * confirmed. The timer, the close path and the switch request share m_bToPc, m_bUnitR3964 and
 * m_bClosed; OnInitDialog puts the engine on 3964R and OnDestroy always returns it to the PC
 * protocol.
 */
#include "link/ui/test_r3964_dlg.h"

#include "framework/logfile.h"
#include "link/prot_dp.h"
#include "link/ui/test_switch_back.h"
#include "platform/base/msgbox.h"
#include "platform/ui/dlgdata.h"
#include "project/prop_card.h"

#include <algorithm>

namespace
{
constexpr int ERROR_DB = 40; // the unit's error data block
// A fetch from ERROR_DB that starts at this data word asks the unit to switch to the PC protocol,
// as the prompt in OnToPc tells the user.
constexpr int TO_PC_DW = 100;
const char* const c_szCaption = "Warnung";
const char* const c_szProtocol = "3964R-Protokoll";

// Each byte becomes two uppercase hex digits and a space, so {0x10, 0x02} gives "10 02 "; an empty
// vector gives an empty string.
CString Hex(const std::vector<BYTE>& bytes)
{
    CString s;
    for (BYTE b : bytes)
        s.AppendFormat("%02X ", b);
    return s;
}
} // namespace

const NDlg::CDlgTemplate& CTestR3964Dlg::Template()
{
    using namespace NDlg;
    // Built once on first use; the constructor hands this same object to CDialog.
    static const CDlgTemplate res{
        IDD,
        "Protokolltest 3964R (9600,Even,8,1)",
        {
            Row({
                Column({
                    Field("Datenbaustein DB", Edit(IDC_DB, ES_NUMBER).Chars(6)),
                    Field("Datenwort DW (Start)", Edit(IDC_DW, ES_NUMBER).Chars(6)),
                    Field("Anzahl zu lesende DW\u00B4s", Edit(IDC_COUNT, ES_NUMBER).Chars(6)),
                    Push(IDC_FETCH, "Datenworte abfragen"),
                    Field("Ausgangswert", Edit(IDC_VALUE, ES_NUMBER).Chars(6)),
                    Push(IDC_SEND, "Datenwort DW (Start)\nmit Ausgangswert setzen"),
                    Row({Check(IDC_AUTO, "Automatischer Test", BS_PUSHLIKE),
                         Static(IDC_ERRORS, "keine Fehler!").Chars(20)}),
                    Push(IDC_TO_PC, "Umschaltung auf PC-Protokoll"),
                    Row({Check(IDC_RTS, "RTS Handshake für RS485"), Push(IDC_STRESS, "Stresstest")}),
                    Stretch(),
                }),
                Column({
                    Static("gelesene Datenworte"),
                    Edit(IDC_WORDS, ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL).Chars(18).Lines(14),
                }),
            }),
            Field("Telegramm an Zentrale (ohne Handshake)", Edit(IDC_TELEGRAM, ES_READONLY | ES_AUTOHSCROLL).Chars(62)),
            Field("Master-Folgetelegramm", Edit(IDC_NEXT, ES_READONLY | ES_AUTOHSCROLL).Chars(62)),
            Static("Antwort der Zentrale"),
            Edit(IDC_ANSWER, ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL).Chars(62).Lines(5),
            Buttons({Push(IDOK, "Beenden")}),
        }};
    return res;
}

CTestR3964Dlg::CTestR3964Dlg(CWnd* pParent) : CDialog(Template(), pParent)
{
    MapCommand(IDC_FETCH, &CTestR3964Dlg::OnFetch);
    MapCommand(IDC_SEND, &CTestR3964Dlg::OnSend);
    MapControl(EN_KILLFOCUS, IDC_VALUE, &CTestR3964Dlg::OnValueKillFocus);
    MapCommand(IDC_AUTO, &CTestR3964Dlg::OnAuto);
    MapCommand(IDC_STRESS, &CTestR3964Dlg::OnStress);
    MapCommand(IDC_TO_PC, &CTestR3964Dlg::OnToPc);
}

BOOL CTestR3964Dlg::OnInitDialog()
{
    CWaitCursor wait;
    // m_nDb is set before the base initialisation, so the window opens on the data block from the
    // live property card.
    m_nDb = GetLivePropCard().m_prot.m_nSpsDB;
    // Timer id 1 is the one that OnCancel, OnDestroy and BackToPc kill.
    SetTimer(1, TICK_MS);
    m_bToPc = false;
    CDialog::OnInitDialog();
    if (g_pProt)
    {
        // The unit hears 3964R only until the window closes.
        g_pProt->HoldLineFor(CProt_DP::PROT_3964R);
        g_pProt->SetProtocol(CProt_DP::PROT_3964R);
        g_pProt->Reset();
        // The baseline restart count; OnTimer treats any change from it as a restart of the unit.
        m_nRestarts = g_pProt->GetRestarts();
    }
    m_bAuto = m_bStress = false;
    m_nRemaining = m_nStep = m_nTimeout = m_nErrors = 0;
    return TRUE;
}

void CTestR3964Dlg::OnOK()
{
    RunClose([this] {
        if (MayClose())
            BackToPc();
    });
}

void CTestR3964Dlg::OnCancel()
{
    RunClose([this] {
        if (!MayClose())
            return;
        m_bClosed = true;
        KillTimer(1);
        EndDialog(IDCANCEL);
    });
}

// Once the window is closing this always refuses. If the unit has never answered in 3964R, the
// window closes without asking. IDNO closes it, IDYES starts the switch and keeps it open, and any
// other answer keeps it open.
bool CTestR3964Dlg::MayClose()
{
    if (!m_bUnitR3964 || m_bClosed)
        return !m_bClosed;
    const int nAnswer = NTestWnd::AskSwitchBack(this, c_szProtocol);
    // Meanwhile the unit may have confirmed a switch, or started again.
    if (m_bClosed)
        return false;
    if (!m_bUnitR3964 || nAnswer == IDNO)
        return true;
    if (nAnswer == IDYES)
        StartSwitch(); // the window ends once the unit confirms it
    return false;
}

void CTestR3964Dlg::OnDestroy()
{
    KillTimer(1);
    // However the window ends, the line goes back to the PC protocol.
    if (g_pProt)
    {
        g_pProt->SetProtocol(CProt_DP::PROT_PC);
        g_pProt->HoldLineFor(CProt_DP::PROT_PC);
    }
    CDialog::OnDestroy();
}

// m_bClosed is set first, so later ticks and MayClose ignore the line from here on.
void CTestR3964Dlg::BackToPc()
{
    m_bClosed = true;
    if (g_pProt)
        g_pProt->SetProtocol(CProt_DP::PROT_PC);
    KillTimer(1);
    EndDialog(IDOK);
}

void CTestR3964Dlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_DB, m_nDb);
    // DB and DW are limited to 0..255 and the value to 0..0xFFFF, because the telegram builders
    // take them as BYTE and WORD.
    DDV_MinMaxInt(pDX, m_nDb, 0, 255);
    DDX_Text(pDX, IDC_DW, m_nDw);
    DDV_MinMaxInt(pDX, m_nDw, 0, 255);
    DDX_Text(pDX, IDC_COUNT, m_nCount);
    DDV_MinMaxInt(pDX, m_nCount, 1, COUNT_MAX);
    DDX_Text(pDX, IDC_VALUE, m_nValue);
    DDV_MinMaxInt(pDX, m_nValue, 0, 0xFFFF);
    DDX_Text(pDX, IDC_WORDS, m_strWords);
    DDX_Text(pDX, IDC_TELEGRAM, m_strTelegram);
    DDX_Text(pDX, IDC_NEXT, m_strNext);
    DDX_Text(pDX, IDC_ANSWER, m_strAnswer);
    DDX_Text(pDX, IDC_ERRORS, m_strErrors);
}

// ---------------------------------------------------------------------------------------------
// Buttons

void CTestR3964Dlg::OnFetch()
{
    // UpdateData fails when a range check refuses a field, and then no telegram is sent.
    if (!UpdateData(TRUE))
        return;
    StartFetch();
}

void CTestR3964Dlg::OnSend()
{
    if (!UpdateData(TRUE))
        return;
    StartSend();
}

void CTestR3964Dlg::OnValueKillFocus()
{
    // Takes the new output value into m_nValue as soon as the field loses focus; a range failure
    // here is ignored.
    UpdateData(TRUE);
}

void CTestR3964Dlg::OnAuto()
{
    // Stopping sets m_nStep to 0, for which RunStep does nothing, and with m_bAuto false
    // AfterExchange starts no further step.
    if (m_bAuto)
    {
        m_bAuto = false;
        m_nStep = 0;
        CheckDlgButton(IDC_AUTO, BST_UNCHECKED);
        return;
    }
    m_nErrors = 0;
    m_strErrors.Format("%d Fehler", m_nErrors);
    UpdateData(FALSE);
    m_bAuto = true;
    // Starting always begins at step 1 with a fresh error count.
    m_nStep = 1;
    m_nTimeout = 0;
    RunStep();
    CheckDlgButton(IDC_AUTO, BST_CHECKED);
}

void CTestR3964Dlg::OnStress()
{
    m_bStress = !m_bStress;
    m_nTimeout = 0;
}

void CTestR3964Dlg::OnToPc()
{
    if (!UpdateData(TRUE))
        return;
    // The engine is reset before the question, so an answer that came earlier is not taken for the
    // switch confirmation.
    if (g_pProt)
        g_pProt->Reset();
    if (MessageBox("Die Umschaltung auf das PC-Protokoll wird durch den Lesezugriff auf den Fehlerdatenbaustein "
                   "mit Datenwort 100 eingeleitet.\r\rMöchten Sie wirklich das 3964R-Protokoll auf der "
                   "TVX-Zentrale beenden ?",
                   "PC-Protokoll aktivieren", MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    StartSwitch();
}

void CTestR3964Dlg::StartSwitch()
{
    // A running automatic test is stopped first, so its steps do not overwrite the switch request.
    if (m_bAuto)
        OnAuto();
    m_strWords.Empty();
    m_nDb = ERROR_DB;
    m_nDw = TO_PC_DW;
    m_nCount = 10;
    StartFetch();
    // m_bToPc is set only after StartFetch, because Transmit clears it; m_nSwitchTicks then counts
    // the wait in OnTimer.
    m_bToPc = true;
    m_nSwitchTicks = 0;
}

// ---------------------------------------------------------------------------------------------
// Telegrams

void CTestR3964Dlg::ClearTexts()
{
    // Each telegram starts with the engine reset and the three telegram and answer texts empty.
    if (g_pProt)
        g_pProt->Reset();
    m_strTelegram.Empty();
    m_strNext.Empty();
    m_strAnswer.Empty();
}

void CTestR3964Dlg::Transmit(const std::vector<BYTE>& payload, bool bNext, bool bFlag)
{
    const std::vector<BYTE> telegram = NRk512::Frame(payload);
    (bNext ? m_strNext : m_strTelegram) = Hex(telegram);
    m_bToPc = false; // an exchange started now asks something else
    // OnTimer uses this to mark the unit as speaking 3964R once the engine state reaches 1 or
    // higher.
    m_bAwaitPartner = true;
    if (g_pProt)
        g_pProt->Send3964R(telegram.data(), static_cast<int>(telegram.size()), bFlag);
    m_nTimeout = 0;
    UpdateData(FALSE);
    Invalidate();
}

void CTestR3964Dlg::StartFetch()
{
    ClearTexts();
    m_strWords.Empty(); // words of an earlier fetch are not shown as this one's
    m_nWordCounter = 0;
    m_eKind = FETCH;
    m_bFirstAnswer = true;
    // Words still to fetch after this telegram: with m_nCount 250 that is 250 -
    // WORDS_PER_TELEGRAM, and a count of at most WORDS_PER_TELEGRAM leaves 0.
    m_nRemaining = m_nCount > NRk512::WORDS_PER_TELEGRAM ? m_nCount - NRk512::WORDS_PER_TELEGRAM : 0;
    Transmit(NRk512::FetchHeader(static_cast<BYTE>(m_nDb), static_cast<BYTE>(m_nDw), static_cast<WORD>(m_nCount)),
             false, false);
}

void CTestR3964Dlg::NextFetch()
{
    ClearTexts();
    // Each follow-up covers up to WORDS_PER_TELEGRAM more words, and the remainder never drops
    // below 0.
    m_nRemaining = m_nRemaining > NRk512::WORDS_PER_TELEGRAM ? m_nRemaining - NRk512::WORDS_PER_TELEGRAM : 0;
    Transmit(NRk512::NextFetchHeader(), true, false);
}

void CTestR3964Dlg::StartSend()
{
    ClearTexts();
    m_eKind = SEND;
    m_bFirstAnswer = true;
    // The first send telegram carries at most WORDS_PER_TELEGRAM words, all set to m_nValue; with
    // m_nCount 1 it holds one word and nothing remains.
    const int nWords = std::min(m_nCount, NRk512::WORDS_PER_TELEGRAM);
    m_nWordCounter = nWords;
    m_nRemaining = m_nCount - nWords;
    Transmit(NRk512::SendTelegram(static_cast<BYTE>(m_nDb), static_cast<BYTE>(m_nDw), static_cast<WORD>(m_nCount),
                                  nWords, static_cast<WORD>(m_nValue)),
             false, true);
}

void CTestR3964Dlg::NextSend()
{
    ClearTexts();
    const int nWords = std::min(m_nRemaining, NRk512::WORDS_PER_TELEGRAM);
    // m_nWordCounter counts the words sent so far, and m_nRemaining reaches 0 after the last
    // follow-up.
    m_nWordCounter += nWords;
    m_nRemaining -= nWords;
    Transmit(NRk512::NextSendTelegram(nWords, static_cast<WORD>(m_nValue)), false, true);
}

// One step of the automatic test.
void CTestR3964Dlg::RunStep()
{
    // Step 1 fetches one word of ERROR_DB, step 2 fetches 250 words of DB 20, step 4 sends 250
    // words to DB 30, steps 3 and 5 are their follow-ups, and any other step does nothing.
    switch (m_nStep)
    {
    case 1:
        m_nDb = ERROR_DB;
        m_nDw = 0;
        m_nCount = 1;
        g_logComm.Write("PC : 3964R Fetch ERROR \n\r");
        StartFetch();
        break;
    case 2:
        m_nDb = 20;
        m_nDw = 0;
        m_nCount = 250;
        g_logComm.Write("PC : 3964R Fetch REG \n\r");
        StartFetch();
        // The step is moved to 3 at once, so when AfterExchange sees follow-ups remaining its
        // RunStep call sends case 3.
        if (m_nRemaining > 0)
            m_nStep = 3;
        break;
    case 3:
        g_logComm.Write("PC : 3964R Fetch Folge REG \n\r");
        NextFetch();
        break;
    case 4:
        m_nDb = 30;
        m_nDw = 0;
        m_nCount = 250;
        g_logComm.Write("PC : 3964R Send REG \n\r");
        StartSend();
        if (m_nRemaining > 0)
            m_nStep = 5;
        break;
    case 5:
        g_logComm.Write("PC : 3964R Send Folge REG \n\r");
        NextSend();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Timer and answers

void CTestR3964Dlg::OnTimer(UINT_PTR)
{
    // m_bInTimer stops a tick from running while a message box opened by an earlier tick is still
    // up.
    if (m_bInTimer || m_bClosed || !g_pProt)
        return;
    m_bInTimer = true;
    const int nState = g_pProt->Get3964State();
    // The partner has answered the telegram's STX (with DLE, or NAK): it speaks 3964R.
    if (m_bAwaitPartner && nState >= 1)
    {
        m_bAwaitPartner = false;
        m_bUnitR3964 = true;
    }
    // A restart is checked before any answer state, so an answer from before the restart is not
    // evaluated.
    if (g_pProt->GetRestarts() != m_nRestarts)
        UnitRestarted();
    else if (nState == 9)
        LineFault(-1, nullptr, "NAK der Zentrale", "Die Zentrale hat das Telegramm abgelehnt (NAK).");
    else if (nState == 8)
        // The block check did not match: the answer is not read.
        LineFault(1, "\n\rPC : 3964R BCC ERROR!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n\r\n\r", "BCC-Fehler",
                  "Ihre Antwort hatte eine falsche Blockprüfung (BCC).");
    else if (nState == 7)
    {
        // The state goes back to 1 before the answer is taken, so the next tick does not take the
        // same answer again.
        g_pProt->Set3964State(1);
        m_nTimeout = 0;
        OnAnswer();
    }
    else if (m_bToPc && ++m_nSwitchTicks == SWITCH_TIMEOUT_TICKS)
    {
        // Told once; an answer that comes later still ends the window or tells why not.
        m_strErrors = "keine Antwort";
        UpdateData(FALSE);
        MessageBox(NTestWnd::NotConfirmed(c_szProtocol, "Auf die Anfrage kam keine Antwort.", m_bUnitR3964),
                   c_szCaption, MB_OK | MB_ICONWARNING);
    }
    else if (m_bAuto && m_nTimeout++ > AUTO_TIMEOUT_TICKS - 1)
    {
        g_logComm.Write("\n\rPC : 3964R Timeout!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n\r\n\r");
        m_nTimeout = 0;
        CountError();
        AfterExchange(true);
    }
    m_bInTimer = false;
}

// Called with next state -1 for a NAK and 1 for a BCC error. The text shows the error only outside
// the automatic test, where CountError shows the count instead. The exchange ends as failed, so no
// follow-up is sent and a pending switch is not confirmed.
void CTestR3964Dlg::LineFault(int nNextState, const char* pszLog, const char* pszError, const char* pszWhy)
{
    if (pszLog)
        g_logComm.Write(pszLog);
    g_pProt->Set3964State(nNextState);
    g_pProt->ClearLine();
    m_nTimeout = 0;
    if (!m_bAuto)
        m_strErrors = pszError;
    CountError();
    UpdateData(FALSE);
    AfterExchange(true, pszWhy);
}

void CTestR3964Dlg::UnitRestarted()
{
    // The baseline is updated first, so the following tick does not report the same restart again.
    m_nRestarts = g_pProt->GetRestarts();
    g_pProt->ClearLine();
    const bool bSwitching = m_bToPc;
    m_bToPc = false;
    m_bAwaitPartner = false;
    // The unit no longer counts as speaking 3964R, so MayClose lets the window close without
    // offering the switch.
    m_bUnitR3964 = false;
    if (m_bAuto)
        OnAuto();
    MessageBox(NTestWnd::Restarted(c_szProtocol), c_szCaption, MB_OK | MB_ICONWARNING);
    // The unit is where the switch would have taken it.
    if (bSwitching && !m_bClosed)
        BackToPc();
}

void CTestR3964Dlg::OnAnswer()
{
    // The length is capped at LINE_BYTES, so the dump and the decoder read no further than the
    // engine's line buffer.
    const int nLen = static_cast<int>(std::min<DWORD>(g_pProt->GetLineLen(), CProt_DP::LINE_BYTES));
    const BYTE* p = g_pProt->GetLine();
    m_strAnswer.Empty();
    for (int i = 0; i < nLen; ++i)
    {
        m_strAnswer.AppendFormat("%02X ", p[i]);
        // A line break follows every 20th byte, so 45 bytes show as lines of 20, 20 and 5.
        if (i % 20 == 19)
            m_strAnswer += "\r\n";
    }
    // A fetch expects up to WORDS_PER_TELEGRAM of the words not yet shown, and a send expects
    // none; the max keeps the value at 0 or more.
    const int nWant = m_eKind == FETCH ? std::min(NRk512::WORDS_PER_TELEGRAM, m_nCount - m_nWordCounter) : 0;
    const NRk512::CAnswer a = NRk512::DecodeAnswer(p, nLen, std::max(nWant, 0));
    // The answer is dumped and decoded before the line is cleared.
    g_pProt->ClearLine();

    bool bFailed = false;
    CString strWhy;
    // The word list is emptied only on a fetch's first answer, so follow-up answers add to it.
    if (m_eKind == FETCH && m_bFirstAnswer)
        m_strWords.Empty();
    m_bFirstAnswer = false;
    if (!a.bHeader)
    {
        bFailed = true;
        strWhy = "Ihre Antwort war zu kurz.";
        if (!m_bAuto)
            m_strErrors = "Antwort zu kurz";
    }
    else if (a.byError != 0)
    {
        // The partner refused the telegram: its error number is shown, no words are read.
        bFailed = true;
        strWhy.Format("Sie hat die Anfrage mit dem Fehler %02Xh abgelehnt.", a.byError);
        m_strWords.AppendFormat("Fehler der Zentrale: %02Xh\r\n", a.byError);
        if (!m_bAuto)
            m_strErrors.Format("Partnerfehler %02Xh", a.byError);
    }
    else
    {
        if (!m_bAuto)
            m_strErrors = "keine Fehler!";
        for (WORD w : a.words)
            m_strWords.AppendFormat("%03d: %04Xh\r\n", m_nWordCounter++, w);
    }
    if (bFailed)
        CountError();
    UpdateData(FALSE);
    Invalidate();
    AfterExchange(bFailed, strWhy);
}

void CTestR3964Dlg::CountError()
{
    // Errors are counted only during the automatic test.
    if (!m_bAuto)
        return;
    ++m_nErrors;
    m_strErrors.Format("%d Fehler", m_nErrors);
    UpdateData(FALSE);
}

// What follows an answer (or its loss): the follow-up telegrams, the next step of the automatic
// test, or the end of the window after the unit confirmed the switch to the PC protocol.
void CTestR3964Dlg::AfterExchange(bool bFailed, const CString& strWhy)
{
    // While a switch is pending, the answer serves only as its confirmation: no follow-up and no
    // automatic step follow.
    if (m_bToPc)
    {
        m_bToPc = false;
        // Only the unit's own answer without an error confirms the switch.
        if (!bFailed)
        {
            m_bUnitR3964 = false;
            BackToPc();
            return;
        }
        MessageBox(NTestWnd::NotConfirmed(c_szProtocol, strWhy, m_bUnitR3964), c_szCaption, MB_OK | MB_ICONWARNING);
        return;
    }
    if (bFailed)
        m_nRemaining = 0; // the follow-ups of a refused or lost telegram would not be understood
    if (m_nRemaining > 0)
    {
        if (m_bAuto)
            RunStep();
        else if (m_eKind == FETCH)
            NextFetch();
        else
            NextSend();
        return;
    }
    if (!m_bAuto)
        return;
    // Steps run 1, 2, 3, 4, 5, 1 and so on. m_nRemaining is always 0 here, so 3 and 5 are always
    // skipped and run only through the step that RunStep sets itself, so that 2 goes to 4 and 4
    // goes to 1.
    m_nStep = m_nStep % 5 + 1;
    if ((m_nStep == 3 || m_nStep == 5) && m_nRemaining == 0)
        m_nStep = m_nStep % 5 + 1;
    RunStep();
}
