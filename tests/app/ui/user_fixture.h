// A user file and the login around the dialogs of the users: the manager on a temporary file,
// the registry in a temporary folder, the grid access of catalogues.
#pragma once

#include "app/core/login.h"
#include "app/core/usrmngr.h"
#include "controls/grid_ctlg.h"
#include "framework/ctlggrid.h"
#include "framework/logfile.h"
#include "platform/base/profile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace NTest
{

class CUserDialogTest : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;
    // An account as the user administration stores it; its id.
    int AddUser(const char* name, const char* password, std::initializer_list<int> rights);
    // Every user record of the file (deleted ones with id 0).
    std::vector<NUsr::CCard> Records();

    QTemporaryDir m_dir;
    NUsr::CMngr m_mngr;
    CGridCtlgAccess m_access;
    NMr::ICtlgGrid* m_pOldAccess = nullptr;
};

} // namespace NTest
