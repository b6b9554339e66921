// The module manager (kind 2) over the tables "MelderS" and "MelderEA": one current module with
// its rows, load, save and delete, the module catalogue, lookups and checks, bulk updates for
// commissioning, iteration in bus, data-word or register order, and the display-module table.
#pragma once

#include "framework/excp.h"
#include "framework/mr.h"
#include "platform/db/variant.h"
#include "project/io_find.h"
#include "project/mldr_card.h"
#include "project/mldr_dispq.h"
#include "project/mldr_sets.h"
#include "project/mldr_typ.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CDaoRecordset;

namespace NMldr
{

// A bus position, data word or register number held by two modules: the check's message. A
// caller with its own text for faulty module data catches this one alone.
class CDuplicateExcp : public NLib::CExcp
{
  public:
    using NLib::CExcp::CExcp;
};

// A store refused because it would delete a row, or empty its identifier, while links still
// use it: the message names the rows and the links.
class CIoUsedExcp : public NLib::CExcp
{
  public:
    using NLib::CExcp::CExcp;
};

// A change the database refused in a store: GetText gives what failed with the database's own
// reason, for the editors' boxes; GetWhat only what failed, for a log that names the module.
class CDbRefusedExcp : public NLib::CExcp
{
  public:
    // strWhat without a stop ("Die Kennungen konnten ... nicht umbenannt werden"); strAfter
    // follows the reason in GetText.
    CDbRefusedExcp(const CString& strWhat, const CString& strReason, const CString& strAfter = CString())
        : NLib::CExcp(strWhat + ":\r\n" + strReason + strAfter), m_strWhat(strWhat), m_strReason(strReason)
    {
    }
    CString GetWhat() const
    {
        return m_strWhat + ".";
    }
    // The same refusal with strAfter behind the reason.
    CDbRefusedExcp Then(const CString& strAfter) const
    {
        return CDbRefusedExcp(m_strWhat, m_strReason, strAfter);
    }

  private:
    CString m_strWhat;
    CString m_strReason;
};

// A stored identifier and the links (and maintenance-group links) that use it.
struct CIoUse
{
    CString strBez;
    std::vector<CString> links;
};

class CMngr : public NMr::CMngr
{
  public:
    using TIoArray = std::vector<CCard::CIo>;

    // Works on the database of g_pDbManager, which must be open.
    CMngr();
    ~CMngr() override;

    void SetKind() override;
    // Clears the current card and gives it the id.
    BOOL OnNewCard(int nId) override;
    // Loads the module with this id and its inputs and outputs (markers never) into the current
    // card. 0 while a card is current, for id 0, or when no module has the id.
    BOOL OnTakeCard(int nId) override;
    BOOL OnCloseCard() override;
    // Deletes the current module with its inputs and outputs in one transaction, and frees its
    // display-module assignments. 0 when no card is current.
    BOOL OnDeleteCard() override;

    // Fills the module catalogue grid, one row per module ordered by serial number, the module
    // id as row data. pTypes limits the rows to these type names; pszExtra is a further
    // condition of program text, its values given as extraParams, used only with pTypes.
    virtual BOOL FillCtlg(CGrid* pGrid, const CStringArray* pTypes, const char* pszExtra,
                          const CDaoParams& extraParams = CDaoParams());
    // As OnTakeCard, by serial number: the module with the same text, else with the same number
    // ("0000002" finds "002"); 0 for an empty serial.
    virtual BOOL OnTakeCardBySnr(const CString& strSnr);
    // Writes the card over the current module in one transaction: the module's fields, the
    // stored rows the card still has, new rows for the card's rows without a stored row, and the
    // stored rows the card no longer has are deleted. The card's identifiers lose the blanks
    // around them (IoName); every identifier the store changes on a row (by kind and number) or
    // gives a new row goes to the links first, all at once (NMldr::RenameIos). Rows with number 0
    // are not written. On success the card gets the module's id and its new rows their ids, and
    // the observers are told. On failure the module stays as it was; a database exception
    // reaches the caller, and so does CIoUsedExcp when the card drops a stored row, or empties
    // its identifier, that links use (GetLostUses), NLib::CExcp when RenameIos refuses, and
    // NLib::CExcp with SnrTakenText when another module has the card's serial (as text or as
    // number), and CDuplicateExcp with BusTakenText when another module stands at the card's bus
    // position. A card without serial gets its id as "%03d", or the next number no module has.
    // 0 for a null card, without a current card, or for a card of another module.
    virtual BOOL OnModifyCard(CCard* pCard);
    // Stores a new module with a new id, and the card into it as OnModifyCard does (pCard may be
    // null: a module row with only its id). The new module becomes the current card. 0 while a
    // card is current.
    virtual BOOL OnMakeCard(CCard* pCard, LONG* pnNewId);
    virtual BOOL GetCard(CCard** ppCard);

    // As OnTakeCard, the first module at this bus position; 0 for position 0.
    BOOL TakeCardByBus(int nBus);

    // Field copies from the current row of a recordset into a record.
    static void GetCardFields(CDaoRecordset& rs, CCard& card);
    static void GetIoFields(CDaoRecordset& rs, CCard::CIo& io);

    // Fills table with the entries of codes 1 to 8 in code order; returns 1.
    static int GetTypeTable(std::vector<CTyp>& table);
    // Makes the card's rows match its type, in memory only: drops rows outside the type,
    // duplicates and rows of other kinds, then appends the missing inputs and outputs.
    static void FitIoToType(CCard& card);
    // Gives the card another type and fits its rows to it. A row still named as the naming rule
    // named it on the old type ("<serial>-<kind><position>") takes the rule's name for its
    // position on the new one, so that no kept row holds the name of a row the fit adds (a Tirl's
    // output 2, "-A1", becomes "-A2" on a Tirlo, whose output 1 is "-A1").
    static void ChangeType(CCard& card, const CString& strTyp);

    // Lookups: FALSE (or 0) with the out arguments unchanged when nothing is found. A name finds
    // its row as every lookup does (NMldr::CIoFinder); CIoTwinsExcp for a name of several rows.
    // The row of an identifier: its module's serial, kind letter and number, and for an input
    // or output the bus position of its module (left unchanged for a marker).
    BOOL GetIoPosition(const CString& strBez, CString& strSnr, CString& strTyp, WORD& nNr, WORD& nBus);
    BOOL GetIoInfo(const CString& strSnr, const CString& strTyp, int nNr, CString& strOrt, CString& strGruppe,
                   CString& strBez, WORD& nNorm, int& nBenutzt);
    BOOL GetIoNameByBus(int nBus, const CString& strTyp, int nNr, CString& strBez, CString& strOrt);
    BOOL GetBusBySnr(const CString& strSnr, WORD& nBus);
    // The smallest row id with this identifier; 0 when none.
    LONG GetIoIdByName(const CString& strBez);
    // The module's fields, without rows.
    BOOL ReadCardBySnr(const CString& strSnr, CCard& card);
    BOOL ReadIoByName(const CString& strBez, CCard::CIo& io);
    BOOL ReadIoById(LONG nId, CCard::CIo& io);
    // For code that looks up many identifiers: every row read once, by id, and the finder over
    // them, which finds what ReadIoByName finds.
    struct CIoTable
    {
        CIoFinder finder;
        std::unordered_map<LONG, CCard::CIo> byId;
    };
    CIoTable ReadIoTable();

    // Lists ordered by identifier; the previous array is deleted, and the pointer stays null
    // when the list is empty (FALSE). The used outputs and markers that no link output finds (nor
    // points at among others):
    BOOL GetUnlinkedOutputs(std::unique_ptr<TIoArray>& pArray);
    // Every used row of every kind:
    BOOL GetUsedIos(std::unique_ptr<TIoArray>& pArray);
    // The same rows with their id, kind and identifier only, for lists that show no more:
    BOOL GetUsedIoNames(std::unique_ptr<TIoArray>& pArray);
    // The identifiers of the outputs and markers that no link output finds, used or not.
    void GetUnlinkedOutputNames(CStringArray& names);

    // 0 when the card may be stored; 1 when another module has its serial (the same text, or
    // the same number: "11" and "0000011"); 2 when one of its identifiers is held by another row
    // of the project or of the card itself (the module's own stored rows are all rewritten or
    // deleted by the store and do not count).
    WORD CheckUnique(const CCard& card);
    // The other module that has the card's serial (as CheckUnique finds it), without rows;
    // FALSE when none has.
    BOOL FindSnrOwner(const CCard& card, CCard& owner);
    // The id of the module that has the serial: the same text, else the same number; 0 when
    // none has.
    LONG FindIdBySnr(const CString& strSnr);
    // "Melder bereits vorhanden." with the module that has the serial, for the refusal of a
    // store.
    CString SnrTakenText(const CCard& card);
    // The module other than the card's that stands at the card's bus position (not 0), without
    // rows; FALSE when none does.
    BOOL FindBusOwner(const CCard& card, CCard& owner);
    // "Die Busposition 3 wäre mehrfach belegt:" naming the card's module and the owner ("ist"
    // with bHeld, for a position two modules hold already).
    static CString BusTakenText(const CCard& card, const CCard& owner, bool bHeld = false);
    // Whether a row other than nId has the identifier. Here and in FindIoNameOwner identifiers
    // compare as IoNameClashSql does: a stored one with blanks around it counts as without them.
    BOOL IsIoNameTaken(const CString& strBez, LONG nId);
    // The row other than nId, and other than the rows stored under strOwnSnr unless that is
    // empty (a module's own rows, which its store rewrites), that has the identifier; FALSE
    // when none has.
    BOOL FindIoNameOwner(const CString& strBez, LONG nId, const CString& strOwnSnr, CCard::CIo& owner);
    // The first identifier of the card's rows (of those pJudged holds, folded, unless it is
    // null) that another row has: a row of the project other than those stored under
    // strOwnSnr, or another row of the card (its serial given as the card's); FALSE when none.
    BOOL FindIoNameClash(const CCard& card, const CString& strOwnSnr, const std::unordered_set<std::string>* pJudged,
                         CString& strBez, CCard::CIo& owner);
    // The row that has an identifier already: "Die Kennung ... ist schon vergeben (Eingang 01
    // von Melder D0000202)."
    static CString IoNameOwnerText(const CString& strBez, const CCard::CIo& owner);
    // "Falsche Daten." with the row that has one of the card's identifiers, for the refusal of a
    // store (CheckUnique 2).
    CString IoNameTakenText(const CCard& card);
    // The card's rows that its store would name anew (not stored yet, or stored under another
    // identifier) and whose identifier another row has (as CheckUnique judges) get the first
    // free one of "<identifier>_2", "_3", ...: for rows commissioning names by the naming rule,
    // which the rows of a module whose serial was replaced may still carry.
    void FreeNewIoNames(CCard& card);
    // FALSE with the refusal text when a logic link uses the row (or a row of the card).
    BOOL CheckIoNotLinked(const CCard::CIo& io, CString& strMsg);
    BOOL CheckCardNotLinked(const CCard& card, CString& strMsg);
    // The stored rows that storing card over them would delete (no row of the card has their
    // id) or whose identifier it would empty (the card's row of their kind and number has
    // none), while links or maintenance-group links use them; in the order of stored.
    static std::vector<CIoUse> GetLostUses(const TIoArray& stored, const CCard& card);
    // One line per use: "P21.E24 in der Verknüpfung 'Lüftung'", "... in den Verknüpfungen 'A', 'B'".
    static CString UsesText(const std::vector<CIoUse>& uses);

    // Bulk updates for commissioning; TRUE when the statement ran. The module is found by its
    // serial as FindIdBySnr finds it; TRUE and nothing changed when none has it.
    // A type change as the module editor's (ChangeType), stored with OnModifyCard: the rows of
    // the new type, the links following renamed rows; its refusals and database exceptions reach
    // the caller. FALSE for a code that names no type. The current card is kept.
    BOOL SetTypeBySnr(const CString& strSnr, int nTyp);
    // A bus position another module holds is refused with CDuplicateExcp (BusTakenText); the
    // caller takes that module off first when it leaves the position.
    BOOL SetBusBySnr(const CString& strSnr, int nBus);
    // Takes the modules from positions nFirst to nLast off the bus (nLast 0: to the end).
    BOOL ClearBusPositions(int nFirst, int nLast);
    // Gives the module at this bus position a new serial, with its rows and its display-module
    // assignments, in one transaction. FALSE when no module is there, the new serial is empty,
    // another module has it, or a statement failed (nothing changed then); CDuplicateExcp
    // naming both when two modules stand there.
    BOOL SetSnrAtBus(int nBus, const CString& strSnr);

    // Iteration over all modules, each copied whole into card. The first modules from a bus
    // position on (their number becomes the module count), or in data-word or register order.
    BOOL FirstCardFromBus(CCard& card, int nFirstBus);
    BOOL FirstCardByVdw(CCard& card);
    BOOL FirstCardByRegNr(CCard& card);
    // The next module of the running iteration; it stays the current card. FALSE at the end.
    BOOL NextCard(CCard& card);
    // The number of modules the last FirstCardFromBus found.
    int GetMldrCount() const
    {
        return m_nMldrCount;
    }

    // The actual values of the card's rows become their normal states; FALSE without a current card.
    BOOL TakeValuesAsNorm(CCard& card);

    // The display-module table m_dispq.
    void ClearDispqTable();
    // Empties the table and fills it from "DISPQ_Zuordnung", one row per display bus position,
    // then one per display off the bus (its rows kept at bus position 0 under its serial: a row
    // with bus position 0, which the unit's table leaves out).
    // Entries beyond 50 display modules, channels outside 1 to 16 and I/O numbers a channel word
    // cannot hold are left out with a warning (FALSE; the box only when bTellLeftOut). FALSE and
    // the table as it was when the table cannot be read.
    BOOL LoadDispqTable(bool bTellLeftOut = true);
    // Writes every row with a display serial, 16 channels each, in one transaction; a database
    // exception rolls it back and reaches the caller, *pnRow then the row being written (-1 when
    // none was).
    BOOL SaveDispqTable(int* pnRow = nullptr);
    // Brings the bus positions of display modules and assigned modules in line with "MelderS" and
    // saves the table when anything changed, its rows then in bus order. A display off the bus
    // keeps its row at bus position 0 and takes its position back when it is on the bus again.
    // *pnRow as for SaveDispqTable.
    BOOL SyncDispqTable(int* pnRow = nullptr);
    // The stored assignments follow a module that changes: a new serial (its own channels as a
    // display module and every channel showing it take the new serial, whatever digits were
    // stored), a new type (a channel showing a point the type has not becomes free, the others
    // take the type's name; a module no longer a display module loses its own channels), or its
    // deletion (both go). In the caller's transaction; database exceptions reach the caller.
    void DispqFollowSnr(const CString& strOld, const CString& strNew);
    void DispqFollowType(const CString& strSnr, const CString& strTyp);
    void DispqForget(const CString& strSnr);

    // The motorised-damper outputs ordered by identifier: nMode 0 those of group nGrpId, 2 those
    // of other groups and of none, any other mode all. TRUE when the set has a row.
    BOOL OpenMotoSet(CMotoSet* pSet, LONG nGrpId, int nMode);
    // The inputs and outputs of the modules on the bus, ordered by identifier.
    BOOL OpenSimSet(CSimSet* pSet);

    // External-protocol numbering and the tables for the central unit. Each check throws
    // CDuplicateExcp with its message for the first duplicate it finds.
    void CheckBusDuplicates();
    void CheckVdwDuplicates();
    void CheckRegNrDuplicates();
    // Bus positions; then data words under 3964R, register numbers under MODBUS.
    void CheckDuplicates();
    // Numbers the modules on the bus, one-to-one from the bus position or by giving the missing
    // numbers the next ones after the highest so far, and keeps the highest in the settings.
    void AssignDataWords(BOOL bOneToOne);
    void AssignRegisterNumbers(BOOL bOneToOne);
    // Asks the unit's signature, checks the bus positions and the numbers and fills the missing
    // numbers; 1, or the check's CDuplicateExcp.
    int PrepareDataWords();
    int PrepareRegisterNumbers();
    // Builds the table and has the central-unit manager send it with the protocol parameters
    // and the protocol switch: TRUE when the switch was queued, or when the table is empty.
    // Throws the data-word duplicate message, or "Falsche Register Nummer !" for a register
    // number that is 0, shared or out of order.
    BOOL SendDataWords();
    BOOL SendRegisterNumbers();
    // The central-unit manager's module slots from the stored modules and rows (the last known
    // states, or the normal states with Opt_SynchDef).
    void CreateIOtable();
    // The states the unit reported for the module at this bus position into its stored rows.
    void UpdateIOtable(int nBus);

    TDispqTable m_dispq;
    // The tables sent to the central unit: per register number (from 1) and per data word (from
    // 0) the bus position - 1 of its module, or 0xFFFF.
    std::vector<WORD> m_arrRegNr;
    std::vector<WORD> m_arrVdw;

  private:
    BOOL LoadCard(const std::string& strSql, const CDaoParams& params);
    void OpenIoSet(const CString& strSnr);
    void CloseCardSets();
    // Opens the module and row recordsets on the current card as stored.
    void ReopenCard();
    // The current card back to before, after a failed save.
    void RestoreCard(const CCard& before);
    BOOL StoreCard(CCard& card);
    // Throws SnrTakenText when another module has the card's serial, as text or as number.
    void RefuseTakenSnr(const CCard& card);
    // Throws BusTakenText when another module stands at the card's bus position: no store keeps
    // two modules at one position, which the unit's tables and the BACnet objects would take
    // for one.
    void RefuseTakenBus(const CCard& card);
    // The card's fields into the current row of the module recordset: only a store writes them.
    static void PutCardFields(const CCard& card, CDaoRecordset& rs);
    BOOL WriteCard(const CString& strStoredSnr, std::vector<LONG>& newIds);
    BOOL FirstCard(const std::string& strSql, const CDaoParams& params, CCard& card, bool bCount);
    BOOL TakeCtlgRow(CCard& card);
    // Takes a deleted module out of the display table in memory.
    void ForgetDispqModule(int nSnr);
    // The rows of the statement that keep (when given) keeps.
    BOOL ReadIoList(const std::string& strSql, const CDaoParams& params, std::unique_ptr<TIoArray>& pArray,
                    const std::function<bool(CDaoRecordset&)>& keep = nullptr);

    CCard m_card;
    int m_nMldrCount = 0;
    std::unique_ptr<CDaoRecordset> m_pCtlgSet; // the catalogue and the iteration
    std::unique_ptr<CDaoRecordset> m_pCardSet; // the "MelderS" row of the current card
    std::unique_ptr<CDaoRecordset> m_pIoSet;   // the "MelderEA" rows of the current card
};

} // namespace NMldr

// The module manager of the open project.
extern NMldr::CMngr* g_pMldrMngr;
