// Links found by their names by the rule by which identifiers find their rows
// (NMldr::CIoFinder): the link of exactly that name first, else the one link whose name it is
// without regard to case and to the blanks around both; a name of several links none of which
// has it exactly finds none. Links an older file left with such names (an enabled "Zuluft" and
// a disabled "Zuluft ") so keep each its own.
#pragma once

#include "logic/vrkn_card.h"
#include "platform/base/cstring.h"
#include "project/io_find.h"

#include <cstddef>
#include <vector>

class CDaoDatabase;

namespace NVrknNames
{

// The names of the links, each as a CIoRef whose nId is the link's index in cards.
NMldr::CIoFinder Finder(const std::vector<CVrknCard>& cards);

// A link for a box: its name in quotes, whether it is disabled and what blanks are around it:
// 'Zuluft ' (gesperrt, Leerzeichen am Ende).
CString LinkText(const CVrknCard& card);

// The refusal for a name of the file that points at several of the project's links.
CString TwinsText(const CString& strName, const std::vector<const NMldr::CIoRef*>& twins,
                  const std::vector<CVrknCard>& cards);

// The project's links whose names are one without regard to case and blanks, for the check at
// opening: a text that names each set (the first nListed, then how many more) and asks to
// rename all but one of each; empty when there are none.
CString TwinsReport(CDaoDatabase* pDb, std::size_t nListed = 10);

} // namespace NVrknNames
