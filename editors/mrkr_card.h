// A marker ("Merker"): an internal flag of the link program, one row of kind "M" in "MelderEA".
#pragma once

#include "framework/mr.h"
#include "platform/base/cstring.h"
#include "platform/base/wintypes.h"

class CMrkrCard : public NMr::CCard
{
  public:
    // Record id 0, no identifier, used, number 0.
    void Clear() override;
    // Copies are made with the assignment; these two serve no caller.
    void CopyFrom(const NMr::CCard& other) override;
    BOOL IsEqual(const NMr::CCard& other) const override;

    bool operator==(const CMrkrCard& other) const
    {
        return m_nId == other.m_nId && m_strName == other.m_strName && (m_bUsed != 0) == (other.m_bUsed != 0) &&
               m_nNr == other.m_nNr;
    }

    int m_nId = 0;       // MelderEAID; 0 no record
    CString m_strName;   // Bez: unique among all rows of "MelderEA"
    BOOL m_bUsed = TRUE; // EABenutzt
    int m_nNr = 0;       // Nr: the number the link program knows it by, shown as "%03d"
};
