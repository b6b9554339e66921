// The BACnet object manager (kind 3, shared with the markers): the list of objects the central
// unit publishes to a building-management system, kept in "BACnet_Objekte": the device, ten
// notification classes, a binary input (BI) per input and a binary output (BO) per output of
// every module on the bus, binary values (BV) for five system flags and for every marker. The
// input and output rows of "MelderEA" carry their object's instance, event-enable bits and
// description. The manager holds no copy of the list and sends no change notifications.
#pragma once

#include "framework/mr.h"
#include "platform/base/cstring.h"
#include "platform/base/wintypes.h"

// The manager's card: one row of "MelderEA".
class CBACnetCard : public NMr::CCard
{
  public:
    // Record id 0, no identifier, used, number 0, no alarm value.
    void Clear() override;
    // Copies are made with the assignment; these two serve no caller.
    void CopyFrom(const NMr::CCard& other) override;
    BOOL IsEqual(const NMr::CCard& other) const override;

    int m_nId = 0; // MelderEAID
    CString m_strName;
    BOOL m_bUsed = TRUE;
    int m_nNr = 0;
    BOOL m_bAlarm = FALSE; // BACalarmVal
};

class CBACnetMngr : public NMr::CMngr
{
  public:
    // BACnet object types.
    enum EObjectType
    {
        eBinaryInput = 3,
        eBinaryOutput = 4,
        eBinaryValue = 5,
        eDevice = 8,
        eNotificationClass = 15,
    };
    // bac_IOtype
    enum EIoType
    {
        eIoNone = 0,
        eIoInput = 1,
        eIoOutput = 2,
        eIoValue = 3,
    };
    // BACnetEventEnable of a new object: to-offnormal, to-fault and to-normal.
    static constexpr int c_nEventEnableAll = 7;
    // The highest BI or BO instance the central unit's object table can carry (12 bits).
    static constexpr int c_nMaxInstance = 4095;
    // Objects 1 to 11: the device and the notification classes.
    static constexpr int c_nFixedObjects = 11;

    CBACnetMngr();
    ~CBACnetMngr() override;

    void SetKind() override;
    // Clears the card and gives it the id.
    BOOL OnNewCard(int nId) override;

    // Empties the list and writes the device and the notification classes.
    void InitObjectTable();
    // Builds the list anew, the instances following the bus order. In one transaction: a BI or
    // BO instance above 4,095 refuses the whole list with a box, and the list stays as it was
    // (FALSE), as it does when a database error reaches the caller.
    BOOL OnReassignObjects();
    // Builds the list again keeping the instances the rows carry; new rows get the numbers after
    // the highest one any row carries, on the bus or off it. An instance is given once: of the
    // rows on the bus that carry one instance, the row the list has its object for keeps it, and
    // the others (a module back on the bus whose instances another took meanwhile) get new
    // ones, which a box and the "UserInfo" log name; *pstrGiven gets the same lines. The
    // display channels of a display module get no object. The full rebuild only when neither the
    // list has a BI or BO nor any row an instance. Refused as the rebuild is.
    BOOL OnAddNewObjects(CString* pstrGiven = nullptr);
    // Brings the names in step with the settings and the markers: one BV per marker, BV 5 + k
    // for the k-th by record id, as the rebuild and the EDE file have them (new markers get
    // theirs, those of deleted ones go); each BI and BO follows the row that carries its
    // instance (name, bus position, number, description), each marker's BV its marker (name,
    // instance, description). The instances stay. Needs no manager.
    static void OnRefreshObjects();
    // Corrects the bus position of each BI and BO from the module of its identifier.
    void OnRefreshBusPos();
    // Packs the BI and BO objects into the central-unit manager's transfer buffer, 5 bytes each
    // in list order, and sets the pending BACnet table length. FALSE, with a box and the
    // pending length as it was, when the list no longer publishes each instance for the point
    // its row carries (NBACnetDb::ListMisfits; the box asks for a rebuild), an instance does not
    // fit the record or the buffer holds another table waiting for its upload.
    BOOL OnUplObjectList();

    // The object list grid (through the installed catalogue access), GUI-IDs of its columns.
    enum EGridColumn
    {
        eColId = 1,
        eColObject = 2,
        eColName = 3,
        eColDescr = 4,
        eColAlarm = 5,
        eColEvent = 6,
    };
    static constexpr COLORREF c_crInput = RGB(239, 255, 215);
    static constexpr COLORREF c_crOutput = RGB(229, 244, 255);
    static constexpr COLORREF c_crOther = RGB(248, 240, 188);
    static constexpr COLORREF c_crAlarm = RGB(255, 100, 100);
    // The texts of the event-enable values 0 to 7; any other value shows as five blanks.
    static CString EventEnableText(int nValue);
    // The value of an event-enable text, 0 for any other text.
    static int EventEnableValue(const CString& strText);

    // Writes the whole list into the grid, object i in row i with its bac_Id as row data; rows
    // beyond the list go. Each object shows the values of the row it stands for
    // (NBACnetDb::CObjectRows); a BI or BO whose stored description is shorter than 5
    // characters shows the default one and sets m_bDescrChanged.
    BOOL OnFillCtlg(CGrid* pGrid) override;
    // Stores alarm value, event-enable and description of every grid row in the input or output
    // its object stands for, the description of a marker's BV in its marker, and the description
    // in the object. All rows or none: NLib::CExcp naming the object for a description changed
    // with a character code page 1252 lacks (NLib::Cp1252Refusal; the unit would get "?"),
    // nothing stored.
    BOOL SaveGrid(CGrid* pGrid);
    // The live state of a BI or BO row: FALSE when it is none or stands for no input or output.
    // Otherwise *pbAlarm tells whether the row's value equals the grid's alarm value, and a grid
    // alarm value other than the stored one is stored.
    BOOL UpdateLiveRow(CGrid* pGrid, int nRow, BOOL* pbAlarm);

    // Scopes of SetEventBits.
    enum EEventScope
    {
        eScopeInputs = 1,
        eScopeOutputs = 2,
        eScopeSensors = 4,
    };
    // Stores the event-enable bits in the inputs and/or outputs, or in input 3 of the "Tirl" and
    // "Rusk" modules on the bus when only the sensors are chosen; the number of rows selected.
    int SetEventBits(int nBits, int nScopes);

    // The object list dialog made default descriptions it has not stored yet.
    BOOL m_bDescrChanged = FALSE;

  private:
    CBACnetCard m_card;
};

// The BACnet object manager; made and deleted with the central-unit manager.
extern CBACnetMngr* g_pBACnetMngr;
