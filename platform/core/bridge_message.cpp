/*
 * Reads the text of one page message into a PageCall, or into an error that carries the call's id
 * where one can be found. The text is parsed as a whole first; only when that fails is it read a
 * second time by IdFinder, which picks the id out of the part before the error. In a message that
 * parses, the id, kind and command are checked in that order, so errors after the id can name it.
 */
#include "bridge_message.h"

#include <limits>

namespace quorvel::platform {

namespace {

// Reads the top-level "id" of a message as far as the text is readable.
class IdFinder final : public nlohmann::json_sax<Json> {
public:
    std::optional<long long> id;

    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t number) override
    {
        if (m_id_next)
            id = number;
        return value();
    }
    bool number_unsigned(number_unsigned_t number) override
    {
        // The parser reports non-negative integers here and negative ones through number_integer.
        // A number too large for long long leaves the id as it was instead of turning negative.
        if (m_id_next && number <= number_unsigned_t(std::numeric_limits<long long>::max()))
            id = static_cast<long long>(number);
        return value();
    }
    bool number_float(number_float_t, string_t const&) override { return value(); }
    bool string(string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }
    bool start_object(std::size_t) override
    {
        m_id_next = false;
        ++m_depth;
        return true;
    }
    bool key(string_t& name) override
    {
        // Depth 1 is the outermost object, so the id inside {"args":{"id":9}} is passed over.
        m_id_next = m_depth == 1 && name == "id";
        return true;
    }
    bool end_object() override
    {
        --m_depth;
        return true;
    }
    bool start_array(std::size_t) override
    {
        // Without this reset, {"id":[5]} would yield 5.
        m_id_next = false;
        ++m_depth;
        return true;
    }
    bool end_array() override
    {
        --m_depth;
        return true;
    }
    // Returning false stops the parser; an id found earlier is kept.
    bool parse_error(std::size_t, std::string const&, nlohmann::detail::exception const& error) override
    {
        m_error = json_error_text(error);
        return false;
    }

    std::string const& error() const { return m_error; }

private:
    bool value()
    {
        m_id_next = false;
        return true;
    }

    int m_depth { 0 };
    bool m_id_next { false };
    std::string m_error;
};

// Unsigned is tested first because is_number_integer also holds for unsigned values. A fraction
// such as 1.5 gives nullopt.
std::optional<long long> integer_id(Json const& message)
{
    auto it = message.find("id");
    if (it == message.end())
        return std::nullopt;
    if (it->is_number_unsigned()) {
        auto number = it->get<std::uint64_t>();
        if (number <= std::uint64_t(std::numeric_limits<long long>::max()))
            return static_cast<long long>(number);
        return std::nullopt;
    }
    if (it->is_number_integer())
        return it->get<long long>();
    return std::nullopt;
}

}

// Cuts the library's "[json.exception...] " prefix and the "; last read:" tail, leaving the
// description between them. The view points into the exception, hence the copy on return.
std::string json_error_text(nlohmann::detail::exception const& error)
{
    std::string_view text = error.what();
    if (auto end = text.find("] "); text.starts_with("[json.exception.") && end != std::string_view::npos)
        text.remove_prefix(end + 2);
    if (auto last_read = text.find("; last read:"); last_read != std::string_view::npos)
        text = text.substr(0, last_read);
    return std::string(text);
}

std::expected<PageCall, UnreadableMessage> read_page_message(std::string_view text)
{
    // The false turns exceptions off; bad text comes back as a discarded value.
    auto message = Json::parse(text, nullptr, false);
    if (message.is_discarded()) {
        IdFinder finder;
        Json::sax_parse(text, &finder);
        return std::unexpected(UnreadableMessage { finder.id, "The shell could not read this call: " + finder.error() });
    }
    if (!message.is_object())
        return std::unexpected(UnreadableMessage { std::nullopt, "A bridge message must be a JSON object" });
    auto id = integer_id(message);
    if (!id)
        return std::unexpected(UnreadableMessage { std::nullopt, "A bridge message needs an integer id" });
    auto kind = message.find("kind");
    if (kind == message.end() || *kind != "invoke")
        return std::unexpected(UnreadableMessage { id, "The shell does not know this kind of message" });
    auto command = message.find("cmd");
    if (command == message.end() || !command->is_string())
        return std::unexpected(UnreadableMessage { id, "The call names no command" });
    auto args = message.find("args");
    // Missing arguments become an empty object; present ones are passed on whatever their type.
    return PageCall { *id, command->get<std::string>(), args == message.end() ? Json::object() : std::move(*args) };
}

}
