// The dependency passes that put links in execution order: a link comes after the links that
// drive what it reads.
#pragma once

#include "logic/vrkn_mngr.h"

#include <vector>

namespace NVrknOrder
{

struct CResult
{
    std::vector<int> placed;  // indexes into the pending list, in the order placed
    std::vector<int> pending; // the indexes left, in list order
    // Per pending index: its driven inputs and its outputs that no placed link produces.
    std::vector<CVrknMngr::CVk> missing;
};

// Repeats passes over the pending list until one places nothing. A pass goes from the head;
// a link is ready when the first of its driven inputs that is not produced yet is none or one
// of its own driven outputs. A placed link adds all its outputs to the produced rows (a term is
// the row it finds, CTerm::m_nRow, or else its name as written) and leaves the list; later
// links of the same pass already see them.
CResult Order(const std::vector<CVrknMngr::CVk>& pending);

} // namespace NVrknOrder
