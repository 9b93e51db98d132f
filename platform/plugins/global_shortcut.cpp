/*
 * Turns accelerator text from pages into keybinder grabs and routes key presses back to handlers.
 * The calls that take an accelerator first normalise it with to_grab_accelerator, and the
 * resulting grab text is the key of one table, so different spellings of the same keys meet in one
 * entry. register_shortcut checks the table and the display, stores the entry and then binds;
 * keybinder later calls on_key, which finds the entry by the same grab text. The table has no
 * lock, so calls and key presses must stay on one thread.
 */
#include "global_shortcut.h"

#include <gdk/gdk.h>
#include <keybinder.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace quorvel::platform::global_shortcut {

namespace {

std::string upper(std::string_view text)
{
    std::string out(text);
    // The parameter is unsigned char because std::toupper is undefined for negative values, which
    // a plain char may hold for non-ASCII bytes.
    std::ranges::transform(out, out.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return out;
}

std::string trim(std::string_view text)
{
    auto const first = text.find_first_not_of(" \t");
    // Text of nothing but blanks gives an empty string, which to_grab_accelerator reports as an
    // empty key name.
    if (first == std::string_view::npos)
        return {};
    auto const last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// Each value is its own bit, so modifiers can be ORed together and a repeated one changes nothing:
// control and shift give 3, while "Ctrl+Control+K" still gives 1.
enum Modifier : unsigned { control = 1, shift = 2, alt = 4, super = 8 };

// Modifier words as pages write them; the Command key of a Mac is Super here.
std::optional<Modifier> modifier_of(std::string const& word)
{
    // The keys are upper case, so a caller must pass its word through upper() first.
    static std::map<std::string, Modifier> const words {
        { "COMMANDORCONTROL", control }, { "COMMANDORCTRL", control }, { "CMDORCTRL", control }, { "CMDORCONTROL", control },
        { "CONTROL", control }, { "CTRL", control },
        { "SHIFT", shift },
        { "ALT", alt }, { "OPTION", alt },
        { "SUPER", super }, { "META", super }, { "COMMAND", super }, { "CMD", super },
    };
    auto it = words.find(word);
    if (it == words.end())
        return std::nullopt;
    return it->second;
}

// Key words and characters to X keysym names.
std::optional<std::string> keysym_of(std::string const& word)
{
    // Both "K" and "k" give "k": Shift is named by its own modifier, not by the case of the
    // letter.
    if (word.size() == 1 && std::isalpha(static_cast<unsigned char>(word[0])))
        return std::string(1, char(std::tolower(static_cast<unsigned char>(word[0]))));
    if (word.size() == 1 && std::isdigit(static_cast<unsigned char>(word[0])))
        return word;
    // Two digits at most, so std::stoi cannot overflow. "F05" gives "F5" and "F25" gives nothing;
    // a lone "F" was already taken as a letter above.
    if (word.size() >= 2 && word.size() <= 3 && word[0] == 'F' && std::ranges::all_of(word.substr(1), ::isdigit)) {
        int const number = std::stoi(word.substr(1));
        if (number >= 1 && number <= 24)
            return "F" + std::to_string(number);
        return std::nullopt;
    }
    static std::map<std::string, std::string> const names {
        { "SPACE", "space" }, { "UP", "Up" }, { "ARROWUP", "Up" }, { "DOWN", "Down" }, { "ARROWDOWN", "Down" },
        { "LEFT", "Left" }, { "ARROWLEFT", "Left" }, { "RIGHT", "Right" }, { "ARROWRIGHT", "Right" },
        { "ENTER", "Return" }, { "RETURN", "Return" }, { "ESCAPE", "Escape" }, { "ESC", "Escape" }, { "TAB", "Tab" },
        { "BACKSPACE", "BackSpace" }, { "DELETE", "Delete" }, { "DEL", "Delete" }, { "INSERT", "Insert" },
        { "HOME", "Home" }, { "END", "End" }, { "PAGEUP", "Page_Up" }, { "PAGEDOWN", "Page_Down" },
        { "/", "slash" }, { "SLASH", "slash" }, { "\\", "backslash" }, { "BACKSLASH", "backslash" },
        { ",", "comma" }, { "COMMA", "comma" }, { ".", "period" }, { "PERIOD", "period" },
        { ";", "semicolon" }, { "SEMICOLON", "semicolon" }, { "'", "apostrophe" }, { "QUOTE", "apostrophe" },
        { "[", "bracketleft" }, { "BRACKETLEFT", "bracketleft" }, { "]", "bracketright" }, { "BRACKETRIGHT", "bracketright" },
        { "-", "minus" }, { "MINUS", "minus" }, { "=", "equal" }, { "EQUAL", "equal" },
        { "`", "grave" }, { "BACKQUOTE", "grave" },
    };
    auto it = names.find(word);
    if (it == names.end())
        return std::nullopt;
    return it->second;
}

// Keeps the caller's own spelling beside the handler, because the handler is called with that and
// not with the grab text.
struct Registration {
    std::string accelerator;
    ShortcutHandler handler;
};

// Grab text to registration. Touched on the main thread only.
std::map<std::string, Registration>& registrations()
{
    static std::map<std::string, Registration> table;
    return table;
}

// keybinder gets the grab text as its data and finds the registration at call
// time, so a handler that unregisters itself (or another) is safe.
void on_key(char const* keystring, void*)
{
    auto& table = registrations();
    auto it = table.find(keystring);
    if (it == table.end())
        return;
    // A copy, since the handler may erase or replace this entry and would otherwise destroy the
    // std::function that is still running.
    auto const registration = it->second;
    if (registration.handler)
        registration.handler(registration.accelerator, ShortcutState::pressed);
}

// Checks that a grab can work and sets keybinder up on the first success. A failed check returns
// before the set-up, so a later registration tries again.
std::expected<void, std::string> ensure_grabs_possible()
{
    auto* display = gdk_display_get_default();
    if (!display)
        return std::unexpected(std::string("Global shortcuts need a display, and none is open"));
    if (!keybinder_supported()) {
        // GDK's type name tells the backend: "GdkWaylandDisplay" contains "Wayland" and is
        // shortened to that, while another backend is reported by its full type name.
        std::string const kind = G_OBJECT_TYPE_NAME(display);
        std::string const name = kind.find("Wayland") != std::string::npos ? "Wayland" : kind;
        return std::unexpected("Global shortcuts are not available on " + name
            + ": this display does not let a program grab keys for the whole desktop (the in-window shortcuts still work)");
    }
    static bool initialised = false;
    if (!initialised) {
        keybinder_init();
        // "Shift+K" names the Shift key and the K key, as on every other
        // platform; keybinder's default instead reads it as the keysym that
        // Shift produces, and such a grab never matches.
        keybinder_set_use_cooked_accelerators(FALSE);
        initialised = true;
    }
    return {};
}

}

std::string_view state_name(ShortcutState state)
{
    return state == ShortcutState::pressed ? "Pressed" : "Released";
}

std::expected<std::string, std::string> to_grab_accelerator(std::string_view accelerator)
{
    auto const invalid = [&](std::string const& why) {
        return std::unexpected("Invalid shortcut \"" + std::string(accelerator) + "\": " + why);
    };
    std::vector<std::string> words;
    std::size_t start = 0;
    // Splits at each plus sign and keeps empty pieces, so "Ctrl++K" gives "Ctrl", "" and "K" and
    // is refused below. Even empty text gives one word, which is why words.back() is valid later.
    // The plus key itself cannot be named by its character.
    while (true) {
        auto const plus = accelerator.find('+', start);
        words.push_back(trim(accelerator.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start)));
        if (plus == std::string_view::npos)
            break;
        start = plus + 1;
    }
    if (std::ranges::any_of(words, [](auto const& w) { return w.empty(); }))
        return invalid("empty key name");

    unsigned modifiers = 0;
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        auto modifier = modifier_of(upper(words[i]));
        if (!modifier)
            return invalid("unknown modifier \"" + words[i] + "\"");
        modifiers |= *modifier;
    }
    auto const& last = words.back();
    // Catches text such as "Ctrl+Shift", whose last word is no key to grab.
    if (modifier_of(upper(last)))
        return invalid("a modifier needs a key after it");
    // A single character goes in as it is, since keysym_of accepts either case of a letter; longer
    // words are raised to match its table.
    auto keysym = keysym_of(last.size() == 1 ? last : upper(last));
    if (!keysym)
        return invalid("unknown key \"" + last + "\"");

    std::string grab;
    // The fixed order makes the grab text the same however the modifiers were written:
    // "Shift+Ctrl+K" and "Ctrl+Shift+K" both give "<Control><Shift>k". The table lookups depend on
    // this.
    static constexpr std::array<std::pair<Modifier, char const*>, 4> order { {
        { control, "<Control>" }, { shift, "<Shift>" }, { alt, "<Alt>" }, { super, "<Super>" },
    } };
    for (auto const& [bit, text] : order) {
        if (modifiers & bit)
            grab += text;
    }
    return grab + *keysym;
}

std::expected<void, std::string> register_shortcut(std::string const& accelerator, ShortcutHandler handler)
{
    auto grab = to_grab_accelerator(accelerator);
    if (!grab)
        return std::unexpected(grab.error());
    auto& table = registrations();
    // Must come before the emplace: with an entry present, emplace would keep the old one, and a
    // failed bind would then erase it.
    if (table.contains(*grab))
        return std::unexpected("Shortcut \"" + accelerator + "\" is already registered");
    if (auto possible = ensure_grabs_possible(); !possible)
        return possible;
    // Entered first: keybinder may deliver a press before it returns.
    table.emplace(*grab, Registration { accelerator, std::move(handler) });
    if (!keybinder_bind(grab->c_str(), on_key, nullptr)) {
        // Takes back the entry stored above; left in place, it would make the shortcut look
        // registered and block a later attempt.
        table.erase(*grab);
        return std::unexpected("Failed to register shortcut \"" + accelerator
            + "\": another program already holds these keys");
    }
    return {};
}

std::expected<void, std::string> replace_handler(std::string const& accelerator, ShortcutHandler handler)
{
    auto grab = to_grab_accelerator(accelerator);
    if (!grab)
        return std::unexpected(grab.error());
    auto it = registrations().find(*grab);
    if (it == registrations().end())
        return std::unexpected("Shortcut \"" + accelerator + "\" is not registered");
    // keybinder is not involved: on_key looks the entry up at each press, so the next press
    // reaches the new handler.
    it->second = Registration { accelerator, std::move(handler) };
    return {};
}

std::uint32_t current_event_time() { return keybinder_get_current_event_time(); }

std::expected<void, std::string> unregister_shortcut(std::string const& accelerator)
{
    auto grab = to_grab_accelerator(accelerator);
    if (!grab)
        return std::unexpected(grab.error());
    auto& table = registrations();
    if (!table.contains(*grab))
        return std::unexpected("Shortcut \"" + accelerator + "\" is not registered");
    // The grab text and on_key must be the same pair that was given to keybinder_bind.
    keybinder_unbind(grab->c_str(), on_key);
    table.erase(*grab);
    return {};
}

bool is_registered(std::string const& accelerator)
{
    // Text that does not parse counts as not registered, and its error is dropped.
    auto grab = to_grab_accelerator(accelerator);
    return grab && registrations().contains(*grab);
}

}
