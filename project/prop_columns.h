// The columns of the table "Prop", in table order, and the card member each one holds.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/wintypes.h"
#include "platform/db/oledatetime.h"
#include "project/prop_card.h"

#include <optional>
#include <variant>

namespace NProp
{

struct TColumn
{
    const char* pszName;
    short nType;             // DAO field type: 1 Boolean, 3 Integer, 4 Long, 8 Date/Time, 10 Text
    short nSize;             // for Text the maximum length
    const char* pszDefault;  // set into existing rows when the column is added; null: none
    const char* pszCreate;   // default at creation; null: "0", or empty for Text
    bool bCreateFromCard;    // default at creation: the value of a cleared card
    std::optional<int> nNew; // value in a new first row (Date/Time in seconds); none: table default
};

// Number of used columns of the table.
inline constexpr int c_nColumns = 62;

const TColumn& Column(int i);

// The member that holds column i.
using TMember = std::variant<CString*, BYTE*, WORD*, LONG*, DWORD*, COleDateTimeSpan*>;
TMember Member(CPropCard& card, int i);

} // namespace NProp
