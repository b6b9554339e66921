// A field of one line (an edit box, the text of an editable combo box, a grid cell's edit box)
// holds one line: what the user pastes, drops or otherwise inserts is taken up to its first line
// break, as the edit control of one line does. A text the program sets stays as it is.
#pragma once

class QLineEdit;

namespace NPlat
{
// Makes the field keep one line; the validator it has (digits only) still judges the rest.
void KeepOneLine(QLineEdit* edit);
} // namespace NPlat
