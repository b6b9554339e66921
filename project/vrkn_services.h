// What the module model asks of the logic links. The link records implement it; the
// application installs the implementation at start-up. Without one, no identifier counts as
// used and renaming changes nothing.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/wintypes.h"

namespace NMldr
{

class IVrknServices
{
  public:
    virtual ~IVrknServices() = default;
    // TRUE when a stored link drives the identifier as an output or reads it as an operand;
    // strLinkName then holds that link's name.
    virtual BOOL IsUsed(const CString& strIo, CString& strLinkName) = 0;
    // Replaces the identifier in every link output and operand; 1 when done, 0 when the links
    // could not all be changed.
    virtual int RenameIo(const CString& strOld, const CString& strNew) = 0;
};

void SetVrknServices(IVrknServices* pServices);
IVrknServices* GetVrknServices();

} // namespace NMldr
