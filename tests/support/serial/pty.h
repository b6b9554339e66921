// A pseudo-terminal pair for end-to-end tests: the program opens the slave device as its
// serial port, the test (or the simulated central unit) works on the master side.
#pragma once

#include <string>
#include <string_view>

namespace NTest
{

class CPty
{
  public:
    CPty();
    ~CPty();
    CPty(const CPty&) = delete;
    CPty& operator=(const CPty&) = delete;

    bool IsOk() const
    {
        return m_master >= 0;
    }
    int MasterFd() const
    {
        return m_master;
    }
    const std::string& SlavePath() const
    {
        return m_slavePath;
    }

    // Points TVX_COM<n> at the slave until this object ends (the previous value comes back).
    void BindToPort(int nPort);

    // Writes to the master side: the bytes arrive at the program's port.
    bool Send(std::string_view bytes);
    // What the program has written so far and nobody has read yet (non-blocking).
    std::string ReadAvailable();
    // Takes the device away (as an unplugged adapter): the program's side sees a hang-up. The
    // device's number stays taken until this object ends.
    void Hangup();

  private:
    int m_master = -1;
    int m_slaveKeep = -1; // keeps the line open (and raw) while the program closes and reopens it
    std::string m_slavePath;
    std::string m_envName;
    std::string m_envOld;
    bool m_bHadEnv = false;
};

} // namespace NTest
