// The DAO-shaped database layer over SQLite.
#pragma once

#include "platform/db/daodatabase.h"
#include "platform/db/daoexception.h"
#include "platform/db/daorecordset.h"
#include "platform/db/daotabledef.h"
#include "platform/db/oledatetime.h"
#include "platform/db/variant.h"
