// The exception of a failed database call: an error number, a German description and the
// object that raised it. Thrown by value, caught by reference.
#pragma once

#include "platform/base/cstring.h"

#include <exception>

// Error numbers, as the Jet engine numbers them.
inline constexpr long DAOERR_GENERAL = 3000;
inline constexpr long DAOERR_NO_CURRENT_RECORD = 3021;
inline constexpr long DAOERR_DUPLICATE_KEY = 3022;
inline constexpr long DAOERR_FILE_NOT_FOUND = 3024;
inline constexpr long DAOERR_READ_ONLY = 3027;
inline constexpr long DAOERR_NO_TRANSACTION = 3034;
inline constexpr long DAOERR_NOT_OPEN = 3420;
inline constexpr long DAOERR_UPDATE_WITHOUT_EDIT = 3020;
inline constexpr long DAOERR_FILE_EXISTS = 3204;
inline constexpr long DAOERR_TABLE_EXISTS = 3010;
inline constexpr long DAOERR_TABLE_NOT_FOUND = 3078;
inline constexpr long DAOERR_UNKNOWN_FIELD = 3061;
inline constexpr long DAOERR_FIELD_TOO_SMALL = 3163;
inline constexpr long DAOERR_RECORD_DELETED = 3167;
inline constexpr long DAOERR_LOCKED = 3260;
inline constexpr long DAOERR_ITEM_NOT_FOUND = 3265;
inline constexpr long DAOERR_REQUIRED = 3314;
// Also raised for a file that is no regular file, such as a FIFO, a device or a socket, and for
// one whose application id is not this program's.
inline constexpr long DAOERR_NOT_A_PROJECT = 3343;
// CDaoDatabase::Open raises this when SQLite reports the file busy or locked.
inline constexpr long DAOERR_IN_USE = 3045;
inline constexpr long DAOERR_DAMAGED = 3049;
inline constexpr long DAOERR_SYNTAX = 3075;

// Holds code, source and description together; the accessors of CDaoException hand them out
// unchanged.
struct CDaoErrorInfo
{
    long m_lErrorCode = 0;
    CString m_strSource;
    CString m_strDescription;
};

// The database, workspace and recordset raise it through NSqlite::Throw. Callers tell failures
// apart by GetErrorCode, and GetSource names the raising object, such as DAO.Recordset.
class CDaoException : public std::exception
{
  public:
    CDaoException(long lErrorCode, const CString& strDescription, const CString& strSource);

    long GetErrorCode() const
    {
        return m_errorInfo.m_lErrorCode;
    }
    const CString& GetDescription() const
    {
        return m_errorInfo.m_strDescription;
    }
    const CString& GetSource() const
    {
        return m_errorInfo.m_strSource;
    }
    // Gives the German description, so a handler that catches only std::exception still shows the
    // message. The pointer lives only as long as the exception.
    const char* what() const noexcept override
    {
        return m_errorInfo.m_strDescription.GetString();
    }

  private:
    CDaoErrorInfo m_errorInfo;
};
