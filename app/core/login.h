// The login of the program: who works with it (the current user), the check of a name and
// password against the user file, the first administrator account, the automatic login at the
// start, the rights and the level test. The windows it needs (the login dialog, the user
// administration, the main view) are reached through ILoginUi, which the application installs.
#pragma once

#include "app/core/usrcard.h"
#include "framework/str.h"

#include <cstdint>

namespace NUsr
{

class ILoginUi
{
  public:
    virtual ~ILoginUi() = default;
    // The login dialog with the name filled in, allowing nTries + 1 wrong attempts; TRUE with OK.
    virtual BOOL RunLoginDlg(const NLib::CStr& strProposed, int nTries) = 0;
    // The user administration, modal.
    virtual void RunUserAdmin() = 0;
    // The main view shows the user anew.
    virtual void RefreshView() = 0;
    // Runs while a password is checked against its slow hash on another thread: work of the
    // windows that shows nothing (the main window's pictures), done meanwhile.
    virtual void WhileChecking()
    {
    }
};

// The levels of CheckUserLevel: PC-protocol test, 3964R test, MODBUS test, sending the 3964R
// data-word table, sending the MODBUS register table, (unused).
enum EFuncClass
{
    FUNC_TEST_PC = 1,
    FUNC_TEST_3964R = 2,
    FUNC_TEST_MODBUS = 3,
    FUNC_SEND_DATAWORDS = 4,
    FUNC_SEND_REGISTERS = 5,
    FUNC_RESERVED = 6,
};

// The environment variable that holds the initial administrator password of the installation.
inline constexpr char kAdminPasswordVar[] = "TVX_ADMIN_PASSWORD";
// The most characters the login dialog takes for a password.
inline constexpr int kMaxPassword = 8;

class CLogin
{
  public:
    // The logged-in user; empty until the first login.
    CCard g_curUser;
    // Whether an account, by its record in the user file (CMngr::GetCardRecord) and its id, is
    // the one logged in with, whatever has been changed in it since (its name too).
    bool IsLoginAccount(std::int64_t nRecord, int nId) const
    {
        return nRecord >= 0 && nRecord == m_nUserRecord && nId != 0 && nId == g_curUser.m_nId;
    }

    void SetUi(ILoginUi* pUi)
    {
        m_pUi = pUi;
    }

    // Checks the pair against the user file (g_pUsrMngr); on success the user becomes g_curUser
    // and the registry's "Login"/"User" names him. The account "ADMIN" always holds right 3.
    // Without an account "ADMIN", "ADMIN" with the initial administrator password creates it.
    BOOL CheckLogin(const NLib::CStr& strName, const NLib::CStr& strPassword);
    // The login at start-up: automatic from settings.ini (the file given, else "settings.ini")
    // when it is switched on there, else (or when that fails) the login dialog. FALSE: nobody
    // logged in, the program ends.
    BOOL LoginAtStart(const NLib::CStr& strSettingsFile = NLib::CStr());
    // The login dialog with three tries and the name filled in.
    BOOL RunLoginDlg(const NLib::CStr& strProposed);
    // The level test (EFuncClass); a refusal shows its box.
    BOOL CheckUserLevel(int nClass);
    // Whether the current user holds the right; CheckRight shows the refusal box when not.
    BOOL HasRight(int nRight) const
    {
        return g_curUser.HasRight(nRight);
    }
    BOOL CheckRight(int nRight);

    // Commands "&Anmelden" (32822) and "&Benutzer einrichten" (32823).
    void OnLogin();
    void OnUserAdmin();
    // Whether "&Benutzer einrichten" is enabled.
    BOOL CanUserAdmin() const
    {
        return HasRight(RIGHT_USR);
    }

    // The name the next login proposes: the registry's "Login"/"User", else "ADMIN".
    static NLib::CStr ProposedName();

  private:
    // Without an account "ADMIN", an initial password too long to be typed in the login dialog
    // is refused with a box (FALSE).
    BOOL InitialPasswordFits();
    // The password's check against the card, on a thread of its own while the windows prepare.
    BOOL VerifyWhilePreparing(const CCard& card, const NLib::CStr& strPassword);

    ILoginUi* m_pUi = nullptr;
    std::int64_t m_nUserRecord = -1;
};

} // namespace NUsr

// The login of the running program.
extern NUsr::CLogin g_login;
