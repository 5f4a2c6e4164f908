/*
 * Packs model::SymbolRow values into append-only byte blocks and reads them back in the same
 * order. add works out a row's largest possible size and opens a new block when the last one lacks
 * that much room. It then writes a presence mask followed by each present member's encoding.
 * Reader::next walks the blocks by index and offset and decodes each row with the mirror routines.
 * Texts are length-prefixed, float64 values copied as 8 raw bytes, int64 values zigzagged and then
 * varint-coded, and other integers varint-coded.
 */
#include "feed/decode/staged_rows.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "feed/decode/row_members.hpp"

namespace tv::feed {

namespace {

// Large enough that a block's bookkeeping is nothing beside its rows, small
// enough that the last block's unused room is nothing beside the whole.
constexpr std::size_t block_bytes = 256 * 1024;

// A 64-bit value at 7 bits per byte needs ceil(64/7) = 10 bytes.
constexpr std::size_t max_varint_bytes = 10;

// Integers as base-128 digits, low first, the top bit flagging that more follow;
// signed ones zigzagged first so that small negative values stay short.
unsigned char* put_varint(unsigned char* out, std::uint64_t value) {
    // For example, 300 is written as 0xAC (its low 7 bits 0x2C with the flag) and then 0x02 (300
    // >> 7).
    while (value >= 0x80) {
        *out++ = static_cast<unsigned char>(value | 0x80);
        value >>= 7;
    }
    *out++ = static_cast<unsigned char>(value);
    return out;
}

// Stops at the first byte below 0x80 and makes no end check, so it must only be given bytes that
// put_varint wrote.
const unsigned char* get_varint(const unsigned char* in, std::uint64_t& value) {
    value = 0;
    for (int shift = 0;; shift += 7) {
        const unsigned char byte = *in++;
        value |= std::uint64_t(byte & 0x7F) << shift;
        if (byte < 0x80) return in;
    }
}

std::uint64_t zigzag(std::int64_t value) {
    // The sign is moved to the low bit: 0 → 0, -1 → 1, 1 → 2, -2 → 3. A value near zero of either
    // sign therefore needs one byte.
    return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
}
std::int64_t unzigzag(std::uint64_t value) {
    // Inverse of zigzag: 3 gives 1 ^ -1 = -2, and 2 gives 1 ^ 0 = 1.
    return static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1);
}

template <std::size_t I>
constexpr auto member_pointer() {
    // The table stores each member pointer in a variant, and its index selects the alternative at
    // compile time.
    return std::get<row_members[I].pointer.index()>(row_members[I].pointer);
}

// The most bytes member I's value `value` can take.
template <std::size_t I, class T>
std::size_t most_bytes(const T& value) {
    if constexpr (row_members[I].kind == MemberKind::text) {
        return max_varint_bytes + value.size();
    } else {
        return sizeof(std::uint64_t);
    }
}

template <std::size_t I, class T>
unsigned char* put_value(unsigned char* out, const T& value) {
    constexpr MemberKind kind = row_members[I].kind;
    if constexpr (kind == MemberKind::text) {
        out = put_varint(out, value.size());
        return std::copy(value.begin(), value.end(), out);
    } else if constexpr (kind == MemberKind::float64) {
        std::memcpy(out, &value, sizeof value);
        return out + sizeof value;
    } else if constexpr (kind == MemberKind::int64) {
        return put_varint(out, zigzag(value));
    } else {
        return put_varint(out, value);
    }
}

template <std::size_t I, class T>
const unsigned char* get_value(const unsigned char* in, T& value) {
    constexpr MemberKind kind = row_members[I].kind;
    if constexpr (kind == MemberKind::text) {
        std::uint64_t size = 0;
        in = get_varint(in, size);
        // assign reuses the string's existing capacity when it is large enough.
        value.assign(reinterpret_cast<const char*>(in), size);
        return in + size;
    } else if constexpr (kind == MemberKind::float64) {
        std::memcpy(&value, in, sizeof value);
        return in + sizeof value;
    } else {
        std::uint64_t stored = 0;
        in = get_varint(in, stored);
        if constexpr (kind == MemberKind::int64) {
            value = unzigzag(stored);
        } else {
            value = static_cast<T>(stored);
        }
        return in;
    }
}

// A row is its mask of present members, then each present member's value.
template <std::size_t... I>
std::size_t row_most_bytes(const model::SymbolRow& row, std::index_sequence<I...>) {
    // The worst case is the mask plus each present member's bound; the actual row is written in at
    // most this many bytes.
    std::size_t bytes = sizeof(MemberMask);
    const auto add = [&]<std::size_t J>(std::integral_constant<std::size_t, J>) {
        const auto& field = row.*member_pointer<J>();
        if constexpr (row_members[J].required) {
            bytes += most_bytes<J>(field);
        } else if (field) {
            bytes += most_bytes<J>(*field);
        }
    };
    (add(std::integral_constant<std::size_t, I>{}), ...);
    return bytes;
}

template <std::size_t... I>
unsigned char* put_row(unsigned char* out, const model::SymbolRow& row, std::index_sequence<I...>) {
    // The mask goes first; its bits are set as the members are written.
    unsigned char* const mask_at = out;
    out += sizeof(MemberMask);
    MemberMask present = 0;
    const auto put = [&]<std::size_t J>(std::integral_constant<std::size_t, J>) {
        const auto& field = row.*member_pointer<J>();
        if constexpr (row_members[J].required) {
            out = put_value<J>(out, field);
        } else if (field) {
            out = put_value<J>(out, *field);
        } else {
            return;
        }
        // Required members get their bit too, so the mask lists every member written.
        present |= MemberMask(1u << J);
    };
    (put(std::integral_constant<std::size_t, I>{}), ...);
    // Copied with memcpy because mask_at sits at an arbitrary byte offset and may not be aligned
    // for MemberMask.
    std::memcpy(mask_at, &present, sizeof present);
    return out;
}

template <std::size_t... I>
const unsigned char* get_row(const unsigned char* in, model::SymbolRow& row, std::index_sequence<I...>) {
    MemberMask present = 0;
    std::memcpy(&present, in, sizeof present);
    in += sizeof present;
    const auto get = [&]<std::size_t J>(std::integral_constant<std::size_t, J>) {
        auto& field = row.*member_pointer<J>();
        if constexpr (row_members[J].required) {
            in = get_value<J>(in, field);
        } else if ((present & MemberMask(1u << J)) == 0) {
            // Reset so that a reused row does not keep the value it held from an earlier row.
            field.reset();
        } else {
            // Emplaced only when empty, so a reused text keeps its storage.
            if (!field) field.emplace();
            in = get_value<J>(in, *field);
        }
    };
    (get(std::integral_constant<std::size_t, I>{}), ...);
    return in;
}

constexpr auto every_member = std::make_index_sequence<row_member_count>();

}  // namespace

void StagedRows::add(const model::SymbolRow& row) {
    const std::size_t most = row_most_bytes(row, every_member);
    // Any room left in the previous block stays unused. A row larger than block_bytes gets a block
    // of its own, sized to fit it.
    if (blocks_.empty() || blocks_.back().size - blocks_.back().used < most) {
        const std::size_t size = std::max(block_bytes, most);
        blocks_.push_back(Block{std::make_unique_for_overwrite<unsigned char[]>(size), size, 0});
        // Counts whole blocks, whether used or not; this is what bytes() reports.
        reserved_ += size;
    }
    Block& block = blocks_.back();
    unsigned char* const start = block.bytes.get() + block.used;
    // The block advances by the bytes actually written, which is at most `most`.
    block.used += static_cast<std::size_t>(put_row(start, row, every_member) - start);
    ++count_;
}

std::vector<model::SymbolRow> StagedRows::records() const {
    // Sized to count_, so each slot receives exactly one row from the reader.
    std::vector<model::SymbolRow> rows(count_);
    Reader reader(*this);
    for (model::SymbolRow& row : rows) reader.next(row);
    return rows;
}

bool StagedRows::Reader::next(model::SymbolRow& row) {
    // When the current block has been read up to its used mark, the reader moves to the start of
    // the next block.
    while (block_ < rows_->blocks_.size() && offset_ == rows_->blocks_[block_].used) {
        ++block_;
        offset_ = 0;
    }
    if (block_ == rows_->blocks_.size()) return false;
    const unsigned char* const start = rows_->blocks_[block_].bytes.get() + offset_;
    offset_ += static_cast<std::size_t>(get_row(start, row, every_member) - start);
    return true;
}

}  // namespace tv::feed
