/*
 * Offers global shortcuts to pages as commands and records which window and document holds which
 * keys. The register command makes a Holder for each accelerator, and take either grabs the keys
 * or passes them on within the same window; the handler from press_handler then sends a press to
 * that window as an event. The held map uses the same grab text as the table in global_shortcut,
 * and the two must change together. When a document ends, its remaining shortcuts are released.
 */
#include "global_shortcut_plugin.h"

#include "../core/commands.h"
#include "global_shortcut.h"

#include <map>
#include <vector>

namespace quorvel::platform::plugins {

namespace {

// One item that is not a string fails the whole list before a shortcut is touched. An empty list
// is accepted, and register and unregister then succeed without doing anything.
std::expected<std::vector<std::string>, std::string> accelerators_of(Invocation const& invocation)
{
    auto list = argument<Json>(invocation, "shortcuts");
    if (!list)
        return std::unexpected(list.error());
    if (!list->is_array())
        return std::unexpected(invalid_argument(invocation.command, "shortcuts", "expected a list of strings"));
    std::vector<std::string> accelerators;
    for (auto const& item : *list) {
        if (!item.is_string())
            return std::unexpected(invalid_argument(invocation.command, "shortcuts", "expected a list of strings"));
        accelerators.push_back(item.get<std::string>());
    }
    return accelerators;
}

// Who holds a shortcut: the window and the document that registered it, and
// how its presses reach that page.
struct Holder {
    std::string window_label;
    // Compared by order in document_ended, so a later document of a window must have a higher
    // number.
    std::uint64_t document { 0 };
    std::string accelerator;
    std::string event;
    // New for each Holder the register command makes, so a page can tell presses of its latest
    // registration from those of one it replaced.
    int id { 0 };
};

// The registrations pages made, by grab text (two spellings of the same keys
// are one shortcut). Main thread only.
struct Registrations {
    std::map<std::string, Holder> held;
    int next_id { 1 };
};

global_shortcut::ShortcutHandler press_handler(Application& app, Holder const& holder)
{
    // Label, event and id are copied because take moves the holder away after making the handler.
    // The application is held by reference and must outlive the registration.
    return [&app, label = holder.window_label, event = holder.event, id = holder.id](
               std::string const& shortcut, global_shortcut::ShortcutState state) {
        // The press is the user's latest input: the window it raises may take the keyboard.
        app.note_user_time(global_shortcut::current_event_time());
        app.emit_to(label, event, Json { { "shortcut", shortcut }, { "id", id }, { "state", std::string(global_shortcut::state_name(state)) } });
    };
}

// Takes the shortcut for the calling page. A shortcut its window already
// holds (an earlier document's, or this page registering again) passes to
// this page; one that another window holds is refused.
std::expected<void, std::string> take(Application& app, Registrations& registrations, Holder holder)
{
    auto grab = global_shortcut::to_grab_accelerator(holder.accelerator);
    if (!grab)
        return std::unexpected(grab.error());
    auto held = registrations.held.find(*grab);
    if (held != registrations.held.end() && held->second.window_label == holder.window_label) {
        // The keys stay grabbed while the handler changes, so no other program can take them in
        // between. The record is overwritten after that succeeds, so a failure leaves the earlier
        // holder in place.
        if (auto replaced = global_shortcut::replace_handler(holder.accelerator, press_handler(app, holder)); !replaced)
            return replaced;
        held->second = std::move(holder);
        return {};
    }
    // Keys held by another window also come here, and register_shortcut refuses them because its
    // table already has the grab.
    if (auto registered = global_shortcut::register_shortcut(holder.accelerator, press_handler(app, holder)); !registered)
        return registered;
    registrations.held.insert_or_assign(*grab, std::move(holder));
    return {};
}

void release(Registrations& registrations, std::string const& grab)
{
    // An unknown grab is ignored, which lets the rollback in register name the same keys twice, as
    // after a list with both "Ctrl+K" and "Control+K".
    auto held = registrations.held.find(grab);
    if (held == registrations.held.end())
        return;
    (void)global_shortcut::unregister_shortcut(held->second.accelerator);
    registrations.held.erase(held);
}

}

Plugin global_shortcut_plugin()
{
    auto registrations = std::make_shared<Registrations>();
    Plugin plugin { .name = "global-shortcut", .state = registrations };
    plugin.commands["register"] = [registrations](Application& app, Invocation const& invocation, Reply reply) {
        auto accelerators = accelerators_of(invocation);
        if (!accelerators)
            return reply(std::unexpected(accelerators.error()));
        auto handler = argument<std::string>(invocation, "handler");
        if (!handler)
            return reply(std::unexpected(handler.error()));
        // All or nothing: a failure puts back what the call changed before it.
        auto const before = registrations->held;
        std::vector<std::string> taken;
        for (auto const& accelerator : *accelerators) {
            Holder holder { invocation.window_label, invocation.document, accelerator, *handler, registrations->next_id++ };
            if (auto done = take(app, *registrations, std::move(holder)); !done) {
                // Suppose "Ctrl+K" was free, "Ctrl+J" was already this window's, and a third
                // accelerator fails: K is released, and J goes back to its earlier handler and
                // holder.
                for (auto const& grab : taken) {
                    auto earlier = before.find(grab);
                    if (earlier == before.end())
                        release(*registrations, grab);
                    else if (global_shortcut::replace_handler(earlier->second.accelerator, press_handler(app, earlier->second)))
                        registrations->held.insert_or_assign(grab, earlier->second);
                }
                return reply(std::unexpected(done.error()));
            }
            // The dereference is valid because take has just parsed the same text.
            taken.push_back(*global_shortcut::to_grab_accelerator(accelerator));
        }
        reply(Json());
    };
    plugin.commands["unregister"] = [registrations](Application&, Invocation const& invocation, Reply reply) {
        auto accelerators = accelerators_of(invocation);
        if (!accelerators)
            return reply(std::unexpected(accelerators.error()));
        for (auto const& accelerator : *accelerators) {
            if (auto removed = global_shortcut::unregister_shortcut(accelerator); !removed)
                return reply(std::unexpected(removed.error()));
            // Reached after unregister_shortcut has parsed and removed the same text, so the
            // dereference is valid and both tables drop the keys.
            registrations->held.erase(*global_shortcut::to_grab_accelerator(accelerator));
        }
        reply(Json());
    };
    plugin.commands["is_registered"] = [](Application&, Invocation const& invocation, Reply reply) {
        auto accelerator = argument<std::string>(invocation, "shortcut");
        if (!accelerator)
            return reply(std::unexpected(accelerator.error()));
        reply(Json(global_shortcut::is_registered(*accelerator)));
    };
    plugin.document_ended = [registrations](Application&, std::string const& window_label, std::uint64_t document) {
        // Collected first, because release erases from the map this loop walks.
        std::vector<std::string> gone;
        for (auto const& [grab, holder] : registrations->held) {
            // When document 5 ends, shortcuts of documents 3 and 5 go and those of 6 stay, so a
            // late notice does not take keys from the window's newer page.
            if (holder.window_label == window_label && holder.document <= document)
                gone.push_back(grab);
        }
        for (auto const& grab : gone)
            release(*registrations, grab);
    };
    return plugin;
}

}
