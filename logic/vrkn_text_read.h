// Link text read back (logic/vrkn_text.h writes it): the lines of a file in the one encoding of
// the whole file, and the symbols of the program's instructions its lines give.
#pragma once

#include "logic/symbol.h"
#include "platform/base/cstring.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace NVrknText
{

// Raises NLib::CExcp with the text and "\nZeile %d"; with the argument put into the format.
[[noreturn]] void FailAt(const CString& strText, int nLine);
[[noreturn]] void FailAt(const char* pszFormat, const CString& strArg, int nLine);

// The lines of a link text file in UTF-8, read in the one encoding of the whole file (a line
// ended by CR LF without its CR). False when it cannot be read; NLib::CExcp for a file of two
// encodings.
bool ReadLinkText(const CString& strFile, std::vector<std::string>& lines);

// What the lines of a link text give.
struct TTextSymbols
{
    // A line whose comment does not name the row at its operand's address, with the line of
    // its block's name.
    struct TMismatch
    {
        int nBlockLine = 0;
        CString strText;
    };

    // The position number given with the name whose symbol has this line; 0 without one.
    int Position(int nLine) const
    {
        const auto it = positions.find(nLine);
        return it == positions.end() ? 0 : it->second;
    }
    // Whether the name whose symbol has this line heads the block marked as the ordering's
    // "Rest" pseudo-link.
    bool IsMarkedRest(int nLine) const
    {
        return restLines.count(nLine) != 0;
    }

    // One per line, as the program's instructions read, each with its line number; a block's
    // name and position come from its comment line and go with the statement its CLEAR begins.
    CSymbolList symbols;
    std::map<int, int> positions;
    std::set<int> restLines;
    std::vector<TMismatch> mismatches;
};

// The symbols of the lines. An input, output or marker whose line carries a comment (the export
// writes the identifier there) is the row the comment names (the rule of every lookup by name):
// an input or output only where that row is at its address, a marker where it has the number or
// no marker has it (markers are numbered anew by every compilation); any other such line is a
// mismatch, its operand left as its code. NLib::CExcp naming the line for a line that names
// nothing the program knows, an address or number where nothing is (and a comment that names
// nothing), a bad name, a line not ended by CR LF, a file cut after a block's head.
TTextSymbols ReadSymbols(const std::vector<std::string>& lines);

} // namespace NVrknText
