// A module's serial number: what the central unit knows a module by. Every place that reads,
// compares, checks or writes a serial goes through these functions, so that a serial typed,
// imported, stored, reported by the unit or kept in the display assignment means one module.
#pragma once

#include "platform/base/cstring.h"

#include <string>

namespace NMldr
{

// The unit writes a serial in seven decimal places in its lines ("SN 0012345: E002.1=1",
// "001: 0012345.    TIRL"), its tables carry three bytes: a module's serial is 1 to 9999999.
inline constexpr long c_nSnrMax = 9999999;
inline constexpr int c_nSnrDigits = 7;

// The number of a serial a module can have: a text of digits only, any number of leading zeros
// ("105", "0000105" and "00000000105" are 105), whose number is 1 to c_nSnrMax. 0 for any other
// text: empty, "0", blanks or signs in it, a number beyond c_nSnrMax.
long SnrNumber(const CString& strSnr);
// The number of a serial field of the unit's lines: exactly its seven digits and a number a
// module can have; 0 for any other field (a lost or added character makes another number).
long SnrFromUnit(const CString& strField);
// Whether a module can have the serial: SnrNumber is not 0.
bool IsValidSnr(const CString& strSnr);
// The refusal of any other serial, naming the range; the range alone ("1 - 9999999").
CString SnrRuleText();
CString SnrRangeText();

// What a serial text is compared by: for a text of digits the digits without their leading
// zeros (beyond c_nSnrMax too: "016777215" is "16777215"), for any other text the text as
// identifiers compare (letter case and umlauts folded). Two texts name one module exactly when
// their keys are equal.
std::string SnrKey(const CString& strSnr);
// Whether two serial texts name the same module (equal SnrKey).
bool SameSnr(const CString& strA, const CString& strB);
// Whether the text is digits only (the key is then the number's digits).
bool IsSnrDigits(const CString& strSnr);

// The serial as the unit writes it and the tables keep it: seven digits ("0000105").
CString SnrText(long nSnr);
// A stored serial shown in a list or a log: its seven digits, so that one module reads alike
// whatever digits a file keeps ("105" is "0000105"); a text that is no valid serial as it stands.
CString SnrShown(const CString& strSnr);
// The text a module is stored with for a serial given to it: the text as given, or its seven
// digits when it has more places than the unit writes (leading zeros past its width:
// "00000000105" is stored "0000105"). A text that is no valid serial is given back unchanged.
CString SnrToStore(const CString& strSnr);

} // namespace NMldr
