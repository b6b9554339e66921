// The import of identifiers, maintenance names, BACnet names and descriptions, installation
// locations and groups from a semicolon- or comma-separated file in the layout of the list
// export (editors/mldr_export.h), the separator taken from the header line, each field from
// the column its heading names (the export's headings, in any case, blanks around them
// ignored). The whole file is read in one encoding: UTF-8 when it says so or is UTF-8
// throughout, code page 1252 otherwise; a file of code page 1252 with a character of that code
// page written in UTF-8 (lines, or parts of a line, of two programs), a UTF-8 file with one
// written in UTF-8 twice, or a file marked UTF-8 with a byte of code page 1252 is refused
// naming the texts to type anew in the encoding of the rest, unless the field is a text the
// project holds. Every line has the header's fields, and no quoted field takes in lines; a
// marker's line may end without exactly the columns the export leaves out for markers. A line
// finds its input, output or marker by serial number, kind and number; identifiers that
// change are renamed in the links (NMldr::RenameIos). The lines are read a slice at a time;
// what they change is written when the last line is read, all in one transaction, and only
// when no identifier would be held twice, the file is read to its end, every line is read as
// described and every text written is one line that code page 1252 holds: a refused or failed
// import leaves the project as it was. Lines that cannot be taken otherwise are reported, not
// dropped silently; the blanks around the key fields (serial number, kind, number, bus
// position) are no part of them, nor is the case of the kind letter; a line
// of blanks and separators only is passed over like an empty one, and so is a Ctrl+Z at the
// end. Lines are named by the row a spreadsheet shows them in, and by their line in the text
// as well where a text of more than one line stands before them.
#pragma once

#include "editors/mldr_csv.h"
#include "framework/text_encoding.h"
#include "platform/base/cstring.h"
#include "platform/base/wintypes.h"
#include "project/io_find.h"

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace NMldrImport
{

// The fields an import writes: the import dialog's check boxes.
struct TChoices
{
    BOOL bIoName = FALSE;      // "E/A Kennung": identifiers, renamed in the links
    BOOL bIoName2 = FALSE;     // "E/A Bezeichnung auf GLT": maintenance names
    BOOL bMarker = FALSE;      // "Merker Kennungen": marker rows and identifiers
    BOOL bLocation = FALSE;    // "Einbauort / Gruppe" of the module
    BOOL bAlarmValue = FALSE;  // "BACnet AlarmValue": kept, never written
    BOOL bEventEnable = FALSE; // "BACnet EventEnable Bits": kept, never written
    BOOL bDescription = FALSE; // "BACnet Description"
};

enum EPhase
{
    ePhaseIdle = 0,
    ePhaseImport = 2,
    ePhaseDone = 3,
};

// The most an import reads: a longer line is reported, a file of more lines refused.
inline constexpr int c_nLineMax = 4000;      // characters of one line, as the file writes them
inline constexpr int c_nLinesMax = 100000;   // data lines
inline constexpr long c_nFileMax = 64 << 20; // bytes of the file
// The longest identifier an import gives; longer ones are cut with a box.
inline constexpr int c_nIoNameMax = 49;
// Data lines read per slice.
inline constexpr int c_nLinesPerStep = 200;

// A line of the file by the row a spreadsheet shows it in ("Zeile 5"), with its line in the
// text where a text of more than one line before it makes the two differ.
CString LineName(std::size_t nRow, std::size_t nLine);

class CImport
{
  public:
    CImport();
    ~CImport();
    CImport(const CImport&) = delete;
    CImport& operator=(const CImport&) = delete;

    // Reads the file and the project's rows and checks the header line. False, with a box
    // saying why, when the import cannot start: no right 2, an import already running, a file
    // that cannot be read, is empty, too large, UTF-16, not text, mixes two encodings, or
    // has no header with the columns every import reads (serial number, kind, number,
    // identifier, object name, "AlarmValue") each found once, or a project without inputs,
    // outputs and markers.
    bool Start(const CString& strPath);
    // Reads the next slice of lines with the choices as they are now. After the last line, or
    // at a line that refuses the import (fields that do not match the header's, a quoted field
    // that takes in lines, a text outside
    // code page 1252 or of more than one line, a quote not closed up to the end of the file,
    // more than c_nLinesMax data lines, a column a choice writes missing in the header), it
    // checks and writes what the lines change, shows a box for a refusal or for the lines that
    // were skipped, and the phase becomes ePhaseDone.
    void Step(const TChoices& choices);
    // Ends the import: phase idle. An import not yet finished writes nothing.
    void Close();

    EPhase GetPhase() const
    {
        return m_nPhase;
    }
    bool IsRunning() const
    {
        return m_nPhase != ePhaseIdle;
    }
    int GetIoCount() const
    {
        return static_cast<int>(m_rows.size());
    }
    int GetLinesRead() const
    {
        return m_nLinesRead;
    }
    int GetInputs() const
    {
        return m_nInputs;
    }
    int GetOutputs() const
    {
        return m_nOutputs;
    }
    int GetMarkers() const
    {
        return m_nMarkers;
    }
    // Rows a finished import wrote into (0 when it was refused or failed).
    int GetImported() const
    {
        return m_nImported;
    }
    // Modules whose location or group a finished import changed.
    int GetModulesUpdated() const
    {
        return m_nModulesUpdated;
    }
    // The lines that were not taken, with the reason.
    int GetSkipped() const
    {
        return m_nSkipped;
    }
    // "Fortschritt  %3d %%..." with the counters.
    CString GetProgressText() const;

  private:
    // The columns an import reads, found by their headings.
    enum EColumn
    {
        eColSnr,
        eColBez,
        eColNutz,
        eColTyp,
        eColNr,
        eColObjName,
        eColAlarm,
        eColBus,
        eColOrt,
        eColGruppe,
        eColDescr,
        eColId, // "MelderID": the row the export wrote the line for
        eColCount,
    };
    // An input, output or marker as stored, and the line that found it (0: none yet).
    struct TRow
    {
        static constexpr std::size_t c_nNone = static_cast<std::size_t>(-1);
        LONG nId = 0;
        CString strSnr;
        CString strTyp;
        LONG nNr = 0;
        std::string snrKey;      // the serial number as modules compare it (NMldr::SnrKey)
        bool bFirstOfKey = true; // no row before it has its serial number, kind and number
        CString strBez;
        CString strNutz;
        CString strObjName;
        CString strDescr;
        std::size_t nModule = c_nNone; // in m_modules
        std::size_t nRow = 0;          // the line of the file that found it: its row ...
        std::size_t nLine = 0;         // ... and its line in the text
    };
    struct TModule
    {
        LONG nId = 0;
        CString strSnr;
        CString strOrt;
        CString strGruppe;
    };
    // What a line changes in its row; empty: the field stays.
    struct TChange
    {
        std::optional<CString> bez;
        std::optional<CString> nutz;
        std::optional<CString> objName;
        std::optional<CString> descr;
    };
    // Location and group of a module.
    struct TModuleChange
    {
        std::optional<CString> ort;
        std::optional<CString> gruppe;
    };
    // The hash of a row's key: serial number (as NMldr::SameSnr compares), kind and number.
    static std::size_t KeyHash(const std::string& snrKey, const std::string& strTyp, long nNr);
    // The first row in record order with the serial number's key, the kind and the number;
    // TRow::c_nNone when none has them.
    std::size_t FindRow(const std::string& snrKey, const std::string& strTyp, long nNr) const;
    // The reasons of skipped lines kept for the report.
    static constexpr std::size_t c_nSkippedShown = 20;

    bool LoadRows();
    // The row of the record id; TRow::c_nNone when none has it.
    std::size_t RowById(LONG nId) const;
    // The marker a marker's line writes into, by what the export wrote beside its number: its
    // record id (nFileId, 0: none given) names the marker it was written for, its identifier a
    // marker's own. Markers are numbered anew when links are compiled, so the number alone
    // (nAtNr: the marker that has it now) decides only where neither names a marker: a line
    // whose record id or identifier names a marker other than the one of its number, and
    // neither confirms that one, refuses the import naming both; a line of a marker deleted
    // since (its record id is no row's) is skipped. Empty after a skip or refusal;
    // TRow::c_nNone when no marker is meant.
    std::optional<std::size_t> MarkerRow(const NMldrCsv::TRecord& rec, long nNr, std::size_t nAtNr, LONG nFileId);
    // Refuses the import when a line renames a marker by its number alone while another line
    // shows that the file's marker numbers are no longer the project's; true when it did.
    bool RefuseRenamesByNumber();
    // The decoded text of the file's bytes; false, with strWhy naming the texts to type anew,
    // for a file of two encodings.
    bool Decode(std::string bytes, CString& strWhy);
    // The column of each heading; strWhy names what is missing or ambiguous.
    bool ReadHeader(CString& strWhy);
    // Whether the fields are the header's: as many, or a marker's line that ends without
    // exactly the columns the export leaves out for markers.
    bool HasHeaderFields(const std::vector<std::string>& fields) const;
    // Whether the line's fields are the header's. Refuses the import when they are not.
    bool MatchesHeader(const NMldrCsv::TRecord& rec);
    // Whether a line of the text, split at every separator (a quote typed as a ditto mark is
    // a character of it), reads as a data line: the header's fields, a kind, a number and a
    // serial number (none for a marker). nKeysAt: where the first of its serial, kind and
    // number fields begins in the line.
    bool ReadsAsDataLine(std::string_view line, std::size_t& nKeysAt) const;
    // Refuses the import for a quoted field that holds lines of the file: a key field (serial
    // number, kind, number, bus position) holds a line end, or the quote takes in a data line:
    // a line of the text after a line end in a field reads as a data line whose serial, kind
    // or number stands inside the quoted text (a quote typed as a ditto mark takes in the text
    // up to the next quote). A text of lines that ends in the line of the record's own fields,
    // in whatever column it stands, is one field. True when it did.
    bool RefuseMergedLines(const NMldrCsv::TRecord& rec);
    // The column of a line's field in a message: its heading, or its number beyond the header.
    CString ColumnName(std::size_t nField) const;
    // Refuses the import when a column the choices write is missing in the header.
    bool CheckColumns(const TChoices& choices);
    // The field of the column in the line; nullptr when the header or the line lacks it.
    const std::string* Field(const NMldrCsv::TRecord& rec, EColumn nCol) const;
    // Refuses the import for a text that code page 1252 cannot hold or that would not stay on
    // one line (a line break, a control character); true when it did.
    bool RefuseText(const NMldrCsv::TRecord& rec, EColumn nCol, const std::string* pText);
    void ReadLine(const NMldrCsv::TRecord& rec, const TChoices& choices);
    bool TakeLine(const NMldrCsv::TRecord& rec, const TChoices& choices, std::size_t nRow, CString& strWhy);
    void Skip(const NMldrCsv::TRecord& rec, const CString& strWhy);
    // Ends the reading: the import writes nothing and tells why (the first refusal holds).
    void Refuse(const NMldrCsv::TRecord& rec, const CString& strWhy);
    void Finish();
    bool CheckNames();
    void Write();
    CString RowText(std::size_t nRow) const;
    void ShowSkipped() const;

    EPhase m_nPhase = ePhaseIdle;
    std::string m_text; // the file as UTF-8
    NLib::EFileEncoding m_encoding = NLib::EFileEncoding::eCp1252;
    std::unique_ptr<NMldrCsv::CReader> m_pReader;
    static constexpr std::size_t c_nNoColumn = static_cast<std::size_t>(-1);
    std::size_t m_cols[eColCount] = {}; // the field of each column, c_nNoColumn when absent
    std::size_t m_nHeaderFields = 0;
    // The fields of a marker's line without the columns the export leaves out for markers;
    // c_nNoColumn when the header does not end with exactly those.
    std::size_t m_nMarkerFields = c_nNoColumn;
    NMldrCsv::TRecord m_header;
    CString m_strRefusal; // "Zeile ...: ..." of a line that refuses the import
    std::vector<TRow> m_rows;
    std::vector<std::pair<std::size_t, std::size_t>> m_keyIndex; // key hash and row, sorted
    std::size_t m_nNextRow = 0;                                  // the row after the one the last line found
    std::vector<TModule> m_modules;
    std::unordered_map<std::string, std::size_t> m_moduleBySnr;
    std::vector<std::pair<std::size_t, TChange>> m_changes; // by row, each row once
    std::map<std::size_t, TModuleChange> m_moduleChanges;   // by module
    int m_nLinesRead = 0;
    int m_nInputs = 0;
    int m_nOutputs = 0;
    int m_nMarkers = 0;
    int m_nImported = 0;
    int m_nModulesUpdated = 0;
    int m_nSkipped = 0;
    std::vector<CString> m_skipped; // the first reasons
    NMldr::CIoFinder m_names;       // the rows by identifier, nId: the index in m_rows
    // The lines that rename a marker by its number alone ("Zeile 5: ..."), and the first line
    // that shows a marker under another number than the project's.
    std::vector<CString> m_byNumber;
    CString m_strStale;
};

} // namespace NMldrImport
