#include "framework/recfile.h"

#include "framework/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <limits>

namespace NLib
{

CRecFile::~CRecFile()
{
    Close();
}

BOOL CRecFile::Open(const CStr& strPath, WORD nRecSize)
{
    if (m_bOpen)
        return TRUE;
    m_fault = NPlat::EFileFault::eNone;
    if (nRecSize == 0)
        return FALSE;
    // The file is never created here: a missing file or a folder is refused.
    const int fd = NPlat::OpenRegularFile(NativePath(strPath), O_RDWR, 0, m_fault);
    if (fd < 0)
        return FALSE;
    if (!m_file.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle))
    {
        ::close(fd);
        m_fault = NPlat::EFileFault::eFailed;
        return FALSE;
    }
    m_nLength = m_file.size();
    if (m_nLength < 2 * static_cast<std::int64_t>(nRecSize))
    {
        if (!m_file.resize(2 * static_cast<qint64>(nRecSize)))
        {
            m_file.close();
            return FALSE;
        }
        m_nLength = m_file.size();
    }
    m_strPath = strPath;
    m_nRecSize = nRecSize;
    m_bOpen = TRUE;
    return TRUE;
}

void CRecFile::Close()
{
    if (!m_bOpen)
        return;
    m_file.close();
    m_bOpen = FALSE;
}

int CRecFile::GetCount() const
{
    if (m_nRecSize == 0)
        return 0;
    const std::int64_t count = m_nLength / m_nRecSize - 2;
    if (count < 0)
        return 0;
    return count > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(count);
}

BOOL CRecFile::CPos::Read(void* pBuf)
{
    CRecFile& f = *m_pFile;
    if (!f.m_bOpen || !f.m_file.seek(m_nPos))
        return FALSE;
    return f.m_file.read(static_cast<char*>(pBuf), f.m_nRecSize) == f.m_nRecSize;
}

BOOL CRecFile::CPos::First(void* pBuf)
{
    m_nPos = 2 * static_cast<std::int64_t>(m_pFile->m_nRecSize);
    return Read(pBuf);
}

BOOL CRecFile::CPos::Next(void* pBuf)
{
    m_nPos += m_pFile->m_nRecSize;
    return Read(pBuf);
}

BOOL CRecFile::CPos::WriteAt(const void* pBuf)
{
    CRecFile& f = *m_pFile;
    if (!f.m_bOpen || m_nPos < 2 * static_cast<std::int64_t>(f.m_nRecSize) || !f.m_file.seek(m_nPos))
        return FALSE;
    const qint64 written = f.m_file.write(static_cast<const char*>(pBuf), f.m_nRecSize);
    const bool ok = written == f.m_nRecSize && f.m_file.flush();
    f.m_nLength = f.m_file.size();
    return ok;
}

BOOL CRecFile::CPos::Append(const void* pBuf)
{
    CRecFile& f = *m_pFile;
    if (!f.m_bOpen)
        return FALSE;
    // The end as it is now: another opener of the file may have appended since it was opened.
    f.m_nLength = f.m_file.size();
    // A partial record at the end is completed first, so that the new record starts on a
    // record boundary and the records behind it stay where readers look for them.
    const std::int64_t size = f.m_nRecSize;
    m_nPos = (f.m_nLength + size - 1) / size * size;
    return WriteAt(pBuf);
}

} // namespace NLib
