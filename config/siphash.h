/*
 * Computes a keyed hash over bytes that may arrive in several pieces; the result does not depend
 * on where the pieces were cut. Input is gathered into blocks of eight bytes, each mixed into four
 * state words, and finishing adds a last block with the length. Finishing changes the state, so a
 * hasher gives one result and takes no input afterwards.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace quorvel::config {

// SipHash with c compression and d finalisation rounds, fed in pieces.
// Keys are two 64-bit words; 128-bit output is two words, h1 then h2.
template<int C, int D>
class SipHasher {
public:
    // `wide` has to match the finish: true for finish128(), false for finish64().
    SipHasher(std::uint64_t k0, std::uint64_t k1, bool wide)
        : m_v0(k0 ^ 0x736f6d6570736575ULL)
        , m_v1(k1 ^ 0x646f72616e646f6dULL ^ (wide ? 0xee : 0))
        , m_v2(k0 ^ 0x6c7967656e657261ULL)
        , m_v3(k1 ^ 0x7465646279746573ULL)
    {
    }

    void write(std::span<unsigned char const> bytes)
    {
        std::size_t i = 0;
        // Top up a block begun by an earlier piece, byte by byte.
        for (; i < bytes.size() && m_length % 8 != 0; ++i)
            take(bytes[i]);
        // Then whole little-endian blocks at once: paths are short, and this is most of a lookup.
        for (; i + 8 <= bytes.size(); i += 8) {
            std::uint64_t block = 0;
            // Reading from the highest byte down puts bytes[i] lowest, the same layout take()
            // builds, whatever the machine's byte order.
            for (int k = 7; k >= 0; --k)
                block = (block << 8) | bytes[i + std::size_t(k)];
            compress(block);
            m_length += 8;
        }
        for (; i < bytes.size(); ++i)
            take(bytes[i]);
    }

    void write(std::string_view text)
    {
        write(std::span(reinterpret_cast<unsigned char const*>(text.data()), text.size()));
    }

    std::uint64_t finish64()
    {
        last_block();
        m_v2 ^= 0xff;
        rounds(D);
        return m_v0 ^ m_v1 ^ m_v2 ^ m_v3;
    }

    struct Hash128 {
        std::uint64_t h1;
        std::uint64_t h2;
    };

    Hash128 finish128()
    {
        last_block();
        m_v2 ^= 0xee;
        rounds(D);
        auto h1 = m_v0 ^ m_v1 ^ m_v2 ^ m_v3;
        m_v1 ^= 0xdd;
        rounds(D);
        auto h2 = m_v0 ^ m_v1 ^ m_v2 ^ m_v3;
        return { h1, h2 };
    }

private:
    void take(unsigned char byte)
    {
        // The position in the block comes from the length so far: the byte after ten others is
        // shifted by 16 bits.
        m_tail |= std::uint64_t(byte) << (8 * (m_length % 8));
        ++m_length;
        if (m_length % 8 == 0) {
            compress(m_tail);
            m_tail = 0;
        }
    }

    static std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

    void round()
    {
        m_v0 += m_v1;
        m_v1 = rotl(m_v1, 13);
        m_v1 ^= m_v0;
        m_v0 = rotl(m_v0, 32);
        m_v2 += m_v3;
        m_v3 = rotl(m_v3, 16);
        m_v3 ^= m_v2;
        m_v0 += m_v3;
        m_v3 = rotl(m_v3, 21);
        m_v3 ^= m_v0;
        m_v2 += m_v1;
        m_v1 = rotl(m_v1, 17);
        m_v1 ^= m_v2;
        m_v2 = rotl(m_v2, 32);
    }

    void rounds(int count)
    {
        for (int i = 0; i < count; ++i)
            round();
    }

    void compress(std::uint64_t block)
    {
        m_v3 ^= block;
        rounds(C);
        m_v0 ^= block;
    }

    void last_block()
    {
        // At most seven bytes are pending, so the top byte is free for the length modulo 256.
        // After 13 bytes the block holds five bytes and the number 13.
        compress(m_tail | (std::uint64_t(m_length & 0xff) << 56));
    }

    std::uint64_t m_v0, m_v1, m_v2, m_v3;
    // Zero whenever the length is a multiple of eight, which lets write() compress whole blocks
    // without looking at it.
    std::uint64_t m_tail { 0 };
    std::size_t m_length { 0 };
};

using SipHasher13 = SipHasher<1, 3>;
using SipHasher24 = SipHasher<2, 4>;

}
