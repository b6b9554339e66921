// Raw line output to a parallel printer port.
#pragma once

#include "framework/str.h"
#include "platform/base/wintypes.h"

namespace NLib
{

// Port n is the device named by the environment variable TVX_LPT<n>, else /dev/lp<n-1>.
class CLinePrinter
{
  public:
    CLinePrinter();
    ~CLinePrinter();
    CLinePrinter(const CLinePrinter&) = delete;
    CLinePrinter& operator=(const CLinePrinter&) = delete;

    // Opens an existing port device and resets the printer (ESC E); FALSE leaves it closed.
    BOOL Open(int nPort);
    // Writes the text as it is, in code page 1252; no line end is added.
    BOOL Write(const CStr& text);
    // FALSE only when closing the device failed.
    BOOL Close();

  private:
    BOOL WriteBytes(const char* p, std::size_t n);

    BOOL m_bOpen = FALSE;
    int m_fd = -1;
};

} // namespace NLib
