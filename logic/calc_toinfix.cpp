#include "logic/calc_toinfix.h"

#include "logic/calculator.h"

#include <vector>

namespace NCalc
{
namespace
{

enum EPrec
{
    ePrecOr = 1,
    ePrecXor = 2,
    ePrecAnd = 3,
    ePrecPrimary = 4,
};

// A part of the condition in infix order and the precedence of its outermost operator.
struct TFrag
{
    CSymbolList symbols;
    int nPrec = ePrecPrimary;
};

struct TOutput
{
    CSymbol operand;
    CSymbol assign;
    CSymbol negation; // kind 0 when the output is not negated
};

[[noreturn]] void Fail(int nCode, int nLine)
{
    throw CCalculator::CExcp(nCode, nLine);
}

void AppendFrag(CSymbolList& out, const TFrag& frag, bool bParens)
{
    if (bParens)
        out.AddTail(CSymbol(eSymOpen, CString(), 0));
    out.AddTail(frag.symbols);
    if (bParens)
        out.AddTail(CSymbol(eSymClose, CString(), 0));
}

class CBuilder
{
  public:
    explicit CBuilder(const CSymbolList& postfix) : m_in(postfix.begin(), postfix.end())
    {
    }

    CInfixExpression Build()
    {
        for (std::size_t i = 0; i < m_in.size(); ++i)
            i = Take(i);
        if (m_stack.size() > 1)
            Fail(eCalcErrSymbol, m_stack.back().symbols.GetHead().GetLine());

        CInfixExpression result;
        if (m_id.GetKind() == eSymId)
            result.AddTail(m_id);
        if (m_delay.GetKind() == eSymDelay)
            result.AddTail(m_delay);
        // Postfix lists the outputs last to first.
        for (auto it = m_outputs.rbegin(); it != m_outputs.rend(); ++it)
        {
            if (it->negation.GetKind() == eSymNot)
                result.AddTail(it->negation);
            result.AddTail(it->operand);
            result.AddTail(it->assign);
        }
        if (!m_stack.empty())
            result.AddTail(m_stack.back().symbols);
        return result;
    }

  private:
    bool IsKind(std::size_t i, int nKind) const
    {
        return i < m_in.size() && m_in[i].GetKind() == nKind;
    }

    // Handles the symbol at i; the index of the last symbol used.
    std::size_t Take(std::size_t i)
    {
        const CSymbol& s = m_in[i];
        switch (s.GetKind())
        {
        case eSymClear:
        case eSymEnd:
            return i;
        case eSymId:
            m_id = s;
            return i;
        case eSymDelay:
            m_delay = s;
            return i;
        case eSymAssign: {
            // = [NOT] operand
            std::size_t j = i + 1;
            const bool bNot = IsKind(j, eSymNot);
            if (bNot)
                ++j;
            if (!IsKind(j, eSymOperand))
                Fail(eCalcErrVariable, s.GetLine());
            AddOutput(m_in[j], s, bNot ? m_in[i + 1] : CSymbol());
            return j;
        }
        case eSymNot:
            // NOT operand = after the first output: a negated output. Before it the NOT belongs
            // to the condition, whose value then goes to the operand.
            if (!m_outputs.empty() && IsKind(i + 1, eSymOperand) && IsKind(i + 2, eSymAssign))
            {
                AddOutput(m_in[i + 1], m_in[i + 2], s);
                return i + 2;
            }
            Negate(s);
            return i;
        case eSymOperand:
            // operand = : an output once there is a value for it; without one the operand is
            // the value of an output that follows the "=" ("A = Q").
            if (!m_stack.empty() && IsKind(i + 1, eSymAssign))
            {
                AddOutput(s, m_in[i + 1], CSymbol());
                return i + 1;
            }
            Push(s);
            return i;
        case eSymValue:
            Push(s);
            return i;
        case eSymAnd:
            Combine(s, ePrecAnd);
            return i;
        case eSymXor:
            Combine(s, ePrecXor);
            return i;
        case eSymOr:
            Combine(s, ePrecOr);
            return i;
        default:
            Fail(eCalcErrSymbol, s.GetLine());
        }
    }

    // The condition is complete at the first output; the later outputs take the same value.
    void AddOutput(const CSymbol& operand, const CSymbol& assign, const CSymbol& negation)
    {
        if (m_outputs.empty())
        {
            if (m_stack.empty())
                Fail(eCalcErrValue, assign.GetLine());
            if (m_stack.size() > 1)
                Fail(eCalcErrSymbol, operand.GetLine());
        }
        TOutput out;
        out.operand = operand;
        out.assign = CSymbol(eSymAssign, CString(), assign.GetLine());
        if (negation.GetKind() == eSymNot)
            out.negation = CSymbol(eSymNot, CString(), negation.GetLine());
        m_outputs.push_back(out);
    }

    void RequireCondition(const CSymbol& s) const
    {
        if (!m_outputs.empty())
            Fail(eCalcErrSymbol, s.GetLine());
    }

    void Push(const CSymbol& s)
    {
        RequireCondition(s);
        TFrag frag;
        frag.symbols.AddTail(s);
        m_stack.push_back(frag);
    }

    TFrag Pop(const CSymbol& op)
    {
        if (m_stack.empty())
            Fail(eCalcErrValue, op.GetLine());
        TFrag top = m_stack.back();
        m_stack.pop_back();
        return top;
    }

    void Negate(const CSymbol& s)
    {
        RequireCondition(s);
        const TFrag operand = Pop(s);
        TFrag frag;
        frag.symbols.AddTail(CSymbol(eSymNot, CString(), s.GetLine()));
        AppendFrag(frag.symbols, operand, operand.nPrec < ePrecPrimary);
        m_stack.push_back(frag);
    }

    // Operators of one level group to the left, so a right operand of the same level keeps its
    // parentheses.
    void Combine(const CSymbol& s, int nPrec)
    {
        RequireCondition(s);
        const TFrag right = Pop(s);
        const TFrag left = Pop(s);
        TFrag frag;
        frag.nPrec = nPrec;
        AppendFrag(frag.symbols, left, left.nPrec < nPrec);
        frag.symbols.AddTail(CSymbol(s.GetKind(), CString(), s.GetLine()));
        AppendFrag(frag.symbols, right, right.nPrec <= nPrec);
        m_stack.push_back(frag);
    }

    std::vector<CSymbol> m_in;
    std::vector<TFrag> m_stack;
    std::vector<TOutput> m_outputs;
    CSymbol m_id;
    CSymbol m_delay;
};

} // namespace

CInfixExpression PostfixToInfix(const CSymbolList& postfix)
{
    return CBuilder(postfix).Build();
}

} // namespace NCalc
