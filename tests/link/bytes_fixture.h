// Bytes for the line tests: a byte list written as numbers, and the MODBUS CRC-16 appended to a
// request or reply, computed here the long way (bit by bit), so that the tests do not check the
// program's table-driven CRC against itself.
#pragma once

#include "platform/base/wintypes.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace NTest
{

inline std::vector<BYTE> Bytes(std::initializer_list<int> values)
{
    std::vector<BYTE> b;
    for (int x : values)
        b.push_back(static_cast<BYTE>(x));
    return b;
}

// The bytes (std::string or std::vector<BYTE>) with the CRC, low byte first.
template <class TBytes> TBytes WithModbusCrc(TBytes bytes)
{
    unsigned crc = 0xFFFF;
    for (const auto x : bytes)
    {
        crc ^= static_cast<unsigned char>(x);
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    bytes.push_back(static_cast<typename TBytes::value_type>(crc & 0xFF));
    bytes.push_back(static_cast<typename TBytes::value_type>(crc >> 8));
    return bytes;
}

} // namespace NTest
