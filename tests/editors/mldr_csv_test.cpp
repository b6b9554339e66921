/*
 * Checks how NMldrCsv::CReader splits list text into records and fields. The Records helper calls
 * Next until it returns false and writes each record as its starting line, its raw length and its
 * fields, marking a quote left open, so that one table of texts can compare whole results. The
 * cases cover choosing the separator from the first non-empty line, quoted separators, doubled
 * quotes, line ends inside quotes and a quote that never closes.
 */
#include "editors/mldr_csv.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Every record of the text as "line/length:field|field|..." with "!" for a quote left open,
// records separated by blanks.
std::string Records(const std::string& text)
{
    // One reader runs over the whole text, and the same record is refilled by each Next call.
    NMldrCsv::CReader reader(text);
    NMldrCsv::TRecord rec;
    std::string out;
    while (reader.Next(rec))
    {
        // The length counts raw characters, quotes included: "x;y,z" in quotes, a quoted say
        // ""hi"", and an empty pair of quotes with their two separators make 7+1+12+1+2 = 23.
        out += (out.empty() ? "" : " ") + std::to_string(rec.nLine) + "/" + std::to_string(rec.nLength) + ":";
        for (std::size_t i = 0; i < rec.fields.size(); ++i)
            out += (i ? "|" : "") + rec.fields[i];
        if (rec.bOpenQuote)
            out += "!";
    }
    // Once Next returns false the record must hold no fields, so a caller can't mistake the last
    // record for one more.
    EXPECT_TRUE(rec.fields.empty()) << "nothing is left of the last record at the end";
    return out;
}

TEST(MldrCsvReader, SplitsRecordsAndFieldsAsTheListIsWritten)
{
    const struct
    {
        const char* pszWhat;
        std::string text;
        std::string records;
    } cases[] = {
        {"the first line's separator: a comma in a \";\" text is text", "a;b,c\r\nd", "1/5:a|b,c 2/1:d"},
        {"a \",\" text, a semicolon in it is text", "a,b;c,d\r\ne;f,g", "1/7:a|b;c|d 2/5:e;f|g"},
        {"the more frequent of the two on the first line that is not empty", "\r\nx;y,z,w\r\na;b,c",
         "2/7:x;y|z|w 3/5:a;b|c"},
        {"separators in quotes on the first line do not count", "\"a,b,c\";d\r\ne,f;g", "1/9:a,b,c|d 2/5:e,f|g"},
        {"empty fields", ";;\r\n", "1/2:||"},
        {"empty lines and CR or LF alone", "\r\n\r\na\rb\n\nc", "3/1:a 4/1:b 6/1:c"},
        {"quoted separators and doubled quotes", "\"x;y,z\";\"say \"\"hi\"\"\";\"\"", "1/23:x;y,z|say \"hi\"|"},
        {"a quote inside a plain field and text after a closing quote", "a\"b;\"c\"d\"", "1/9:a\"b|cd\""},
        {"line ends inside quotes count as lines", "\"1\r\n2\n3\r4\";z\r\nnext", "1/12:1\r\n2\n3\r4|z 5/4:next"},
        {"a quote left open takes the rest of the text", "a;\"b\r\nc;d", "1/9:a|b\r\nc;d!"},
        {"a shorter record after a longer one", "a;b;c;d\r\ne;f\r\n;", "1/7:a|b|c|d 2/3:e|f 3/1:|"},
        {"a long field after a short one", "x\r\n" + std::string(300, 'y') + ";z",
         "1/1:x 2/302:" + std::string(300, 'y') + "|z"},
    };
    // Every case runs, even after one fails, and each failure is labelled by its description.
    for (const auto& c : cases)
        EXPECT_EQ(Records(c.text), c.records) << c.pszWhat;
}

} // namespace
