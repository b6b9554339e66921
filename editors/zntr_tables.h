// The tables of the master data for the central unit: the identifiers of all inputs, outputs
// and markers, their BACnet descriptions and the channel assignment of the display modules.
// Each builder packs its table at the start of the central-unit manager's transfer buffer,
// sets the table's pending length there (the manager's transfer steps upload it), writes a
// dated listing of what it packed and a line to the "UserInfo" log. Nothing waits for the
// upload. Database errors reach the caller; the pending length then stays as it was.
#pragma once

#include "platform/base/cstring.h"

// The save-file dialog a builder asks for its listing.
struct CListingFileDlg
{
    CString strFolder;     // initial folder
    CString strName;       // initial file name
    CString strDefExt;     // default extension
    CString strFilter;     // "text|pattern|...|"
    bool bOverwritePrompt; // ask before an existing file is replaced (read-only is always hidden)
};

// The window that starts a builder, as far as the builder needs it. The module editor passes
// itself: it is asked where the listing goes, and it ends after the table is built. Any other
// caller (the commissioning) passes nullptr: no dialog, the listing goes to its default path.
class IMldrUplParent
{
  public:
    virtual ~IMldrUplParent() = default;
    // The save-file dialog; false when the user cancelled it.
    virtual bool AskListingPath(const CListingFileDlg& dlg, CString& strPath) = 0;
    // Repaints the window and shows the wait cursor while the table is built.
    virtual void BeginWait() = 0;
    virtual void EndWait() = 0;
    // Clears the flag that the display-module assignment changed since it was last sent.
    virtual void ClearDispqChanged() = 0;
    // The editor's exit command.
    virtual void OnExit() = 0;
};

// The identifier table ("upload iolist1"): one record per row of "MelderEA" by record id.
void OnMldrUplEAKennung(IMldrUplParent* pParent);
// The description table ("upload description"): the description of each row's BACnet object.
void OnMldrUplDescription(IMldrUplParent* pParent);
// The display-module table ("upload dispq"): 50 records of 38 bytes from the module manager's
// assignment table, reloaded first. Refused before firmware 5.0.16.
void OnMldrUplDispqTable(IMldrUplParent* pParent);
