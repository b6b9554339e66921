// The forms of the central unit's lines, as the central-unit manager reads them. Positions
// and lengths count characters; the tests that say "up" expect the upper-cased line.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/wintypes.h"

#include <vector>

namespace NZntrLine
{

// A line that came with control characters or bytes no code page gives a meaning.
bool IsDamaged(const CString& s);
bool IsPrintableAscii(const CString& s);

// The decimal digits that begin at pos (at most nMaxDigits of them); false when none do.
bool ReadDecimal(const CString& s, int pos, int nMaxDigits, int& n);
// The whole text, blanks around it aside, as a decimal number of at most 9 digits.
bool ParseDecimal(const CString& s, int& n);
// 1 to 8 hexadecimal digits and nothing else.
bool ParseHexWord(const CString& s, DWORD& w);
// Pairs of hexadecimal digits; false for an odd length or another character.
bool ParseHexBytes(const CString& s, std::vector<BYTE>& bytes);
// The number in brackets at the start of a command line "[n] ...", -1 when it has none.
int CmdNumber(const CString& sCmdLine);
// The command word of a command line ("[n] " in front aside), upper-cased, and the number of
// words that follow it.
CString CmdWord(const CString& sCmdLine, int& nArgs);
// The words that follow it, upper-cased.
std::vector<CString> CmdArgs(const CString& sCmdLine);

// The word begins a word of the line ("SYNCH" in "SYNCHRONISATION STARTED", not in "ASYNCH").
bool NamesWord(const CString& up, const CString& word);
// The line ends with a date "d.m.y" or a time "h:m" or "h:m:s" (digits, blanks after aside).
bool EndsWithDateOrTime(const CString& up);

// "OK" as a word of its own, not inside another word ("BROKEN", "TOKEN").
bool HasOkWord(const CString& up);
// The unit refuses the line: "ERROR" (numbered or not), "wrong command", "external access
// disabled".
bool IsRefusal(const CString& up);
// The answer to an uploaded block: 1 "CRC" with "OK", -1 "CRC" with "ERR", 0 neither.
int CrcAnswer(const CString& up);
// The firmware number a * 10000 + b * 100 + c of an answer to "version" ("a.b.c..."); false
// for a line without that form.
bool ReadVersion(const CString& s, int& nVersion);

// A module reported by a bus build: "n: serial.type".
struct CModuleLine
{
    int nBus = 0;
    long nSerial = 0;
    CString sType;
};
bool IsModuleLine(const CString& up, CModuleLine& m);
// Data read back from the unit's memory: "[n]" and byte pairs.
bool IsReadBack(const CString& up);
// The unit's status record "[STAT1]" or "[STAT2]" with 18 bytes.
bool IsStatusRecord(const CString& up);
// The check value of read-back data: "[ CRC] xxxx".
bool IsCrcLine(const CString& up);
// An input or output changed: "SN serial: Ebus.io=value".
bool IsChangeLine(const CString& up);
// A module's power supply failed or came back.
bool IsSupplyLine(const CString& up);
// The texts of a bus build: its start, its end, and any of them (with the ports activated,
// the segments and the quit key).
bool IsBuildStart(const CString& up);
bool IsBuildEnd(const CString& up);
bool IsBusText(const CString& up);
// The restart banner and the project line (the protocol engine acts on these).
bool IsRestartBanner(const CString& up);
bool IsProjectLine(const CString& up);

} // namespace NZntrLine
