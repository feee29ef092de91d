/*
 * Stores rows as tagged 64-bit cells in chunks, with texts in separate blocks that the cells refer
 * to. appendRow() hands out a row id and lists it in m_order; locate() turns the id into a chunk
 * and cell offset, and the typed setters and getters work from there. Removing a row touches only
 * m_order, so ids and cells keep their places. Memory comes from a pool per thread that takes
 * blocks back when a buffer goes, which spares repeated allocation when many buffers are opened
 * and closed.
 */
#include "platform/db/row_buffer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <unordered_map>

#include "platform/values/date_text.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZAMO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZAMO_ASAN 1
#endif
#endif
#ifdef ZAMO_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace zamo::db {
namespace {

// Blocks that buffers gave back, by size, for the next buffers of this thread. A block in the pool
// is poisoned for the address sanitizer, so that a use after its buffer went away is still caught.
class BlockPool {
 public:
  // At most 64 MiB of idle blocks are kept per thread; a block that would exceed this is freed at
  // once.
  static constexpr std::size_t kLimit = std::size_t{64} << 20;

  BlockPool() = default;
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;
  ~BlockPool() {
    for (auto& [bytes, blocks] : m_free) {
      for (char* p : blocks) release(p, bytes);
    }
  }

  // Only a block of exactly the requested size is reused. Its old contents are still in it, so the
  // caller must initialise what it reads.
  char* take(std::size_t bytes) {
    const auto it = m_free.find(bytes);
    if (it == m_free.end() || it->second.empty()) return static_cast<char*>(::operator new(bytes));
    char* p = it->second.back();
    it->second.pop_back();
    m_kept -= bytes;
#ifdef ZAMO_ASAN
    ASAN_UNPOISON_MEMORY_REGION(p, bytes);
#endif
    return p;
  }

  void give(char* p, std::size_t bytes) {
    if (m_kept + bytes > kLimit) {
      ::operator delete(p);
      return;
    }
#ifdef ZAMO_ASAN
    // Poisoned while idle; take() and release() must lift this before the memory is used or freed.
    ASAN_POISON_MEMORY_REGION(p, bytes);
#endif
    m_free[bytes].push_back(p);
    m_kept += bytes;
  }

 private:
  static void release(char* p, std::size_t bytes) {
#ifdef ZAMO_ASAN
    ASAN_UNPOISON_MEMORY_REGION(p, bytes);
#else
    (void)bytes;
#endif
    ::operator delete(p);
  }

  std::unordered_map<std::size_t, std::vector<char*>> m_free;
  std::size_t m_kept = 0;
};

// Buffers that outlive the thread's pool (static ones, at exit) free their blocks themselves.
thread_local bool t_poolGone = false;

// The destructor body runs before the member pool is destroyed, so the flag is already set when
// the pool frees its blocks. The flag is a plain bool without a destructor and can still be read
// afterwards.
struct PoolOwner {
  BlockPool pool;
  ~PoolOwner() { t_poolGone = true; }
};

// Null once this thread's pool has gone; callers then use operator new and delete directly.
BlockPool* pool() {
  thread_local PoolOwner owner;
  return t_poolGone ? nullptr : &owner.pool;
}

}  // namespace

RowBuffer::Block::Block(std::size_t bytes) : m_bytes(bytes) {
  BlockPool* p = pool();
  m_data = p ? p->take(bytes) : static_cast<char*>(::operator new(bytes));
}

// The source is left with a null pointer, so its destructor gives nothing back and the block has
// one owner.
RowBuffer::Block::Block(Block&& other) noexcept : m_data(other.m_data), m_bytes(other.m_bytes) {
  other.m_data = nullptr;
  other.m_bytes = 0;
}

RowBuffer::Block& RowBuffer::Block::operator=(Block&& other) noexcept {
  if (this != &other) {
    // The old block must be returned before its pointer and size are overwritten.
    giveBack();
    m_data = other.m_data;
    m_bytes = other.m_bytes;
    other.m_data = nullptr;
    other.m_bytes = 0;
  }
  return *this;
}

RowBuffer::Block::~Block() { giveBack(); }

// The block goes to the pool of the thread that runs this, which need not be the one that
// allocated it. Clearing the pointer makes a second call harmless.
void RowBuffer::Block::giveBack() noexcept {
  if (!m_data) return;
  if (BlockPool* p = pool()) {
    p->give(m_data, m_bytes);
  } else {
    ::operator delete(m_data);
  }
  m_data = nullptr;
}

// At least one column is assumed, which keeps the division below valid. Wide rows get fewer rows
// per full chunk, though not fewer than kFirstChunkRows, and each doubling adds one growing chunk
// before the full size is reached.
RowBuffer::RowBuffer(int columns) : m_columns(std::max(columns, 1)) {
  const std::size_t target = std::max<std::size_t>(kFirstChunkRows, kCellsPerChunk / m_columns);
  while (m_fullChunkRows < target) {
    m_fullChunkRows *= 2;
    ++m_growingChunks;
  }
}

std::pair<std::size_t, std::size_t> RowBuffer::locate(std::uint32_t row) const {
  // The growing chunks start at kFirstChunkRows * (2^k - 1).
  const std::size_t q = row / kFirstChunkRows + 1;
  // For row 5 * kFirstChunkRows, q is 6 and k is 2. Chunk 2 starts at 3 * kFirstChunkRows, so the
  // row lies 2 * kFirstChunkRows into it.
  const auto k = static_cast<std::size_t>(std::bit_width(q) - 1);
  std::size_t chunk;
  std::size_t inChunk;
  if (k < static_cast<std::size_t>(m_growingChunks)) {
    chunk = k;
    inChunk = row - kFirstChunkRows * ((std::size_t{1} << k) - 1);
  } else {
    const std::size_t fullStart = kFirstChunkRows * ((std::size_t{1} << m_growingChunks) - 1);
    // Behind the growing chunks all have the same size, so plain division finds the chunk.
    chunk = static_cast<std::size_t>(m_growingChunks) + (row - fullStart) / m_fullChunkRows;
    inChunk = (row - fullStart) % m_fullChunkRows;
  }
  return {chunk, inChunk * static_cast<std::size_t>(m_columns)};
}

std::uint32_t RowBuffer::appendRow() {
  // Ids count up and are not reused after removeAt(), so an id held by a caller keeps meaning the
  // same row.
  const std::uint32_t row = m_rows++;
  const auto [chunk, cell] = locate(row);
  // Ids arrive in sequence, so at most one chunk is missing, and it belongs at the end. Its size
  // must match what locate() assumes: doubling at first, then m_fullChunkRows.
  if (chunk >= m_chunks.size()) {
    const std::size_t rows =
        chunk < static_cast<std::size_t>(m_growingChunks) ? kFirstChunkRows << chunk : m_fullChunkRows;
    const std::size_t cells = rows * static_cast<std::size_t>(m_columns);
    Chunk fresh{Block(cells * sizeof(std::int64_t)), Block(cells * sizeof(CellTag))};
    m_chunks.push_back(std::move(fresh));
  }
  std::int64_t* p = reinterpret_cast<std::int64_t*>(m_chunks[chunk].payloads.get()) + cell;
  CellTag* t = reinterpret_cast<CellTag*>(m_chunks[chunk].tags.get()) + cell;
  // A block from the pool carries old data; without this fill the new row would show stale tags
  // and payloads.
  std::fill(p, p + m_columns, 0);
  std::fill(t, t + m_columns, CellTag::Null);
  m_cache.row = row;
  m_cache.payloads = p;
  m_cache.tags = t;
  m_order.push_back(row);
  return row;
}

// Takes a position, not a row id, and it must be in range. Later positions move down by one.
void RowBuffer::removeAt(int position) { m_order.erase(m_order.begin() + position); }

void RowBuffer::cache(std::uint32_t row) const {
  const auto [chunk, cell] = locate(row);
  m_cache.row = row;
  m_cache.payloads = reinterpret_cast<std::int64_t*>(m_chunks[chunk].payloads.get()) + cell;
  m_cache.tags = reinterpret_cast<CellTag*>(m_chunks[chunk].tags.get()) + cell;
}

void RowBuffer::setDouble(std::uint32_t row, int column, double value) {
  std::int64_t bits;
  // Copies the bit pattern unchanged; a cast would convert the number to an integer and lose its
  // fraction.
  std::memcpy(&bits, &value, sizeof bits);
  put(row, column, CellTag::Double, bits);
}

double RowBuffer::real(std::uint32_t row, int column) const {
  const std::int64_t bits = payloads(row)[column];
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// A text reference is the block index in the upper half and the offset in the lower half; the
// block holds a 4-byte length before the bytes.
std::int64_t RowBuffer::storeText(const char* utf8, std::size_t bytes) {
  const std::size_t need = bytes + sizeof(std::uint32_t);
  char* dest;
  std::size_t block;
  std::size_t offset;
  // Giving long texts their own block avoids abandoning much free space in the current one.
  if (need > kTextBlock / 4) {
    // A long text gets a block of its own; the regular block keeps filling.
    m_textBlocks.emplace_back(need);
    block = m_textBlocks.size() - 1;
    offset = 0;
  } else {
    // The rest of the old block stays unused. Block sizes double up to kTextBlock, so small sets
    // take little memory and large ones need few blocks.
    if (m_textUsed + need > m_textCapacity) {
      m_textCapacity = std::max(need, m_nextTextBlock);
      m_nextTextBlock = std::min(m_nextTextBlock * 2, kTextBlock);
      m_textBlocks.emplace_back(m_textCapacity);
      m_textCurrent = m_textBlocks.size() - 1;
      m_textUsed = 0;
    }
    block = m_textCurrent;
    offset = m_textUsed;
    m_textUsed += need;
  }
  dest = m_textBlocks[block].get() + offset;
  const auto length = static_cast<std::uint32_t>(bytes);
  // Offsets are not aligned: a 5-byte text takes 9 bytes and the next starts at offset 9. Hence
  // memcpy and no direct integer store.
  std::memcpy(dest, &length, sizeof length);
  // An empty text may come with a null pointer, which memcpy must not be given even for zero
  // bytes.
  if (bytes > 0) std::memcpy(dest + sizeof length, utf8, bytes);
  // Block 3 with offset 16 gives 0x0000000300000010.
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(block) << 32) | offset);
}

void RowBuffer::setText(std::uint32_t row, int column, const char* utf8, std::size_t bytes) {
  put(row, column, CellTag::Text, storeText(utf8, bytes));
}

// The pointer leads into the text block and the bytes have no terminating zero, so the length must
// be used with it.
std::pair<const char*, std::uint32_t> RowBuffer::text(std::uint32_t row, int column) const {
  const auto ref = static_cast<std::uint64_t>(payloads(row)[column]);
  const char* p = m_textBlocks[ref >> 32].get() + (ref & 0xffffffffu);
  std::uint32_t length;
  std::memcpy(&length, p, sizeof length);
  return {p + sizeof length, length};
}

// Empty and Null are both stored as Null, so Empty does not survive a round trip. Overwriting a
// text stores the new one as a further entry; the old bytes stay in their block until the buffer
// goes.
void RowBuffer::setValue(std::uint32_t row, int column, const Variant& value) {
  switch (value.type()) {
    case VarType::Empty:
    case VarType::Null:
      setNull(row, column);
      return;
    case VarType::Boolean:
      setBoolean(row, column, value.toBool());
      return;
    case VarType::Integer:
      setInteger(row, column, CellTag::Int16, value.toInt64());
      return;
    case VarType::Long:
      setInteger(row, column, CellTag::Int32, value.toInt64());
      return;
    case VarType::LongLong:
      setInteger(row, column, CellTag::Int64, value.toInt64());
      return;
    case VarType::Double:
      setDouble(row, column, value.toDouble());
      return;
    case VarType::Currency:
      setCurrency(row, column, value.toCurrency().raw());
      return;
    case VarType::Date:
      setDate(row, column, toMsecs(value.toDateTime()));
      return;
    case VarType::String: {
      const QByteArray utf8 = value.toText().toUtf8();
      setText(row, column, utf8.constData(), static_cast<std::size_t>(utf8.size()));
      return;
    }
  }
}

// The tag alone decides how the 64 payload bits are read, so tag and payload must be written
// together.
Variant RowBuffer::value(std::uint32_t row, int column) const {
  const std::int64_t p = payloads(row)[column];
  switch (tags(row)[column]) {
    case CellTag::Null:
      return Variant::null();
    case CellTag::Boolean:
      return Variant(p != 0);
    case CellTag::Int16:
      return Variant::fromInt16(static_cast<std::int16_t>(p));
    case CellTag::Int32:
      return Variant(static_cast<int>(p));
    case CellTag::Int64:
      return Variant(static_cast<long long>(p));
    case CellTag::Double:
      return Variant(real(row, column));
    case CellTag::Currency:
      return Variant(Currency::fromRaw(p));
    case CellTag::Date:
      return Variant(fromMsecs(p));
    case CellTag::Text: {
      const auto [utf8, length] = text(row, column);
      return Variant(QString::fromUtf8(utf8, static_cast<qsizetype>(length)));
    }
  }
  return Variant::null();
}

std::int64_t toMsecs(const QDateTime& naive) { return toNaive(naive).toMSecsSinceEpoch(); }

// Reading the count as UTC gives the same clock time whatever time zone the machine is set to.
QDateTime fromMsecs(std::int64_t msecs) { return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC); }

}  // namespace zamo::db
