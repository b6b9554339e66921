// The calculators: they read a symbol list as boolean statements, either evaluating them over
// named variables or, in convert state, handing every symbol they recognise to their listener
// managers (code 1, value 8, the symbol as data) in postfix order.
#pragma once

#include "framework/excp.h"
#include "framework/mr.h"
#include "logic/symbol.h"

#include <array>
#include <forward_list>

enum ECalcState
{
    eCalcIdle = 0,
    eCalcEvaluate = 1,
    eCalcConvert = 2,
};

enum ECalcError
{
    eCalcErrClose = 1,      // a parenthesis not closed
    eCalcErrPrimary = 2,    // a symbol that cannot begin an operand
    eCalcErrValue = 3,      // no value where one is needed
    eCalcErrVariable = 4,   // no operand where an assignment needs one
    eCalcErrSymbol = 5,     // a required symbol missing
    eCalcErrUnknownVar = 6, // a variable read before any assignment
    eCalcErrState = 8,      // a run started while another has not ended
};

// The notification code and value under which a calculator hands on a symbol.
inline constexpr int CALC_NOTIFY_SYMBOL = 1;
inline constexpr int CALC_NOTIFY_VALUE = 8;

class CCalculator : public NMr::CMngr
{
  public:
    // A calculator error: the text of its code, with "\rZeile n" when the line is not 0.
    class CExcp : public NLib::CExcp
    {
      public:
        // strName fills the text of code 6.
        CExcp(int nCode, int nLine, const CString& strName = CString());
        int GetLine() const
        {
            return m_nLine;
        }

      private:
        int m_nLine;
    };

    explicit CCalculator(const CSymbolList& symbols);
    ~CCalculator() override;

    // Idle state, a copy of the list with the cursor on its head, no variables. Returns 1.
    virtual int SetSymbols(const CSymbolList& symbols);
    // Runs every statement; the value of the last one (0 when none ran).
    virtual int Evaluate();
    // Runs every statement in convert state. TRUE; a failed run raises CExcp.
    virtual BOOL Convert();

    // Copies the symbol at the cursor into the current symbol and moves on. At the end the
    // current symbol becomes eSymEnd (text, value and line stay) and an empty eSymEnd comes back.
    CSymbol NextSymbol();
    // The symbol at the cursor without moving; an empty eSymEnd at the end.
    CSymbol PeekSymbol() const;

    // The variable, created with value 0 when missing.
    int& GetVar(const CString& strName);
    // The value of an existing variable; code 6 when there is none.
    int GetVarValue(const CString& strName);
    void ClearVars();

    ECalcState GetState() const
    {
        return m_eState;
    }

  protected:
    // One statement from the current symbol on; its value.
    virtual int Statement() = 0;
    // Hands a symbol to the listeners (and observer windows).
    void NotifySymbol(const CSymbol& symbol);
    [[noreturn]] void Fail(int nCode, int nLine, const CString& strName = CString()) const;

    ECalcState m_eState = eCalcIdle;
    CSymbol m_cur;   // the symbol last read
    int m_nRead = 0; // symbols read so far

  private:
    struct CVar
    {
        CString strName;
        int nValue = 0;
    };
    static constexpr int c_nBuckets = 10;

    int Run(ECalcState eState);
    // The variable, or null when missing and not to be created.
    int* FindVar(const CString& strName, bool bCreate);

    CSymbolList m_symbols;
    CSymbolList::const_iterator m_cursor;
    std::array<std::forward_list<CVar>, c_nBuckets> m_vars;
};

// Infix statements: OR below XOR below AND below the primaries (operand, assignment, NOT,
// parentheses, constant, return, delay).
class CInfixCalculator : public CCalculator
{
  public:
    explicit CInfixCalculator(const CSymbolList& symbols);
    void SetKind() override;

  protected:
    int Statement() override;

  private:
    int ParseOr();
    int ParseXor();
    int ParseAnd();
    int ParsePrimary();
    int ParseAssign(const CString& strName, bool bNot);
};

// Postfix statements on a value stack. An operand on the stack reads as its variable's value.
// A statement runs to eSymRet or eSymId, whose popped value it returns, or to the end of the
// list or an eSymEnd, where its value is the top value of the stack or else the last value
// assigned.
class CPostfixCalculator : public CCalculator
{
  public:
    explicit CPostfixCalculator(const CSymbolList& symbols);
    void SetKind() override;
    // Also empties the value stack.
    int SetSymbols(const CSymbolList& symbols) override;

  protected:
    int Statement() override;

  private:
    // FALSE when the symbol ends the statement; nValue is then its value.
    bool Step(const CSymbol& symbol, int& nValue);
    void Push(const CSymbol& symbol)
    {
        m_stack.AddTail(symbol);
    }
    void PushValue(int nValue);
    bool TopIsValue() const;
    // The top as a value: a constant's byte or an operand's variable; code 3 otherwise.
    int PopValue();
    // The top, which must be of the kind: code 4 for an operand, else code 5.
    CSymbol PopSymbol(int nKind);

    CSymbolList m_stack; // the tail is the top
    int m_nLastAssigned = 0;
};
