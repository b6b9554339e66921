// Small helpers of the framework tests: a temporary folder, raw file bytes, a time zone.
#pragma once

#include "platform/base/ctime.h"

#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>

namespace NTest
{

// Sets TZ for the life of the object.
class CTimeZone
{
  public:
    explicit CTimeZone(const char* tz = "Europe/Berlin")
    {
        if (const char* old = std::getenv("TZ"))
            m_old = old, m_bHadOld = true;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~CTimeZone()
    {
        if (m_bHadOld)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    CTimeZone(const CTimeZone&) = delete;
    CTimeZone& operator=(const CTimeZone&) = delete;

  private:
    std::string m_old;
    bool m_bHadOld = false;
};

// Seconds since 1970 of a local wall-clock time (daylight saving as the date has it).
inline std::int64_t LocalSeconds(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return CTime(y, mo, d, h, mi, s, -1).GetTime();
}

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A temporary folder that goes away with the test.
class CTempDir
{
  public:
    std::string Path(const std::string& name = std::string()) const
    {
        const std::string root = m_dir.path().toStdString();
        return name.empty() ? root : root + "/" + name;
    }

  private:
    QTemporaryDir m_dir;
};

} // namespace NTest
