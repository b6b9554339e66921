/*
 * Holds the one hooks pointer that SetPropHooks installs and GetPropHooks returns.
 */
#include "project/prop_hooks.h"

namespace
{
IPropHooks* s_pHooks = nullptr;
}

void SetPropHooks(IPropHooks* pHooks)
{
    s_pHooks = pHooks;
}

IPropHooks* GetPropHooks()
{
    return s_pHooks;
}
