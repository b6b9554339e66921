/*
 * Keeps the string table as one process-wide map from id to text, guarded by a mutex;
 * StringResPart loads a text and splits it at its first newline.
 */
#include "platform/base/strres.h"

#include <map>
#include <mutex>
#include <string>

namespace
{
std::mutex g_mutex;

std::map<UINT, std::string>& Table()
{
    static std::map<UINT, std::string> table;
    return table;
}
} // namespace

namespace NPlat
{

void SetStringRes(UINT nId, const char* text)
{
    std::lock_guard lock(g_mutex);
    // A null text is stored as empty, which a later load cannot tell from a missing id.
    Table()[nId] = text ? text : "";
}

CString LoadStringRes(UINT nId)
{
    std::lock_guard lock(g_mutex);
    const auto it = Table().find(nId);
    return it == Table().end() ? CString() : CString(it->second.c_str());
}

CString StringResPart(UINT nId, int nPart)
{
    const std::string text = LoadStringRes(nId).GetString();
    const std::size_t nl = text.find('\n');
    if (nPart == 0)
        return CString(text.substr(0, nl).c_str());
    return nl == std::string::npos ? CString() : CString(text.substr(nl + 1).c_str());
}

} // namespace NPlat
