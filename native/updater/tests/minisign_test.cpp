// Signatures made by the real minisign tool, checked by the updater.
#include "minisign.h"
#include "support.h"

#include <gtest/gtest.h>

using namespace quorvel::updater;
using namespace quorvel::updater::testing;

namespace {

std::span<std::uint8_t const> bytes_of(std::string const& text)
{
    return { reinterpret_cast<std::uint8_t const*>(text.data()), text.size() };
}

// Gives each test its own folder, two keys and one package file. The keys are optionals so that
// they are made only once SetUp has found the tool; without it the test body does not run.
class Minisign : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!has_minisign())
            GTEST_SKIP() << "minisign is not installed (scripts/install-deps.sh installs it)";
        m_key.emplace(m_folder.path() / "key");
        m_other.emplace(m_folder.path() / "other");
        m_file = m_folder.path() / "package.tar.gz";
        write_file(m_file, m_contents);
    }

    // Takes both texts through the Base64 forms that the configuration and the manifest hold. The
    // result is "verified" or the error of the step that refused, so a case needs to compare only
    // one string.
    std::string verify_text(std::string const& signature_file, std::string const& contents, SigningKey const& key)
    {
        auto public_key = parse_public_key(key.public_key_setting());
        EXPECT_TRUE(public_key) << public_key.error();
        auto signature = parse_signature(base64(signature_file));
        if (!signature)
            return signature.error();
        auto verified = verify(*public_key, *signature, bytes_of(contents));
        return verified ? "verified" : verified.error();
    }

    TemporaryFolder m_folder;
    std::optional<SigningKey> m_key;
    std::optional<SigningKey> m_other;
    std::filesystem::path m_file;
    // The explicit length keeps the zero byte, at which a plain literal would end after 17 bytes.
    // 31 counts the 30 written bytes and the literal's closing zero, so a changed text needs a new
    // count.
    std::string m_contents = std::string("\x1f\x8b package bytes \0 with a zero", 31);
};

}

// Starts from a signature that verifies, then changes one thing at a time, so each case reaches
// the check whose message it expects.
TEST_F(Minisign, AcceptsOnlyAnIntactPackageSignedByTheConfiguredKey)
{
    auto signature = m_key->sign(m_file, "timestamp:1765000000\tfile:quorvel-0.2.0.tar.gz");
    EXPECT_EQ(verify_text(signature, m_contents, *m_key), "verified");

    // Byte 7, the second "a" of "package", goes from 0x61 to 0x60; the length stays the same.
    auto flipped = m_contents;
    flipped[7] ^= 0x01;
    // Replaces the text of the third line and keeps both signatures. The search begins with the
    // line break because "untrusted comment: " in the first line also contains "trusted comment:
    // ".
    auto lines_with_comment = [&](std::string const& comment) {
        auto at = signature.find("\ntrusted comment: ");
        auto end = signature.find('\n', at + 1);
        return signature.substr(0, at) + "\ntrusted comment: " + comment + signature.substr(end);
    };
    auto other_id = *parse_public_key(m_other->public_key_setting());
    auto key_id = *parse_public_key(m_key->public_key_setting());
    struct Case {
        char const* what;
        std::string signature;
        std::string contents;
        std::string expected;
    };
    // The edited comment leaves the package and its own signature matching, so only the global
    // signature can catch it.
    for (auto const& [what, signature_file, contents, expected] : std::vector<Case> {
             { "one flipped byte", signature, flipped, "The update's signature does not match its package" },
             { "a shorter package", signature, m_contents.substr(1), "The update's signature does not match its package" },
             { "another key", m_other->sign(m_file), m_contents,
                 "The update is signed with key " + key_id_text(other_id.key_id) + ", not with the updater's key " + key_id_text(key_id.key_id) },
             { "an edited trusted comment", lines_with_comment("timestamp:1765000000\tfile:quorvel-9.9.9.tar.gz"), m_contents,
                 "The update's trusted comment does not match its signature" },
             { "the legacy form", m_key->sign(m_file, "legacy", true), m_contents,
                 "The update is signed in minisign's legacy form, which is not accepted; sign it again with a current minisign" },
         })
        EXPECT_EQ(verify_text(signature_file, contents, *m_key), expected) << what;
}

TEST_F(Minisign, ReadsTheKeyIdAsMinisignPrintsIt)
{
    auto file = m_key->public_key_file();
    auto key = parse_public_key_file(file);
    ASSERT_TRUE(key) << key.error();
    // "untrusted comment: minisign public key 1234ABCD..."
    EXPECT_NE(file.find(key_id_text(key->key_id)), std::string::npos) << file;
    EXPECT_EQ(m_key->public_key_setting().size(), 152u);
}

TEST(MinisignTexts, KeyIdsArePrintedAsMinisignPrintsThem)
{
    struct Case {
        KeyId id;
        std::string_view text;
    };
    // The id is read as a little-endian number, last byte first, and printed without leading
    // zeros: a last byte of 0x0C gives "C", not "0C", and an all-zero id still prints one digit.
    for (auto const& [id, text] : std::initializer_list<Case> {
             { { 0x64, 0x3E, 0x66, 0x95, 0x63, 0xF0, 0x44, 0xDC }, "DC44F06395663E64" },
             { { 0x64, 0x3E, 0x66, 0x95, 0x63, 0xF0, 0x44, 0x0C }, "C44F06395663E64" },
             { { 0x01, 0, 0, 0, 0, 0, 0, 0 }, "1" },
             { { 0, 0, 0, 0, 0, 0, 0, 0 }, "0" },
         })
        EXPECT_EQ(key_id_text(id), text);
}

TEST(MinisignTexts, RefuseWhatIsNotAKeyOrASignature)
{
    struct Case {
        std::string text;
        std::string expected;
    };
    // A key line decodes to 42 bytes: 2 for the algorithm, 8 for the key id and 32 for the key.
    // The "EX" case has that length, so only its algorithm is wrong.
    for (auto const& [text, expected] : std::vector<Case> {
             { "", "it must be the two lines of a minisign public-key file" },
             { "untrusted comment: x\n", "it must be the two lines of a minisign public-key file" },
             { "untrusted comment: x\nRWQ*notbase64\n", "its second line is not Base64 text" },
             { "untrusted comment: x\nRWQMhNOVVgvwoA==\n", "its key has the wrong length" },
             // 42 bytes whose algorithm is "EX".
             { "untrusted comment: x\n" + base64("EX" + std::string(40, 'k')) + "\n", "its algorithm is not Ed25519" },
         })
        EXPECT_EQ(parse_public_key_file(text).error(), "The updater's public key is not a minisign public key: " + expected) << text;
    EXPECT_EQ(parse_public_key("not base64!").error(), "The updater's public key is not a minisign public key: it is not Base64 text");

    auto global = base64(std::string(64, 'g'));
    // A signature line decodes to 2 + 8 + 64 = 74 bytes, hence "ED" with 72 more; 71 is one short.
    // The "EE" case has the right length, so it gets as far as the algorithm check.
    for (auto const& [text, expected] : std::vector<Case> {
             { "untrusted comment: x\n" + base64("ED" + std::string(72, 's')) + "\n", "it must be the four lines of a .minisig file" },
             { "untrusted comment: x\n" + base64("ED" + std::string(72, 's')) + "\nuntrusted comment: y\n" + global, "it must be the four lines of a .minisig file" },
             { "untrusted comment: x\n" + base64("ED" + std::string(71, 's')) + "\ntrusted comment: y\n" + global, "its signature has the wrong length" },
             { "untrusted comment: x\n" + base64("EE" + std::string(72, 's')) + "\ntrusted comment: y\n" + global, "its algorithm is unknown" },
             { "untrusted comment: x\n" + base64("ED" + std::string(72, 's')) + "\ntrusted comment: y\n" + base64("short"), "its global signature has the wrong length" },
             { "untrusted comment: x\n" + base64("ED" + std::string(72, 's')) + "\ntrusted comment: y\n" + global + "\nmore\n", "it has more than four lines" },
         })
        EXPECT_EQ(parse_signature_file(text).error(), "The update's signature is not a minisign signature: " + expected) << text;
    // Windows line ends are read like any others.
    auto crlf = parse_signature_file("untrusted comment: x\r\n" + base64("ED" + std::string(72, 's')) + "\r\ntrusted comment: y z\r\n" + global + "\r\n");
    ASSERT_TRUE(crlf) << crlf.error();
    // The carriage return is dropped, while the space inside the comment stays.
    EXPECT_EQ(crlf->trusted_comment, "y z");
}
