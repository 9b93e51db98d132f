#pragma once

// Minisign public keys and signatures, and their verification (Ed25519
// through libsodium). Only the pre-hashed form is accepted: the signature
// covers the BLAKE2b-512 digest of the file, and a global signature covers
// that signature together with the trusted comment.

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace quorvel::updater {

using KeyId = std::array<std::uint8_t, 8>;

struct PublicKey {
    KeyId key_id {};
    std::array<std::uint8_t, 32> key {};
};

struct Signature {
    // "ED": over the file's BLAKE2b-512 digest; "Ed": over the file itself (the legacy form).
    bool prehashed { true };
    KeyId key_id {};
    std::array<std::uint8_t, 64> signature {};
    // The text after "trusted comment: ", as it was signed.
    std::string trusted_comment;
    std::array<std::uint8_t, 64> global_signature {};
};

// The two-line public-key file that `minisign -G` writes.
std::expected<PublicKey, std::string> parse_public_key_file(std::string_view text);
// The form the configuration holds: the Base64 text of that file.
std::expected<PublicKey, std::string> parse_public_key(std::string_view base64_of_file);

// The four-line ".minisig" file that `minisign -S` writes.
std::expected<Signature, std::string> parse_signature_file(std::string_view text);
// The form an update manifest holds: the Base64 text of that file.
std::expected<Signature, std::string> parse_signature(std::string_view base64_of_file);

// Checks that `key` signed `data` and the trusted comment. Refuses the
// legacy form and a signature made with another key.
std::expected<void, std::string> verify(PublicKey const& key, Signature const& signature, std::span<std::uint8_t const> data);

// Key ids as minisign prints them: sixteen upper-case hex digits.
std::string key_id_text(KeyId const&);

// Strict Base64 (the standard alphabet, with padding); nothing else in the text.
std::expected<std::string, std::string> decode_base64(std::string_view);

}
