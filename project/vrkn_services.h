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

// The identifiers one store changes: (stored identifier, new identifier), the stored one empty
// for a row the store adds.
using TIoRenames = std::vector<std::pair<CString, CString>>;

class IVrknServices
{
  public:
    virtual ~IVrknServices() = default;
    // TRUE when a stored link drives the row of the identifier as an output or reads it as an
    // operand (its name finds the row, or points at it among others: NMldr::CIoNamesOf);
    // strLinkName then holds that link's name.
    virtual BOOL IsUsed(const CString& strIo, CString& strLinkName) = 0;
    // The names of every stored link that drives or reads the identifier, each once, in the
    // order IsUsed looks; empty when none. This one gives the link IsUsed names.
    virtual std::vector<CString> GetUsers(const CString& strIo);
    // Renames the rows of the stored identifiers (each as stored) in every place that names an
    // input, output or marker, all as if at the same moment, so that a swap, shift, chain or
    // cycle keeps every link on its row: a name follows the row it finds (NMldr::CIoFinder) over
    // the rows as stored; in the caller's transaction, before it writes the rows. Empty when
    // done. Otherwise nothing is written and the result is a new identifier that links name
    // already while their names find no renamed row: renaming would join those links to the
    // row. NMldr::CIoTwinsExcp, nothing written, for a name that points at a renamed row among
    // others. A database error raises CDaoException.
    virtual CString RenameIos(const TIoRenames& renames) = 0;
    // The word of the link language that the text is, compared without regard to case
    // ("START" for "Start"); empty when it is none. This one knows no words.
    virtual CString GetLinkWord(const CString& strText);
};

void SetVrknServices(IVrknServices* pServices);
IVrknServices* GetVrknServices();

} // namespace NMldr
