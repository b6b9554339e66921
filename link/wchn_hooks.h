// What the monitoring manager and the module state display ask of the parts above them. The
// main view and the application implement these and hand them over when they exist.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/wintypes.h"

// One row of the main view's message list. The view's columns by GUI-ID: "Meldung" 2,
// "Ort" 4, "Gruppe" 5, "Interner-Code" 6; the time goes into the heading column 0.
struct CWchnRow
{
    enum
    {
        eColMeldung = 2,
        eColOrt = 4,
        eColGruppe = 5,
        eColIntCode = 6,
    };

    CString sTime;
    CString sMeldung;
    CString sOrt;
    CString sGruppe;
    CString sIntCode;
    COLORREF crText = RGB(0, 0, 0);
};

// The main view and the application, for the monitoring manager.
class IWchnHost
{
  public:
    virtual ~IWchnHost() = default;
    // Monitoring is switched on (the main view's monitoring command); lines are taken only then.
    virtual bool IsWchnOn() const = 0;
    // Appends a row to the message list.
    virtual void AddWchnRow(const CWchnRow& row) = 0;
    // Rows were appended: repaint the list and, with automatic scrolling on, scroll to its end.
    virtual void ShowWchnRows() = 0;
    // A message came in and the setting Wchn_Foreground is on: the main window to the front,
    // restored when it was minimised.
    virtual void BringToFront() = 0;
    // The state display repaints the module at this bus position (0: every module).
    virtual void UpdateMldr(int nBus) = 0;
    // The open project's name and the program folder; the daily monitoring logs go to the
    // folder "log" in a folder named after the project below the program folder.
    virtual CString GetProjectName() const = 0;
    virtual CString GetWorkDir() const = 0;
};

// The application, for the module state display.
class IMldrStateHost
{
  public:
    virtual ~IMldrStateHost() = default;
    // Whether the logged-in user holds the right (numbers as in the user administration).
    virtual bool HasUserRight(int nRight) const = 0;
    // The nominal states were stored: the BACnet alarms of the central unit are reset.
    virtual void ResetBACnetAlarms() = 0;
};
