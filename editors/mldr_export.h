// The module editor's exports of inputs, outputs and markers: the semicolon-separated list of
// every row with its identifiers, states and BACnet data ("EA_Export_<date>.csv"), which the
// import reads back, and the BACnet EDE project file ("<project>_EDE_<date>.csv") for the
// building-management side. Both are code page 1252 text with CR LF line ends; a field that
// holds a separator, a double quote or a line end stands in double quotes with inner quotes
// doubled, as spreadsheet programs read it. Database errors reach the caller.
#pragma once

#include "editors/zntr_tables.h"
#include "platform/base/cstring.h"

// "Export aller E/A Kennungen": the module editor passes itself and is asked for the path (its
// save-file dialog; cancel ends without writing) and shows the wait cursor; without a parent
// the file goes to its default path in the folder of the project file. Needs an open project.
void OnExportEAKennung(IMldrUplParent* pParent);
// "BACnet EDE Projektdatei erzeugen", called like OnExportEAKennung. Rows without a BACnet
// object (object number 0) and a second row with an object number already written are left
// out, and a box tells how many.
void OnExportEde(IMldrUplParent* pParent);

// The work of the two commands without dialogs: the file at strPath, written anew. False
// (and nothing shown) when the file could not be written. The list is refused, nothing
// written, with NLib::CExcp naming the rows when an identifier it would write holds a control
// character (the line would break, or the import refuse it); the commands show that text.
bool WriteEAKennungFile(const CString& strPath);
// nLeftOut: the rows left out for want of a unique object number.
bool WriteEdeFile(const CString& strPath, int& nLeftOut);
