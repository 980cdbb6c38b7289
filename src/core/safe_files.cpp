/*
 * Makes random sibling names and buffers stream output on its way to a file descriptor. Characters
 * gather in a fixed buffer that overflow, sync and close drain through flushBuffer, which hands
 * them to writeAll. The first failed write sets failed_, and from then on no further bytes are
 * written and each flush, as well as close, reports failure.
 */
#include "core/safe_files.h"

#include <random>

namespace vorlan {

namespace {

constexpr std::size_t kBufferSize = 1 << 16;

std::string randomLetters(int count) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device source;
    // Both bounds are inclusive: sizeof counts 62 characters and the closing zero, 63 in all, so
    // 63 - 2 = 61 is the last character's index.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(kLetters) - 2);
    std::string letters;
    for (int i = 0; i < count; ++i) {
        letters += kLetters[pick(source)];
    }
    return letters;
}

} // namespace

std::string uniqueNameBeside(const std::string& nearPath, const std::string& suffix) {
    return nearPath + "." + randomLetters(6) + suffix;
}

DescriptorBuffer::DescriptorBuffer(int descriptor) : descriptor_(descriptor), buffer_(kBufferSize) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

DescriptorBuffer::~DescriptorBuffer() {
    if (descriptor_ >= 0) {
        closeDescriptor(descriptor_);
    }
}

bool DescriptorBuffer::flushBuffer() {
    const auto size = static_cast<std::size_t>(pptr() - pbase());
    if (size > 0 && !failed_ && !writeAll(descriptor_, pbase(), size)) {
        failed_ = true;
    }
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return !failed_;
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
    if (!flushBuffer()) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int DescriptorBuffer::sync() {
    return flushBuffer() ? 0 : -1;
}

bool DescriptorBuffer::close() {
    if (descriptor_ < 0) {
        return !failed_;
    }
    flushBuffer();
    if (!closeDescriptor(descriptor_)) {
        failed_ = true;
    }
    // Given up even when closing failed, so that neither the destructor nor a second close()
    // closes the same number again.
    descriptor_ = -1;
    return !failed_;
}

} // namespace vorlan
