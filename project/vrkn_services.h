// What the module model asks of the logic links. The link records implement it; the
// application installs the implementation at start-up. Without one, no identifier counts as
// used and renaming changes nothing.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/wintypes.h"

#include <utility>
#include <vector>

namespace NMldr
{

class IVrknServices
{
  public:
    virtual ~IVrknServices() = default;
    // TRUE when a stored link drives the identifier as an output or reads it as an operand;
    // strLinkName then holds that link's name.
    virtual BOOL IsUsed(const CString& strIo, CString& strLinkName) = 0;
    // The names of every stored link that drives or reads the identifier, each once, in the
    // order IsUsed looks; empty when none. This one gives the link IsUsed names.
    virtual std::vector<CString> GetUsers(const CString& strIo);
    // Replaces the identifier in every link output and operand; 1 when done, 0 when the links
    // could not all be changed.
    virtual int RenameIo(const CString& strOld, const CString& strNew) = 0;
    // Renames several identifiers (old, new) as if at the same moment, so that a swap of two
    // comes out right; 1 when done. This one goes through names no identifier has, one rename at
    // a time.
    virtual int RenameIos(const std::vector<std::pair<CString, CString>>& renames);
};

void SetVrknServices(IVrknServices* pServices);
IVrknServices* GetVrknServices();

} // namespace NMldr
