// The flag of a step that runs: a timer that keeps firing while a box of the step is open finds
// it set and leaves the step alone until it is over.
#pragma once

class CBusyGuard
{
  public:
    explicit CBusyGuard(bool& b) : m_b(b)
    {
        m_b = true;
    }
    // Clears the flag when the step ends, also by an exception.
    ~CBusyGuard()
    {
        m_b = false;
    }
    CBusyGuard(const CBusyGuard&) = delete;
    CBusyGuard& operator=(const CBusyGuard&) = delete;

  private:
    bool& m_b;
};
