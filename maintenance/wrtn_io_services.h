// The module model's questions about identifiers answered by the logic links and by the links of
// the maintenance groups: an identifier a group link drives or reads is used as well, and a
// renamed identifier is renamed in both in the caller's transaction, so that every link stays on
// its input, output or marker. The application installs one instance at start-up
// (NMldr::SetVrknServices).
#pragma once

#include "logic/vrkn_io_services.h"

class CWrtnIoServices : public CVrknIoServices
{
  public:
    // The logic links first; then the group links, named "<link> (Wartungsgruppe <group>)".
    BOOL IsUsed(const CString& strIo, CString& strLinkName) override;
    std::vector<CString> GetUsers(const CString& strIo) override;
    int RenameIo(const CString& strOld, const CString& strNew) override;
    int RenameIos(const std::vector<std::pair<CString, CString>>& renames) override;

    // The group links that drive or read the identifier, by group name and link name; links of
    // a group that no longer exists do not count.
    static std::vector<CString> GetGroupLinkUsers(const CString& strIo);
};
