// The module model's questions about identifiers answered by the logic links and by the links of
// the maintenance groups: an identifier a group link drives or reads is used as well, and a
// renamed identifier is renamed in both, and in the positions of the runs not yet finished, in
// the caller's transaction, so that every link stays on its input, output or marker and every
// planned run tests the damper it was made of. The application installs one instance at
// start-up (NMldr::SetVrknServices).
#pragma once

#include "logic/vrkn_io_services.h"

class CWrtnIoServices : public CVrknIoServices
{
  public:
    // The logic links first; then the group links, named "<link> (Wartungsgruppe <group>)".
    BOOL IsUsed(const CString& strIo, CString& strLinkName) override;
    std::vector<CString> GetUsers(const CString& strIo) override;
    // The logic links and the group links as one (NVrknRename::RenameIos); then the dampers of
    // the runs that may still be executed ("neu", "abgebrochen"). A finished run keeps the names
    // it ran with. A damper the run that executes tests is refused (NLib::CExcp, a German text
    // naming it and the run): the run keeps its name until it is over.
    CString RenameIos(const NMldr::TIoRenames& renames) override;

    // The group links that drive or read the identifier, by group name and link name; links of
    // a group that no longer exists do not count.
    static std::vector<CString> GetGroupLinkUsers(const CString& strIo);
};
