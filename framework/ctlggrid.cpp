#include "framework/ctlggrid.h"

#include <atomic>

namespace NMr
{

namespace
{
std::atomic<ICtlgGrid*> g_pCtlgGrid{nullptr};
}

ICtlgGrid* SetCtlgGrid(ICtlgGrid* pAccess)
{
    return g_pCtlgGrid.exchange(pAccess);
}

ICtlgGrid* GetCtlgGrid()
{
    return g_pCtlgGrid.load();
}

} // namespace NMr
