// A file of fixed-size records behind two header records, walked with a cursor.
#pragma once

#include "framework/str.h"
#include "platform/base/fileopen.h"
#include "platform/base/wintypes.h"

#include <QFile>

#include <cstdint>

namespace NLib
{

class CRecFile
{
  public:
    // A byte position in one record file. Every operation moves one whole record.
    class CPos
    {
      public:
        explicit CPos(CRecFile& file) : m_pFile(&file)
        {
        }

        // The first record after the headers; true when a whole record was read.
        BOOL First(void* pBuf);
        // The record after the cursor; true when a whole record was read.
        BOOL Next(void* pBuf);
        // Writes one record at the cursor.
        BOOL WriteAt(const void* pBuf);
        // Adds one record at the end of the file and puts the cursor on it.
        BOOL Append(const void* pBuf);

        std::int64_t GetPos() const
        {
            return m_nPos;
        }

      private:
        BOOL Read(void* pBuf);

        std::int64_t m_nPos = 0;
        CRecFile* m_pFile;
    };

    CRecFile() = default;
    ~CRecFile();
    CRecFile(const CRecFile&) = delete;
    CRecFile& operator=(const CRecFile&) = delete;

    // Opens an existing file for reading and writing; never creates one. Only a regular file is
    // opened (NPlat::OpenRegularFile; GetFault tells why another is not). A file shorter than the
    // two header records is extended to them.
    BOOL Open(const CStr& strPath, WORD nRecSize);
    void Close();
    BOOL IsOpen() const
    {
        return m_bOpen;
    }
    // Number of records after the two headers (a partial record at the end does not count).
    int GetCount() const;
    // Why the last Open failed; eNone after one that succeeded.
    NPlat::EFileFault GetFault() const
    {
        return m_fault;
    }

  private:
    CStr m_strPath;
    BOOL m_bOpen = FALSE;
    QFile m_file;
    std::int64_t m_nLength = 0;
    WORD m_nRecSize = 0;
    NPlat::EFileFault m_fault = NPlat::EFileFault::eNone;
};

} // namespace NLib
