// The short diagnosis of a bus module from its live input and output words: damper modules
// (feedback against relay), the display module's key lock and lamp test, and the supply of the
// power modules.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/wintypes.h"

// The diagnosis lines for a module of this type (compared exactly) with the input word and the
// output word (bit n-1 = input or output n); bSupplyFail is the supply flag of the module's live
// slot (false for a module without a bus position). Each line ends in "\r\n"; empty when there is
// nothing to say or the type has no diagnosis.
CString MldrDiagnosis(const CString& strTyp, DWORD nInputs, DWORD nOutputs, bool bSupplyFail);
