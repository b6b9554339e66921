// The states of the central-unit manager's transfer state machine (m_nTrfState). Callers start
// a transfer and poll for its end state (38, 77, 138, 144, 30 or back at 1) and its result word.
#pragma once

enum ZNTR_MNGR_STATE : int
{
    ZNTR_MNGR_STATE_IDLE = 1,  // dispatch
    ZNTR_MNGR_STATE_ONCE = 3,  // once per connection
    ZNTR_MNGR_STATE_POLL = 10, // monitoring poll
    ZNTR_MNGR_STATE_CLOCK = 8,
    ZNTR_MNGR_STATE_PARAMS = 9, // flap run time and verify setting
    ZNTR_MNGR_STATE_FINISHED = 200,

    // BACnet/IP parameters
    ZNTR_MNGR_STATE_BACNET_IP = 4,
    ZNTR_MNGR_STATE_BACNET_IP_1 = 120,
    ZNTR_MNGR_STATE_BACNET_IP_2 = 121,
    ZNTR_MNGR_STATE_BACNET_IP_3 = 122,

    // I/O identifiers: start, announce, send, answer, end; the 512-byte blocks
    ZNTR_MNGR_STATE_IOIDS_START = 5,
    ZNTR_MNGR_STATE_IOIDS_1 = 31,
    ZNTR_MNGR_STATE_IOIDS_2 = 32,
    ZNTR_MNGR_STATE_IOIDS_3 = 33,
    ZNTR_MNGR_STATE_IOIDS_END = 38,
    ZNTR_MNGR_STATE_IOIDS_BLOCK = 40,
    ZNTR_MNGR_STATE_IOIDS_BLOCK_1 = 41,
    ZNTR_MNGR_STATE_IOIDS_BLOCK_2 = 42,
    ZNTR_MNGR_STATE_IOIDS_BLOCK_END = 43,

    // display-module table
    ZNTR_MNGR_STATE_DISPQ_START = 7,
    ZNTR_MNGR_STATE_DISPQ_1 = 70,
    ZNTR_MNGR_STATE_DISPQ_2 = 72,
    ZNTR_MNGR_STATE_DISPQ_3 = 74,
    ZNTR_MNGR_STATE_DISPQ_END = 77,

    // BACnet object table
    ZNTR_MNGR_STATE_BACNET_START = 130,
    ZNTR_MNGR_STATE_BACNET_1 = 131,
    ZNTR_MNGR_STATE_BACNET_2 = 132,
    ZNTR_MNGR_STATE_BACNET_3 = 133,
    ZNTR_MNGR_STATE_BACNET_END = 138,

    // descriptions; the 512-byte blocks
    ZNTR_MNGR_STATE_DESCR_START = 140,
    ZNTR_MNGR_STATE_DESCR_1 = 141,
    ZNTR_MNGR_STATE_DESCR_2 = 142,
    ZNTR_MNGR_STATE_DESCR_3 = 143,
    ZNTR_MNGR_STATE_DESCR_END = 144,
    ZNTR_MNGR_STATE_DESCR_BLOCK = 145,
    ZNTR_MNGR_STATE_DESCR_BLOCK_1 = 146,
    ZNTR_MNGR_STATE_DESCR_BLOCK_2 = 147,
    ZNTR_MNGR_STATE_DESCR_BLOCK_END = 148,

    // link program
    ZNTR_MNGR_STATE_VK_START = 20,
    ZNTR_MNGR_STATE_VK_1 = 21,
    ZNTR_MNGR_STATE_VK_2 = 22,
    ZNTR_MNGR_STATE_VK_3 = 23,
    ZNTR_MNGR_STATE_VK_4 = 24, // sent; waiting time computed
    ZNTR_MNGR_STATE_VK_6 = 25, // waiting for the CRC answer
    ZNTR_MNGR_STATE_VK_7 = 28, // the pause after it, then the signature
    ZNTR_MNGR_STATE_VK_STOP = 30,

    // MODBUS register table
    ZNTR_MNGR_STATE_MODBUS_RN_START = 50,
    ZNTR_MNGR_STATE_MODBUS_RN_1 = 51,
    ZNTR_MNGR_STATE_MODBUS_RN_2 = 52,
    ZNTR_MNGR_STATE_MODBUS_RN_3 = 53,
    ZNTR_MNGR_STATE_MODBUS_RN_STOP = 54,

    // 3964R data-word table
    ZNTR_MNGR_STATE_VDW_TABLE_START = 60,
    ZNTR_MNGR_STATE_VDW_1 = 61,
    ZNTR_MNGR_STATE_VDW_2 = 62,
    ZNTR_MNGR_STATE_VDW_3 = 63,
    ZNTR_MNGR_STATE_VDW_STOP = 64,

    // last I/O states to the unit
    ZNTR_MNGR_STATE_IOUP_START = 80,
    ZNTR_MNGR_STATE_IOUP_1 = 81,
    ZNTR_MNGR_STATE_IOUP_2 = 82,
    ZNTR_MNGR_STATE_IOUP_3 = 83,
    ZNTR_MNGR_STATE_IOUP_STOP = 84,

    // last I/O states from the unit
    ZNTR_MNGR_STATE_IODOWN_START = 90,
    ZNTR_MNGR_STATE_IODOWN_1 = 92,
    ZNTR_MNGR_STATE_IODOWN_2 = 93,
    ZNTR_MNGR_STATE_IODOWN_STOP = 94,
};
