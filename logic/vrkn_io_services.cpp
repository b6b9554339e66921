#include "logic/vrkn_io_services.h"

#include "logic/vrkn_mngr.h"

namespace
{

template <class F> auto OnLinkManager(F fn)
{
    if (g_pVrknMngr)
        return fn(*g_pVrknMngr);
    CVrknMngr mngr;
    return fn(mngr);
}

} // namespace

BOOL CVrknIoServices::IsUsed(const CString& strIo, CString& strLinkName)
{
    return OnLinkManager([&](CVrknMngr& mngr) { return mngr.IsUsed(strIo, strLinkName); });
}

std::vector<CString> CVrknIoServices::GetUsers(const CString& strIo)
{
    return OnLinkManager([&](CVrknMngr& mngr) { return mngr.GetUsers(strIo); });
}

int CVrknIoServices::RenameIo(const CString& strOld, const CString& strNew)
{
    return OnLinkManager([&](CVrknMngr& mngr) { return mngr.RenameIo(strOld, strNew); });
}

int CVrknIoServices::RenameIos(const std::vector<std::pair<CString, CString>>& renames)
{
    return OnLinkManager([&](CVrknMngr& mngr) { return mngr.RenameIos(renames); });
}
