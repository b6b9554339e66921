// The tokens of a logic link ("Verknüpfung"): the symbol, lists of symbols in infix or postfix
// order, and lists of statements. Every producer builds symbols directly; there is no text
// tokenizer.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/wintypes.h"

#include <vector>

// The kind of a symbol; stored as a number in the link tables.
enum ESymbolType
{
    eSymClear = 1,   // start of a statement
    eSymOpen = 2,    // (
    eSymClose = 3,   // )
    eSymNot = 4,     // NOT
    eSymOperand = 5, // input, output, marker or keyword operand: the identifier is the text
    eSymValue = 6,   // constant: the value byte
    eSymAnd = 7,
    eSymOr = 8,
    eSymXor = 9,
    eSymAssign = 10, // =
    eSymEnd = 11,    // end of a statement
    eSymRet = 12,    // return
    eSymId = 13,     // link name of an imported text
    eSymDelay = 14,  // switch-on delay: text "DELAY", the seconds in the value byte
};

class CSymbol
{
  public:
    CSymbol() = default;
    CSymbol(int nKind, const CString& strText, int nLine);
    CSymbol(int nKind, const CString& strText, BYTE nValue, int nLine);
    // A constant.
    explicit CSymbol(BYTE nValue);
    // An operand.
    explicit CSymbol(const CString& strName);

    // The kind setters empty the text and set the line; the value byte stays.
    void SetOpen(int nLine);
    void SetClose(int nLine);
    void SetNot(int nLine);
    void SetAnd(int nLine);
    void SetOr(int nLine);
    void SetXor(int nLine);
    // Text = name; the value byte stays.
    void SetOperand(const CString& strName, int nLine);
    void SetValue(BYTE nValue, int nLine);
    // Kind, text and line; value 0.
    void Set(int nKind, const CString& strText, int nLine);
    // Value = the number's low byte, text = the number as "%d".
    void SetNumber(int nKind, int nNumber, int nLine);
    void SetLine(int nLine)
    {
        m_nLine = nLine;
    }

    int GetKind() const
    {
        return m_nKind;
    }
    int GetType() const
    {
        return m_nKind;
    }
    BYTE GetValue() const
    {
        return m_nValue;
    }
    int GetLine() const
    {
        return m_nLine;
    }
    const CString& GetText() const
    {
        return m_strText;
    }
    BOOL IsOperand() const
    {
        return m_nKind == eSymOperand;
    }
    BOOL IsIdentifier() const
    {
        return m_nKind == eSymOperand;
    }

    // The display text: "(", ")", "NOT", the identifier, the value, "AND", "OR", "XOR", "=",
    // "Ende", "ZUR"; empty for the other kinds.
    CString ToString() const;

    friend bool operator==(const CSymbol& a, const CSymbol& b)
    {
        return a.m_nKind == b.m_nKind && a.m_nValue == b.m_nValue && a.m_nLine == b.m_nLine &&
               a.m_strText == b.m_strText;
    }

  private:
    void SetKindOnly(int nKind, int nLine);

    int m_nKind = 0;
    BYTE m_nValue = 0;
    int m_nLine = 0; // source line: the editor's grid row or the line of an imported text
    CString m_strText;
};

// An ordered list of symbols; copies copy every symbol.
class CSymbolList
{
  public:
    using const_iterator = std::vector<CSymbol>::const_iterator;

    int GetCount() const
    {
        return static_cast<int>(m_symbols.size());
    }
    BOOL IsEmpty() const
    {
        return m_symbols.empty();
    }
    void AddTail(const CSymbol& symbol)
    {
        m_symbols.push_back(symbol);
    }
    void AddHead(const CSymbol& symbol)
    {
        m_symbols.insert(m_symbols.begin(), symbol);
    }
    // Appends every symbol of the other list.
    void AddTail(const CSymbolList& other)
    {
        m_symbols.insert(m_symbols.end(), other.m_symbols.begin(), other.m_symbols.end());
    }
    // Head and tail of a non-empty list.
    const CSymbol& GetHead() const
    {
        return m_symbols.front();
    }
    const CSymbol& GetTail() const
    {
        return m_symbols.back();
    }
    // Removes and returns the tail of a non-empty list.
    CSymbol RemoveTail();
    void RemoveAll()
    {
        m_symbols.clear();
    }
    const CSymbol& GetAt(int i) const
    {
        return m_symbols.at(static_cast<std::size_t>(i));
    }

    const_iterator begin() const
    {
        return m_symbols.begin();
    }
    const_iterator end() const
    {
        return m_symbols.end();
    }

    friend bool operator==(const CSymbolList& a, const CSymbolList& b)
    {
        return a.m_symbols == b.m_symbols;
    }

  private:
    std::vector<CSymbol> m_symbols;
};

class CPostfixExpression;

// A statement in infix order, as written, with parentheses.
class CInfixExpression : public CSymbolList
{
  public:
    CInfixExpression() = default;
    explicit CInfixExpression(const CSymbolList& symbols) : CSymbolList(symbols)
    {
    }
    CInfixExpression& operator=(const CSymbolList& symbols)
    {
        CSymbolList::operator=(symbols);
        return *this;
    }
    // Through a fresh syntax converter; its errors pass on.
    CPostfixExpression ToPostfix() const;
};

// A statement in postfix order: operators behind their operands, no parentheses.
class CPostfixExpression : public CSymbolList
{
  public:
    CPostfixExpression() = default;
    explicit CPostfixExpression(const CSymbolList& symbols) : CSymbolList(symbols)
    {
    }
    CPostfixExpression& operator=(const CSymbolList& symbols)
    {
        CSymbolList::operator=(symbols);
        return *this;
    }
    // Through a fresh syntax converter; its errors pass on.
    CInfixExpression ToInfix() const;
};

// The statements of a program in order. A list position is the index of a statement, -1 past
// the last one.
template <class TExpr> class CExpressionList
{
  public:
    int GetCount() const
    {
        return static_cast<int>(m_items.size());
    }
    BOOL IsEmpty() const
    {
        return m_items.empty();
    }
    void AddTail(const TExpr& expr)
    {
        m_items.push_back(expr);
    }
    void RemoveAll()
    {
        m_items.clear();
    }
    const TExpr& GetAt(int i) const
    {
        return m_items.at(static_cast<std::size_t>(i));
    }
    // 0, or -1 for an empty list.
    int GetHeadPosition() const
    {
        return m_items.empty() ? -1 : 0;
    }
    // A copy of the statement at nPos; nPos moves on, to -1 after the last statement.
    TExpr GetNextCopy(int& nPos) const
    {
        TExpr copy = GetAt(nPos);
        nPos = nPos + 1 < GetCount() ? nPos + 1 : -1;
        return copy;
    }
    auto begin() const
    {
        return m_items.begin();
    }
    auto end() const
    {
        return m_items.end();
    }

  private:
    std::vector<TExpr> m_items;
};

class CInfixExpressionList : public CExpressionList<CInfixExpression>
{
};

class CPostfixExpressionList : public CExpressionList<CPostfixExpression>
{
  public:
    // Cuts a flat symbol list into statements. With at least one eSymEnd in the list each
    // eSymEnd ends a statement (empty ones too) and every eSymClear is dropped; without one an
    // eSymClear ends a non-empty statement and is dropped, and begins an empty one.
    void Split(const CSymbolList& symbols);
};
