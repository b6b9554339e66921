/*
 * Builds a CDaoException by storing the given code, description and source in its error record.
 */
#include "platform/db/daoexception.h"

CDaoException::CDaoException(long lErrorCode, const CString& strDescription, const CString& strSource)
{
    m_errorInfo.m_lErrorCode = lErrorCode;
    m_errorInfo.m_strDescription = strDescription;
    m_errorInfo.m_strSource = strSource;
}
