// One user of the program: login name, description, stored password, level and rights.
#pragma once

#include "framework/mr.h"
#include "framework/str.h"

#include <vector>

namespace NUsr
{

// Right numbers, named by the check boxes of the user administration.
enum ERight
{
    RIGHT_WRTN = 1, // "Wartung"
    RIGHT_INBT = 2, // "Inbetriebnahme, Verknüpfungen"
    RIGHT_USR = 3,  // "Benutzer anlegen u. ändern"
    RIGHT_SIM = 4,  // "Simulation von Ein- Ausgängen"
};

class CCard : public NMr::CCard
{
  public:
    CCard();
    CCard(const CCard& other);
    CCard& operator=(const CCard& other);
    ~CCard() override = default;

    void Clear() override;
    // Both throw NLib::CExcp when the other card is not a user card.
    void CopyFrom(const NMr::CCard& other) override;
    BOOL IsEqual(const NMr::CCard& other) const override;

    BOOL HasRight(int nRight) const;
    // Appends the right unless it is held already.
    void AddRight(int nRight);
    // True when the right was held.
    BOOL RemoveRight(int nRight);

    int m_nId = 0; // 0: empty card or deleted record
    NLib::CStr m_strName;
    NLib::CStr m_strFullName;
    NLib::CStr m_strPassword; // the stored form: a salted hash, never the password itself
    SHORT m_nLevel = 0;
    NLib::CStr m_strText5;
    NLib::CStr m_strText6;
    std::vector<int> m_rights; // in the order they were added, no duplicates
};

} // namespace NUsr
