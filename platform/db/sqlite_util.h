// Helpers of the DAO layer over the SQLite C library: statements, errors, the declared column
// types that carry the DAO field type and size, quoting, and the Jet spellings of SQL texts.
#pragma once

#include "platform/db/daoexception.h"
#include "platform/db/variant.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace NSqlite
{

// DAO field types and attributes.
inline constexpr short kBoolean = 1;
inline constexpr short kByte = 2;
inline constexpr short kInteger = 3;
inline constexpr short kLong = 4;
inline constexpr short kCurrency = 5;
inline constexpr short kSingle = 6;
inline constexpr short kDouble = 7;
inline constexpr short kDate = 8;
inline constexpr short kText = 10;
inline constexpr long kAttrFixed = 0x1;
inline constexpr long kAttrVariable = 0x2;
inline constexpr long kAttrAutoIncr = 0x10;
inline constexpr long kAttrUpdatable = 0x20;

// Raises the CDaoException for an SQLite result code, with a German description.
[[noreturn]] void Throw(sqlite3* db, int rc, const char* source);
[[noreturn]] void Throw(long code, const CString& description, const char* source);
// Raises the CDaoException of a write that would put one key twice into a unique index.
[[noreturn]] void ThrowDuplicateKey(const char* source);

class CStmt
{
  public:
    CStmt() = default;
    // Prepares exactly one statement; a second statement in the text is refused.
    CStmt(sqlite3* db, std::string_view sql, const char* source);
    ~CStmt();
    CStmt(CStmt&& o) noexcept;
    CStmt& operator=(CStmt&& o) noexcept;
    CStmt(const CStmt&) = delete;
    CStmt& operator=(const CStmt&) = delete;

    sqlite3_stmt* Get() const
    {
        return m_pStmt;
    }
    explicit operator bool() const
    {
        return m_pStmt != nullptr;
    }

    // Binds every marker; bKeep: the texts are not copied, the params must outlive the
    // statement's use of them (until they are bound again or the statement ends).
    void BindAll(const CDaoParams& params, bool bKeep = false);
    // Binds one value (1-based) for a field of the given DAO type (0: as the value comes).
    void Bind(int index, const COleVariant& v, short daoType = 0, bool bKeep = false);
    // True while there is a row; false at the end.
    bool Step();
    // Ready to run again, the values bound cleared (bClear) or kept for binding anew.
    void Reset(bool bClear = true);
    // Column i of the current row as a value of the given DAO type (0: by its stored class).
    COleVariant Column(int i, short daoType) const;

  private:
    sqlite3* m_pDb = nullptr;
    sqlite3_stmt* m_pStmt = nullptr;
    const char* m_pszSource = "";
};

// Runs a statement that returns no rows.
void Exec(sqlite3* db, std::string_view sql, const char* source);

// Makes several statements one step: undone unless Release is reached.
class CSavepoint
{
  public:
    CSavepoint(sqlite3* db, const char* source);
    ~CSavepoint();
    CSavepoint(const CSavepoint&) = delete;
    CSavepoint& operator=(const CSavepoint&) = delete;
    void Release();

  private:
    sqlite3* m_pDb;
    const char* m_pszSource;
    bool m_bDone = false;
};

std::string QuoteIdent(std::string_view name);
std::string QuoteText(std::string_view text);

struct TColType
{
    short nType = 0;
    long lSize = 0;
    long lAttributes = 0;
};

// The DAO type, size and attributes of a declared column type ("TEXT(80)", "LONG", "BIT", ...).
TColType ParseDeclType(std::string_view decl);
// The column definition for a field: declared type, NOCASE and the length check for text,
// NOT NULL when required, the default (an SQL literal) when given.
std::string ColumnDef(std::string_view name, short daoType, long size, bool bRequired,
                      const std::optional<std::string>& defaultLiteral);
// The SQL literal of a DAO default value text for a field of the given type; none for an empty
// numeric default. Raises CDaoException for a value the type cannot take.
std::optional<std::string> DefaultLiteral(short daoType, std::string_view defaultValue);

// Accepts the Jet spellings the program uses: "DELETE * FROM" and the Jet type words of
// "ALTER TABLE t ADD COLUMN c type".
std::string RewriteJetSql(std::string_view sql);

// Stored index names are unique in the file: the table name, ':' and the index name.
std::string StoredIndexName(std::string_view table, std::string_view index, bool bPrimary);
// The index name as the program gave it; false when the stored name is not of that table.
bool SplitIndexName(std::string_view stored, std::string_view table, std::string& index, bool& bPrimary);

// The first word of an SQL text, in capitals.
std::string FirstWord(std::string_view sql);

// ASCII only: table, field and index names.
bool EqualNoCase(std::string_view a, std::string_view b);
// Texts as Jet compares them: every letter of the code page without regard to case, umlauts
// included (the collation dbCollateNoCase of every connection). In order, umlauts and accented
// letters sort with their letter ("ß" as "ss"): "Apfel" < "Äpfel" < "Arzt" < "Ärzte" < "Treppe";
// two texts are equal exactly when FoldNoCase gives the same text ("Äpfel" = "äPFEL" but
// "Äpfel" != "Apfel"). The grids sort by their column texts this way, too.
int CompareNoCase(std::string_view a, std::string_view b);
// The text with every letter in its small form: two texts compare equal by CompareNoCase
// exactly when their folded forms are equal.
std::string FoldNoCase(std::string_view text);
// The same into out (its memory used again).
void FoldNoCase(std::string_view text, std::string& out);

// The first of a series of texts (by its index) that each text equals as CompareNoCase compares,
// without keeping the folded texts: what finds a text held twice among many.
class CFirstNoCase
{
  public:
    // textOf gives the text of an index added before; hash, of a folded text, is std::hash
    // unless given.
    CFirstNoCase(std::size_t nReserve, std::function<std::string_view(std::size_t)> textOf,
                 std::function<std::size_t(std::string_view)> hash = {});
    // The index of the first text added that equals this one; nIndex when there is none.
    std::size_t Add(std::string_view text, std::size_t nIndex);

  private:
    std::function<std::string_view(std::size_t)> m_textOf;
    std::function<std::size_t(std::string_view)> m_hash;
    std::unordered_map<std::size_t, std::size_t> m_first;    // folded text's hash: first index
    std::unordered_map<std::string, std::size_t> m_overflow; // texts whose hash another holds
    std::string m_folded, m_other;
};

} // namespace NSqlite
