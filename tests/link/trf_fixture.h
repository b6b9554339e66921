// The transfer state machine of the central-unit manager on the real protocol engine, a fake
// port with a small unit behind it that answers lines and checks blocks, and the fake clock
// moved by one timer tick (200 ms) per step; the module data, the main view and the link program
// are recording stand-ins.
#pragma once

#include "link/zntr_trf_hooks.h"
#include "tests/link/zntr_fixture.h"
#include "tests/support/msgbox_answerer.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace NTest
{

// Answers what the engine writes to the fake port: a line with "OK" ("PONG" to a ping, the
// version to "version", module words to a numbered "io" or "update"), a block announced by
// "upload ... n" or "upblock k" with its CRC check.
class CFakeUnit
{
  public:
    explicit CFakeUnit(CFakeSerialPort& port) : m_port(port)
    {
    }
    // Takes every write made since the last call and answers it (answers may bring more).
    void Poll();

    // Answers to the next blocks instead of "CRC OK" / "CRC ERR" (an empty list: none).
    void ScriptBlocks(std::vector<std::vector<std::string>> answers)
    {
        m_blockAnswers.assign(answers.begin(), answers.end());
    }
    // No answer to any further block; no answer at all.
    bool m_bSilentBlocks = false;
    bool m_bSilent = false;
    // Lines answered otherwise than with "OK", by the whole line.
    std::map<std::string, std::vector<std::string>> m_answers;
    std::string m_sVersion = "5.0.27";

    std::vector<std::string> m_lines;  // lines received, without CR LF
    std::vector<std::string> m_blocks; // blocks received, with their CRC
    std::vector<bool> m_blockOk;       // their CRC checked

  private:
    CFakeSerialPort& m_port;
    std::size_t m_nSeen = 0;
    std::size_t m_nBlockLeft = 0;
    std::string m_block;
    std::deque<std::vector<std::string>> m_blockAnswers;
};

class CRecView : public IZntrView
{
  public:
    BOOL WritePropCard() override
    {
        ++m_nWrites;
        return TRUE;
    }
    bool IsWchnOn() const override
    {
        return m_bWchnOn;
    }
    void SwitchWchnOn() override
    {
        ++m_nSwitchedOn;
        m_bWchnOn = true;
    }
    void AttachWchn() override
    {
        ++m_nAttached;
    }
    void Repaint() override
    {
        ++m_nRepaints;
    }
    void SetSyncBox(int nBits) override
    {
        m_syncBox.push_back(nBits);
    }
    void RefreshWaitCursor() override
    {
    }

    bool m_bWchnOn = false;
    int m_nWrites = 0;
    int m_nSwitchedOn = 0;
    int m_nAttached = 0;
    int m_nRepaints = 0;
    std::vector<int> m_syncBox;
};

class CFakeMldrData : public IZntrMldrData
{
  public:
    int GetMldrCount() override
    {
        return m_nCount;
    }
    void GetRegNrTable(std::vector<WORD>& table) override
    {
        table = m_regNr;
    }
    void GetVdwTable(std::vector<WORD>& table) override
    {
        table = m_vdw;
    }
    void CreateIOtable() override
    {
        ++m_nCreated;
    }

    int m_nCount = 3;
    std::vector<WORD> m_regNr;
    std::vector<WORD> m_vdw;
    int m_nCreated = 0;
};

class CFakeVrknPrg : public IZntrVrknPrg
{
  public:
    int BuildVrknPrg(std::vector<CZntrPrgInstr>& prg) override
    {
        prg = m_prg;
        return 1;
    }
    std::vector<CZntrPrgInstr> m_prg;
};

class TrfTest : public ZntrTest
{
  protected:
    void SetUp() override;
    void TearDown() override;

    // The unit answers with this firmware version; the feature flags follow it.
    void Firmware(const char* pszVersion);
    // One tick of the main view's 200 ms timer: the engine's pump, then the manager's step.
    void Tick();
    // Ticks until cond holds (false after nMax ticks); the states passed are recorded.
    bool RunUntil(const std::function<bool()>& cond, int nMax = 3000);
    // Runs a transfer from the current state back to rest (state 1).
    bool RunToRest(int nMax = 3000);
    // A table of n bytes in the transfer buffer (bytes i * 7 + 3).
    void PutTable(unsigned n);
    // At rest, and nothing starts again by itself: no further block in 50 ticks.
    void ExpectAtRest();
    // The bytes with their CRC-16 (start 0) appended low byte first, as a block goes up.
    static std::string WithCrc(std::vector<BYTE> bytes);
    // The lines the unit received that begin with the prefix.
    std::vector<std::string> LinesStarting(const std::string& prefix) const;

    CFakeUnit m_unit{m_port};
    CRecView m_view;
    CFakeMldrData m_data;
    CFakeVrknPrg m_prg;
    CMsgBoxAnswerer m_boxes;
    std::vector<int> m_states; // every state the machine took, in order
};

} // namespace NTest
