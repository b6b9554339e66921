// Symbol lists written as short texts in the tests: tokens separated by blanks, each token one
// symbol whose line is its position (from 1). "(" ")" "NOT" "AND" "OR" "XOR" "=" "END" "RET"
// "CLEAR", a digit is a constant, "DELAY:n" a delay of n seconds, "ID:name" a link name, any
// other token an operand.
#pragma once

#include "framework/excp.h"
#include "logic/symbol.h"

#include <sstream>
#include <string>

namespace NTest
{

inline CSymbolList Syms(const std::string& text)
{
    static const struct
    {
        const char* psz;
        int nKind;
    } kWords[] = {{"(", eSymOpen},  {")", eSymClose},  {"NOT", eSymNot}, {"AND", eSymAnd}, {"OR", eSymOr},
                  {"XOR", eSymXor}, {"=", eSymAssign}, {"END", eSymEnd}, {"RET", eSymRet}, {"CLEAR", eSymClear}};
    CSymbolList list;
    std::istringstream in(text);
    std::string tok;
    int nLine = 0;
    while (in >> tok)
    {
        ++nLine;
        CSymbol s;
        if (tok.rfind("DELAY:", 0) == 0)
            s = CSymbol(eSymDelay, "DELAY", static_cast<BYTE>(std::stoi(tok.substr(6))), nLine);
        else if (tok.rfind("ID:", 0) == 0)
            s = CSymbol(eSymId, tok.substr(3), nLine);
        else if (tok.size() == 1 && tok[0] >= '0' && tok[0] <= '9')
            s = CSymbol(eSymValue, "", static_cast<BYTE>(tok[0] - '0'), nLine);
        else
        {
            s = CSymbol(eSymOperand, tok, nLine);
            for (const auto& w : kWords)
                if (tok == w.psz)
                    s = CSymbol(w.nKind, "", nLine);
        }
        list.AddTail(s);
    }
    return list;
}

// The list in the notation of Syms (lines are not shown).
inline std::string Text(const CSymbolList& list)
{
    std::string out;
    for (const CSymbol& s : list)
    {
        std::string tok;
        switch (s.GetKind())
        {
        case eSymValue:
            tok = std::to_string(s.GetValue());
            break;
        case eSymDelay:
            tok = "DELAY:" + std::to_string(s.GetValue());
            break;
        case eSymId:
            tok = "ID:" + s.GetText().Str();
            break;
        case eSymEnd:
            tok = "END";
            break;
        case eSymRet:
            tok = "RET";
            break;
        case eSymClear:
            tok = "CLEAR";
            break;
        default:
            tok = s.ToString().Str();
        }
        out += (out.empty() ? "" : " ") + tok;
    }
    return out;
}

// The lines of the symbols, blank-separated.
inline std::string Lines(const CSymbolList& list)
{
    std::string out;
    for (const CSymbol& s : list)
        out += (out.empty() ? "" : " ") + std::to_string(s.GetLine());
    return out;
}

// The list that fn gives, or "error <code>: <text>" of the framework exception it raises.
template <class F> std::string TextOrError(F fn)
{
    try
    {
        return Text(fn());
    }
    catch (const NLib::CExcp& e)
    {
        return "error " + std::to_string(e.GetCode()) + ": " + e.GetText().operator const char*();
    }
}

} // namespace NTest
