/*
 * Carries out the login and the rights checks. CheckLogin looks the name up through g_pUsrMngr and
 * checks the password on a second thread while ILoginUi::WhileChecking runs. Without such an
 * account, the name ADMIN with the installation's initial password from an environment variable
 * creates the first administrator card. A successful login sets g_curUser and m_nUserRecord and
 * writes the profile's Login/User value, which ProposedName reads for the next login. LoginAtStart
 * first refuses an initial password too long to type, then tries the automatic login from the
 * settings file, then the dialog.
 */
#include "app/core/login.h"

#include "app/core/settingsfile.h"
#include "app/core/usrmngr.h"
#include "framework/logfile.h"
#include "platform/base/msgbox.h"
#include "platform/base/profile.h"

#include <cstdlib>
#include <cstring>
#include <future>
#include <system_error>

// The single login object of the program; login.h declares it extern for the other files.
NUsr::CLogin g_login;

namespace NUsr
{
namespace
{
const char kAdmin[] = "ADMIN";
const char kNoRight[] = "Sie haben keine Berechtigung für diese Funktion !";

// Compares in a time that does not depend on where the texts differ.
bool SameSecret(const char* a, const char* b)
{
    const std::size_t na = std::strlen(a);
    const std::size_t nb = std::strlen(b);
    // Texts of different lengths start with diff set to 1. The loop runs over the longer length
    // and pads the shorter text with 0, so "ab" against "abc" still compares three positions and
    // ends unequal.
    unsigned char diff = na == nb ? 0 : 1;
    for (std::size_t i = 0; i < std::max(na, nb); ++i)
        diff |= static_cast<unsigned char>((i < na ? a[i] : 0) ^ (i < nb ? b[i] : 0));
    return diff == 0;
}

// The initial administrator password of the installation; empty when none is set.
NLib::CStr InitialAdminPassword()
{
    // An unset variable becomes the empty text, so callers only need IsEmpty to see that no
    // initial password exists.
    const char* value = std::getenv(kAdminPasswordVar);
    return NLib::CStr(value ? value : "");
}
} // namespace

NLib::CStr CLogin::ProposedName()
{
    return NLib::CStr(NPlat::GetProfileString("Login", "User", kAdmin));
}

BOOL CLogin::CheckLogin(const NLib::CStr& strName, const NLib::CStr& strPassword)
{
    // No password reaches a log.
    NLib::CStr line;
    // The dashes around the name make leading or trailing blanks visible in the log.
    line.Format("Anmeldung des Users : -%s-", static_cast<const char*>(strName));
    g_logUserInfo.Write(line);
    // Without a user manager no login succeeds, not even with the initial administrator password.
    if (!g_pUsrMngr)
        return FALSE;

    // The card and its record number are read while the card is open, and the card is closed
    // before the slow password check.
    if (g_pUsrMngr->FindByName(strName))
    {
        CCard card;
        g_pUsrMngr->GetCard(card);
        const std::int64_t nRecord = g_pUsrMngr->GetCardRecord();
        g_pUsrMngr->OnCloseCard();
        // Only the user manager checks a password, against the stored hash.
        if (!VerifyWhilePreparing(card, strPassword))
            return FALSE;
        // The right is added to the local copy only, so ADMIN holds it after each login whatever
        // its stored card contains.
        if (strName == kAdmin)
            card.AddRight(RIGHT_USR);
        g_curUser = card;
        m_nUserRecord = nRecord;
        NPlat::WriteProfileString("Login", "User", strName);
        return TRUE;
    }

    // The first administrator account, only with the installation's initial password.
    const NLib::CStr initial = InitialAdminPassword();
    // This is reached only when no account of that name exists. All three conditions must hold:
    // the exact name ADMIN, a non-empty initial password, and an exact match with it.
    if (strName != kAdmin || initial.IsEmpty() || !SameSecret(strPassword, initial))
        return FALSE;
    CCard admin;
    admin.m_strName = kAdmin;
    admin.m_strPassword = strPassword;
    admin.m_strFullName = "Administrator, alle Rechte";
    admin.m_nLevel = 1;
    for (const int right : {RIGHT_WRTN, RIGHT_INBT, RIGHT_USR, RIGHT_SIM})
        admin.AddRight(right);
    g_pUsrMngr->OnCloseCard();
    if (!g_pUsrMngr->OnMakeCard(admin))
        return FALSE;
    // The new card is read back, so g_curUser and m_nUserRecord hold what the user file stored,
    // including the id the manager assigned.
    g_pUsrMngr->GetCard(g_curUser);
    m_nUserRecord = g_pUsrMngr->GetCardRecord();
    g_pUsrMngr->OnCloseCard();
    NPlat::WriteProfileString("Login", "User", kAdmin);
    return TRUE;
}

BOOL CLogin::InitialPasswordFits()
{
    const NLib::CStr initial = InitialAdminPassword();
    // With kMaxPassword 8, a password of 8 characters returns TRUE here and one of 9 goes on to
    // the account check.
    if (initial.GetLength() <= kMaxPassword || !g_pUsrMngr)
        return TRUE;
    // Only the first account takes it.
    if (g_pUsrMngr->FindByName(kAdmin))
    {
        g_pUsrMngr->OnCloseCard();
        return TRUE;
    }
    NLib::CStr text;
    text.Format("Das Anfangskennwort des Benutzers ADMIN (%s) ist länger als %d Zeichen und kann bei der "
                "Anmeldung nicht eingegeben werden.\n\nBitte legen Sie ein Anfangskennwort mit höchstens %d Zeichen "
                "fest. Das Programm wird beendet.",
                kAdminPasswordVar, kMaxPassword, kMaxPassword);
    g_logUserInfo.Write("Anfangskennwort des Benutzers ADMIN zu lang, Programmende.");
    NPlat::MessageBox(nullptr, static_cast<const char*>(text), "Fehler", MB_OK | MB_ICONSTOP);
    // FALSE makes LoginAtStart return FALSE before any login is tried.
    return FALSE;
}

BOOL CLogin::VerifyWhilePreparing(const CCard& card, const NLib::CStr& strPassword)
{
    // The slow hash takes tens of milliseconds: the windows use them.
    std::future<BOOL> verified;
    try
    {
        // std::async with launch::async throws std::system_error when no thread can be started;
        // the future then stays invalid.
        verified =
            std::async(std::launch::async, [&card, &strPassword] { return CMngr::VerifyPassword(card, strPassword); });
    }
    catch (const std::system_error&)
    {
        // No thread to be had: checked here after the windows' work.
    }
    if (m_pUi)
        m_pUi->WhileChecking();
    // get() waits for the thread, so the references to card and strPassword captured by the lambda
    // stay valid until the check ends.
    return verified.valid() ? verified.get() : CMngr::VerifyPassword(card, strPassword);
}

BOOL CLogin::LoginAtStart(const NLib::CStr& strSettingsFile)
{
    if (!InitialPasswordFits())
        return FALSE;
    NLib::CStr proposed = ProposedName();
    // When the file cannot be loaded or automatic login is off, the dialog proposes the name from
    // the registry.
    if (g_settings.Load(strSettingsFile) && g_settings.m_bAutoLogin)
    {
        proposed = g_settings.m_strUser;
        NLib::CStr line;
        line.Format("AUTO-Login des Benutzers: %s...", static_cast<const char*>(proposed));
        g_logUserInfo.Write(line);
        if (CheckLogin(proposed, NLib::CStr(g_settings.m_strPassword)))
            return TRUE;
        // After this box the dialog still follows, with the settings' user name proposed.
        AfxMessageBox("Automatic Login\n\nDas Passwort oder der Benutzername sind falsch !\nBitte überprüfen Sie die "
                      "Konfigurationsdatei.\nDas Programm kann nicht gestartet werden.");
        // Off for this run only; settings.ini stays as it is.
        g_settings.m_bAutoLogin = false;
    }
    return RunLoginDlg(proposed);
}

BOOL CLogin::RunLoginDlg(const NLib::CStr& strProposed)
{
    return m_pUi ? m_pUi->RunLoginDlg(strProposed, 3) : FALSE;
}

BOOL CLogin::CheckUserLevel(int nClass)
{
    // Example: level 1 passes every class; level 3 passes both tests, 3964R and MODBUS, but not
    // the sending classes; levels 2 and 4 pass only the PC test. Level 0, a level above 4 and any
    // unknown class are refused.
    const int level = g_curUser.m_nLevel;
    bool allowed = false;
    switch (nClass)
    {
    case FUNC_TEST_PC:
        allowed = level >= 1 && level <= 4;
        break;
    case FUNC_TEST_3964R:
    case FUNC_TEST_MODBUS:
        allowed = level == 1 || level == 3;
        break;
    case FUNC_SEND_DATAWORDS:
    case FUNC_SEND_REGISTERS:
    case FUNC_RESERVED:
        allowed = level == 1;
        break;
    default:
        break;
    }
    if (!allowed)
        AfxMessageBox(kNoRight, MB_OK);
    return allowed ? TRUE : FALSE;
}

BOOL CLogin::CheckRight(int nRight)
{
    // HasRight tests without a box, for enabling menu items; this method is for commands and shows
    // the refusal box.
    if (HasRight(nRight))
        return TRUE;
    AfxMessageBox(kNoRight, MB_OK);
    return FALSE;
}

void CLogin::OnLogin()
{
    // The result is ignored. CheckLogin changes g_curUser only on success, so a cancelled dialog
    // keeps the previous user, and the view is refreshed either way.
    RunLoginDlg(ProposedName());
    if (m_pUi)
        m_pUi->RefreshView();
}

void CLogin::OnUserAdmin()
{
    // The right is tested here too, not only by the menu.
    if (!CheckRight(RIGHT_USR) || !m_pUi)
        return;
    m_pUi->RunUserAdmin();
}

} // namespace NUsr
