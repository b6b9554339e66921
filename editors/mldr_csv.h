// Semicolon-separated text of the exports and the import: a field that holds a separator, a
// double quote or a line end is written in double quotes with inner quotes doubled; reading
// splits a text into records of fields at its separator, ";" or "," as its first line has it,
// with such quoted fields (which may span lines) and with plain fields as older files and
// spreadsheets write them (a ";" file leaves a text with a comma unquoted).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace NMldrCsv
{

// The separators of the exported list; the EDE file quotes only for ";".
inline constexpr const char* c_szListSpecial = ";,\"\r\n";
inline constexpr const char* c_szEdeSpecial = ";\"\r\n";

// Appends the field, in double quotes when it holds one of the special characters.
void AppendField(std::string& out, std::string_view text, const char* pszSpecial);

// One record read from the text.
struct TRecord
{
    std::vector<std::string> fields;
    std::size_t nLine = 0;    // the physical line it starts on, from 1
    std::size_t nEndLine = 0; // the physical line it ends on: later than nLine where a quoted
                              // field holds a line end
    std::size_t nRow = 0;     // the row a spreadsheet shows it in, from 1: empty lines count, the
                              // line ends inside quoted fields do not
    std::size_t nStart = 0;   // the offset of its first byte in the text
    std::size_t nLength = 0;  // its bytes without the line end
    bool bOpenQuote = false;  // the text ended inside a quoted field
};

// Reads the records of a text one after the other. A line end is CR LF, LF or CR alone;
// empty lines are passed over.
class CReader
{
  public:
    // The separator is the one of ";" and "," that the text's first line holds more often
    // outside quotes (";" when neither or both as often).
    explicit CReader(std::string_view text);
    char GetSeparator() const
    {
        return m_cSep;
    }
    // The next record; false at the end of the text.
    bool Next(TRecord& rec);
    std::size_t GetPos() const
    {
        return m_nPos;
    }
    // The physical line of the position, from 1.
    std::size_t GetLine() const
    {
        return m_nLine;
    }

  private:
    void SkipLineEnd();

    std::string_view m_text;
    char m_cSep = ';';
    std::size_t m_nPos = 0;
    std::size_t m_nLine = 1;
    std::size_t m_nRow = 1;
};

} // namespace NMldrCsv
