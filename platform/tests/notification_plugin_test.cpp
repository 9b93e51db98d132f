// The notification plugin's commands, over a recording notifier.
#include "core/plugins.h"
#include "headless/headless_application.h"
#include "plugins/notification_plugin.h"

#include <gtest/gtest.h>

using namespace quorvel::platform;

namespace {

// Defaulted equality lets one EXPECT_EQ compare the whole recorded list, order included.
struct Shown {
    std::string title, body;
    bool operator==(Shown const&) const = default;
};

}

TEST(NotificationPlugin, AnswersPermissionQuestionsAndShowsNotifications)
{
    headless::HeadlessApplication app;
    std::mutex mutex;
    std::vector<Shown> shown;
    std::optional<std::string> failure;
    PluginRegistry registry;
    // The notifier captures the locals by reference. They are declared before the registry, so
    // they are destroyed after it and outlive the stored callback.
    ASSERT_TRUE(registry.add(plugins::notification_plugin([&](std::string const& title, std::string const& body) -> std::expected<void, std::string> {
        std::lock_guard lock(mutex);
        // A set failure returns before the push_back, so a failed notification leaves no entry in
        // the list.
        if (failure)
            return std::unexpected(*failure);
        shown.push_back({ title, body });
        return {};
    })));
    PermissionList lists;
    // Permissions are keyed by the full name, such as "plugin:notification|notify", and cover the
    // window "main", which is the one call() invokes from. get_active is granted too, so that its
    // answer below is about the command and not about a missing permission.
    for (auto command : { "is_permission_granted", "request_permission", "permission_state", "notify", "get_active" })
        lists.allowed[std::string("plugin:notification|") + command].push_back({ .local_only = true, .windows = { "main" } });
    registry.set_permissions(lists);
    app.set_command_handler([&](Invocation invocation, Reply reply) { registry.dispatch(app, std::move(invocation), std::move(reply), nullptr); });
    // Folds both outcomes into one string: a success is dumped as JSON, so a string result keeps
    // its quotes, while an error comes back as bare text.
    auto call = [&](std::string const& command, Json args = Json::object()) {
        auto result = app.invoke("main", "plugin:notification|" + command, std::move(args));
        return result ? result->dump() : result.error();
    };

    EXPECT_EQ(call("is_permission_granted"), "true");
    EXPECT_EQ(call("request_permission"), "\"granted\"");
    EXPECT_EQ(call("permission_state"), "\"granted\"");
    EXPECT_EQ(call("notify", { { "options", { { "title", "Focus" }, { "body", "25 minutes done" } } } }), "null");
    EXPECT_EQ(call("notify", { { "options", { { "title", "Title only" } } } }), "null");
    // A missing body is accepted and reaches the notifier as an empty string, unlike a missing
    // title.
    EXPECT_EQ(shown, (std::vector<Shown> { { "Focus", "25 minutes done" }, { "Title only", "" } }));

    EXPECT_EQ(call("notify", { { "options", { { "body", "no title" } } } }),
        "invalid args `title` for command `plugin:notification|notify`: command plugin:notification|notify missing required key title");
    EXPECT_EQ(call("notify", { { "options", "Focus" } }), "invalid args `options` for command `plugin:notification|notify`: expected an object");
    // Set only now, since from here on a notify that reaches the notifier fails. The text must
    // come back without a prefix.
    failure = "Failed to send notification: the notification service did not answer";
    EXPECT_EQ(call("notify", { { "options", { { "title", "x" } } } }), *failure);
    // Granted, but with no Linux form.
    EXPECT_EQ(call("get_active"), "Command get_active not found");
}
