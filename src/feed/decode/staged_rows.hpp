#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "model/symbol_row.hpp"

namespace tv::feed {

// Rows kept compactly while a large message is read, until they are written
// over the stored ones: a row's members packed back to back (integers in as
// few bytes as their values need, texts with their length), about a third of
// the memory the rows take as records. Blocks are added as rows come and never
// moved, so growing copies nothing.
class StagedRows {
public:
    void add(const model::SymbolRow& row);
    std::size_t size() const { return count_; }
    // Bytes the blocks hold, used or not.
    std::size_t bytes() const { return reserved_; }

    // Every row as a record, in the order they were added.
    std::vector<model::SymbolRow> records() const;

    // Reads the rows back in the order they were added.
    class Reader {
    public:
        explicit Reader(const StagedRows& rows) : rows_(&rows) {}
        // Writes the next row into `row`, whose texts' storage serves again;
        // every member is written or emptied. False past the last row.
        bool next(model::SymbolRow& row);

    private:
        const StagedRows* rows_;
        std::size_t block_ = 0;
        std::size_t offset_ = 0;
    };

private:
    struct Block {
        std::unique_ptr<unsigned char[]> bytes;
        std::size_t size = 0;
        std::size_t used = 0;
    };
    std::vector<Block> blocks_;
    std::size_t count_ = 0;
    std::size_t reserved_ = 0;
};

}  // namespace tv::feed
