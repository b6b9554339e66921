/*
 * Holds the one installed central-unit interface, which stays null until it is set.
 */
#include "project/mldr_zntr.h"

namespace NMldr
{

namespace
{
IZntrTables* s_pTables = nullptr;
}

void SetZntrTables(IZntrTables* pTables)
{
    s_pTables = pTables;
}

IZntrTables* GetZntrTables()
{
    return s_pTables;
}

} // namespace NMldr
