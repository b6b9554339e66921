// The windows that the menu commands open and that other parts of the program provide: the
// master-data editors, the link editor, the maintenance dialogs, commissioning, the options
// sheet, the project information, the log viewer and the protocol test windows. The
// application holds one CAppWindows; the part that builds a window fills its entry when it
// starts. An empty entry means the window does not exist in this program: its command stays
// disabled and refuses when it is sent anyway.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/wintypes.h"

#include <functional>

namespace NApp
{

struct CAppWindows
{
    // Modal editors without parent: modules (CMldrDlg), links (CVrknDlg), markers (CMrkrDlg),
    // BACnet objects (CBACnetDlg).
    std::function<void()> mldrDlg;
    std::function<void()> vrknDlg;
    std::function<void()> mrkrDlg;
    std::function<void()> bacnetDlg;
    // The commissioning dialog (CInbtDlg), modal.
    std::function<void()> inbtDlg;
    // The options sheet "Einstellungen" owned by the window, first page 0; the sheet's result.
    std::function<INT_PTR(HWND hOwner)> propDlg;
    // The module information (CMldrInfoDlg) of a module on the bus: its serial, the actual input
    // and output words, modal over hOwner.
    std::function<void(HWND hOwner, const CString& strSerial, DWORD nInputs, DWORD nOutputs)> mldrInfoDlg;
    // The project information dialog, modal.
    std::function<void()> projectInfoDlg;
    // The log viewer for the project: it lets the user choose a file and stays open on its own
    // when one was opened; it closes again when none was.
    std::function<void(const CString& strProject)> logViewer;
    // The protocol test windows, modal: PC protocol (CTestDpDlg), 3964R (CTestR3964Dlg),
    // MODBUS-RTU (CTestModbusDlg).
    std::function<void()> testPcDlg;
    std::function<void()> test3964Dlg;
    std::function<void()> testModbusDlg;

    // Maintenance, all modal over hOwner. The search dialogs answer IDOK with the choice or
    // IDCANCEL: groups and templates (selection mode 3) the chosen id, the run logs the chosen
    // run (0 when it cannot be read), the runs the run and the template of a new run.
    std::function<INT_PTR(HWND hOwner, int& nGrpId)> wrtnGrpSearch;
    std::function<void(HWND hOwner, int nGrpId)> wrtnGrpDlg;
    std::function<INT_PTR(HWND hOwner, int& nTmplId)> wrtnTmplSearch;
    std::function<void(HWND hOwner, int nTmplId)> wrtnTmplDlg;
    std::function<INT_PTR(HWND hOwner, int& nRunId)> wrtnFind;
    std::function<INT_PTR(HWND hOwner, int& nRunId, int& nTmplId)> wrtnProcSearch;
    // The run dialog (CWrtnDlg) in mode 0 (run) or 1 (protocol view); its result.
    std::function<INT_PTR(HWND hOwner, int nMode, int nRunId, int nTmplId)> wrtnDlg;
};

} // namespace NApp
