#include "platform/ui/line_edit.h"

#include "platform/base/codec.h"

#include <QLineEdit>
#include <QPointer>
#include <QValidator>

#include <algorithm>

namespace
{

bool IsLineBreak(QChar c)
{
    return NPlat::IsLineBreak(c.unicode());
}

// Sees every text the field takes: what the user inserted (the field counts as modified then) is
// the part that differs from the text before, and goes in up to its first line break.
class COneLineValidator : public QValidator
{
  public:
    // The text the field holds now is the text before the first insertion.
    explicit COneLineValidator(QLineEdit* edit)
        : QValidator(edit), m_edit(edit), m_inner(edit->validator()), m_before(edit->text())
    {
    }

    State validate(QString& input, int& pos) const override
    {
        const bool byUser = m_edit && m_edit->isModified();
        if (byUser)
            CutInserted(input, pos);
        const State state = m_inner ? m_inner->validate(input, pos) : Acceptable;
        // A refused insertion is undone: the text before stays the one to compare with.
        if (state != Invalid || !byUser)
            m_before = input;
        return state;
    }

    void fixup(QString& input) const override
    {
        if (m_inner)
            m_inner->fixup(input);
    }

  private:
    // The caret stands after what was inserted: the text behind it was there before, the text
    // before the insertion is what the two share from the start. The pasted text may begin or end
    // like the text around it, so neither is sought beyond the caret.
    void CutInserted(QString& input, int& pos) const
    {
        const qsizetype caret = std::clamp<qsizetype>(pos, 0, input.size());
        qsizetype tail = 0;
        while (tail < std::min(m_before.size(), input.size() - caret) &&
               m_before[m_before.size() - 1 - tail] == input[input.size() - 1 - tail])
            ++tail;
        const qsizetype headMax = std::min(caret, m_before.size() - tail);
        qsizetype head = 0;
        while (head < headMax && m_before[head] == input[head])
            ++head;
        const QString inserted = input.mid(head, input.size() - head - tail);
        const auto lineEnd = std::find_if(inserted.begin(), inserted.end(), IsLineBreak);
        if (lineEnd == inserted.end())
            return;
        const QString firstLine = inserted.left(lineEnd - inserted.begin());
        input = input.left(head) + firstLine + input.right(tail);
        pos = static_cast<int>(head + firstLine.size());
    }

    QPointer<QLineEdit> m_edit;
    QPointer<const QValidator> m_inner;
    mutable QString m_before;
};

} // namespace

namespace NPlat
{

void KeepOneLine(QLineEdit* edit)
{
    if (!edit || dynamic_cast<const COneLineValidator*>(edit->validator()))
        return;
    edit->setValidator(new COneLineValidator(edit));
}

} // namespace NPlat
