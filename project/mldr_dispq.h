// The channel assignments of the display modules (DISPQ): each of a display's 16 channels shows
// one input or output of another module. Stored in "DISPQ_Zuordnung", one row per display and
// channel; held in memory by the module manager as 50 rows.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/wintypes.h"

#include <array>
#include <vector>

namespace NMldr
{

// A channel word: bits 0 to 9 the bus position of the assigned module, bits 10 to 14 its I/O
// number, bit 15 active; 0 for a free channel.
inline constexpr DWORD c_nDispqBusMask = 0x3FF;
inline constexpr int c_nDispqIoShift = 10;
inline constexpr DWORD c_nDispqIoMask = 0x1F;
inline constexpr DWORD c_nDispqActive = 0x8000;
// The highest I/O number a channel word can hold.
inline constexpr int c_nDispqMaxIo = 31;

constexpr DWORD DispqWord(int nBus, int nIo, bool bActive)
{
    return (static_cast<DWORD>(nBus) & c_nDispqBusMask) |
           ((static_cast<DWORD>(nIo) & c_nDispqIoMask) << c_nDispqIoShift) | (bActive ? c_nDispqActive : 0);
}
constexpr int DispqBus(DWORD nWord)
{
    return static_cast<int>(nWord & c_nDispqBusMask);
}
constexpr int DispqIo(DWORD nWord)
{
    return static_cast<int>((nWord >> c_nDispqIoShift) & c_nDispqIoMask);
}
constexpr bool DispqActive(DWORD nWord)
{
    return (nWord & c_nDispqActive) != 0;
}

// One display module's row of the table.
class CDispqRow
{
  public:
    static constexpr int c_nChannels = 16;

    void Clear();
    // A row that holds a display module (its bus position is not 0).
    bool IsUsed() const
    {
        return m_nBus != 0;
    }

    std::array<DWORD, c_nChannels> m_nChannel{};   // channel words, channel 1 first
    int m_nBus = 0;                                // bus position of the display module; 0: free row
    int m_nSnr = 0;                                // serial number of the display module
    std::array<int, c_nChannels> m_nMldrSnr{};     // serial number of each channel's module
    std::array<CString, c_nChannels> m_strMldrTyp; // type name of each channel's module
};

// The I/O numbers a channel can show of a module of this type, as "DISPQ_Zuordnung" keeps them:
// Tirl and Rusk 1 (its end switches E1, E2), Tirlo 1 and 3 (E1,E2 and E3,E4), Kabo the inputs 1
// to 4, Duvo its inputs 1 and 2 and its outputs as 3 and 4, Pelzan the inputs and Pelwen the
// outputs 1 to 24. None for a display module or a type the program does not know.
std::vector<int> DispqIos(const CString& strTyp);

// The rows of the table.
inline constexpr int c_nDispqRows = 50;
using TDispqTable = std::array<CDispqRow, c_nDispqRows>;

} // namespace NMldr
