// The link manager (kind 1): the links of the open project in "vkF_Vrkn" (one row per link),
// "vkoF_VrknAusg" (its outputs) and "vksF_VrknStack" (the symbols of its condition).
#pragma once

#include "framework/mr.h"
#include "logic/vrkn_card.h"
#include "platform/base/cstring.h"
#include "project/mldr_mngr.h"
#include "project/prop_card.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class CDaoRecordset;

// The result of CVrknMngr::CheckCard.
enum EVrknCheck
{
    eVrknCheckOk = 0,
    eVrknCheckNoOutput = 1,
    eVrknCheckNameUsed = 2,
    eVrknCheckNoCondition = 3,
    eVrknCheckOrderUsed = 4,
    eVrknCheckOrderInvalid = 5,
    eVrknCheckNameInvalid = 6, // control characters or characters outside code page 1252
};

class CVrknMngr : public NMr::CMngr
{
  public:
    // An identifier of a link's condition or outputs, as the ordering sees it.
    struct CTerm
    {
        CString m_strName;
        BOOL m_bDriven = FALSE; // an output or marker, which a link can produce
        LONG m_nRow = 0;        // the id of the row the name finds; 0: the name alone, as written
    };
    // A link as the ordering works on it.
    struct CVk
    {
        void Clear()
        {
            m_nId = 0;
            m_strName.Empty();
            m_inputs.clear();
            m_outputs.clear();
        }
        int m_nId = 0;
        CString m_strName;
        std::vector<CTerm> m_inputs;  // one per operand of the condition, in order
        std::vector<CTerm> m_outputs; // one per output that is not a keyword
    };

    // Works on the database of g_pDbManager; creates the output and symbol tables when they
    // are missing.
    CVrknMngr();
    ~CVrknMngr() override;

    void SetKind() override;
    // Clears the current card and gives it the id. A card counts as taken while its id is not 0.
    BOOL OnNewCard(int nId) override;
    // One row per link in name order: row data the id, GUI-IDs 1 name, 2 "Ja"/"Nein" disabled,
    // 3 order, 4 delay.
    BOOL OnFillCtlg(CGrid* pGrid) override;
    // Loads a link with its outputs (in name order) and its condition. Refused while a card is
    // taken and for id 0; a missing link leaves the card cleared.
    BOOL OnTakeCard(int nId) override;
    BOOL OnCloseCard() override;
    // Deletes the taken link with its outputs and symbols in one transaction. A database error
    // rolls everything back and reaches the caller; the link stays taken.
    BOOL OnDeleteCard() override;
    // Creates the output or symbol table when it cannot be opened. Returns 1.
    BOOL ChkDb() override;
    // Stores the card into the taken link (the card's id must be 0 or the taken one): the row,
    // and its outputs and symbols written anew, in one transaction. The name is stored without
    // blanks at its ends. Refused without a name, for a name CVrknCard::IsValidName refuses and
    // for a fixed position another link has (CheckCard tells which). A database error rolls
    // back, leaves the current card as it was and reaches the caller.
    virtual BOOL OnModifyCard(const CVrknCard* pCard);
    // Adds a link with a new id and, with a card, stores the card into it (refused as
    // OnModifyCard refuses); the new link is taken afterwards. Refused while a card is taken.
    // *pnNewId gets the new id, 0 on failure.
    virtual BOOL OnMakeCard(const CVrknCard* pCard, int* pnNewId);
    virtual BOOL GetCard(CVrknCard** ppCard);

    // Takes the link with the id and copies it into the card.
    BOOL ReadCard(CVrknCard& card, int nId);
    // Every link, disabled ones included, in name order: the first, then one by one; FALSE
    // past the last, with the card released.
    BOOL ReadFirstCard(CVrknCard& card);
    BOOL ReadNextCard(CVrknCard& card);

    // Every link, disabled ones included, in the name order of the walk above; read at once.
    void ReadAllCards(std::vector<CVrknCard>& cards);

    // The settings Opt_Recurs and VK_UnusedOuts come from the open project's record unless given.
    // The enabled links in execution order: the links placed automatically, each after the
    // links that drive what it reads; then the links with a fixed position in ascending order
    // of their numbers; last the "Rest" pseudo-link (id -1) that drives every output and marker
    // no link drives, with 0 or, for the setting VK_UnusedOuts 1, with 1 (none for 2). FALSE
    // when links are left that read what no placed link produces (without the setting
    // Opt_Recurs; with it they follow in name order): unplaced then gets them with their
    // missing inputs and outputs, and the links with a fixed position are not in cards. A link
    // that names an unknown, unused or off-module identifier raises NLib::CExcp, and so do two
    // enabled links with the same fixed position.
    BOOL OrderVrkn(std::vector<CVrknCard>& cards, std::vector<CVk>& unplaced,
                   const CPropCard& settings = GetLivePropCard());
    // The ordering of OrderVrkn over the links given (the maintenance groups order theirs alike).
    static BOOL OrderCards(const std::vector<CVrknCard>& all, std::vector<CVrknCard>& cards, std::vector<CVk>& unplaced,
                           const CPropCard& settings);
    // The message on links that could not be ordered: the names of the first three.
    static CString GetUnplacedText(const std::vector<CVk>& unplaced);
    // The ordered links as postfix statements, with the markers numbered anew for the program.
    // Raises NLib::CExcp with the message of GetUnplacedText when links are left, and
    // "Converting to postfix notation failed." when a link does not convert.
    void MakeStatements(CPostfixExpressionList& statements, const CPropCard& settings = GetLivePropCard());
    // What the program the ordered links compile to leaves out of them (NVkPrg::LeftOut): the
    // links it leaves out whole (none of their outputs on a module with a bus position), those
    // it drops identifiers of, and whether it keeps no link at all (the "Rest" of the outputs no
    // link drives aside).
    struct CLeftOut
    {
        std::vector<CString> whole;
        std::vector<std::pair<CString, std::vector<CString>>> part;
        int nLinks = 0; // the links ordered
        bool bNoLink = false;
        bool IsEmpty() const
        {
            return whole.empty() && part.empty() && !bNoLink;
        }
    };
    // How many and which links the program leaves out and why, in German.
    static CString SendLeftOutText(const CLeftOut& left);
    // Orders and converts the links (MakeStatements), makes them the program the central unit
    // is sent (GetVrknZntrPrg) and starts its upload (CZntrMngr::SendVrkn, which reports progress
    // and outcome): -1 started or nothing to send, 1 no central-unit manager, not connected or
    // refused. The errors of MakeStatements pass on; nothing is sent then. When the program
    // leaves links out or keeps none, confirm is asked first (pLeftOut, when given, gets what
    // it leaves out): false sends nothing and gives 0.
    int SendToZntr(const CPropCard& settings = GetLivePropCard(),
                   const std::function<bool(const CLeftOut&)>& confirm = {}, CLeftOut* pLeftOut = nullptr);

    // Writes the ordered links as link text (NVrknText), the markers numbered anew first; the
    // block of the "Rest" pseudo-link follows the line NVrknText::c_pszRestMark. The file is
    // written only once every link has its lines. NLib::CExcp for links that cannot be ordered
    // or written, and for a file that cannot be created. TRUE after writing. A link none of
    // whose outputs is on the bus has no statement and is left out of the file, as are the
    // disabled links; after writing, the box "Export" names both kinds (an import of the file
    // keeps them). FALSE, and no file written, when no link is left to write (none, or only
    // disabled ones and ones left out): the import refuses such a file.
    BOOL ExportText(const CString& strFile, const CPropCard& settings = GetLivePropCard());
    // What an import did besides replacing the links, for its box.
    struct TImportResult
    {
        std::vector<CString> kept;          // disabled links the file does not hold
        std::vector<CString> keptOffBus;    // links none of whose outputs is on the bus, not in the file
        std::vector<CString> keptInstead;   // disabled links kept instead of the file's links of their name
        std::vector<CString> keptNotInFile; // other links the file does not hold, kept by the answer
        std::vector<CString> keptWhole;     // links with operands off the bus kept instead of the file's
                                            // links of their name, by the answer
        bool bCancelled = false;            // the question was cancelled: nothing changed
    };
    // Replaces the links by those of a link text. Every line is read and every link made before
    // anything changes; then the links are replaced in one transaction. The links an export
    // leaves out are kept when the file does not hold them (by name): the disabled ones and
    // those none of whose outputs is on the bus; a link the file holds as the export writes it
    // (the same name, position, delay and statement without what the export leaves out) stays
    // as it is. Any other link the file does not hold (made after the export, on the bus since,
    // or taken out of the file) is deleted, and a disabled link the file holds, or one with
    // operands off the bus that the file's link of its name lacks, replaced by the file's link,
    // only after one question that names them all: yes deletes and replaces them, no keeps them
    // as they are (the file's links of their names are not read), cancel changes nothing. Where keeping them would give
    // an order number twice, the question offers OK and cancel only and says why. pResult
    // receives what was kept. FALSE when the file cannot be read. A link of the file whose
    // order number a link kept in any case has raises NLib::CExcp naming both, before any
    // question. An empty file, one without a link, one whose
    // lines do not end with CR LF, one that ends with a block's head, a line that names no
    // operand and a bad name or link raise NLib::CExcp naming the line, a failed store
    // NLib::CExcp; the stored links stay as they were. The block of the "Rest" pseudo-link after
    // its mark line is not taken as a link (the ordering adds it again), nor, in a file without
    // that mark, a last block of its form behind a link named "Rest".
    BOOL ImportText(const CString& strFile, TImportResult* pResult = nullptr);
    // Fills the current card from one infix statement: [eSymId name] [eSymDelay] the outputs
    // ([NOT] operand =), then the condition up to eSymEnd. Raises NLib::CExcp "Expression
    // without assignment : %s. (Line = %d)" when there is no output or no condition.
    void ParseCard(const CInfixExpression& infix);
    // Appends the print lines of every link in name order, disabled ones included, the markers
    // numbered anew first. TRUE when there was a link.
    BOOL GetPrintText(CStringArray& lines);

    // Whether the link may be stored: the name (tested first, without blanks at its ends), the
    // order number, the condition, the outputs.
    EVrknCheck CheckCard(const CVrknCard& card);
    // The editor's message for a check result.
    static CString GetCheckText(int nCheck);

    // TRUE when a stored link drives the identifier or reads it as an operand; strLinkName
    // then holds that link's name. Rows left behind by links that no longer exist are removed
    // on the way and do not count.
    BOOL IsUsed(const CString& strIo, CString& strLinkName);
    // The names of every link that drives the identifier or reads it, each once: the links
    // driving it first, then those reading it, each in id order. Stray rows go as with IsUsed.
    std::vector<CString> GetUsers(const CString& strIo);
    // Replaces the identifier in every link output and operand; a database error is shown and
    // the other table is still updated. An empty old identifier changes nothing. Returns 1, or 0
    // when a table could not be updated: the caller rolls its save back.
    int RenameIo(const CString& strOld, const CString& strNew);
    // Deletes every link with its outputs and symbols but those of the ids kept, all or
    // nothing; a database error is shown and gives FALSE.
    BOOL DeleteAll(const std::vector<int>& keep = {});
    // The same, a database error raised as CDaoException (nothing deleted then).
    void DeleteAllBut(const std::vector<int>& keep);

    // The choice lists of the link editor, from the module manager of the open project (or one
    // made for the call), each ordered by identifier: the used outputs and markers that no link
    // drives (outputs of disabled links count as driven), and every used input, output and
    // marker. The previous array is deleted; FALSE and a null pointer for an empty list.
    BOOL GetUnlinkedOutputs(std::unique_ptr<NMldr::CMngr::TIoArray>& pArray);
    BOOL GetUsedIos(std::unique_ptr<NMldr::CMngr::TIoArray>& pArray);
    // The same from the used rows read already.
    BOOL GetUnlinkedOutputs(const NMldr::CMngr::TIoArray& used, std::unique_ptr<NMldr::CMngr::TIoArray>& pArray);
    // The keywords a link may drive (EXTERNAL) that no link drives yet, in the keyword order.
    void GetFreeKeywordOutputs(CStringArray& names);
    // Both from one reading of the link outputs: the free keywords, and the used rows given
    // less the inputs and the driven ones (FALSE and a null pointer when none is left).
    BOOL GetFreeOutputs(const NMldr::CMngr::TIoArray& used, CStringArray& keywords,
                        std::unique_ptr<NMldr::CMngr::TIoArray>& pArray);
    // The rows GetUsedIos gives, with their id, kind and identifier only.
    BOOL GetUsedIoNames(std::unique_ptr<NMldr::CMngr::TIoArray>& pArray);

    // 1, 2, 3 as "AND", "OR", "XOR", any other as "?"; and back (0 for any other text).
    static CString GetOpText(int nOp);
    static int GetOpType(const CString& strOp);

  private:
    // MakeStatements, with the link of each statement in cards.
    void MakeStatements(CPostfixExpressionList& statements, std::vector<CVrknCard>& cards, const CPropCard& settings);
    // The links driving or reading the identifier (the first only with bFirstOnly).
    static std::vector<CString> FindUsers(const CString& strIo, bool bFirstOnly);
    // A symbol of a condition as stored: its kind and its text.
    static CSymbol StoredSymbol(int nKind, const CString& strText);
    // Another link has the card's fixed position.
    static bool IsOrderUsed(const CVrknCard& card);
    BOOL ReadCurrent(int nId);
    // Writes the current card into its row, its outputs and its symbols.
    bool WriteCurrent();
    bool TakeListRow(CVrknCard& card);

    CVrknCard m_card;
    std::unique_ptr<CDaoRecordset> m_pListSet; // the walk in name order
};

// The link manager the link editor holds while it is open.
extern CVrknMngr* g_pVrknMngr;
