/*
 * Tests the layering checker. A parameterized suite feeds CheckInclude pairs of file and include
 * with the expected verdict. A second test writes a small tree into a temporary folder to check
 * what CheckTree scans, reports and orders. The last test runs CheckTree on the tree at
 * TVX_SOURCE_DIR and reports each refusal as its own failure.
 */
#include "tests/layering/layering.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <ostream>

namespace
{
// include keeps its quotes or brackets, as CheckInclude expects.
struct IncludeCase
{
    const char* file;
    const char* include;
    bool refused;
};

// Found by googletest through argument-dependent lookup, so failures name the case instead of
// dumping bytes. It strips the first and last character of include.
void PrintTo(const IncludeCase& c, std::ostream* os)
{
    // File and include without quotes or brackets: "link/a.cpp includes project/b.h".
    const std::string include(c.include);
    *os << c.file << " includes " << include.substr(1, include.size() - 2);
}

class LayeringInclude : public ::testing::TestWithParam<IncludeCase>
{
};
} // namespace

TEST_P(LayeringInclude, FollowsTheFolderOrderAndTheWidgetRule)
{
    const IncludeCase& c = GetParam();
    const std::string why = NLayering::CheckInclude(c.file, c.include);
    // Streaming why shows the reason when an allowed include is refused.
    EXPECT_EQ(!why.empty(), c.refused) << why;
}

// Some cases are less obvious. printjob (3, Gui) may include platform/ui (2, Gui).
// maintenance/run.cpp may include the link hooks because the hooks rule binds only the hooks
// themselves. editors (Core) may not include controls even though controls ranks lower.
INSTANTIATE_TEST_SUITE_P(Cases, LayeringInclude,
                         ::testing::Values(
                             // Downward, own folder, the decided order among editors, logic and maintenance.
                             IncludeCase{"link/zntr_mngr.cpp", "\"project/mldr_mngr.h\"", false},
                             IncludeCase{"link/zntr_mngr.cpp", "\"link/zntr_lines.h\"", false},
                             IncludeCase{"link/ui/inbt_dlg.cpp", "\"link/inbt_mngr.h\"", false},
                             IncludeCase{"link/ui/inbt_dlg.cpp", "\"controls/grid.h\"", false},
                             IncludeCase{"logic/vrkn_order.cpp", "\"editors/mrkr_mngr.h\"", false},
                             IncludeCase{"logic/ui/vrkn_dlg.cpp", "\"editors/ui/choose_dlg.h\"", false},
                             IncludeCase{"maintenance/ui/run_dlg.cpp", "\"logic/ui/cond_grid.h\"", false},
                             IncludeCase{"maintenance/run.cpp", "\"link/zntr_hooks.h\"", false},
                             IncludeCase{"app/ui/tvxapp.cpp", "<QtWidgets/QWidget>", false},
                             IncludeCase{"editors/bacnet_mngr.cpp", "<QString>", false},
                             IncludeCase{"platform/print/printjob.cpp", "\"platform/ui/wnd.h\"", false},
                             // Upward.
                             IncludeCase{"project/mldr_mngr.cpp", "\"link/zntr_mngr.h\"", true},
                             IncludeCase{"framework/mr.h", "\"app/core/tvxapp_core.h\"", true},
                             IncludeCase{"editors/zntr_tables.cpp", "\"logic/vrkn_mngr.h\"", true},
                             IncludeCase{"logic/vrkn_mngr.cpp", "\"maintenance/wart.h\"", true},
                             IncludeCase{"editors/ui/mrkr_dlg.cpp", "\"logic/ui/vrkn_dlg.h\"", true},
                             IncludeCase{"platform/base/msgbox.cpp", "\"platform/gdi/gdi.h\"", true},
                             // A library and its own windows, libraries of one rank, test code.
                             IncludeCase{"link/inbt_mngr.cpp", "\"link/ui/inbt_dlg.h\"", true},
                             IncludeCase{"platform/db/dao.cpp", "\"platform/serial/serialport.h\"", true},
                             IncludeCase{"link/prot_dp.cpp", "\"tests/support/zntr/sim_zntr.h\"", true},
                             // A QtCore library and widget headers, also of a lower folder.
                             IncludeCase{"editors/bacnet_grid.cpp", "\"controls/grid_types.h\"", true},
                             IncludeCase{"project/mldr_mngr.cpp", "\"platform/ui/wnd.h\"", true},
                             IncludeCase{"logic/calculator.cpp", "<QtWidgets/QWidget>", true},
                             IncludeCase{"framework/str.cpp", "<QtGui/QColor>", true},
                             // The link's header-only hooks build on the framework alone.
                             IncludeCase{"link/zntr_hooks.h", "\"framework/mr.h\"", false},
                             IncludeCase{"link/zntr_hooks.h", "\"link/prot_hooks.h\"", false},
                             IncludeCase{"link/zntr_hooks.h", "\"link/zntr_mngr.h\"", true},
                             IncludeCase{"link/wchn_hooks.h", "\"project/mldr_card.h\"", true}));

TEST(Layering, TreeReportsFileAndLineAndScansOnlyTheCode)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path root = dir.path().toStdString();
    // The temporary ofstream closes at the end of its statement, so each file is complete before
    // CheckTree reads it.
    const auto write = [&](const char* name, const char* text) {
        std::filesystem::create_directories((root / name).parent_path());
        std::ofstream(root / name) << text;
    };
    write("project/a.cpp", "// a\n#include \"project/a.h\"\n  #  include \"link/zntr_mngr.h\" // up\n");
    write("project/a.h", "#pragma once\n#include <vector>\n");
    // platform/extra is in no table row, so the file is refused. It sorts before "project/", hence
    // index 0.
    write("platform/extra/b.h", "#pragma once\n");
    // tests and bench are not scanned, so these app/ui includes go unreported.
    write("tests/project/a_test.cpp", "#include \"app/ui/tvxapp.h\"\n");
    write("bench/bench_a.cpp", "#include \"app/ui/tvxapp.h\"\n");

    const std::vector<NLayering::CRefusal> refused = NLayering::CheckTree(root);
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_EQ(refused[0].file, "platform/extra/b.h");
    EXPECT_EQ(refused[1].file, "project/a.cpp");
    EXPECT_EQ(refused[1].line, 3);
    EXPECT_NE(refused[1].why.find("link/zntr_mngr.h"), std::string::npos) << refused[1].why;
}

TEST(Layering, SourceTreeKeepsTheRules)
{
    // Each refusal becomes its own failure, with file:line, before the summary check.
    const std::vector<NLayering::CRefusal> refused = NLayering::CheckTree(TVX_SOURCE_DIR);
    for (const NLayering::CRefusal& r : refused)
        ADD_FAILURE() << r.file << ":" << r.line << ": " << r.why;
    EXPECT_TRUE(refused.empty()) << "see docs/architecture.md, \"Dependency direction\"";
}
