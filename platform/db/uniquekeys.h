// Unique indexes over text: the file keeps them under SQLite's built-in NOCASE, which folds only
// A to Z, so that every SQLite tool can check and rebuild them. Jet takes "Ä" and "ä" as one key
// too; this check gives the program that rule: the rows a statement inserted or changed are
// compared with the other rows of each unique index that has a text field.
#pragma once

#include <map>
#include <string>
#include <vector>

struct sqlite3;

namespace NSqlite
{

class CUniqueTextKeys
{
  public:
    CUniqueTextKeys() = default;
    CUniqueTextKeys(const CUniqueTextKeys&) = delete;
    CUniqueTextKeys& operator=(const CUniqueTextKeys&) = delete;

    // Watches the connection's row changes (nullptr: stops watching).
    void Attach(sqlite3* db);
    // Notes the rows that the following statements insert or change.
    void Start();
    // Forgets the noted rows.
    void Stop();
    // Ends the noting; raises the duplicate-key CDaoException when a noted row has the key of
    // another row in such an index.
    void Check(const char* source);

  private:
    static void OnChange(void* self, int op, const char* dbName, const char* table, long long rowid);
    void CheckIndex(const std::string& table, const std::vector<std::string>& cols, const std::vector<long long>& rows,
                    const char* source);

    sqlite3* m_pDb = nullptr;
    bool m_bNoting = false;
    std::map<std::string, std::vector<long long>> m_changed;
};

} // namespace NSqlite
