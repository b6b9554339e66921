// The central unit's side of 3964R with RK512 on the master side of a pseudo-terminal: it takes
// a telegram (STX, DLE, data with doubled DLEs, DLE ETX, block check), acknowledges it, and sends
// its answer telegram from a data block of its own. Driven by calling Step from the event loop.
#pragma once

#include "tests/support/serial/pty.h"

#include <cstdint>
#include <string>
#include <vector>

namespace NTest
{

class C3964Partner
{
  public:
    explicit C3964Partner(CPty& pty) : m_words(256, 0), m_pty(pty)
    {
    }

    // Reads what arrived and answers as far as it can; true when an exchange has just ended.
    bool Step();

    // The telegrams taken, as they came on the line (from the first byte after STX to the block
    // check), and their data with the DLE doubling undone, without DLE ETX and block check.
    std::vector<std::string> m_raw;
    std::vector<std::string> m_data;
    // What fetches read.
    std::vector<std::uint16_t> m_words;
    // The error number in the next answers' headers.
    std::uint8_t m_byError = 0;
    // The next answer goes out with a wrong block check.
    bool m_bBadBccNext = false;
    // Telegrams whose block check was wrong.
    int m_nBadBcc = 0;
    // The next STXs are refused with NAK (the telegram does not come).
    int m_nNakStx = 0;
    // The partner has gone: what arrives is dropped and nothing is answered.
    bool m_bGone = false;
    // STXs the partner has seen (refused ones too).
    int m_nStx = 0;

  private:
    void TakeTelegram();
    void SendAnswer();

    CPty& m_pty;
    enum EState
    {
        IDLE,      // waiting for STX
        RECEIVING, // the telegram
        BCC,       // the next byte is the block check
        WAIT_DLE,  // our STX sent, waiting for the program's DLE
        WAIT_END,  // our answer sent, waiting for its acknowledgement
    };
    EState m_state = IDLE;
    bool m_bDle = false;
    std::string m_cur;
    int m_nFetchAt = 0;   // the word a follow-up fetch goes on from
    int m_nFetchLeft = 0; // words a follow-up fetch still gives
};

} // namespace NTest
