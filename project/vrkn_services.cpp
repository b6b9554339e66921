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

int IVrknServices::RenameIos(const std::vector<std::pair<CString, CString>>& renames)
{
    std::vector<CString> between;
    for (std::size_t i = 0; i < renames.size(); ++i)
    {
        CString strBetween;
        strBetween.Format("\x01%zu", i);
        between.push_back(strBetween);
        if (RenameIo(renames[i].first, strBetween) != 1)
            return 0;
    }
    for (std::size_t i = 0; i < renames.size(); ++i)
        if (RenameIo(between[i], renames[i].second) != 1)
            return 0;
    return 1;
}

IVrknServices* GetVrknServices()
{
    return s_pVrknServices;
}

} // namespace NMldr
