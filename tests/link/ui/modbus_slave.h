// libmodbus as the MODBUS-RTU slave on the master side of a pseudo-terminal, in a thread of its
// own: it answers every request to its address from its register and coil tables.
#pragma once

#include <modbus.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

namespace NTest
{

class CModbusSlave
{
  public:
    static constexpr int HOLDING = 60000;
    static constexpr int INPUTS = 200;
    static constexpr int COILS = 64;

    CModbusSlave(int fd, int nSlave);
    ~CModbusSlave();
    CModbusSlave(const CModbusSlave&) = delete;
    CModbusSlave& operator=(const CModbusSlave&) = delete;

    void SetHolding(int nReg, std::uint16_t value);
    void SetInput(int nReg, std::uint16_t value);
    std::uint16_t Holding(int nReg) const;
    int Coil(int nCoil) const;
    // Requests answered (or refused with an exception) so far.
    int Replies() const
    {
        return m_nReplies;
    }

  private:
    void Loop();

    modbus_t* m_ctx = nullptr;
    modbus_mapping_t* m_map = nullptr;
    mutable std::mutex m_mutex;
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_nReplies{0};
    std::thread m_thread;
};

} // namespace NTest
