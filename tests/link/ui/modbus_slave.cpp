/*
 * Runs a libmodbus RTU slave on a given descriptor. The constructor builds the context and the
 * register tables, then starts a thread whose loop receives each request and replies from those
 * tables. The setters and getters share the same mutex as that loop, and the destructor stops and
 * joins the thread before freeing anything.
 */
#include "tests/link/ui/modbus_slave.h"

#include <modbus.h>

namespace NTest
{

CModbusSlave::CModbusSlave(int fd, int nSlave)
{
    // The device name is never opened: the slave works on the given descriptor.
    m_ctx = modbus_new_rtu("/dev/null", 9600, 'N', 8, 1);
    modbus_set_slave(m_ctx, nSlave);
    modbus_set_socket(m_ctx, fd);
    // The 50 ms indication timeout makes modbus_receive return regularly, so the loop sees
    // m_bStop; without it the destructor's join could wait forever.
    modbus_set_indication_timeout(m_ctx, 0, 50000);
    m_map = modbus_mapping_new(COILS, 0, HOLDING, INPUTS);
    m_thread = std::thread([this] { Loop(); });
}

CModbusSlave::~CModbusSlave()
{
    m_bStop = true;
    m_thread.join();
    modbus_mapping_free(m_map);
    modbus_free(m_ctx); // frees the context only; the descriptor stays the pseudo-terminal's
}

void CModbusSlave::Loop()
{
    std::uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
    while (!m_bStop)
    {
        const int rc = modbus_receive(m_ctx, query);
        if (rc <= 0)
            continue;
        std::lock_guard<std::mutex> lock(m_mutex);
        modbus_reply(m_ctx, query, rc, m_map);
        ++m_nReplies;
    }
}

void CModbusSlave::SetHolding(int nReg, std::uint16_t value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_map->tab_registers[nReg] = value;
}

void CModbusSlave::SetInput(int nReg, std::uint16_t value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_map->tab_input_registers[nReg] = value;
}

std::uint16_t CModbusSlave::Holding(int nReg) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_map->tab_registers[nReg];
}

int CModbusSlave::Coil(int nCoil) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_map->tab_bits[nCoil];
}

} // namespace NTest
