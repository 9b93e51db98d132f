/*
 * Reads minisign keys and signatures and checks a package against them with libsodium. Each parser
 * has a form for the file's text and one for that text wrapped once more in Base64, which decodes
 * and passes on to the first. The results are fixed-size arrays and an owned comment, so nothing
 * points into the input afterwards. Parsing proves nothing about origin: the trusted comment may
 * be relied on only once verify has succeeded for the same Signature and the package's bytes.
 */
#include "minisign.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace quorvel::updater {

namespace {

    bool sodium_ready()
    {
        // Initialised once, even with several threads calling; a failed start is remembered and
        // not tried again.
        static bool const ready = sodium_init() >= 0;
        return ready;
    }

    // The file's lines without their line ends; a last line may lack one.
    std::vector<std::string_view> lines_of(std::string_view text)
    {
        // The lines are views into the text, which must outlive them. A final line end adds no
        // empty line: "a\r\nb\n" gives "a" and "b".
        std::vector<std::string_view> lines;
        while (!text.empty()) {
            auto end = text.find('\n');
            auto line = text.substr(0, end);
            if (line.ends_with('\r'))
                line.remove_suffix(1);
            lines.push_back(line);
            if (end == std::string_view::npos)
                break;
            text.remove_prefix(end + 1);
        }
        return lines;
    }

    constexpr std::string_view untrusted_prefix = "untrusted comment: ";
    constexpr std::string_view trusted_prefix = "trusted comment: ";

}

std::expected<std::string, std::string> decode_base64(std::string_view text)
{
    if (!sodium_ready())
        return std::unexpected(std::string("the signature library could not start"));
    // Four characters hold three bytes, and the extra 3 leave room for an incomplete last group; 8
    // characters get 9 bytes of space and the real length is cut to size below.
    std::string out(text.size() / 4 * 3 + 3, '\0');
    std::size_t length = 0;
    char const* end = nullptr;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
            &length, &end, sodium_base64_VARIANT_ORIGINAL)
            != 0
        || end != text.data() + text.size())
        return std::unexpected(std::string("not Base64 text"));
    out.resize(length);
    return out;
}

std::string key_id_text(KeyId const& id)
{
    // minisign prints the id as a little-endian number in hex, without leading zeros.
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    // Starts at the last byte, the most significant one. An id of 34 12 followed by zero bytes is
    // shown as "1234", and one of zeros alone as "0".
    for (auto it = id.rbegin(); it != id.rend(); ++it) {
        text += digits[*it >> 4];
        text += digits[*it & 15];
    }
    auto first = text.find_first_not_of('0');
    return first == std::string::npos ? std::string("0") : text.substr(first);
}

std::expected<PublicKey, std::string> parse_public_key_file(std::string_view text)
{
    auto invalid = [](std::string_view why) {
        return std::unexpected("The updater's public key is not a minisign public key: " + std::string(why));
    };
    auto lines = lines_of(text);
    if (lines.size() < 2 || !lines[0].starts_with(untrusted_prefix))
        return invalid("it must be the two lines of a minisign public-key file");
    auto bytes = decode_base64(lines[1]);
    if (!bytes)
        return invalid("its second line is " + bytes.error());
    // 42 bytes are 2 of algorithm, 8 of key id and 32 of key, which gives the offsets 2 and 10
    // below; the length must be settled before they are copied.
    if (bytes->size() != 42)
        return invalid("its key has the wrong length");
    if (bytes->compare(0, 2, "Ed") != 0)
        return invalid("its algorithm is not Ed25519");
    PublicKey key;
    std::memcpy(key.key_id.data(), bytes->data() + 2, key.key_id.size());
    std::memcpy(key.key.data(), bytes->data() + 10, key.key.size());
    return key;
}

std::expected<PublicKey, std::string> parse_public_key(std::string_view base64_of_file)
{
    auto file = decode_base64(base64_of_file);
    if (!file)
        return std::unexpected("The updater's public key is not a minisign public key: it is " + file.error());
    return parse_public_key_file(*file);
}

std::expected<Signature, std::string> parse_signature_file(std::string_view text)
{
    auto invalid = [](std::string_view why) {
        return std::unexpected("The update's signature is not a minisign signature: " + std::string(why));
    };
    auto lines = lines_of(text);
    if (lines.size() < 4 || !lines[0].starts_with(untrusted_prefix) || !lines[2].starts_with(trusted_prefix))
        return invalid("it must be the four lines of a .minisig file");
    // Blank lines after the fourth are tolerated, anything else is not.
    for (std::size_t i = 4; i < lines.size(); ++i) {
        if (!lines[i].empty())
            return invalid("it has more than four lines");
    }
    auto bytes = decode_base64(lines[1]);
    if (!bytes)
        return invalid("its second line is " + bytes.error());
    // 2 bytes of algorithm, 8 of key id and 64 of signature.
    if (bytes->size() != 74)
        return invalid("its signature has the wrong length");
    Signature signature;
    // The letter case matters: "ED" signs a hash of the package, "Ed" the package itself. Both are
    // parsed so that verify can name the legacy form in its refusal.
    if (bytes->compare(0, 2, "ED") == 0)
        signature.prehashed = true;
    else if (bytes->compare(0, 2, "Ed") == 0)
        signature.prehashed = false;
    else
        return invalid("its algorithm is unknown");
    std::memcpy(signature.key_id.data(), bytes->data() + 2, signature.key_id.size());
    std::memcpy(signature.signature.data(), bytes->data() + 10, signature.signature.size());
    // Kept exactly as written after the prefix, because the global signature covers these bytes;
    // trimming them would make verify fail.
    signature.trusted_comment = std::string(lines[2].substr(trusted_prefix.size()));
    auto global = decode_base64(lines[3]);
    if (!global)
        return invalid("its global signature is " + global.error());
    if (global->size() != 64)
        return invalid("its global signature has the wrong length");
    std::memcpy(signature.global_signature.data(), global->data(), signature.global_signature.size());
    return signature;
}

std::expected<Signature, std::string> parse_signature(std::string_view base64_of_file)
{
    auto file = decode_base64(base64_of_file);
    if (!file)
        return std::unexpected("The update's signature is not a minisign signature: it is " + file.error());
    return parse_signature_file(*file);
}

std::expected<void, std::string> verify(PublicKey const& key, Signature const& signature, std::span<std::uint8_t const> data)
{
    if (!sodium_ready())
        return std::unexpected(std::string("The signature library could not start"));
    if (!signature.prehashed)
        return std::unexpected(std::string("The update is signed in minisign's legacy form, which is not accepted; sign it again with a current minisign"));
    // The id only picks the clearer message for a wrong key; the proof is in the two signature
    // checks that follow.
    if (signature.key_id != key.key_id)
        return std::unexpected("The update is signed with key " + key_id_text(signature.key_id) + ", not with the updater's key "
            + key_id_text(key.key_id));

    // The signature covers the unkeyed 64-byte BLAKE2b hash, so the digest must keep its full
    // size; a shorter one is a different hash.
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest {};
    crypto_generichash(digest.data(), digest.size(), data.data(), data.size(), nullptr, 0);
    if (crypto_sign_verify_detached(signature.signature.data(), digest.data(), digest.size(), key.key.data()) != 0)
        return std::unexpected(std::string("The update's signature does not match its package"));

    // The global signature is made over the 64 signature bytes followed by the comment. That ties
    // the comment to this package: one taken from another release fails here, even though the same
    // key signed it.
    std::vector<std::uint8_t> signed_comment(signature.signature.begin(), signature.signature.end());
    signed_comment.insert(signed_comment.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
    if (crypto_sign_verify_detached(signature.global_signature.data(), signed_comment.data(), signed_comment.size(), key.key.data()) != 0)
        return std::unexpected(std::string("The update's trusted comment does not match its signature"));
    return {};
}

}
