// Temporary user record files built record by record: users, deleted and damaged records.
#pragma once

#include "app/core/usrmngr.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace NTest
{

// A user record as the file holds it, encoded as given (the password text unchanged).
QByteArray UsrRecord(const NUsr::CCard& card);
QByteArray UsrRecord(int nId, const char* pszName, const char* pszPassword = "");
// Records that do not decode, with the error text each leaves.
QByteArray ZeroRecord();                                // "Decoding error."
QByteArray EndlessRecord();                             // fields end before the end tag: "Falsche Benutzerdatei !"
QByteArray FlippedRecord(int nId, const char* pszName); // a data byte changed: "Falsche Benutzerdatei !"
// Header records, recognisable so that tests see they are left alone.
QByteArray UsrHeader();

// An account as the user administration stores it (password hashed, level 1); its id.
inline int AddUser(NUsr::CMngr& mngr, const char* name, const char* password, std::initializer_list<int> rights)
{
    NUsr::CCard card;
    card.m_strName = name;
    card.m_strPassword = password;
    card.m_nLevel = 1;
    for (const int r : rights)
        card.AddRight(r);
    mngr.OnCloseCard();
    EXPECT_TRUE(mngr.OnMakeCard(card));
    mngr.OnCloseCard();
    return card.m_nId;
}

class CUsrFileTest : public ::testing::Test
{
  protected:
    void SetUp() override;
    void WriteFile(const QByteArray& data);
    QByteArray FileData() const;
    // The user records of the file, decoded (damaged ones as cards with id -1).
    std::vector<NUsr::CCard> Records();

    QTemporaryDir m_dir;
    QString m_path; // .../TVX.USR
    NUsr::CMngr m_mngr;
};

} // namespace NTest
