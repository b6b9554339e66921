// The module model's questions about identifiers answered by the logic links and by the links of
// the maintenance groups: an identifier a group link drives or reads is used as well. The
// application installs one instance at start-up (NMldr::SetVrknServices).
#pragma once

#include "logic/vrkn_io_services.h"

class CWrtnIoServices : public CVrknIoServices
{
  public:
    // The logic links first; then the group links, named "<link> (Wartungsgruppe <group>)".
    BOOL IsUsed(const CString& strIo, CString& strLinkName) override;
    std::vector<CString> GetUsers(const CString& strIo) override;

    // The group links that drive or read the identifier, by group name and link name; links of
    // a group that no longer exists do not count.
    static std::vector<CString> GetGroupLinkUsers(const CString& strIo);
};
