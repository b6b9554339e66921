// The link text: an instruction list of the program, one instruction per line, with a comment
// block per link. Files are code page 1252 with CR LF.
#pragma once

#include "logic/symbol.h"
#include "logic/vk_prg.h"
#include "platform/base/cstring.h"

#include <vector>

namespace NVrknText
{

// The block of one link: "#" x 34, "# ID: %02ld, %s" with the position number (0 for a link
// placed automatically) and the name, and "     delayed=%d sec" for a delay, "#" x 34; then, for
// a statement that is not empty, "CLEAR" and one line per symbol. An operand is written as the
// program addresses it ("E%03d.%02d" bus position and input, "A%03d.%02d", "M%03d   " marker,
// "K%d" keyword; "=" in front when assigned), inputs, outputs and markers with their identifier
// as comment. A negated output is the lines "=", "NOT" and its operand; "NOT" in front of an
// assigned operand negates the condition. What the program leaves out is left out here too
// (NVkPrg::DropUnplaced). A name that cannot be read back as it is (CVrknCard::IsValidName,
// blanks at its ends), an operand io does not know and an identifier with a control character
// (which would break its line) raise NLib::CExcp naming them; a symbol
// that has no line raises NLib::CExcp with an empty text. False when nothing of the statement
// is left (every output off the bus): then only the comment block was appended, which the
// import refuses at the end of a file.
bool AppendBlock(CStringArray& lines, int nPosition, const CString& strName, int nDelay,
                 const CPostfixExpression& postfix, NVkPrg::IIoPositions& io);
// The statement of the link named as the file writes it: what the program leaves out dropped,
// empty when every output is off the bus (the link is then left out of the file). NLib::CExcp
// for an operand io does not know.
CPostfixExpression PlacedStatement(const CPostfixExpression& postfix, const CString& strName, NVkPrg::IIoPositions& io);

// The code of an input, output or marker as the program addresses it: "E%03d.%02d" bus position
// and input, "A%03d.%02d", "M%03d   " marker.
CString OperandCode(const NVkPrg::CIoPos& pos);

// The names of links for a box, one a line each behind a line end: the first 8, then how many
// more there are, so that a box with three such lists still fits a screen 800 pixels high.
CString NamesText(const std::vector<CString>& names);

// The comment line in front of the block of the "Rest" pseudo-link, which the ordering adds
// for the outputs and markers that no link drives: the import leaves that block out.
inline constexpr const char* c_pszRestMark = "# Ausgänge und Merker ohne Verknüpfung";

// Writes the lines, each ended by CR LF, in code page 1252. NLib::CExcp naming the file and why
// when it cannot be created (a FIFO, a device, a missing folder) or written.
void WriteLines(const CString& strFile, const CStringArray& lines);

} // namespace NVrknText
