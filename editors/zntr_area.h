// What the builders of tables for the central unit share: the table area at the start of the
// central-unit manager's transfer buffer, the byte forms of the tables, and the dated listing
// of a table.
#pragma once

#include "editors/zntr_tables.h"
#include "framework/files.h"
#include "link/zntr_edit_hooks.h"
#include "platform/base/cstring.h"
#include "platform/base/wintypes.h"

#include <string>
#include <vector>

class CDaoRecordset;

namespace NZntrArea
{

// A table's bytes, built apart before they go into the transfer buffer.
using TTable = std::vector<BYTE>;
// A table of the area.
using ETable = IZntrEdit::ETable;

// The most bytes a table may take: the upload writes its CRC into the 2 bytes behind it.
inline constexpr DWORD c_nTableMax = IZntrEdit::AREA_BYTES - 2;

// Whether a table may go into the buffer now. While another table waits there for its upload,
// or this table's own upload reads it, a new one would change the bytes being sent: false,
// with a box that names pszWhat ("die E/A-Kennungen").
bool CanTakeTable(const IZntrEdit& zntr, ETable eTable, const char* pszWhat);
// Whether the table fits the area; false, with a box naming pszTable ("der E/A-Kennungen") and
// the limit, when it does not.
bool FitsArea(const TTable& table, const char* pszTable);

// Big-endian words.
void PutWord(TTable& table, DWORD nWord);
void PutLong(TTable& table, DWORD nLong);
// The first nMax characters of the text in code page 1252, one byte each.
std::string Cp1252Text(const CString& strText, int nMax);
// The text filled with blanks to nWidth characters (printf's "%-*s" counts bytes).
CString Padded(const CString& strText, int nWidth);

// The folder named like the open project file beside it ("Projekt" for "Projekt.mdb") when it
// exists, else the folder of the project file; empty (the working directory) without a project.
CString ProjectFolder();

// The text of a field of the current row, taken over from the value read.
CString FieldText(CDaoRecordset& rs, int nCol);

// One line in the "UserInfo" log.
void LogUser(const CString& strLine);

// While it lives the parent (when there is one) shows the wait cursor.
class CWaitParent
{
  public:
    explicit CWaitParent(IMldrUplParent* pParent);
    ~CWaitParent();
    CWaitParent(const CWaitParent&) = delete;
    CWaitParent& operator=(const CWaitParent&) = delete;

  private:
    IMldrUplParent* m_pParent;
};

// The dated listing of a table: a code page 1252 text file, lines ended by CR LF, named after
// the table and today's date, by default in the folder of the project file. A file that cannot
// be written (its folder missing) is left out without a word.
class CListing
{
  public:
    // pszPrefix: "Melder_EA_Namen_"; the name is the prefix, the date as "%Y%m%d" and the
    // extension.
    explicit CListing(const char* pszPrefix, const char* pszExt = ".txt");
    // The module editor chooses the path in its save-file dialog (false: cancelled); without
    // a parent the default path stays.
    bool Choose(IMldrUplParent* pParent, const char* pszDefExt, const char* pszFilter, bool bOverwritePrompt);
    // Creates the file empty.
    void Clear();
    // Lines go into the file created by Clear a slice at a time; Write puts the rest in and
    // closes it. Line turns CR and LF inside the text into blanks; Record keeps them (a field
    // in double quotes may hold a line end).
    void Line(const CString& strLine);
    void Record(const std::string& strLine);
    // False when the file could not be written whole (GetFault tells why). A path that is no
    // regular file (a FIFO, a device) is not opened.
    bool Write();
    NPlat::EFileFault GetFault() const
    {
        return m_file.GetFault();
    }
    const CString& GetPath() const
    {
        return m_strPath;
    }
    void SetPath(const CString& strPath)
    {
        m_strPath = strPath;
    }

  private:
    CString m_strName;
    CString m_strFolder;
    CString m_strPath;
    std::string m_strText;
    NLib::CWinFile m_file;
    bool m_bFailed = false;

    void Spill();
};

} // namespace NZntrArea
