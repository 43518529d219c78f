#pragma once
// The memory of the program that made a request, as the request's decoder sees it: a block of
// bytes (the argument itself, or a structure it points to) and the blocks its pointers lead to.
// Changes made to a block's bytes are handed back to the program when the request completes.

#include <cstddef>
#include <cstdint>
#include <span>

namespace kestrin::i2cdev {

class ClientBlock {
  public:
    virtual ~ClientBlock() = default;
    virtual std::span<std::uint8_t> Bytes() = 0;
    /// The `length` bytes that the pointer stored at `offset` in this block points to, owned
    /// by this block; nullptr when they cannot be reached (a bad pointer: EFAULT). Each
    /// pointer is followed once.
    virtual ClientBlock* Follow(std::size_t offset, std::size_t length) = 0;
};

} // namespace kestrin::i2cdev
