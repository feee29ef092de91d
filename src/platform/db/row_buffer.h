#pragma once

#include <QDateTime>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/values/variant.h"

namespace zamo::db {

// What a buffered cell holds.
enum class CellTag : std::uint8_t { Null, Boolean, Int16, Int32, Int64, Double, Currency, Date, Text };

// The rows of a buffered record set in compact form: one 8-byte payload and one tag per cell, in
// chunks of whole rows, and texts as UTF-8 in an arena of blocks. Nothing grows by copying, so
// memory stays close to the data's own size and a large result never needs twice its size while
// it loads. Chunks and blocks start small and double up to a fixed size, so a set of a few rows
// costs a few hundred bytes. Values become Variants only when they are read.
//
// Rows have a fixed id from appendRow() on; the live rows and their order are kept apart, so a
// removed row leaves its cells behind (they are not reused) but no id changes.
//
// The memory of a buffer that goes away is kept for the next buffers of the same thread, up to
// 64 MiB: reading one large set after another then uses pages the process already has, where
// asking the system for fresh ones each time cost more than reading the rows.
class RowBuffer {
 public:
  explicit RowBuffer(int columns);
  RowBuffer(const RowBuffer&) = delete;
  RowBuffer& operator=(const RowBuffer&) = delete;
  RowBuffer(RowBuffer&&) noexcept = default;
  RowBuffer& operator=(RowBuffer&&) noexcept = default;

  int columnCount() const { return m_columns; }
  // Live rows.
  int size() const { return static_cast<int>(m_order.size()); }
  std::uint32_t rowId(int position) const { return m_order[static_cast<std::size_t>(position)]; }

  // A new row at the end of the live rows, every cell NULL.
  std::uint32_t appendRow();
  // Takes the row at that position out of the live rows.
  void removeAt(int position);

  CellTag tag(std::uint32_t row, int column) const { return tags(row)[column]; }

  void setNull(std::uint32_t row, int column) { put(row, column, CellTag::Null, 0); }
  void setBoolean(std::uint32_t row, int column, bool value) { put(row, column, CellTag::Boolean, value ? 1 : 0); }
  // tag is Int16, Int32 or Int64.
  void setInteger(std::uint32_t row, int column, CellTag tag, std::int64_t value) { put(row, column, tag, value); }
  void setDouble(std::uint32_t row, int column, double value);
  void setCurrency(std::uint32_t row, int column, std::int64_t raw) { put(row, column, CellTag::Currency, raw); }
  // Milliseconds since 1970 of the naive date and time.
  void setDate(std::uint32_t row, int column, std::int64_t msecs) { put(row, column, CellTag::Date, msecs); }
  void setText(std::uint32_t row, int column, const char* utf8, std::size_t bytes);
  void setValue(std::uint32_t row, int column, const Variant& value);

  Variant value(std::uint32_t row, int column) const;
  std::int64_t integer(std::uint32_t row, int column) const { return payloads(row)[column]; }
  double real(std::uint32_t row, int column) const;
  // The UTF-8 bytes of a Text cell.
  std::pair<const char*, std::uint32_t> text(std::uint32_t row, int column) const;

 private:
  static constexpr std::size_t kCellsPerChunk = 16384;  // the size chunks grow to
  static constexpr std::size_t kFirstChunkRows = 8;
  static constexpr std::size_t kTextBlock = 256 * 1024;  // the size text blocks grow to
  static constexpr std::size_t kFirstTextBlock = 1024;

  // Memory of the buffer, taken from and given back to the thread's pool.
  class Block {
   public:
    Block() = default;
    explicit Block(std::size_t bytes);
    Block(Block&& other) noexcept;
    Block& operator=(Block&& other) noexcept;
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    ~Block();
    char* get() const { return m_data; }

   private:
    void giveBack() noexcept;

    char* m_data = nullptr;
    std::size_t m_bytes = 0;
  };

  struct Chunk {
    Block payloads;  // std::int64_t per cell
    Block tags;      // CellTag per cell
  };

  // The chunk of a row and the row's first cell in it.
  std::pair<std::size_t, std::size_t> locate(std::uint32_t row) const;
  // The cells of a row. The last row asked for is remembered: cells are filled and read a row at
  // a time, and finding the row once per cell cost a tenth of the time of reading a set.
  std::int64_t* payloads(std::uint32_t row) const {
    if (row != m_cache.row) cache(row);
    return m_cache.payloads;
  }
  CellTag* tags(std::uint32_t row) const {
    if (row != m_cache.row) cache(row);
    return m_cache.tags;
  }
  void cache(std::uint32_t row) const;
  void put(std::uint32_t row, int column, CellTag tag, std::int64_t payload) {
    payloads(row)[column] = payload;
    tags(row)[column] = tag;
  }
  std::int64_t storeText(const char* utf8, std::size_t bytes);

  int m_columns;
  // Chunk k < m_growingChunks holds kFirstChunkRows * 2^k rows; every later one m_fullChunkRows.
  int m_growingChunks = 0;
  std::size_t m_fullChunkRows = kFirstChunkRows;
  std::uint32_t m_rows = 0;  // physical rows
  std::vector<Chunk> m_chunks;
  std::vector<std::uint32_t> m_order;
  std::vector<Block> m_textBlocks;
  std::size_t m_textUsed = 0;      // bytes used in the last regular block
  std::size_t m_textCapacity = 0;  // size of the last regular block
  std::size_t m_textCurrent = 0;   // index of the last regular block
  std::size_t m_nextTextBlock = kFirstTextBlock;
  // The cells of the row payloads() and tags() found last; they stay where they are when the
  // buffer grows or moves. A buffer moved from forgets them.
  struct RowCache {
    std::uint32_t row = UINT32_MAX;
    std::int64_t* payloads = nullptr;
    CellTag* tags = nullptr;

    RowCache() = default;
    RowCache(RowCache&& other) noexcept { *this = std::move(other); }
    RowCache& operator=(RowCache&& other) noexcept {
      row = other.row;
      payloads = other.payloads;
      tags = other.tags;
      other.row = UINT32_MAX;
      return *this;
    }
  };
  mutable RowCache m_cache;
};

// Milliseconds since 1970 of a naive date and back; the inverse pair of what setDate stores.
std::int64_t toMsecs(const QDateTime& naive);
QDateTime fromMsecs(std::int64_t msecs);

}  // namespace zamo::db
