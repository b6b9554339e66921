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

IVrknServices* GetVrknServices()
{
    return s_pVrknServices;
}

} // namespace NMldr
