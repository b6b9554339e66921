// The fonts of grid cells, each kept once: number 0 is the empty LOGFONT, every other font gets
// the next number when it is first used. Fonts are never removed (a program uses a handful), so
// a number read from a cell always finds its font without a lock.
#include "controls/grid_types.h"

#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace
{
constexpr std::size_t kBlock = 256;
constexpr std::size_t kBlocks = 1024;

struct SFontBlock
{
    std::array<LOGFONT, kBlock> fonts;
};

struct SFontTable
{
    std::mutex lock;
    std::uint32_t count = 1;
    std::array<std::atomic<SFontBlock*>, kBlocks> blocks{};

    SFontTable()
    {
        blocks[0].store(new SFontBlock(), std::memory_order_release);
    }
};

SFontTable& Table()
{
    // Never destroyed: cells of static grids may still read their fonts at exit.
    static auto* table = new SFontTable();
    return *table;
}

bool SameFont(const LOGFONT& a, const LOGFONT& b)
{
    return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement &&
           a.lfOrientation == b.lfOrientation && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
           a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet &&
           a.lfOutPrecision == b.lfOutPrecision && a.lfClipPrecision == b.lfClipPrecision &&
           a.lfQuality == b.lfQuality && a.lfPitchAndFamily == b.lfPitchAndFamily &&
           std::strncmp(a.lfFaceName, b.lfFaceName, LF_FACESIZE) == 0;
}

const LOGFONT& FontAt(const SFontTable& table, std::uint32_t id)
{
    return table.blocks[id / kBlock].load(std::memory_order_acquire)->fonts[id % kBlock];
}
} // namespace

const LOGFONT& CGridCellFont::Get() const
{
    return FontAt(Table(), m_nId);
}

std::uint32_t CGridCellFont::Share(const LOGFONT& font)
{
    SFontTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    for (std::uint32_t id = 0; id < table.count; ++id)
        if (SameFont(FontAt(table, id), font))
            return id;
    const std::uint32_t id = table.count;
    if (id / kBlock >= kBlocks)
        throw std::length_error("too many cell fonts");
    SFontBlock* block = table.blocks[id / kBlock].load(std::memory_order_acquire);
    if (!block)
    {
        block = new SFontBlock();
        table.blocks[id / kBlock].store(block, std::memory_order_release);
    }
    LOGFONT& slot = block->fonts[id % kBlock];
    slot = font;
    // The name as far as it goes: what follows its end never tells two fonts apart.
    const std::size_t length = strnlen(font.lfFaceName, LF_FACESIZE);
    std::memset(slot.lfFaceName + length, 0, LF_FACESIZE - length);
    ++table.count;
    return id;
}
