/*
 * Sends text to a line printer device. Open picks the device path for a port number and sends the
 * reset bytes, Write converts UTF-8 to code page 1252 and writes it whole through WriteFd, and
 * Close releases the descriptor.
 */
#include "framework/lineprinter.h"

#include "framework/files.h"
#include "platform/base/codec.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace NLib
{
namespace
{
std::string DevicePath(int nPort)
{
    // An environment variable TVX_LPT<n> overrides the device; otherwise port 1 maps to /dev/lp0.
    const std::string var = "TVX_LPT" + std::to_string(nPort);
    const char* path = std::getenv(var.c_str());
    if (path && *path)
        return path;
    return "/dev/lp" + std::to_string(nPort - 1);
}
} // namespace

CLinePrinter::CLinePrinter() = default;

CLinePrinter::~CLinePrinter()
{
    if (m_bOpen)
        Close();
}

BOOL CLinePrinter::Open(int nPort)
{
    if (m_bOpen)
        Close();
    if (nPort < 1)
        return FALSE;
    // Only a device that exists: never create a file in its place.
    const int fd = ::open(DevicePath(nPort).c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return FALSE;
    m_fd = fd;
    m_bOpen = TRUE;
    static const char reset[] = {27, 'E'};
    // A device that does not take the reset bytes is closed again, so TRUE from Open means the
    // first write worked.
    if (!WriteBytes(reset, sizeof reset))
    {
        Close();
        return FALSE;
    }
    return TRUE;
}

BOOL CLinePrinter::Write(const CStr& text)
{
    if (!m_bOpen)
        return FALSE;
    const std::string bytes = NPlat::Utf8ToCp1252(static_cast<const char*>(text));
    return WriteBytes(bytes.data(), bytes.size());
}

BOOL CLinePrinter::WriteBytes(const char* p, std::size_t n)
{
    return WriteFd(m_fd, p, n) ? TRUE : FALSE;
}

BOOL CLinePrinter::Close()
{
    // The state is reset even when close fails; the result only tells whether it succeeded.
    BOOL ok = TRUE;
    if (m_fd >= 0)
        ok = ::close(m_fd) == 0 ? TRUE : FALSE;
    m_fd = -1;
    m_bOpen = FALSE;
    return ok;
}

} // namespace NLib
