/*
 * Maps the DAO-style database layer onto SQLite. Failures from SQLite become a CDaoException with
 * a DAO error code and a German message. CStmt owns one prepared statement, binds variants to it
 * and reads columns back typed by DAO field type; CSavepoint wraps a unit of work that rolls back
 * unless it is released. The SQL helpers build column definitions and default literals from DAO
 * types and rewrite two Jet statement forms, and a text column's check constraint is named so that
 * Throw can recognise its failure. The folding and comparison functions give the case-insensitive
 * equality and order, which CFirstNoCase uses to find the first of several equal texts.
 */
#include "platform/db/sqlite_util.h"

#include "platform/base/codec.h"

#include <sqlite3.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace NSqlite
{
namespace
{
std::string Upper(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

bool StartsWith(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

// The name after a prefix of an SQLite message, up to the end or a blank.
std::string NameAfter(std::string_view msg, std::string_view prefix)
{
    // Example: for "CHECK constraint failed: size:Name" and the prefix "size:" this gives "Name".
    // Without the prefix the result is empty; without a blank or comma after the name it runs to
    // the end.
    const auto pos = msg.find(prefix);
    if (pos == std::string_view::npos)
        return {};
    std::string_view rest = msg.substr(pos + prefix.size());
    const auto end = rest.find_first_of(" ,");
    return std::string(rest.substr(0, end));
}

struct TTypeWord
{
    const char* pszWord;
    short nType;
};

// Jet and SQL type words; the first word of each DAO type is the one the layer writes.
const TTypeWord kTypeWords[] = {
    {"BIT", kBoolean},       {"YESNO", kBoolean},    {"LOGICAL", kBoolean},   {"BOOLEAN", kBoolean},
    {"BYTE", kByte},         {"TINYINT", kByte},     {"INTEGER1", kByte},     {"SHORT", kInteger},
    {"SMALLINT", kInteger},  {"INTEGER2", kInteger}, {"LONG", kLong},         {"INTEGER", kLong},
    {"INT", kLong},          {"INTEGER4", kLong},    {"COUNTER", kLong},      {"AUTOINCREMENT", kLong},
    {"CURRENCY", kCurrency}, {"MONEY", kCurrency},   {"SINGLE", kSingle},     {"REAL", kSingle},
    {"FLOAT4", kSingle},     {"DOUBLE", kDouble},    {"FLOAT", kDouble},      {"FLOAT8", kDouble},
    {"NUMBER", kDouble},     {"NUMERIC", kDouble},   {"DATETIME", kDate},     {"DATE", kDate},
    {"TIME", kDate},         {"TIMESTAMP", kDate},   {"TEXT", kText},         {"STRING", kText},
    {"VARCHAR", kText},      {"CHAR", kText},        {"ALPHANUMERIC", kText},
};

// Case-insensitive by ASCII upper case; 0 for a word not in the table, which callers treat as an
// unsupported type.
short TypeOfWord(std::string_view word)
{
    const std::string w = Upper(word);
    for (const TTypeWord& t : kTypeWords)
        if (w == t.pszWord)
            return t.nType;
    return 0;
}

// The first entry wins, so kLong gives "LONG" and kDate gives "DATETIME"; nullptr for a type with
// no entry.
const char* WordOfType(short type)
{
    for (const TTypeWord& t : kTypeWords)
        if (t.nType == type)
            return t.pszWord;
    return nullptr;
}

// The bytes a fixed-size field takes; 0 for text and unknown types.
long FixedSize(short type)
{
    switch (type)
    {
    case kBoolean:
    case kByte:
        return 1;
    case kInteger:
        return 2;
    case kLong:
    case kSingle:
        return 4;
    case kCurrency:
    case kDouble:
    case kDate:
        return 8;
    default:
        return 0;
    }
}

long TextSize(long size)
{
    // Text fields hold 1 to 255 characters: 0, a negative size or 300 all give 255, while 50 stays
    // 50.
    return size <= 0 || size > 255 ? 255 : size;
}

// A tokenizer for the few statement forms the layer rewrites.
struct TToken
{
    enum EKind
    {
        eWord,
        eQuoted,
        eNumber,
        ePunct
    } kind;
    std::string text; // the identifier without quotes, or the punctuation
    std::string raw;  // as written
};

// Accepts only words, quoted names, digit runs and the punctuation ( ) ; *. Any other character,
// including a comma, a dot or a single quote, makes it return false, and so does an unclosed
// quote.
bool Tokenize(std::string_view sql, std::vector<TToken>& out)
{
    std::size_t i = 0;
    while (i < sql.size())
    {
        const unsigned char c = static_cast<unsigned char>(sql[i]);
        if (std::isspace(c))
        {
            ++i;
            continue;
        }
        const std::size_t start = i;
        if (c == '"' || c == '[' || c == '`')
        {
            const char close = c == '[' ? ']' : static_cast<char>(c);
            std::string text;
            ++i;
            while (true)
            {
                if (i >= sql.size())
                    return false;
                if (sql[i] == close)
                {
                    // A doubled closing quote stands for one quote inside the name ("a""b" gives
                    // a"b); for brackets the first ] always ends the name.
                    if (close != ']' && i + 1 < sql.size() && sql[i + 1] == close)
                    {
                        text += close;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += sql[i++];
            }
            out.push_back({TToken::eQuoted, text, std::string(sql.substr(start, i - start))});
        }
        else if (std::isdigit(c))
        {
            while (i < sql.size() && std::isdigit(static_cast<unsigned char>(sql[i])))
                ++i;
            out.push_back({TToken::eNumber, std::string(sql.substr(start, i - start)), {}});
        }
        else if (std::isalpha(c) || c == '_' || c >= 0x80)
        {
            while (i < sql.size())
            {
                const unsigned char d = static_cast<unsigned char>(sql[i]);
                if (!(std::isalnum(d) || d == '_' || d >= 0x80))
                    break;
                ++i;
            }
            const std::string word(sql.substr(start, i - start));
            out.push_back({TToken::eWord, word, word});
        }
        else if (c == '(' || c == ')' || c == ';' || c == '*')
        {
            out.push_back({TToken::ePunct, std::string(1, static_cast<char>(c)), {}});
            ++i;
        }
        else
            return false;
    }
    return true;
}

bool IsWord(const TToken& t, const char* word)
{
    return t.kind == TToken::eWord && Upper(t.text) == word;
}

bool IsName(const TToken& t)
{
    return t.kind == TToken::eWord || t.kind == TToken::eQuoted;
}

std::string RewriteAlterAddColumn(std::string_view sql)
{
    std::vector<TToken> t;
    if (!Tokenize(sql, t))
        return {};
    if (!t.empty() && t.back().kind == TToken::ePunct && t.back().text == ";")
        t.pop_back();
    std::size_t i = 0;
    auto next = [&](std::size_t k) -> const TToken* { return i + k < t.size() ? &t[i + k] : nullptr; };
    // The shortest accepted form, ALTER TABLE t ADD c TYPE, has six tokens, which also keeps t[4]
    // in range below.
    if (t.size() < 6 || !IsWord(t[0], "ALTER") || !IsWord(t[1], "TABLE") || !IsName(t[2]) || !IsWord(t[3], "ADD"))
        return {};
    i = 4;
    if (IsWord(t[i], "COLUMN"))
        ++i;
    const TToken* col = next(0);
    const TToken* type = next(1);
    if (!col || !type || !IsName(*col) || type->kind != TToken::eWord)
        return {};
    const short daoType = TypeOfWord(type->text);
    if (daoType == 0)
        return {};
    i += 2;
    long size = 0;
    if (i < t.size())
    {
        // Only a size in parentheses may follow the type. NOT NULL or a default makes the rewrite
        // give up, and RewriteJetSql then passes the text through.
        if (i + 3 != t.size() || t[i].text != "(" || t[i + 1].kind != TToken::eNumber || t[i + 2].text != ")")
            return {};
        size = std::atol(t[i + 1].text.c_str());
    }
    // Example: ALTER TABLE [Kunden] ADD Name TEXT(50) becomes ALTER TABLE "Kunden" ADD COLUMN
    // "Name" TEXT(50), followed by the collation and the size check that ColumnDef adds.
    return "ALTER TABLE " + QuoteIdent(t[2].text) + " ADD COLUMN " +
           ColumnDef(col->text, daoType, daoType == kText ? TextSize(size) : 0, false, std::nullopt);
}
} // namespace

void Throw(long code, const CString& description, const char* source)
{
    throw CDaoException(code, description, source);
}

void ThrowDuplicateKey(const char* source)
{
    throw CDaoException(DAOERR_DUPLICATE_KEY,
                        "Die Änderung wurde nicht ausgeführt, weil sie in einem eindeutigen Index doppelte Werte "
                        "erzeugen würde.",
                        source);
}

void Throw(sqlite3* db, int rc, const char* source)
{
    // Without a connection only rc is known, so the extended code is taken as rc itself and the
    // text comes from sqlite3_errstr.
    const int ext = db ? sqlite3_extended_errcode(db) : rc;
    const std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    CString text;
    long code = DAOERR_GENERAL;
    // The low byte is the primary result code, so each extended code falls into its base case.
    switch (rc & 0xFF)
    {
    case SQLITE_CONSTRAINT:
        // ColumnDef names each text column's length check "size:<column>", and SQLite puts the
        // failed constraint's name in the message, which lets this branch name the column.
        if (ext == SQLITE_CONSTRAINT_CHECK && msg.find("size:") != std::string::npos)
        {
            code = DAOERR_FIELD_TOO_SMALL;
            text.Format("Der Text ist zu lang für das Feld '%s'.", NameAfter(msg, "size:").c_str());
        }
        else if (ext == SQLITE_CONSTRAINT_UNIQUE || ext == SQLITE_CONSTRAINT_PRIMARYKEY)
            ThrowDuplicateKey(source);
        else if (ext == SQLITE_CONSTRAINT_NOTNULL)
        {
            code = DAOERR_REQUIRED;
            // SQLite reports a missing value as "NOT NULL constraint failed: " followed by the
            // table and column, and that text becomes the name shown.
            text.Format("Das Feld '%s' muss einen Wert enthalten.", NameAfter(msg, "failed: ").c_str());
        }
        else
            text.Format("Die Änderung verletzt eine Regel der Tabelle (%s).", msg.c_str());
        break;
    case SQLITE_CORRUPT:
        code = DAOERR_DAMAGED;
        text.Format("Die Datenbank ist beschädigt (%s).", msg.c_str());
        break;
    case SQLITE_NOTADB:
        code = DAOERR_NOT_A_PROJECT;
        text = "Die Datei ist keine Projektdatenbank dieses Programms.";
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        code = DAOERR_LOCKED;
        text = "Die Datenbank ist gesperrt, sie wird gerade von einem anderen Programm benutzt.";
        break;
    case SQLITE_READONLY:
        code = DAOERR_READ_ONLY;
        text = "Die Datenbank ist schreibgeschützt.";
        break;
    case SQLITE_CANTOPEN:
        code = DAOERR_FILE_NOT_FOUND;
        text = "Die Datenbankdatei konnte nicht geöffnet werden.";
        break;
    default:
        if (StartsWith(msg, "no such table: "))
        {
            code = DAOERR_TABLE_NOT_FOUND;
            // 15 and 16 are the lengths of the two prefixes, so only the bare table or column name
            // is left.
            text.Format("Die Tabelle '%s' wurde nicht gefunden.", msg.substr(15).c_str());
        }
        else if (StartsWith(msg, "no such column: "))
        {
            code = DAOERR_UNKNOWN_FIELD;
            text.Format("Das Feld '%s' ist nicht bekannt.", msg.substr(16).c_str());
        }
        else if (StartsWith(msg, "table ") && msg.find(" already exists") != std::string::npos)
        {
            code = DAOERR_TABLE_EXISTS;
            text.Format("Die Tabelle %s existiert bereits.", NameAfter(msg, "table ").c_str());
        }
        else if (msg.find("syntax error") != std::string::npos || StartsWith(msg, "incomplete input"))
        {
            code = DAOERR_SYNTAX;
            text.Format("Syntaxfehler in der SQL-Anweisung (%s).", msg.c_str());
        }
        else
            text.Format("Datenbankfehler: %s", msg.c_str());
        break;
    }
    throw CDaoException(code, text, source);
}

CStmt::CStmt(sqlite3* db, std::string_view sql, const char* source) : m_pDb(db), m_pszSource(source)
{
    const char* tail = nullptr;
    // The explicit length lets sql be a view without a terminating zero; tail points just past the
    // first statement.
    const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &m_pStmt, &tail);
    if (rc != SQLITE_OK)
        Throw(db, rc, source);
    // A text of only blanks or comments compiles to no statement without an error.
    if (!m_pStmt)
        Throw(DAOERR_SYNTAX, "Die SQL-Anweisung ist leer.", source);
    // Only semicolons and blanks may follow the first statement; anything else, a trailing comment
    // included, is taken as a second command. The statement is finalized before the throw because
    // a throwing constructor runs no destructor.
    for (std::string_view rest(tail, static_cast<std::size_t>(sql.data() + sql.size() - tail)); !rest.empty();
         rest.remove_prefix(1))
    {
        const char c = rest.front();
        if (c != ';' && !std::isspace(static_cast<unsigned char>(c)))
        {
            sqlite3_finalize(m_pStmt);
            m_pStmt = nullptr;
            Throw(DAOERR_SYNTAX, "Die SQL-Anweisung enthält mehr als einen Befehl.", source);
        }
    }
}

CStmt::~CStmt()
{
    sqlite3_finalize(m_pStmt);
}

CStmt::CStmt(CStmt&& o) noexcept : m_pDb(o.m_pDb), m_pStmt(o.m_pStmt), m_pszSource(o.m_pszSource)
{
    // The source keeps no handle, so its destructor finalizes nullptr, which SQLite ignores.
    o.m_pStmt = nullptr;
}

CStmt& CStmt::operator=(CStmt&& o) noexcept
{
    if (this != &o)
    {
        // The statement held so far is finalized before the other one is taken over.
        sqlite3_finalize(m_pStmt);
        m_pDb = o.m_pDb;
        m_pStmt = o.m_pStmt;
        m_pszSource = o.m_pszSource;
        o.m_pStmt = nullptr;
    }
    return *this;
}

void CStmt::BindAll(const CDaoParams& params, bool bKeep)
{
    // Parameters bind by position from 1 with DAO type 0, so each value's own variant type decides
    // how it is stored.
    const int expected = sqlite3_bind_parameter_count(m_pStmt);
    const int given = static_cast<int>(params.Values().size());
    if (given != expected)
    {
        CString text;
        text.Format("Die SQL-Anweisung erwartet %d Parameter, es wurden %d übergeben.", expected, given);
        Throw(DAOERR_UNKNOWN_FIELD, text, m_pszSource);
    }
    for (int i = 0; i < given; ++i)
        Bind(i + 1, params.Values()[static_cast<std::size_t>(i)], 0, bKeep);
}

void CStmt::Bind(int index, const COleVariant& v, short daoType, bool bKeep)
{
    int rc = SQLITE_OK;
    if (v.IsNull())
        rc = sqlite3_bind_null(m_pStmt, index);
    else
    {
        // With no field type, booleans stay booleans, the small integer variants become integers,
        // strings become text, and everything else, dates included, becomes a double.
        short as = daoType;
        if (as == 0)
        {
            switch (v.vt)
            {
            case VT_BOOL:
                as = kBoolean;
                break;
            case VT_UI1:
            case VT_I2:
            case VT_I4:
                as = kLong;
                break;
            case VT_BSTR:
                as = kText;
                break;
            default:
                as = kDouble;
                break;
            }
        }
        const bool numeric = as != kText;
        // Text bound to any field other than text must parse whole as a number after trimming: "
        // 3.5 " passes, while "3,5", "" and "3 m" throw.
        if (numeric && v.vt == VT_BSTR)
        {
            const std::string_view s = Trim(v.bstrVal.Str());
            char* end = nullptr;
            const std::string copy(s);
            std::strtod(copy.c_str(), &end);
            if (copy.empty() || *end != '\0')
            {
                CString text;
                text.Format("Der Text '%s' ist kein Wert für ein Zahlen- oder Datumsfeld.", v.bstrVal.GetString());
                Throw(DAOERR_SYNTAX, text, m_pszSource);
            }
        }
        switch (as)
        {
        case kBoolean:
            // True is stored as -1 and false as 0.
            rc = sqlite3_bind_int(m_pStmt, index, v.ToBool() ? -1 : 0);
            break;
        case kByte:
        case kInteger:
        case kLong:
            rc = sqlite3_bind_int64(m_pStmt, index, v.ToLong());
            break;
        case kText: {
            if (v.vt == VT_BSTR)
            {
                // With bKeep the string is bound without a copy, so the variant must outlive every
                // step until the parameter is rebound or the bindings are cleared; otherwise
                // SQLite copies it.
                rc = sqlite3_bind_text(m_pStmt, index, v.bstrVal.GetString(), v.bstrVal.GetByteLength(),
                                       bKeep ? SQLITE_STATIC : SQLITE_TRANSIENT);
                break;
            }
            const CString text = v.ToText();
            // The converted text is a local, so it is always copied.
            rc = sqlite3_bind_text(m_pStmt, index, text.GetString(), text.GetByteLength(), SQLITE_TRANSIENT);
            break;
        }
        default:
            rc = sqlite3_bind_double(m_pStmt, index, v.ToDouble());
            break;
        }
    }
    if (rc != SQLITE_OK)
        Throw(m_pDb, rc, m_pszSource);
}

bool CStmt::Step()
{
    const int rc = sqlite3_step(m_pStmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The reset leaves the statement ready to be bound and stepped again before the error is
    // thrown.
    sqlite3_reset(m_pStmt);
    Throw(m_pDb, rc, m_pszSource);
}

void CStmt::Reset(bool bClear)
{
    // Bindings survive a reset unless bClear sets them all back to Null.
    sqlite3_reset(m_pStmt);
    if (bClear)
        sqlite3_clear_bindings(m_pStmt);
}

COleVariant CStmt::Column(int i, short daoType) const
{
    // Each call into the library locks the connection: a typed field asks for its storage class
    // only when the value read could be a Null (0 or no text).
    const auto isNull = [this, i] { return sqlite3_column_type(m_pStmt, i) == SQLITE_NULL; };
    switch (daoType)
    {
    case kBoolean:
    case kByte:
    case kInteger:
    case kLong: {
        // A Null reads as 0, so only a 0 needs the extra storage-class call.
        const sqlite3_int64 n = sqlite3_column_int64(m_pStmt, i);
        if (n == 0 && isNull())
            return COleVariant::Null();
        if (daoType == kBoolean)
            return COleVariant(static_cast<short>(n != 0), VT_BOOL);
        if (daoType == kByte)
            return COleVariant(static_cast<BYTE>(n));
        if (daoType == kInteger)
            return COleVariant(static_cast<short>(n));
        // Keeps the low 32 bits of the stored value.
        return COleVariant(static_cast<LONG>(static_cast<std::uint32_t>(n)));
    }
    case kDate:
    case kCurrency:
    case kSingle:
    case kDouble: {
        const double d = sqlite3_column_double(m_pStmt, i);
        if (d == 0.0 && isNull())
            return COleVariant::Null();
        // A date comes back as the stored OLE day number wrapped in COleDateTime.
        return daoType == kDate ? COleVariant(COleDateTime(d)) : COleVariant(d);
    }
    case kText:
        break;
    default: {
        // An untyped column takes its type from the stored value: integers within 32 bits as LONG,
        // larger ones and floats as double, and text and blobs as text below.
        const int storage = sqlite3_column_type(m_pStmt, i);
        if (storage == SQLITE_NULL)
            return COleVariant::Null();
        if (storage == SQLITE_INTEGER)
        {
            const sqlite3_int64 n = sqlite3_column_int64(m_pStmt, i);
            if (n >= INT32_MIN && n <= INT32_MAX)
                return COleVariant(static_cast<LONG>(n));
            return COleVariant(static_cast<double>(n));
        }
        if (storage == SQLITE_FLOAT)
            return COleVariant(sqlite3_column_double(m_pStmt, i));
        break;
    }
    }
    // The byte count is asked for after the text, so it is the length of that text. A null pointer
    // for a value that isn't Null becomes an empty text.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_pStmt, i));
    if (!p && isNull())
        return COleVariant::Null();
    return COleVariant(CString(p ? p : "", sqlite3_column_bytes(m_pStmt, i)));
}

void Exec(sqlite3* db, std::string_view sql, const char* source)
{
    // Rows are stepped through and dropped; CStmt finalizes the statement even when a step throws.
    CStmt stmt(db, sql, source);
    while (stmt.Step())
    {
    }
}

CSavepoint::CSavepoint(sqlite3* db, const char* source) : m_pDb(db), m_pszSource(source)
{
    // Every savepoint has the same name. SQLite's ROLLBACK TO and RELEASE act on the most recent
    // savepoint of that name, so nested ones unwind innermost first.
    Exec(db, "SAVEPOINT tvx_step", source);
}

CSavepoint::~CSavepoint()
{
    if (!m_bDone)
    {
        // ROLLBACK TO undoes the changes but keeps the savepoint open, so RELEASE follows. Errors
        // are ignored because the destructor may be running during an exception.
        sqlite3_exec(m_pDb, "ROLLBACK TO tvx_step", nullptr, nullptr, nullptr);
        sqlite3_exec(m_pDb, "RELEASE tvx_step", nullptr, nullptr, nullptr);
    }
}

void CSavepoint::Release()
{
    Exec(m_pDb, "RELEASE tvx_step", m_pszSource);
    // Set only after the release succeeded, so a failed release still rolls back in the
    // destructor.
    m_bDone = true;
}

namespace
{
// The text between quote characters, each quote inside doubled.
std::string Quoted(std::string_view text, char quote)
{
    // Example: a"b with the double quote gives "a""b", and O'Brien with the single quote gives
    // 'O''Brien'.
    std::string r(1, quote);
    for (char c : text)
    {
        if (c == quote)
            r += quote;
        r += c;
    }
    return r + quote;
}
} // namespace

std::string QuoteIdent(std::string_view name)
{
    return Quoted(name, '"');
}

std::string QuoteText(std::string_view text)
{
    return Quoted(text, '\'');
}

TColType ParseDeclType(std::string_view decl)
{
    TColType t;
    decl = Trim(decl);
    const auto paren = decl.find('(');
    // Example: " TEXT(50)" gives the word TEXT, and atol reads 50, stopping at the closing
    // parenthesis. VARCHAR without a size gets 255, and COUNTER is a kLong of size 4 marked
    // auto-increment.
    const std::string_view word = Trim(decl.substr(0, paren));
    t.nType = TypeOfWord(word);
    // An unknown word returns with nType 0 and the other fields as TColType sets them.
    if (t.nType == 0)
        return t;
    if (t.nType == kText)
    {
        long size = 0;
        if (paren != std::string_view::npos)
            size = std::atol(std::string(decl.substr(paren + 1)).c_str());
        t.lSize = TextSize(size);
        t.lAttributes = kAttrVariable | kAttrUpdatable;
    }
    else
    {
        t.lSize = FixedSize(t.nType);
        t.lAttributes = kAttrFixed | kAttrUpdatable;
        const std::string w = Upper(word);
        if (w == "COUNTER" || w == "AUTOINCREMENT")
            t.lAttributes |= kAttrAutoIncr;
    }
    return t;
}

std::string ColumnDef(std::string_view name, short daoType, long size, bool bRequired,
                      const std::optional<std::string>& defaultLiteral)
{
    // The type is checked first, so no definition is built for a type that has no word.
    const char* word = WordOfType(daoType);
    if (!word)
    {
        CString text;
        text.Format("Der Feldtyp %d wird nicht unterstützt.", daoType);
        Throw(DAOERR_SYNTAX, text, "DAO.Field");
    }
    std::string def = QuoteIdent(name) + " " + word;
    if (daoType == kText)
    {
        const std::string n = std::to_string(TextSize(size));
        const std::string sizeName = "size:" + std::string(name);
        // Throw matches the check constraint's name to report a text that is too long. COLLATE
        // NOCASE makes comparisons and indexes on the column ignore ASCII case.
        def += "(" + n + ") COLLATE NOCASE CONSTRAINT " + QuoteIdent(sizeName) + " CHECK (length(" + QuoteIdent(name) +
               ") <= " + n + ")";
    }
    if (bRequired)
        def += " NOT NULL";
    if (defaultLiteral)
        def += " DEFAULT " + *defaultLiteral;
    return def;
}

std::optional<std::string> DefaultLiteral(short daoType, std::string_view defaultValue)
{
    std::string_view v = Trim(defaultValue);
    if (daoType == kText)
    {
        // One pair of surrounding double quotes is dropped; an empty default still yields the
        // empty text literal, never nullopt.
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
            v = v.substr(1, v.size() - 2);
        return QuoteText(v);
    }
    if (v.empty())
        return std::nullopt;
    const std::string u = Upper(v);
    // The boolean words map to -1 and 0 whatever the field type.
    if (u == "TRUE" || u == "YES")
        return std::string("-1");
    if (u == "FALSE" || u == "NO")
        return std::string("0");
    const std::string s(v);
    char* end = nullptr;
    if (StartsWith(u, "0X") || StartsWith(u, "-0X"))
    {
        // Hex must be read whole, with an optional minus. For a kLong field the value is cut to
        // its low 32 bits before it becomes LONG.
        const long long n = std::strtoll(s.c_str(), &end, 16);
        if (*end == '\0')
            return std::to_string(daoType == kLong ? static_cast<LONG>(static_cast<std::uint32_t>(n)) : n);
    }
    else
    {
        // The text must parse whole and be finite, so "inf" and "nan" throw. It is then returned
        // as written, so "1.5e3" stays 1.5e3; for a boolean any nonzero value becomes -1.
        const double d = std::strtod(s.c_str(), &end);
        if (*end == '\0' && std::isfinite(d))
        {
            if (daoType == kBoolean)
                return std::string(d != 0 ? "-1" : "0");
            return s;
        }
    }
    CString text;
    text.Format("Der Standardwert '%s' passt nicht zum Feldtyp.", s.c_str());
    Throw(DAOERR_SYNTAX, text, "DAO.Field");
}

std::string RewriteJetSql(std::string_view sql)
{
    std::string_view s = Trim(sql);
    // DELETE * FROM T becomes DELETE FROM T; FROM must be followed by a blank.
    if (s.size() > 6 && Upper(s.substr(0, 6)) == "DELETE")
    {
        std::string_view rest = Trim(s.substr(6));
        if (!rest.empty() && rest.front() == '*')
        {
            rest = Trim(rest.substr(1));
            if (rest.size() > 4 && Upper(rest.substr(0, 4)) == "FROM" &&
                std::isspace(static_cast<unsigned char>(rest[4])))
                return "DELETE " + std::string(rest);
        }
    }
    if (s.size() > 5 && Upper(s.substr(0, 5)) == "ALTER")
    {
        std::string r = RewriteAlterAddColumn(s);
        if (!r.empty())
            return r;
    }
    // Anything not rewritten is returned untrimmed, exactly as given.
    return std::string(sql);
}

std::string StoredIndexName(std::string_view table, std::string_view index, bool bPrimary)
{
    // Example: table Kunden with index Name gives Kunden:Name, and a primary key index PrimaryKey
    // gives Kunden:PrimaryKey:PK.
    return std::string(table) + ":" + std::string(index) + (bPrimary ? ":PK" : "");
}

bool SplitIndexName(std::string_view stored, std::string_view table, std::string& index, bool& bPrimary)
{
    // The table part matches ignoring ASCII case and must be followed by a colon and at least one
    // more character.
    if (stored.size() <= table.size() + 1 || !EqualNoCase(stored.substr(0, table.size()), table) ||
        stored[table.size()] != ':')
        return false;
    std::string_view rest = stored.substr(table.size() + 1);
    // The suffix counts only after a name of at least one character: T::PK yields the index :PK,
    // not a primary key.
    bPrimary = rest.size() > 3 && rest.substr(rest.size() - 3) == ":PK";
    if (bPrimary)
        rest.remove_suffix(3);
    index = std::string(rest);
    return true;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    // sqlite3_strnicmp folds only ASCII letters.
    return a.size() == b.size() && sqlite3_strnicmp(a.data(), b.data(), static_cast<int>(a.size())) == 0;
}

std::string FirstWord(std::string_view sql)
{
    sql = Trim(sql);
    std::size_t n = 0;
    // Only ASCII letters count: "  select*" gives SELECT, and "(SELECT" gives the empty text.
    while (n < sql.size() && std::isalpha(static_cast<unsigned char>(sql[n])))
        ++n;
    return Upper(sql.substr(0, n));
}

namespace
{

// The letter a small letter of code page 1252 sorts with (umlauts and accented letters with
// their letter, as German lists sort them); up to two letters ("ß" as "ss"); the letter itself
// otherwise.
int SortLetters(char32_t c, char32_t out[2])
{
    // out[1] is written only when two letters are returned.
    out[0] = c;
    switch (c)
    {
    case 0xE0:
    case 0xE1:
    case 0xE2:
    case 0xE3:
    case 0xE4:
    case 0xE5:
        out[0] = 'a';
        break;
    case 0xE7:
        out[0] = 'c';
        break;
    case 0xE8:
    case 0xE9:
    case 0xEA:
    case 0xEB:
        out[0] = 'e';
        break;
    case 0xEC:
    case 0xED:
    case 0xEE:
    case 0xEF:
        out[0] = 'i';
        break;
    case 0xF0:
        out[0] = 'd';
        break;
    case 0xF1:
        out[0] = 'n';
        break;
    case 0xF2:
    case 0xF3:
    case 0xF4:
    case 0xF5:
    case 0xF6:
    case 0xF8:
        out[0] = 'o';
        break;
    case 0xF9:
    case 0xFA:
    case 0xFB:
    case 0xFC:
        out[0] = 'u';
        break;
    case 0xFD:
    case 0xFF:
        out[0] = 'y';
        break;
    case 0x161:
        out[0] = 's';
        break;
    case 0x17E:
        out[0] = 'z';
        break;
    case 0xDF:
        out[0] = out[1] = 's';
        return 2;
    case 0xE6:
        out[0] = 'a';
        out[1] = 'e';
        return 2;
    case 0x153:
        out[0] = 'o';
        out[1] = 'e';
        return 2;
    default:
        break;
    }
    return 1;
}

// The letters of a text one after the other as they sort: small, umlauts as their letter.
class CSortLetters
{
  public:
    explicit CSortLetters(std::string_view text) : m_text(text)
    {
    }
    // False at the end of the text.
    bool Next(char32_t& c)
    {
        // The second letter of a two-letter expansion is handed out on the next call, before the
        // text moves on.
        if (m_nPending < m_nLetters)
        {
            c = m_letters[m_nPending++];
            return true;
        }
        if (m_pos >= m_text.size())
            return false;
        std::size_t len = 1;
        // The decoder reports in len how many bytes the character took.
        m_nLetters = SortLetters(NPlat::ToLowerCp1252(NPlat::Utf8Decode(m_text, m_pos, len)), m_letters);
        m_pos += len;
        m_nPending = 1;
        c = m_letters[0];
        return true;
    }

  private:
    std::string_view m_text;
    std::size_t m_pos = 0;
    char32_t m_letters[2] = {0, 0};
    int m_nLetters = 0;
    int m_nPending = 0;
};

// The folded texts letter by letter: equal exactly when FoldNoCase gives the same text.
int CompareFolded(std::string_view a, std::string_view b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size())
    {
        std::size_t la = 1, lb = 1;
        const char32_t ca = NPlat::ToLowerCp1252(NPlat::Utf8Decode(a, i, la));
        const char32_t cb = NPlat::ToLowerCp1252(NPlat::Utf8Decode(b, j, lb));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        i += la;
        j += lb;
    }
    // When one text ends first it is a prefix of the other, and it sorts first.
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}

} // namespace

int CompareNoCase(std::string_view a, std::string_view b)
{
    // First by the letters as they sort ("Ärzte" before "Treppe"), then, for texts alike so
    // far, by the letters themselves ("Apfel" before "Äpfel"): equal only when equal folded.
    CSortLetters la(a), lb(b);
    for (;;)
    {
        char32_t ca = 0, cb = 0;
        const bool bA = la.Next(ca);
        const bool bB = lb.Next(cb);
        // A text whose letters run out first sorts first.
        if (!bA || !bB)
        {
            if (bA != bB)
                return bA ? 1 : -1;
            break;
        }
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // Reached only when both texts give the same letters. Strasse and Straße tie above and differ
    // here, so they are not equal.
    return CompareFolded(a, b);
}

std::string FoldNoCase(std::string_view text)
{
    std::string folded;
    FoldNoCase(text, folded);
    return folded;
}

void FoldNoCase(std::string_view text, std::string& folded)
{
    // The buffer is cleared and reused, so repeated calls keep its memory.
    folded.clear();
    folded.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
    {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80)
        {
            // ASCII bytes are lowered directly, without decoding.
            folded += static_cast<char>(b >= 'A' && b <= 'Z' ? b + 0x20 : b);
            ++i;
            continue;
        }
        std::size_t len = 1;
        // Other characters are decoded, lowered by the code page 1252 rules and encoded back as
        // UTF-8.
        NPlat::Utf8Append(folded, NPlat::ToLowerCp1252(NPlat::Utf8Decode(text, i, len)));
        i += len;
    }
}

// textOf gives the text of an index added earlier; hash, when set, replaces std::hash for the
// folded text.
CFirstNoCase::CFirstNoCase(std::size_t nReserve, std::function<std::string_view(std::size_t)> textOf,
                           std::function<std::size_t(std::string_view)> hash)
    : m_textOf(std::move(textOf)), m_hash(std::move(hash))
{
    m_first.reserve(nReserve);
}

// Returns the index of the first text added that equals text ignoring case, or nIndex when there
// is none.
std::size_t CFirstNoCase::Add(std::string_view text, std::size_t nIndex)
{
    FoldNoCase(text, m_folded);
    // m_first maps the hash of the folded text to the first index added with it. m_folded and
    // m_other are members so that each fold reuses their buffers.
    const auto [it, bNew] =
        m_first.emplace(m_hash ? m_hash(m_folded) : std::hash<std::string_view>()(m_folded), nIndex);
    if (bNew)
        return nIndex;
    // A hash seen before is checked against the text of its first index, fetched again through
    // textOf.
    FoldNoCase(m_textOf(it->second), m_other);
    // If the texts differ, m_overflow, keyed by the whole folded text, holds the first index of
    // this text, so a later text that equals it ignoring case gets that index back.
    if (m_other == m_folded)
        return it->second;
    // Another text has the hash: this one is kept whole.
    return m_overflow.emplace(m_folded, nIndex).first->second;
}

} // namespace NSqlite
