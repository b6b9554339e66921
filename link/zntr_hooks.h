// What the central-unit manager and the online functions ask of the parts above them. The
// application, the master-data editors and the logic links implement these; the application
// installs them. Without an implementation the manager shows nothing, and no BACnet object
// manager or table builder is there.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/wintypes.h"

#include <vector>

class CWnd;

// The application and the windows that show the manager's state.
class IZntrHost
{
  public:
    virtual ~IZntrHost() = default;
    // A result text on the main view's status page.
    virtual void ShowStatusReport(const CString& sText) = 0;
    // The monitoring takes the state of the module slot at this bus position; the state
    // display repaints the module.
    virtual void TakeSlotState(int nBus) = 0;
    // The state display repaints the module at this bus position.
    virtual void UpdateMldr(int nBus) = 0;
};

// The master-data editors: the BACnet object manager and the table builders. Each builder
// writes its table into the manager's transfer buffer from byte 0 and sets its pending count.
class IZntrEditors
{
  public:
    virtual ~IZntrEditors() = default;
    // Makes the BACnet object manager when none exists; deletes it.
    virtual void CreateBACnetMngr() = 0;
    virtual void DeleteBACnetMngr() = 0;
    // The BACnet object list: rebuilt 1:1 from the modules; completed with the rows not in it
    // yet (the lines of the rows it gave another instance, each ended by CR LF, empty when
    // none); packed into the transfer buffer (m_nPendBacnet), false when it was not.
    virtual void OnReassignObjects() = 0;
    virtual CString OnAddNewObjects() = 0;
    virtual bool OnUplObjectList() = 0;
    // The tables of input and output identifiers (m_nPendIoIds), display modules
    // (m_nPendDisplay) and BACnet descriptions (m_nPendDescr); pParent is the calling dialog.
    virtual void OnMldrUplEAKennung(CWnd* pParent) = 0;
    virtual void OnMldrUplDispqTable(CWnd* pParent) = 0;
    virtual void OnMldrUplDescription(CWnd* pParent) = 0;
};

void SetZntrEditors(IZntrEditors* pEditors);
IZntrEditors* GetZntrEditors();

// One instruction of the compiled link program: opcode and operand (the upload sends the low
// 16 bits of the operand).
struct CZntrPrgInstr
{
    BYTE byOpcode = 0;
    DWORD nOperand = 0;
};

// The logic links' compiler: the link program that the manager uploads.
class IZntrVrknPrg
{
  public:
    virtual ~IZntrVrknPrg() = default;
    // Empties prg, then appends the program of all statements in order; throws NLib::CExcp
    // for a symbol of an unknown type.
    virtual int BuildVrknPrg(std::vector<CZntrPrgInstr>& prg) = 0;
    // The unit confirmed the CRC of the program built last.
    virtual void OnUploadAcked()
    {
    }
};

// The link program the manager uploads (nullptr: none, nothing is sent).
void SetZntrVrknPrg(IZntrVrknPrg* pPrg);
IZntrVrknPrg* GetZntrVrknPrg();
