// The infix form of one postfix statement (see CCalculatorSyntaxConverter::ToInfix).
#pragma once

#include "logic/symbol.h"

namespace NCalc
{

// Raises CCalculator::CExcp: code 3 where an operator or an output lacks its value, 4 where an
// assignment has no output operand, 5 for values left without an operator, symbols after the
// outputs and symbols that have no place in a postfix statement.
CInfixExpression PostfixToInfix(const CSymbolList& postfix);

} // namespace NCalc
