/*
 * Checks include lines against a table of library folders, each with a rank and a Qt kind.
 * CheckTree collects the .h and .cpp files under the code folders and sorts them. It refuses files
 * that no table folder holds, then passes each line through IncludeOf. Every include found goes to
 * CheckInclude, which places both the including file and the target with UnitOf. It then applies,
 * in order, the Qt-header, test-header, hooks, kind and rank rules. All state is in constant
 * tables, so the functions can be called in any order.
 */
#include "tests/layering/layering.h"

#include <algorithm>
#include <fstream>

namespace NLayering
{
namespace
{
enum class EKind
{
    Core, // QtCore only
    Gui,  // Gui, Widgets or PrintSupport
};

// A higher rank may include a lower one; units of equal rank may not include each other.
struct CUnit
{
    const char* folder;
    int rank;
    EKind kind;
};

// The library folders from the bottom up. Keep docs/architecture.md ("Dependency direction") in step.
constexpr CUnit c_units[] = {
    {"platform/base", 0, EKind::Core},   {"platform/db", 1, EKind::Core}, {"platform/crypto", 1, EKind::Core},
    {"platform/serial", 1, EKind::Core}, {"platform/gdi", 1, EKind::Gui}, {"platform/ui", 2, EKind::Gui},
    {"platform/print", 3, EKind::Gui},   {"framework", 10, EKind::Core},  {"controls", 20, EKind::Gui},
    {"project", 30, EKind::Core},        {"project/ui", 31, EKind::Gui},  {"link", 40, EKind::Core},
    {"link/ui", 41, EKind::Gui},         {"editors", 50, EKind::Core},    {"editors/ui", 51, EKind::Gui},
    {"logic", 60, EKind::Core},          {"logic/ui", 61, EKind::Gui},    {"maintenance", 70, EKind::Core},
    {"maintenance/ui", 71, EKind::Gui},  {"app/core", 80, EKind::Core},   {"app/ui", 81, EKind::Gui},
    {"app/exe", 82, EKind::Gui},
};

// Must equal the rank of the "framework" row; the link hooks may include units up to this rank.
constexpr int c_nFrameworkRank = 10;

// Only these top-level folders are scanned; folders such as tests or bench never are.
constexpr const char* c_codeFolders[] = {"platform", "framework",   "controls", "project", "link",
                                         "editors",  "maintenance", "logic",    "app"};

bool StartsWith(const std::string& s, const std::string& prefix)
{
    // A prefix longer than s compares unequal, so the result is false rather than out of range.
    return s.compare(0, prefix.size(), prefix) == 0;
}

// The library folder that holds path: the longest folder of the table that is a prefix.
const CUnit* UnitOf(const std::string& path)
{
    const CUnit* pBest = nullptr;
    for (const CUnit& unit : c_units)
    {
        // The trailing slash keeps "link" from claiming a path like "linkx/a.h".
        const std::string folder = std::string(unit.folder) + "/";
        // The +1 accounts for the slash in folder. For editors/ui/x.cpp, "editors/" (8) matches
        // first, then "editors/ui/" (11) wins.
        if (StartsWith(path, folder) && (!pBest || folder.size() > std::string(pBest->folder).size() + 1))
            pBest = &unit;
    }
    return pBest;
}

// The header-only hooks of the link (link/*_hooks.h, tvx_link_hooks): they build on the framework
// and the layer's base alone, not on the protocol engine.
bool IsLinkHooks(const std::string& path)
{
    const std::string suffix = "_hooks.h";
    // No slash after "link/" limits this to files directly in link. The length test demands a
    // non-empty stem: "link/_hooks.h" is exactly 13 characters and fails.
    return StartsWith(path, "link/") && path.find('/', 5) == std::string::npos && path.size() > 5 + suffix.size() &&
           path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The include of a line ("\"a/b.h\"" or "<QWidget>"), or empty when the line includes nothing.
std::string IncludeOf(const std::string& line)
{
    // Blanks may lead the line and stand between '#' and "include", as in "  #  include".
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#')
        return {};
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0)
        return {};
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || (line[i] != '"' && line[i] != '<'))
        return {};
    const char close = line[i] == '"' ? '"' : '>';
    const std::size_t end = line.find(close, i + 1);
    // The result keeps its quotes or brackets. An include with no closing delimiter gives empty
    // and is skipped.
    return end == std::string::npos ? std::string() : line.substr(i, end - i + 1);
}
} // namespace

std::string CheckInclude(const std::string& file, const std::string& include)
{
    const CUnit* pFrom = UnitOf(file);
    // A file outside the table is left to CheckTree. An include under 3 characters holds no name
    // between its delimiters.
    if (!pFrom || include.size() < 3)
        return {};
    const std::string target = include.substr(1, include.size() - 2);
    // Angle-bracket headers are judged only by these three Qt module prefixes; any other system
    // header passes.
    if (include.front() == '<')
    {
        const bool bGuiQt =
            StartsWith(target, "QtGui/") || StartsWith(target, "QtWidgets/") || StartsWith(target, "QtPrintSupport/");
        if (pFrom->kind == EKind::Core && bGuiQt)
            return "the QtCore library " + std::string(pFrom->folder) + " includes the Qt header " + include;
        return {};
    }
    // Test headers are refused from every unit, before the target is looked up.
    if (StartsWith(target, "tests/"))
        return "code includes the test header " + target;
    const CUnit* pTo = UnitOf(target);
    // This rule must come before the same-unit test, since the hooks belong to link (rank 40). For
    // example, link/zntr_hooks.h including link/zntr_mngr.h gets pTo = link, rank 40 > 10, and is
    // refused.
    if (IsLinkHooks(file) && pTo && !IsLinkHooks(target) && pTo->rank > c_nFrameworkRank)
        return "the header-only hooks include " + target + ", which needs more than the framework";
    // A quoted target outside the table, or one in the file's own unit, is allowed.
    if (!pTo || pTo == pFrom)
        return {};
    const std::string from = pFrom->folder;
    const std::string to = pTo->folder;
    // Kind is tested before rank, so a Core unit may not include even a lower Gui unit. project
    // (30, Core) including platform/ui (2, Gui) is refused.
    if (pFrom->kind == EKind::Core && pTo->kind == EKind::Gui)
        return "the QtCore library " + from + " includes " + target + " of the widget library " + to;
    if (pTo->rank > pFrom->rank)
        return "upward include: " + from + " includes " + target + " of the higher " + to;
    // For example, platform/db and platform/serial, both rank 1.
    if (pTo->rank == pFrom->rank)
        return from + " includes " + target + " of " + to + ", a library of the same rank";
    return {};
}

std::vector<CRefusal> CheckTree(const std::filesystem::path& root)
{
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    for (const char* folder : c_codeFolders)
    {
        // Missing folders are skipped, so a partial tree can be checked.
        if (!fs::is_directory(root / folder))
            continue;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / folder))
        {
            const std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp"))
                files.push_back(entry.path().lexically_relative(root).generic_string());
        }
    }
    // Directory iteration order is unspecified; sorting puts the refusals in file order.
    std::sort(files.begin(), files.end());

    std::vector<CRefusal> refused;
    for (const std::string& file : files)
    {
        if (!UnitOf(file))
        {
            refused.push_back({file, 1, "lies in no library folder of the layering table (tests/layering)"});
            continue;
        }
        std::ifstream in(root / file);
        if (!in)
        {
            refused.push_back({file, 0, "cannot be read"});
            continue;
        }
        std::string line;
        for (int nLine = 1; std::getline(in, line); ++nLine)
        {
            const std::string include = IncludeOf(line);
            if (include.empty())
                continue;
            if (std::string why = CheckInclude(file, include); !why.empty())
                refused.push_back({file, nLine, std::move(why)});
        }
    }
    return refused;
}

} // namespace NLayering
