// The include rules of the source tree. Each library folder has a rank and a kind: a file may
// include headers of its own library and of libraries of a lower rank, libraries of one rank are
// independent of each other, and a QtCore library includes no header of a Gui or Widgets library
// (nor Qt's QtGui, QtWidgets or QtPrintSupport). The link's hooks (link/*_hooks.h, a header-only
// library) include nothing above the framework but each other. A file belongs to the longest folder of the table
// that holds it: editors/ui/x.cpp to editors/ui.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace NLayering
{

struct CRefusal
{
    std::string file; // relative to the tree, with "/"
    int line = 0;
    std::string why;
};

// Why the include written as `include` (with its quotes or angle brackets, e.g. "\"link/x.h\""
// or "<QWidget>") may not stand in `file` (relative to the tree); empty when it may.
std::string CheckInclude(const std::string& file, const std::string& include);

// Every refused include of the code folders under root, in file and line order. A source file
// outside the library folders of the table is refused as well.
std::vector<CRefusal> CheckTree(const std::filesystem::path& root);

} // namespace NLayering
