/*
 * Helpers for the builders of central-unit tables: the project folder, checks before a table goes
 * into the transfer area, big-endian byte writing and text conversion. CListing gathers lines in
 * memory and writes them to its file in slices of c_nSpill bytes. Clear creates the file, Line and
 * Record append lines, and Write puts in the rest, closes the file and reports whether every write
 * succeeded.
 */
#include "editors/zntr_area.h"

#include "framework/dbmanager.h"
#include "framework/files.h"
#include "framework/logfile.h"
#include "platform/base/codec.h"
#include "platform/base/ctime.h"
#include "platform/base/msgbox.h"
#include "platform/db/dao.h"

#include <QFileInfo>

#include <algorithm>

namespace NZntrArea
{

// Gathered text beyond this goes into the file.
constexpr std::size_t c_nSpill = 64 * 1024;

// For "C:/p/Projekt.mdb": name "Projekt.mdb", dir "C:/p", named "C:/p/Projekt", which is returned
// when it is a folder. A project path without a folder gives an empty dir, so the result is
// relative.
CString ProjectFolder()
{
    if (!g_pDbManager)
        return CString();
    const NLib::CStr path = g_pDbManager->GetName();
    const NLib::CStr name = NLib::GetFileName(path);
    const NLib::CStr dir = name == path ? NLib::CStr() : NLib::GetFileDir(path);
    // The folder named like the project file (its name before the first dot) beside it.
    const std::string strName = name.ToCString().Str();
    const NLib::CStr named = NLib::JoinPath(dir, NLib::CStr(strName.substr(0, strName.find('.')).c_str()));
    // An empty name, or one starting with a dot, has no usable part before the dot, so the project
    // file's folder is used.
    if (!strName.empty() && strName.front() != '.' &&
        QFileInfo(QString::fromUtf8(named.ToCString().GetString())).isDir())
        return named.ToCString();
    return dir.ToCString();
}

bool CanTakeTable(const IZntrEdit& zntr, ETable eTable, const char* pszWhat)
{
    // A table is busy when it waits and its own transfer is running, or when any other table
    // waits. For example, table 1 waiting with no transfer running may be replaced by a new table
    // 1.
    bool bBusy = zntr.GetPending(eTable) != 0 && zntr.IsTransfer();
    for (int n = 0; n < IZntrEdit::TABLES; ++n)
        bBusy = bBusy || (n != eTable && zntr.GetPending(static_cast<ETable>(n)) != 0);
    if (!bBusy)
        return true;
    CString text;
    text.Format("Die Zentrale hat die zuletzt gesendete Tabelle noch nicht vollständig übernommen.\n\n"
                "Bitte senden Sie %s erneut, wenn deren Übertragung beendet ist.",
                pszWhat);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    return false;
}

bool FitsArea(const TTable& table, const char* pszTable)
{
    // A table of exactly c_nTableMax bytes still fits.
    if (table.size() <= c_nTableMax)
        return true;
    CString text;
    text.Format("Die Tabelle %s ist mit %zu Byte zu groß: die Zentrale nimmt höchstens %lu Byte an.\n\n"
                "Die Tabelle wurde nicht gesendet.",
                pszTable, table.size(), static_cast<unsigned long>(c_nTableMax));
    AfxMessageBox(text, MB_OK | MB_ICONERROR);
    return false;
}

void PutWord(TTable& table, DWORD nWord)
{
    // Only the low 16 bits are written, high byte first: 0x1234 gives 0x12, 0x34.
    table.push_back(static_cast<BYTE>(nWord >> 8));
    table.push_back(static_cast<BYTE>(nWord));
}

void PutLong(TTable& table, DWORD nLong)
{
    // PutLong writes the high word first: 0x01020304 gives 01 02 03 04.
    PutWord(table, nLong >> 16);
    PutWord(table, nLong);
}

std::string Cp1252Text(const CString& strText, int nMax)
{
    // The text is cut to nMax characters before the conversion.
    return NPlat::Utf8ToCp1252(strText.Left(nMax).Str());
}

CString Padded(const CString& strText, int nWidth)
{
    CString text = strText;
    // A longer text is not cut.
    for (int n = text.GetLength(); n < nWidth; ++n)
        text += ' ';
    return text;
}

CString FieldText(CDaoRecordset& rs, int nCol)
{
    COleVariant value = rs.GetFieldValue(nCol);
    // A BSTR value is moved out of the variant; any other type is turned into text.
    return value.vt == VT_BSTR ? std::move(value.bstrVal) : value.ToText();
}

void LogUser(const CString& strLine)
{
    g_logUserInfo.Write(strLine);
}

CWaitParent::CWaitParent(IMldrUplParent* pParent) : m_pParent(pParent)
{
    if (m_pParent)
        m_pParent->BeginWait();
}

CWaitParent::~CWaitParent()
{
    if (m_pParent)
        m_pParent->EndWait();
}

CListing::CListing(const char* pszPrefix, const char* pszExt) : m_strFolder(ProjectFolder())
{
    // For example, prefix "Melder_EA_Namen_" and ".txt" give "Melder_EA_Namen_" followed by
    // today's date as "%Y%m%d" and ".txt".
    m_strName = CString(pszPrefix) + CTime::GetCurrentTime().Format("%Y%m%d") + pszExt;
    m_strPath = NLib::JoinPath(m_strFolder, m_strName).ToCString();
}

bool CListing::Choose(IMldrUplParent* pParent, const char* pszDefExt, const char* pszFilter, bool bOverwritePrompt)
{
    // Without a parent the default path is kept and true means go on.
    if (!pParent)
        return true;
    const CListingFileDlg dlg{m_strFolder, m_strName, pszDefExt, pszFilter, bOverwritePrompt};
    return pParent->AskListingPath(dlg, m_strPath);
}

void CListing::Clear()
{
    // When the file cannot be created, m_bFailed makes Spill drop every later slice.
    m_file.Create(m_strPath.GetString());
    m_bFailed = !m_file.IsOpen();
    m_strText.clear();
}

void CListing::Line(const CString& strLine)
{
    CString line = strLine;
    line.Replace(U'\r', U' ');
    line.Replace(U'\n', U' ');
    m_strText += line.Str();
    m_strText += "\r\n";
    // Slices start only after whole lines, so no character is cut between writes.
    if (m_strText.size() >= c_nSpill)
        Spill();
}

void CListing::Record(const std::string& strLine)
{
    m_strText += strLine;
    m_strText += "\r\n";
    if (m_strText.size() >= c_nSpill)
        Spill();
}

// The lines gathered so far into the file; whole lines only, so no character is cut.
void CListing::Spill()
{
    // Once a write fails, the failure sticks until Write returns. The gathered text is still
    // cleared, so memory stays bounded.
    if (!m_bFailed && !(m_file.IsOpen() && m_file.Write(m_strText.c_str())))
        m_bFailed = true;
    m_strText.clear();
}

bool CListing::Write()
{
    // Write without an earlier Clear creates the file here.
    if (!m_file.IsOpen())
    {
        m_file.Create(m_strPath.GetString());
        m_bFailed = !m_file.IsOpen();
    }
    Spill();
    m_file.Close();
    const bool bDone = !m_bFailed;
    // The failure is reset, so the next Clear and Write start fresh.
    m_bFailed = false;
    return bDone;
}

} // namespace NZntrArea
