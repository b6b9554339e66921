/*
 * Builds the 256-entry lookup table at compile time, each entry being one byte shifted through
 * eight rounds of the reflected polynomial, so AddByte needs only one lookup and one shift per
 * byte.
 */
#include "framework/crc16.h"

#include <array>

namespace NLib
{
namespace
{
constexpr std::array<WORD, 256> MakeTable()
{
    std::array<WORD, 256> table{};
    for (unsigned i = 0; i < 256; ++i)
    {
        unsigned r = i;
        for (int bit = 0; bit < 8; ++bit)
            r = (r & 1) ? (r >> 1) ^ 0xA001u : r >> 1;
        table[i] = static_cast<WORD>(r);
    }
    return table;
}

constexpr std::array<WORD, 256> kTable = MakeTable();
} // namespace

void CCrc16::AddByte(BYTE b)
{
    // The register's low byte XOR the input picks the entry, and the register's high byte moves
    // down to be mixed with it.
    m_wReg = static_cast<WORD>((m_wReg >> 8) ^ kTable[(m_wReg ^ b) & 0xFF]);
}

void CCrc16::AddWord(WORD w)
{
    AddByte(0);
    AddByte(static_cast<BYTE>(w & 0xFF));
}

} // namespace NLib
