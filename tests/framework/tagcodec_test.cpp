#include "framework/crc16.h"
#include "framework/excp.h"
#include "framework/tagcodec.h"
#include "platform/base/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr WORD kRecSize = 1024;

// A record buffer of exactly nSize bytes on the heap, so that the sanitizer sees every byte
// read or written past it.
class CRecBuf
{
  public:
    explicit CRecBuf(std::size_t nSize) : m_bytes(std::make_unique<BYTE[]>(nSize)), m_nSize(nSize)
    {
        std::memset(m_bytes.get(), 0, nSize);
    }
    WORD* Words()
    {
        return reinterpret_cast<WORD*>(m_bytes.get());
    }
    WORD Size() const
    {
        return static_cast<WORD>(m_nSize);
    }
    BYTE& operator[](std::size_t i)
    {
        return m_bytes[i];
    }
    // Word i as stored: low byte first.
    WORD Word(std::size_t i) const
    {
        return static_cast<WORD>(m_bytes[2 * i] | m_bytes[2 * i + 1] << 8);
    }

  private:
    std::unique_ptr<BYTE[]> m_bytes;
    std::size_t m_nSize;
};

using CFields = std::vector<std::pair<WORD, std::string>>;

// Reads every field until ReadField gives 0.
CFields ReadAll(CRecBuf& buf)
{
    NLib::CTagReader reader(buf.Words(), buf.Size());
    CFields fields;
    NLib::CStr text;
    while (WORD tag = reader.ReadField(text))
        fields.emplace_back(tag, std::string(text));
    return fields;
}

// The fields of a user record: id, name, full name, password hash, level, two texts, rights.
void AddUserFields(NLib::CTagWriter& w)
{
    ASSERT_TRUE(w.AddInt(5, 1));
    ASSERT_TRUE(w.AddText("Müller", 2));
    ASSERT_TRUE(w.AddText("Administrator, alle Rechte", 3));
    ASSERT_TRUE(w.AddText("pbkdf2$sha256$..", 4));
    ASSERT_TRUE(w.AddWord(1, 9));
    ASSERT_TRUE(w.AddText("", 5));
    ASSERT_TRUE(w.AddText("Straße 1", 6));
    ASSERT_TRUE(w.AddLong(-2, 7));
    ASSERT_TRUE(w.AddInt(4, 7));
}

// A whole record of the user fields and the filler, in a buffer of its size.
void WriteUserRecord(CRecBuf& buf)
{
    NLib::CTagWriter writer(buf.Words(), buf.Size());
    AddUserFields(writer);
    EXPECT_TRUE(writer.AddFill(8));
}

const CFields kUserFields = {{1, "5"},
                             {2, "Müller"},
                             {3, "Administrator, alle Rechte"},
                             {4, "pbkdf2$sha256$.."},
                             {9, "1"},
                             {5, ""},
                             {6, "Straße 1"},
                             {7, "-2"},
                             {7, "4"}};

// Words of the start-value field: tag, length, data, check.
std::size_t StartFieldWords(const CRecBuf& buf)
{
    return 3 + (buf.Word(1) + 1) / 2;
}
} // namespace

TEST(TagCodec, FullRecordIsExactlyFilledAndReadsBack)
{
    NPlat::CFakeClock clock(1700000000);
    CRecBuf buf(kRecSize);
    NLib::CTagWriter writer(buf.Words(), buf.Size());
    AddUserFields(writer);
    ASSERT_TRUE(writer.AddFill(8));
    EXPECT_FALSE(writer.AddText("", 10)); // no room left, not even for an empty field

    CFields fields = ReadAll(buf);
    ASSERT_EQ(fields.size(), kUserFields.size() + 1);
    const auto filler = fields.back();
    fields.pop_back();
    EXPECT_EQ(fields, kUserFields);
    EXPECT_EQ(filler.first, 8);

    // The filler's check word is the last word of the buffer: no byte is left over.
    std::size_t fieldWords = 0;
    for (std::size_t i = StartFieldWords(buf); i + 1 < kRecSize / 2; i += 3 + (buf.Word(i + 1) + 1) / 2)
        fieldWords = i;
    EXPECT_EQ(fieldWords + 3 + (buf.Word(fieldWords + 1) + 1) / 2, kRecSize / 2u);
    EXPECT_EQ(filler.second.size(), buf.Word(fieldWords + 1));
}

TEST(TagCodec, FieldLayout)
{
    const std::int64_t now = 0x12340000 + 4711; // start value 4711 (low 16 bits of the time)
    NPlat::CFakeClock clock(now);
    CRecBuf buf(64);
    NLib::CTagWriter writer(buf.Words(), buf.Size());
    const std::size_t at = StartFieldWords(buf);
    EXPECT_EQ(buf.Word(0), 0xFFFF);
    EXPECT_EQ(buf.Word(1), 4u); // "4711"

    ASSERT_TRUE(writer.AddText("", 0x0102));
    ASSERT_TRUE(writer.AddText("abc", 3));

    // Words are stored low byte first.
    EXPECT_EQ(buf[2 * at], 0x02);
    EXPECT_EQ(buf[2 * at + 1], 0x01);
    // An empty text is three words: tag, 0 and the check word of the length alone.
    NLib::CCrc16 emptyCheck(0);
    emptyCheck.AddWord(0);
    EXPECT_EQ(buf.Word(at + 1), 0);
    EXPECT_EQ(buf.Word(at + 2), emptyCheck.Get());

    // A 3-byte text has two data words, scrambled by the generator started from 4711; the
    // second carries the third byte in its high half.
    const std::size_t f = at + 3;
    EXPECT_EQ(buf.Word(f), 3);
    EXPECT_EQ(buf.Word(f + 1), 3);
    NLib::CTagRandom random;
    random.Seed(4711);
    EXPECT_EQ(buf.Word(f + 2) ^ random.Next(), ('a' << 8) | 'b');
    EXPECT_EQ(buf.Word(f + 3) ^ random.Next(), 'c' << 8);
    NLib::CCrc16 check(0);
    for (WORD w : {3, ('a' << 8) | 'b', 'c' << 8})
        check.AddWord(w);
    EXPECT_EQ(buf.Word(f + 4), check.Get());
    EXPECT_EQ(buf.Word(f + 5), 0); // the end of the fields

    EXPECT_EQ(ReadAll(buf), (CFields{{0x0102, ""}, {3, "abc"}}));
}

TEST(TagCodec, GeneratorBelongsToEachWriterAndReader)
{
    // Two records written and read field by field in turn, with the process-wide generator
    // used in between: each codec object keeps its own sequence.
    NPlat::CFakeClock clock(1700000000);
    CRecBuf a(kRecSize), b(kRecSize);
    NLib::CTagWriter wa(a.Words(), a.Size());
    clock.Advance(17);
    NLib::CTagWriter wb(b.Words(), b.Size());
    for (int i = 1; i <= 5; ++i)
    {
        std::srand(static_cast<unsigned>(i));
        ASSERT_TRUE(wa.AddText(("Feld A" + std::to_string(i)).c_str(), static_cast<WORD>(i)));
        (void)std::rand();
        ASSERT_TRUE(wb.AddText(("Feld B" + std::to_string(i)).c_str(), static_cast<WORD>(i)));
    }
    NLib::CTagReader ra(a.Words(), a.Size());
    NLib::CTagReader rb(b.Words(), b.Size());
    NLib::CStr text;
    for (int i = 1; i <= 5; ++i)
    {
        (void)std::rand();
        EXPECT_EQ(rb.ReadField(text), i);
        EXPECT_EQ(std::string(text), "Feld B" + std::to_string(i));
        EXPECT_EQ(ra.ReadField(text), i);
        EXPECT_EQ(std::string(text), "Feld A" + std::to_string(i));
    }
}

TEST(TagCodec, AnyFlippedByteOfTheFirstFieldIsRefused)
{
    NPlat::CFakeClock clock(1700000000 + 3);
    CRecBuf good(kRecSize);
    WriteUserRecord(good);
    const std::size_t firstFieldBytes = 2 * StartFieldWords(good);
    for (std::size_t i = 0; i < firstFieldBytes; ++i)
    {
        CRecBuf bad(kRecSize);
        for (std::size_t j = 0; j < kRecSize; ++j)
            bad[j] = good[j];
        bad[i] ^= 0xFF;
        try
        {
            NLib::CTagReader reader(bad.Words(), bad.Size());
            ADD_FAILURE() << "flipped byte " << i << " was accepted";
        }
        catch (const NLib::CExcp& e)
        {
            EXPECT_STREQ(e.GetText(), "Decoding error.") << "byte " << i;
        }
    }
}

TEST(TagCodec, DamagedFieldReadsAsZeroWithEmptyText)
{
    NPlat::CFakeClock clock(1700000000);
    CRecBuf buf(kRecSize);
    WriteUserRecord(buf);
    // Field 2 (the name) starts after the start-value field and the id field ("5": 4 words).
    const std::size_t name = StartFieldWords(buf) + 4;
    ASSERT_EQ(buf.Word(name), 2);
    buf[2 * (name + 2)] ^= 0x01; // low half of the first data word

    NLib::CTagReader reader(buf.Words(), buf.Size());
    NLib::CStr text;
    EXPECT_EQ(reader.ReadField(text), 1);
    EXPECT_STREQ(text, "5");
    EXPECT_EQ(reader.ReadField(text), 0);
    EXPECT_STREQ(text, "");
}

TEST(TagCodec, WriterRefusesFieldsThatDoNotFit)
{
    NPlat::CFakeClock clock(0x12340000 + 4711); // start value "4711": a field of 10 bytes
    struct Case
    {
        std::size_t size;
        std::size_t textLen;
        bool fits;
    };
    const Case cases[] = {
        {0, 0, false}, {9, 0, false}, {10, 0, false}, {16, 0, true}, {16, 1, false},
        {18, 1, true}, {18, 2, true}, {18, 3, false}, {19, 2, true}, {19, 3, false},
    };
    for (const Case& c : cases)
    {
        CRecBuf buf(c.size ? c.size : 1);
        NLib::CTagWriter writer(buf.Words(), static_cast<WORD>(c.size));
        const std::string text(c.textLen, 'x');
        EXPECT_EQ(writer.AddText(text.c_str(), 1) != FALSE, c.fits) << c.size << " bytes, text " << c.textLen;
    }

    // A refused field leaves room for a smaller one, and the record stays readable.
    CRecBuf buf(40);
    NLib::CTagWriter writer(buf.Words(), buf.Size());
    EXPECT_FALSE(writer.AddText(std::string(100, 'y').c_str(), 1));
    EXPECT_TRUE(writer.AddText("kurz", 2));
    EXPECT_TRUE(writer.AddFill(8));
    EXPECT_FALSE(writer.AddFill(8));
    const CFields fields = ReadAll(buf);
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0], (std::pair<WORD, std::string>{2, "kurz"}));

    // An odd size: the filler ends before the last byte.
    CRecBuf odd(33);
    NLib::CTagWriter oddWriter(odd.Words(), odd.Size());
    EXPECT_TRUE(oddWriter.AddFill(8));
    EXPECT_EQ(ReadAll(odd).size(), 1u);
}

TEST(TagCodec, ReaderRefusesARecordCutInsideItsFirstField)
{
    NPlat::CFakeClock clock(1700000000);
    CRecBuf valid(kRecSize);
    WriteUserRecord(valid);
    const std::size_t firstFieldBytes = 2 * StartFieldWords(valid);
    for (std::size_t size = 0; size < firstFieldBytes; ++size)
        EXPECT_THROW(NLib::CTagReader(valid.Words(), static_cast<WORD>(size)), NLib::CExcp) << size;
    NLib::CTagReader reader(valid.Words(), static_cast<WORD>(firstFieldBytes));
    NLib::CStr text;
    EXPECT_EQ(reader.ReadField(text), 0);
    EXPECT_THROW(NLib::CTagReader(nullptr, 100), NLib::CExcp);
}

// Random and mutated records: the reader refuses them or reads them, and never reads outside
// the buffer (the sanitizer checks every access).
TEST(TagCodec, RandomAndMutatedRecordsNeverCrashTheReader)
{
    NPlat::CFakeClock clock(1700000000);
    std::mt19937 gen(4800);
    CRecBuf valid(kRecSize);
    WriteUserRecord(valid);
    int accepted = 0;
    for (int round = 0; round < 20000; ++round)
    {
        const bool mutate = round % 2 == 0;
        const std::size_t size = mutate ? std::uniform_int_distribution<std::size_t>(0, kRecSize)(gen)
                                        : std::uniform_int_distribution<std::size_t>(0, 300)(gen);
        CRecBuf buf(size ? size : 1);
        if (mutate)
        {
            for (std::size_t i = 0; i < size; ++i)
                buf[i] = valid[i];
            const int flips = std::uniform_int_distribution<int>(0, 4)(gen);
            for (int k = 0; k < flips && size > 0; ++k)
                buf[std::uniform_int_distribution<std::size_t>(0, size - 1)(gen)] ^=
                    static_cast<BYTE>(std::uniform_int_distribution<int>(1, 255)(gen));
        }
        else
        {
            for (std::size_t i = 0; i < size; ++i)
                buf[i] = static_cast<BYTE>(gen());
        }
        try
        {
            NLib::CTagReader reader(buf.Words(), static_cast<WORD>(size));
            ++accepted;
            NLib::CStr text;
            for (int n = 0; n < 600 && reader.ReadField(text) != 0; ++n)
            {
            }
        }
        catch (const NLib::CExcp& e)
        {
            EXPECT_STREQ(e.GetText(), "Decoding error.");
        }
    }
    EXPECT_GT(accepted, 0); // the mutations left some records readable
}
