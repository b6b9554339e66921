// The module manager (kind 2).
#pragma once

#include "framework/mr.h"
#include "project/mldr_card.h"
#include "project/mldr_typ.h"

#include <vector>

namespace NMldr
{

class CMngr : public NMr::CMngr
{
  public:
    // Fills table with the entries of codes 1 to 8 in code order; returns 1.
    static int GetTypeTable(std::vector<CTyp>& table);
    // Makes the card's rows match its type, in memory only: drops rows outside the type,
    // duplicates and rows of other kinds, then appends the missing inputs and outputs.
    static void FitIoToType(CCard& card);
};

} // namespace NMldr
