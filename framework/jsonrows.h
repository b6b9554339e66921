// The rows of one bulk statement, bound as a single text parameter: a JSON array of arrays that
// the statement reads back with json_each, e.g.
//   UPDATE T SET Name = j.v FROM (SELECT json_extract(value,'$[0]') AS id,
//       json_extract(value,'$[1]') AS v FROM json_each(?)) AS j WHERE T.Id = j.id
// One statement writes every row: a table's checks then run once, not once per row, and the
// values reach SQL only as a bound parameter.
#pragma once

#include "platform/base/cstring.h"
#include "platform/db/variant.h"

#include <string>
#include <string_view>

namespace NLib
{

class CJsonRows
{
  public:
    // Starts the next row.
    CJsonRows& Row();
    CJsonRows& Add(long long nValue);
    // A UTF-8 text.
    CJsonRows& Add(std::string_view text);
    CJsonRows& Add(const CString& text)
    {
        return Add(std::string_view(text.Str()));
    }
    CJsonRows& Null();

    bool IsEmpty() const
    {
        return m_nRows == 0;
    }
    int GetRowCount() const
    {
        return m_nRows;
    }
    // The rows as the parameter of the statement.
    COleVariant Param() const;

  private:
    void Sep();

    std::string m_json;
    int m_nRows = 0;
    bool m_bRowEmpty = true;
};

} // namespace NLib
