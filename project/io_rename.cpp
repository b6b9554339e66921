#include "project/io_rename.h"

#include "framework/excp.h"
#include "platform/db/daodatabase.h"
#include "platform/db/daoexception.h"
#include "platform/db/sqlite_util.h"
#include "project/mldr_mngr.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace NMldr
{

namespace
{

CString Uses(const CString& strBez, std::vector<CString> links)
{
    return CMngr::UsesText({CIoUse{strBez, std::move(links)}});
}

// Why the stored identifiers may not be emptied: the links that use them, or what else finds
// their rows by them. Every one emptied is named, so one refusal tells the user all of them.
CString EmptiedRefusal(const std::vector<CString>& emptied)
{
    IVrknServices* pLinks = GetVrknServices();
    std::vector<CIoUse> used;
    CString strUnused;
    std::size_t nUnused = 0;
    for (const CString& strOld : emptied)
    {
        if (std::vector<CString> users = pLinks ? pLinks->GetUsers(strOld) : std::vector<CString>(); !users.empty())
            used.push_back(CIoUse{strOld, std::move(users)});
        else
        {
            if (nUnused++ > 0)
                strUnused += ", ";
            strUnused += "\"" + strOld + "\"";
        }
    }
    CString text;
    if (!used.empty())
        text = CString(used.size() == 1 ? "Die Kennung kann nicht geleert werden, solange sie benutzt wird:"
                                        : "Die Kennungen können nicht geleert werden, solange sie benutzt werden:") +
               "\r\n\n" + CMngr::UsesText(used) + "\r\n\nBitte zuerst aus der Verknüpfung entfernen.";
    if (nUnused > 0)
    {
        if (!text.IsEmpty())
            text += "\r\n\n";
        text += nUnused == 1 ? "Die Kennung " + strUnused +
                                   " kann nicht geleert werden: BACnet-Objekte und Wartungspositionen finden ihren "
                                   "Ein-/Ausgang über sie."
                             : "Die Kennungen " + strUnused +
                                   " können nicht geleert werden: BACnet-Objekte und Wartungspositionen finden ihre "
                                   "Ein-/Ausgänge über sie.";
    }
    return text;
}

// The column's text trimmed of what IoName trims: blank, tab, line feed, vertical tab, form
// feed, carriage return, no-break space.
std::string TrimmedSql(const char* pszColumn)
{
    return std::string("trim(") + pszColumn + ", char(32, 9, 10, 11, 12, 13, 160))";
}

} // namespace

CString IoName(const CString& strText)
{
    // Most texts begin and end with a printable ASCII character: nothing to trim.
    const std::string& text = strText.Str();
    const auto printable = [](char ch) { return ch > ' ' && ch < '\x7F'; };
    if (text.empty() || (printable(text.front()) && printable(text.back())))
        return strText;
    // A no-break space (from a cell copied from a web page) is such a blank: kept, the
    // identifier would look like the one without it and be another.
    CString strName = strText;
    return strName.Trim(" \t\r\n\v\f\u00A0");
}

std::size_t FindControlChar(std::string_view text)
{
    const auto it = std::find_if(text.begin(), text.end(), [](char ch) {
        const auto b = static_cast<unsigned char>(ch);
        return b < 0x20 || b == 0x7F;
    });
    return it == text.end() ? std::string_view::npos : static_cast<std::size_t>(it - text.begin());
}

CString IoVisibleText(const CString& strText, bool bNbsp)
{
    const std::string& text = strText.Str();
    if (FindControlChar(text) == std::string::npos && (!bNbsp || text.find("\u00A0") == std::string::npos))
        return strText;
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const auto b = static_cast<unsigned char>(text[i]);
        if (bNbsp && text.compare(i, 2, "\u00A0") == 0)
        {
            out += "[NBSP]";
            ++i;
        }
        else if (b == '\r')
            out += "[CR]";
        else if (b == '\n')
            out += "[LF]";
        else if (b == '\t')
            out += "[Tab]";
        else if (b < 0x20 || b == 0x7F)
        {
            char sz[8];
            std::snprintf(sz, sizeof sz, "[0x%02X]", b);
            out += sz;
        }
        else
            out += text[i];
    }
    return CString(std::move(out));
}

std::string IoNameClashSql(const char* pszColumn)
{
    return TrimmedSql(pszColumn) + " = ? COLLATE " + dbCollateNoCase;
}

std::string IoNameClashKey(const CString& strText)
{
    return NSqlite::FoldNoCase(IoName(strText).Str());
}

namespace
{

// The names of the BACnet objects the program makes itself beside the inputs, outputs and
// markers: the notification classes and the system flags.
const char* const c_bacnetNames[] = {
    "fire_and_smoke_exhaust_flaps",
    "QMB_PELZAN_field_bus_modules",
    "QMB_Kabo_field_bus_modules",
    "internal flags",
    "general purpose events_1",
    "general purpose events_2",
    "general purpose events_3",
    "general purpose events_4",
    "general purpose events_5",
    "general purpose events_6",
    "SYSTEM_ERROR",
    "RINGBUS_ERROR",
    "EXTERNAL flag",
    "CLEAR_ALL_EXTERNAL_Flags",
    "MAINTENANCE flag",
};

} // namespace

CString IoNameRefusal(const CString& strName)
{
    // An object of the unit named so already: the building-management system would find two
    // objects of one name.
    const std::string strKey = IoNameClashKey(strName);
    for (const char* pszName : c_bacnetNames)
        if (!strKey.empty() && strKey == IoNameClashKey(pszName))
        {
            CString text;
            text.Format("Die Kennung \"%s\" kann nicht vergeben werden: so heißt ein BACnet-Objekt der Zentrale (%s).",
                        strName.GetString(), pszName);
            return text;
        }
    IVrknServices* pLinks = GetVrknServices();
    const CString strWord = pLinks && !strName.IsEmpty() ? pLinks->GetLinkWord(strName) : CString();
    if (strWord.IsEmpty())
        return CString();
    CString text;
    text.Format("Die Kennung \"%s\" kann nicht vergeben werden: %s ist ein Schlüsselwort der Verknüpfungen.",
                strName.GetString(), strWord.GetString());
    return text;
}

void RenameIos(const TIoRenames& renames)
{
    TIoRenames filtered;
    // The new identifiers, each with the first rename that gives it.
    NSqlite::CFirstNoCase taken(renames.size(),
                                [&renames](std::size_t i) -> std::string_view { return renames[i].second.Str(); });
    std::vector<CString> emptied;
    for (const auto& [strOld, strNew] : renames)
        if (strNew.IsEmpty() && !strOld.IsEmpty())
            emptied.push_back(strOld);
    if (!emptied.empty())
        throw NLib::CExcp(EmptiedRefusal(emptied));
    bool bUnchanged = false;
    for (std::size_t i = 0; i < renames.size(); ++i)
    {
        const auto& [strOld, strNew] = renames[i];
        if (strOld == strNew)
        {
            bUnchanged = true;
            continue;
        }
        if (const CString strRefusal = IoNameRefusal(strNew); !strRefusal.IsEmpty())
            throw NLib::CExcp(strRefusal);
        if (!strNew.IsEmpty() && taken.Add(strNew.Str(), i) != i)
        {
            CString text;
            text.Format("Die Kennung \"%s\" wäre doppelt vergeben.", strNew.GetString());
            throw NLib::CExcp(text);
        }
    }
    // The changes without the renames to the same identifier (copied only when there are any).
    if (bUnchanged)
        std::copy_if(renames.begin(), renames.end(), std::back_inserter(filtered),
                     [](const auto& rename) { return rename.first != rename.second; });
    const TIoRenames& changes = bUnchanged ? filtered : renames;
    IVrknServices* pLinks = GetVrknServices();
    if (!pLinks || changes.empty())
        return;
    CString strJoined;
    try
    {
        strJoined = pLinks->RenameIos(changes);
    }
    catch (const CDaoException& e)
    {
        throw CDbRefusedExcp("Die Kennungen konnten in den Verknüpfungen nicht umbenannt werden", e.GetDescription());
    }
    if (!strJoined.IsEmpty())
        throw NLib::CExcp("Die Kennung \"" + strJoined +
                          "\" kann nicht vergeben werden: Verknüpfungen nennen sie schon, ohne dass ein Ein-/Ausgang "
                          "oder Merker so heißt:\r\n\n" +
                          Uses(strJoined, pLinks->GetUsers(strJoined)) +
                          "\r\n\nSie würden sonst den umbenannten Ein-/Ausgang lesen oder schalten.");
}

} // namespace NMldr
