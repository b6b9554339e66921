/*
 * Holds the installed services object in a file-local pointer, which stays null until
 * SetVrknServices. GetUsers defaults to the one link IsUsed names, and GetLinkWord to empty text.
 */
#include "project/vrkn_services.h"

namespace NMldr
{

namespace
{
IVrknServices* s_pVrknServices = nullptr;
}

void SetVrknServices(IVrknServices* pServices)
{
    s_pVrknServices = pServices;
}

std::vector<CString> IVrknServices::GetUsers(const CString& strIo)
{
    CString strLink;
    if (!IsUsed(strIo, strLink))
        return {};
    return {strLink};
}

CString IVrknServices::GetLinkWord(const CString&)
{
    return CString();
}

IVrknServices* GetVrknServices()
{
    return s_pVrknServices;
}

} // namespace NMldr
