// The channel assignment of the display modules (DISPQ) as the module editor changes it: the
// 16 channels of one display module chosen by entry texts ("0001234  Tirlo  (E3,E4)") and stored
// in "DISPQ_Zuordnung"; the automatic assignment of all display modules in bus order; and the
// deletion of assignments.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/wintypes.h"

#include <array>
#include <vector>

namespace NMldr
{
class CMngr;
}

// One channel: the module and I/O point assigned to it.
class CFlapChannelRec
{
  public:
    int m_nDispBus = 0; // bus position of the display module
    int m_nMldrBus = 0; // bus position of the assigned module
    int m_nIo = 0;      // I/O number as "DISPQ_Zuordnung" keeps it (Duvo outputs 3 and 4)
    long m_nSnr = 0;    // serial number of the assigned module; 0: the channel is free
    CString m_strDispSnr;
    CString m_strMldrSnr;
    CString m_strMldrTyp;
};

namespace NFlap
{

inline constexpr int c_nChannels = 16;
// The lists' module filters: damper modules only, with Kabo, all modules.
enum EFilter
{
    eFilterDampers = 0,
    eFilterKabo = 1,
    eFilterAll = 2,
};

// "%s  %-6s (%s" with the serial text, the type and the I/O suffix of the type ("E1,E2)").
CString EntryText(const CString& strMldrSnr, const CString& strTyp, int nIo);
// The I/O numbers a module of the type offers in the lists under the filter, in list order;
// empty for a type the filter leaves out (display modules always).
std::vector<int> ListedIos(const CString& strTyp, int nFilter);
// The lowest filter that lists a stored assignment of this type.
int FilterFor(const CString& strTyp);

// The entries of every listed module whose serial the unit's tables carry (NMldr::IsValidSnr: the
// others could not be stored), ordered by serial number, and the number of modules.
struct CChannelList
{
    std::vector<CString> entries;
    int nModules = 0;
};
CChannelList ReadChannelList(int nFilter);

// The assignment of one display module.
class CFlapAssign
{
  public:
    CFlapAssign(const CString& strDispSnr, int nDispBus);

    // Loads the stored channels; the text each channel's box shows (empty for a free channel)
    // and the lowest filter that lists them all. A database error leaves every channel free.
    void Load(std::array<CString, c_nChannels>& texts, int& nFilter);
    // A channel's box text into its record: the serial number at its start (a text longer than
    // ten characters), the type before "(" and the number after its letter; the module's bus
    // position from "MelderS".
    void ReadChannel(int nChannel, const CString& strText);
    // What a channel's box shows: its entry text, with "   BP = 0 !!!" while its module has no
    // bus position; empty for a free channel.
    CString ShowText(int nChannel) const;
    const CFlapChannelRec& Channel(int nChannel) const
    {
        return m_channels[static_cast<std::size_t>(nChannel)];
    }
    // Whether any channel holds another module or I/O point than it was loaded with.
    bool IsChanged() const;
    // The first channel (0 to 15) whose box text, as last read, names no serial number the
    // unit's tables carry (NMldr::IsValidSnr), so that it would be stored as free; -1 when none.
    int FirstBadChannel() const;
    // Writes all 16 channels in one transaction (a free channel as inactive); false with the
    // database's text when it failed, nothing stored then.
    bool Store(CString& strError);

  private:
    CString m_strDispSnr;
    int m_nDispBus;
    std::array<CFlapChannelRec, c_nChannels> m_channels;
    // Module serial number and I/O number of each channel as loaded.
    std::array<std::pair<long, int>, c_nChannels> m_loaded{};
    // A channel's text names no valid serial.
    std::array<bool, c_nChannels> m_bad{};
};

// Rebuilds the module manager's display-module table: the display modules on the bus in bus
// order, their channels filled in bus order with the Tirl, Tirlo (two channels: I/O numbers 1
// and 3) and Rusk modules; then stores it.
void AutoAssign(NMldr::CMngr& mngr);
// Deletes the stored assignment of the display module at this bus position (by its serial when
// it has no bus position), or of every display module; FALSE when the statement failed (its
// error was shown).
BOOL DeleteAssignment(int nDispBus, const CString& strDispSnr);
BOOL DeleteAllAssignments();

} // namespace NFlap
