#include "panels.h"

namespace quorvel::panels {

void FocusBarEventHandler::call(Callback& slot, MouseEvent const& event)
{
    auto callback = std::exchange(slot, nullptr);
    if (!callback)
        return;
    callback(event);
    slot = std::move(callback);
}

void FocusBarEventHandler::handle(MouseEvent const& event)
{
    switch (event.kind) {
    case MouseEventKind::entered:
        mouse_entered(event);
        break;
    case MouseEventKind::exited:
        mouse_exited(event);
        break;
    case MouseEventKind::moved:
        mouse_moved(event);
        break;
    case MouseEventKind::cursor_update:
        cursor_update(event);
        break;
    }
}

Panel::Panel(platform::Application& app, std::string label)
    : m_app(app)
    , m_label(std::move(label))
{
}

void Panel::show()
{
    if (auto* target = window())
        target->show();
}

void Panel::show_veiled()
{
    if (auto* target = window())
        target->show_veiled();
}

void Panel::reveal_when_drawn()
{
    if (auto* target = window())
        target->reveal_when_drawn(reveal_limit);
}

void Panel::hide()
{
    if (auto* target = window())
        target->hide();
}

bool Panel::is_visible() const
{
    auto* target = window();
    return target && target->is_visible();
}

void Panel::make_key()
{
    if (!can_become_key())
        return;
    if (auto* target = window())
        target->focus();
}

void Panel::set_level(int level)
{
    m_level = level;
    apply_style();
}

void Panel::set_style_mask(int mask)
{
    m_style_mask = mask;
    apply_style();
}

void Panel::set_collection_behaviour(int behaviour)
{
    m_collection_behaviour = behaviour;
    apply_style();
}

void Panel::set_hides_on_deactivate(bool hides)
{
    m_hides_on_deactivate = hides;
    apply_style();
}

platform::PanelStyle Panel::style() const
{
    return {
        .level = m_level,
        .non_activating = (m_style_mask & style_mask_non_activating) != 0,
        .takes_keyboard = can_become_key(),
        // Joining every space is what puts the panel on every workspace; the
        // full-screen auxiliary bit has no separate form on Linux.
        .all_workspaces = (m_collection_behaviour & collection_can_join_all_spaces) != 0,
        .stays_when_inactive = !m_hides_on_deactivate,
    };
}

void Panel::apply_style()
{
    if (auto* target = window())
        target->set_panel_style(style());
}

void Panel::install_event_handler(std::shared_ptr<FocusBarEventHandler> handler)
{
    // The previous handler, if any, goes when the last reference to it does.
    m_event_handler = std::move(handler);
}

void Panel::forward(MouseEvent const& event)
{
    // Held for the call, so a callback that replaces the delegate cannot free the running one.
    if (auto delegate = m_event_handler)
        delegate->handle(event);
}

namespace detail {

    std::expected<void, std::string> become_panel(
        std::shared_ptr<Panel> const& panel, platform::Window& window, bool hover_tracking)
    {
        if (panel->m_app.window(window.label()) != &window)
            return std::unexpected("Failed to get the window: the shell has no window labelled \"" + window.label() + "\"");
        panel->m_floating = true;
        if (hover_tracking) {
            // The window's hover reports reach the panel's delegate for as long
            // as this handle lives; a replaced handle stops receiving them.
            window.set_hover_handler([weak = std::weak_ptr<Panel>(panel)](bool inside) {
                if (auto owner = weak.lock())
                    owner->forward({ inside ? MouseEventKind::entered : MouseEventKind::exited });
            });
        }
        return {};
    }

}

void PanelManager::insert(std::shared_ptr<Panel> panel)
{
    auto label = panel->label();
    std::shared_ptr<Panel> replaced;
    {
        std::lock_guard lock(m_mutex);
        auto& slot = m_panels[label];
        replaced = std::exchange(slot, std::move(panel));
    }
    // `replaced` is released here, outside the lock.
}

std::shared_ptr<Panel> PanelManager::get(std::string const& label) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_panels.find(label);
    return it == m_panels.end() ? nullptr : it->second;
}

}
