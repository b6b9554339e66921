// The compiled program of one kind of a maintenance group's links, built with the encoder of
// the link program and evaluated by this program against the input and output words the
// central unit last reported; the outputs it assigns are switched through the owner of what the
// program set in the central unit, and held by the run.
#pragma once

#include "logic/vk_prg.h"
#include "platform/base/cstring.h"
#include "platform/base/wintypes.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class CWrtnGrpVkPrg
{
  public:
    // The value stack of one evaluation.
    class CStack
    {
      public:
        void Clear()
        {
            m_nTop = -1;
        }
        // The top value, removed; 0 when the stack is empty.
        std::int32_t Pop();
        // The top value; 0 when the stack is empty.
        std::int32_t Top() const;
        void Push(std::int32_t nValue);

      private:
        std::vector<std::int32_t> m_values;
        int m_nTop = -1;
    };

    CWrtnGrpVkPrg() = default;
    // A copy starts its module list from the first entry again.
    CWrtnGrpVkPrg(const CWrtnGrpVkPrg& other);
    CWrtnGrpVkPrg& operator=(const CWrtnGrpVkPrg& other);
    virtual ~CWrtnGrpVkPrg() = default;

    // Compiles the group's links of the kind (a condition program also takes the group's start
    // delay). False when the links cannot all be placed; NLib::CExcp for a link that names an
    // unknown, unused or off-module identifier, and "Converting to postfix notation failed."
    // for one that does not convert. An empty condition of a condition link is TRUE.
    bool Build(int nKind, int nGroupId);
    // Empties the program, then Build.
    bool Rebuild(int nKind, int nGroupId);
    // Evaluates the program once: START is set anew, outputs whose value differs from the last
    // reported one are switched, markers keep what the links assign to them.
    void Run();
    bool IsStart() const
    {
        return m_bStart;
    }
    // The start delay still to wait, in seconds; the clock starts at the first call.
    int GetDelayLeft();
    // The bus positions of the program's inputs and outputs one by one, round and round; -1
    // for a program that reads none.
    int GetNextModule();

    const CVkPrg& GetInstructions() const
    {
        return m_prg;
    }
    int GetStartDelay() const
    {
        return m_nStartDelay;
    }

  protected:
    // Live access, module and point counted from 0 (bus position - 1, number - 1).
    virtual BOOL ReadInput(int nModule, int nPoint);
    virtual BOOL ReadOutput(int nModule, int nPoint);
    // Switches the output when value differs from ReadOutput, through the owner of what the
    // program set in the central unit: the run holds it until it ends.
    virtual void WriteOutput(int nModule, int nPoint, BOOL bValue);
    // Inputs are not written.
    virtual void WriteInput(int nModule, int nPoint, BOOL bValue);
    // The central unit's markers cannot be read: a marker holds what the program's links last
    // assigned to it, 0 before that.
    virtual BOOL ReadMarker(int nMarker);
    virtual void WriteMarker(int nMarker, BOOL bValue);

  private:
    CVkPrg m_prg;
    bool m_bStart = false;
    int m_nStartDelay = 0;
    std::int64_t m_nStartTime = 0; // seconds since 1970; 0 not started
    std::vector<int> m_modules;    // bus position per input and output operand, in order
    std::size_t m_nModule = 0;     // the next entry of m_modules
    std::map<int, BOOL> m_markers;
    std::map<std::pair<int, int>, CString> m_outputNames; // (bus position, output number): identifier
};
