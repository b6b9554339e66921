/*
 * Builds the German texts that the protocol test windows show about which protocol the central
 * unit speaks, each with the window's protocol name worked in. NotConfirmed and Restarted only
 * build strings. AskSwitchBack alone shows a box, and when the answer is IDNO it writes the user
 * log.
 */
#include "link/ui/test_switch_back.h"

#include "framework/logfile.h"
#include "platform/base/msgbox.h"
#include "platform/ui/winapp.h"
#include "platform/ui/wnd.h"

namespace NTestWnd
{

CString NotConfirmed(const char* pszProtocol, const CString& strWhy, bool bUnitAnswered)
{
    CString s = "Die Zentrale hat die Umschaltung auf das PC-Protokoll nicht bestätigt !\n\n";
    if (!strWhy.IsEmpty())
        s += strWhy + "\n\n";
    // The sentence about the unit's last answer is added only when it answered in this window; the
    // closing sentence that the window stays open is always added.
    if (bUnitAnswered)
        s.AppendFormat("Sie hat zuletzt im %s geantwortet. ", pszProtocol);
    s.AppendFormat("Das Fenster bleibt geöffnet und spricht weiter das %s.", pszProtocol);
    return s;
}

CString Restarted(const char* pszProtocol)
{
    CString s;
    s.Format("Die Zentrale ist neu gestartet und spricht wieder das PC-Protokoll; das %s gilt für sie nicht mehr.",
             pszProtocol);
    return s;
}

int AskSwitchBack(CWnd* pWnd, const char* pszProtocol)
{
    CString s;
    s.Format("Die Zentrale hat im %s geantwortet und die Rückkehr zum PC-Protokoll nicht bestätigt. Dem Programm "
             "antwortet sie erst wieder, wenn sie umgeschaltet ist: mit \"Umschaltung auf PC-Protokoll\" in diesem "
             "Fenster oder durch einen Neustart der Zentrale.\n\n"
             "Soll sie jetzt auf das PC-Protokoll umgeschaltet werden ?\n\n"
             "Nein: das Fenster schließt, die Zentrale bleibt im %s.",
             pszProtocol, pszProtocol);
    // The system asks the program to end: no window asks now; the unit stays as it is.
    const CWinApp* pApp = AfxGetApp();
    // With no application object, the box is always shown.
    const int nAnswer = pApp && pApp->IsEndRequested()
                            ? IDNO
                            : pWnd->MessageBox(s, "PC-Protokoll aktivieren", MB_YESNOCANCEL | MB_ICONWARNING);
    // IDNO writes the user log whether the user chose it or the end request forced it. IDYES and
    // IDCANCEL go back to the caller without a log line.
    if (nAnswer == IDNO)
    {
        CString strLog;
        strLog.Format("Protokolltest beendet: die Zentrale bleibt im %s und antwortet dem Programm erst nach der "
                      "Umschaltung auf das PC-Protokoll oder einem Neustart.",
                      pszProtocol);
        g_logUserInfo.Write(strLog);
    }
    return nAnswer;
}

} // namespace NTestWnd
