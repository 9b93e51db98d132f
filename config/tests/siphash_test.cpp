// SipHash against published reference vectors: key 00 01 .. 0f, inputs of
// 0 to 63 bytes 00 01 02 ... The 64-bit vectors check the rounds of both
// variants; the 128-bit ones (empty input) check the wide finalisation.
#include "config/asset_table.h"
#include "config/siphash.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

using namespace quorvel::config;

namespace {

// The key bytes are read as two little-endian words: bytes 00 to 07 make this one, with 07 at the
// top, and bytes 08 to 0f make k1.
constexpr std::uint64_t k0 = 0x0706050403020100ULL;
constexpr std::uint64_t k1 = 0x0f0e0d0c0b0a0908ULL;

// The index is the input length: element n is the hash of the n bytes 00, 01, and so on, and
// element 0 that of the empty input.
constexpr std::array<std::uint64_t, 64> sip13_64 { {
    0xabac0158050fc4dcULL, 0xc9f49bf37d57ca93ULL, 0x82cb9b024dc7d44dULL, 0x8bf80ab8e7ddf7fbULL,
    0xcf75576088d38328ULL, 0xdef9d52f49533b67ULL, 0xc50d2b50c59f22a7ULL, 0xd3927d989bb11140ULL,
    0x369095118d299a8eULL, 0x25a48eb36c063de4ULL, 0x79de85ee92ff097fULL, 0x70c118c1f94dc352ULL,
    0x78a384b157b4d9a2ULL, 0x306f760c1229ffa7ULL, 0x605aa111c0f95d34ULL, 0xd320d86d2a519956ULL,
    0xcc4fdd1a7d908b66ULL, 0x9cf2689063dbd80cULL, 0x8ffc389cb473e63eULL, 0xf21f9de58d297d1cULL,
    0xc0dc2f46a6cce040ULL, 0xb992abfe2b45f844ULL, 0x7ffe7b9ba320872eULL, 0x525a0e7fdae6c123ULL,
    0xf464aeb267349c8cULL, 0x45cd5928705b0979ULL, 0x3a3e35e3ca9913a5ULL, 0xa91dc74e4ade3b35ULL,
    0xfb0bed02ef6cd00dULL, 0x88d93cb44ab1e1f4ULL, 0x540f11d643c5e663ULL, 0x2370dd1f8c21d1bcULL,
    0x81157b6c16a7b60dULL, 0x4d54b9e57a8ff9bfULL, 0x759f12781f2a753eULL, 0xcea1a3bebf186b91ULL,
    0x2cf508d3ada26206ULL, 0xb6101c2da3c33057ULL, 0xb3f47496ae3a36a1ULL, 0x626b57547b108392ULL,
    0xc1d2363299e41531ULL, 0x667cc1923f1ad944ULL, 0x65704ffec8138825ULL, 0x24f280d1c28949a6ULL,
    0xc2ca1cedfaf8876bULL, 0xc2164bfc9f042196ULL, 0xa16e9c9368b1d623ULL, 0x49fb169c8b5114fdULL,
    0x9f3143f8df074c46ULL, 0xc6fdaf2412cc86b3ULL, 0x7eaf49d10a52098fULL, 0x1cf313559d292f9aULL,
    0xc44a30dda2f41f12ULL, 0x36fae98943a71ed0ULL, 0x318fb34c73f0bce6ULL, 0xa27abf3670a7e980ULL,
    0xb4bcc0db243c6d75ULL, 0x23f8d852fdb71513ULL, 0x8f035f4da67d8a08ULL, 0xd89cd0e5b7e8f148ULL,
    0xf6f4e6bcf7a644eeULL, 0xaec59ad80f1837f2ULL, 0xc3b2f6154b6694e0ULL, 0x9d199062b7bbb3a8ULL,
} };

// Same key, inputs and indexing as the table above, for the variant with two rounds per word and
// four at the end.
constexpr std::array<std::uint64_t, 64> sip24_64 { {
    0x726fdb47dd0e0e31ULL, 0x74f839c593dc67fdULL, 0x0d6c8009d9a94f5aULL, 0x85676696d7fb7e2dULL,
    0xcf2794e0277187b7ULL, 0x18765564cd99a68dULL, 0xcbc9466e58fee3ceULL, 0xab0200f58b01d137ULL,
    0x93f5f5799a932462ULL, 0x9e0082df0ba9e4b0ULL, 0x7a5dbbc594ddb9f3ULL, 0xf4b32f46226bada7ULL,
    0x751e8fbc860ee5fbULL, 0x14ea5627c0843d90ULL, 0xf723ca908e7af2eeULL, 0xa129ca6149be45e5ULL,
    0x3f2acc7f57c29bdbULL, 0x699ae9f52cbe4794ULL, 0x4bc1b3f0968dd39cULL, 0xbb6dc91da77961bdULL,
    0xbed65cf21aa2ee98ULL, 0xd0f2cbb02e3b67c7ULL, 0x93536795e3a33e88ULL, 0xa80c038ccd5ccec8ULL,
    0xb8ad50c6f649af94ULL, 0xbce192de8a85b8eaULL, 0x17d835b85bbb15f3ULL, 0x2f2e6163076bcfadULL,
    0xde4daaaca71dc9a5ULL, 0xa6a2506687956571ULL, 0xad87a3535c49ef28ULL, 0x32d892fad841c342ULL,
    0x7127512f72f27cceULL, 0xa7f32346f95978e3ULL, 0x12e0b01abb051238ULL, 0x15e034d40fa197aeULL,
    0x314dffbe0815a3b4ULL, 0x027990f029623981ULL, 0xcadcd4e59ef40c4dULL, 0x9abfd8766a33735cULL,
    0x0e3ea96b5304a7d0ULL, 0xad0c42d6fc585992ULL, 0x187306c89bc215a9ULL, 0xd4a60abcf3792b95ULL,
    0xf935451de4f21df2ULL, 0xa9538f0419755787ULL, 0xdb9acddff56ca510ULL, 0xd06c98cd5c0975ebULL,
    0xe612a3cb9ecba951ULL, 0xc766e62cfcadaf96ULL, 0xee64435a9752fe72ULL, 0xa192d576b245165aULL,
    0x0a8787bf8ecb74b2ULL, 0x81b3e73d20b49b6fULL, 0x7fa8220ba3b2eceaULL, 0x245731c13ca42499ULL,
    0xb78dbfaf3a8d83bdULL, 0xea1ad565322a1a0bULL, 0x60e61c23a3795013ULL, 0x6606d7e446282b93ULL,
    0x6ca4ecb15c5f91e1ULL, 0x9f626da15c9625f3ULL, 0xe51b38608ef25f57ULL, 0x958a324ceb064572ULL,
} };

// Byte i has the value i. The lengths used here stay below 256, so the cast never wraps.
std::vector<unsigned char> input(std::size_t length)
{
    std::vector<unsigned char> bytes(length);
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<unsigned char>(i);
    return bytes;
}

// Takes the variant as a template parameter so that both run through the same steps. The last
// constructor argument is false for the 64-bit result; the wide tests pass true.
template<typename Hasher>
std::uint64_t hash64(std::vector<unsigned char> const& bytes)
{
    Hasher hasher(k0, k1, false);
    hasher.write(bytes);
    return hasher.finish64();
}

}

TEST(SipHash, MatchesTheReferenceVectorsOfBothVariantsForEveryLength)
{
    // SipHash works on 8-byte words and puts the leftover bytes and the length into a last one.
    // Lengths 0 to 63 meet each leftover from 0 to 7 with zero to seven full words before it, so
    // an error at a word boundary cannot hide.
    for (std::size_t length = 0; length < 64; ++length) {
        EXPECT_EQ(hash64<SipHasher13>(input(length)), sip13_64[length]) << "SipHash-1-3, " << length << " bytes";
        EXPECT_EQ(hash64<SipHasher24>(input(length)), sip24_64[length]) << "SipHash-2-4, " << length << " bytes";
    }
}

TEST(SipHash, WideOutputMatchesTheReferenceVectors)
{
    // Output bytes e7 7e bc b2 27 88 a5 be | fd 62 db 6a dd 30 30 01 (1-3) and
    // a3 81 7f 04 ba 25 a8 e6 | 6d f6 72 14 c7 55 02 93 (2-4), each word little-endian.
    SipHasher13 sip13(k0, k1, true);
    // Nothing is written first, so this is the hash of the empty input. The width has to be chosen
    // at construction, because wide SipHash changes the starting state as well as the finish.
    auto h13 = sip13.finish128();
    EXPECT_EQ(h13.h1, 0xbea58827b2bc7ee7ULL);
    EXPECT_EQ(h13.h2, 0x013030dd6adb62fdULL);
    SipHasher24 sip24(k0, k1, true);
    auto h24 = sip24.finish128();
    EXPECT_EQ(h24.h1, 0xe6a825ba047f81a3ULL);
    EXPECT_EQ(h24.h2, 0x930255c71472f66dULL);
}

TEST(SipHash, FeedingInPiecesGivesTheSameHash)
{
    // 37 bytes are four full words and 5 left over, so the tail is tested as well.
    auto bytes = input(37);
    SipHasher13 whole(0, 42, true);
    whole.write(bytes);
    SipHasher13 pieces(0, 42, true);
    // The cuts at 3 and 12 both fall inside a word. The second piece must supply 5 bytes to
    // complete the first word and leave 4 waiting, which the third piece then completes; a hasher
    // that padded each piece separately would differ here.
    pieces.write(std::span(bytes).first(3));
    pieces.write(std::span(bytes).subspan(3, 9));
    pieces.write(std::span(bytes).subspan(12));
    auto a = whole.finish128(), b = pieces.finish128();
    EXPECT_EQ(a.h1, b.h1);
    EXPECT_EQ(a.h2, b.h2);
}

// Fixes which bits feed the lookup: g chooses the displacement pair, and f1 and f2 then give the
// slot. A table is only readable if it was built with the same split, so a change here calls for
// generating the tables again.
TEST(SipHash, TablePartsComeFromTheTwoWordsAsTheLookupSplitsThem)
{
    // The table's key is the second key word and the first is zero; swapping them would change
    // every slot.
    SipHasher13 hasher(0, 0x1234, true);
    hasher.write(std::string_view("/index.html"));
    auto hash = hasher.finish128();
    auto parts = hash_parts(0x1234, "/index.html");
    EXPECT_EQ(parts.g, std::uint32_t(hash.h1 >> 32));
    EXPECT_EQ(parts.f1, std::uint32_t(hash.h1));
    // Only the low half of the second word is used; its high half plays no part.
    EXPECT_EQ(parts.f2, std::uint32_t(hash.h2));
    // Must hash as if the slash stood in front, or a path given without it would be looked up in a
    // different slot from the one its entry was stored in.
    auto without = hash_parts_with_slash(0x1234, "index.html");
    EXPECT_EQ(without.g, parts.g);
    EXPECT_EQ(without.f1, parts.f1);
    EXPECT_EQ(without.f2, parts.f2);
}
