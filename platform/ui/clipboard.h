// The clipboard as the grid uses it: a data source that offers text to the clipboard and a data
// object that reads what the clipboard holds. Text (CF_TEXT) is UTF-8, its bytes ended by a NUL.
#pragma once

#include "platform/base/wintypes.h"

#include <map>
#include <string>

inline constexpr UINT CF_TEXT = 1;

class COleDataSource
{
  public:
    // Keeps the bytes of one format; CF_TEXT ends at its first NUL.
    void CacheData(UINT cfFormat, std::string bytes);
    // The bytes kept for the format, null when none.
    const std::string* GetData(UINT cfFormat) const;
    // Puts the data on the system clipboard, in place of what it held.
    void SetClipboard() const;

  private:
    std::map<UINT, std::string> m_data;
};

class COleDataObject
{
  public:
    // Takes what the clipboard holds now; FALSE when there is no clipboard.
    BOOL AttachClipboard();
    BOOL IsDataAvailable(UINT cfFormat) const;
    // CF_TEXT: the text with a closing NUL; empty when the format is not there.
    std::string GetData(UINT cfFormat) const;

  private:
    bool m_bAttached = false;
    bool m_bHasText = false;
    std::string m_text;
};
