/*
 * Checks the BACnet/IP address, mask and gateway in a fixed order and returns the first field that
 * fails with its message, or an empty refusal.
 */
#include "project/prop_ipcheck.h"

namespace NPropIp
{

namespace
{

bool IsUnicast(DWORD nAddress)
{
    // For 0xC0A8001E the first octet is 192, which is accepted; 0, 127 and 224 or above are
    // refused.
    const DWORD nFirst = nAddress >> 24;
    return nFirst != 0 && nFirst != 127 && nFirst < 224;
}

bool IsHost(DWORD nAddress, DWORD nMask)
{
    // With mask 0xFFFFFF00, the host part of 0xC0A8001E is 0x1E, which is neither 0 nor 0xFF.
    const DWORD nHost = nAddress & ~nMask;
    return IsUnicast(nAddress) && nHost != 0 && nHost != ~nMask;
}

} // namespace

bool IsNetMask(DWORD nMask)
{
    const DWORD nInv = ~nMask;
    // The inverse must have the form 2^k - 1: 0xFF & 0x100 is 0. Requiring at least 3 rejects
    // 0xFFFFFFFE and 0xFFFFFFFF, which leave fewer than two host addresses.
    return nMask != 0 && (nInv & (nInv + 1)) == 0 && nInv >= 3;
}

CRefusal Check(DWORD nAddress, DWORD nMask, DWORD nGateway)
{
    if (!IsUnicast(nAddress))
        return {0, "Die IP Adresse ist ungültig."};
    if (!IsNetMask(nMask))
        return {1, "Die Subnet Maske ist ungültig."};
    if (!IsHost(nAddress, nMask))
        return {0, "Die IP Adresse ist ungültig."};
    // The gateway must also differ from the unit's own address.
    if (!IsHost(nGateway, nMask) || nGateway == nAddress)
        return {2, "Das IP Standardgateway ist ungültig."};
    if ((nGateway & nMask) != (nAddress & nMask))
        return {2, "Das IP Standardgateway liegt nicht im Netz der IP Adresse."};
    return {};
}

} // namespace NPropIp
