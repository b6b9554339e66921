// Checks of the BACnet/IP addresses of the central unit before they are stored.
#pragma once

#include "platform/base/wintypes.h"

namespace NPropIp
{

// A subnet mask: ones from the top, then zeros, with room for at least two hosts.
bool IsNetMask(DWORD nMask);

struct CRefusal
{
    int nField = -1;               // 0 address, 1 mask, 2 gateway
    const char* pszText = nullptr; // null: the addresses are right
};

// The address must be one host's (not 0.x, 127.x, multicast or above, not the net's first or
// last address), the mask a subnet mask, the gateway a host in the address's net.
CRefusal Check(DWORD nAddress, DWORD nMask, DWORD nGateway);

} // namespace NPropIp
