// SPDX-License-Identifier: GPL-3.0-or-later
// What the end-to-end tests ask of the X server beyond xdotool's reach:
//
//   xsessiontool saver        prints the screen saver's state: "on", "off"
//                             or "disabled", and the idle time in ms
//   xsessiontool close WID    asks the window to close as a window manager
//                             does (WM_DELETE_WINDOW), which xdotool cannot
//                             without a window manager
//   xsessiontool iconify WID  minimizes the window as a window manager does
//                             (unmapped, its WM_STATE iconic), which no
//                             request of xdotool does without one
//   xsessiontool deiconify WID
//                             and brings it back (mapped, WM_STATE normal)
//   xsessiontool damage WID   prints, until it is stopped, a line for each
//                             rectangle of the window the X server is sent:
//                             "MS X Y W H", MS on the monotonic clock (that
//                             of Python's time.monotonic()) as it heard of it
//   xsessiontool clipboard    prints the clipboard's text and empties it, so
//                             that the next look sees only what was copied
//                             after this one
#include <xcb/damage.h>
#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

int saver(xcb_connection_t *c, xcb_window_t root)
{
    xcb_screensaver_query_info_reply_t *info =
        xcb_screensaver_query_info_reply(c, xcb_screensaver_query_info(c, root), nullptr);
    if (!info) {
        std::fprintf(stderr, "no MIT-SCREEN-SAVER extension\n");
        return 1;
    }
    const char *state = info->state == XCB_SCREENSAVER_STATE_ON    ? "on"
                        : info->state == XCB_SCREENSAVER_STATE_OFF ? "off"
                                                                   : "disabled";
    std::printf("%s %u\n", state, info->ms_since_user_input);
    std::free(info);
    return 0;
}

int close(xcb_connection_t *c, xcb_window_t window)
{
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom(c, "WM_PROTOCOLS");
    event.data.data32[0] = atom(c, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // Checked: the answer is a round trip, after which the event has
    // surely gone out before the connection closes.
    xcb_generic_error_t *error = xcb_request_check(
        c, xcb_send_event_checked(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event)));
    if (error) {
        std::fprintf(stderr, "no window %u\n", window);
        std::free(error);
        return 1;
    }
    return 0;
}

// ICCCM's states of a top-level window, which its toolkit watches WM_STATE for.
constexpr uint32_t normalState = 1;
constexpr uint32_t iconicState = 3;

int setState(xcb_connection_t *c, xcb_window_t window, uint32_t state)
{
    const xcb_atom_t wmState = atom(c, "WM_STATE");
    const uint32_t value[2] = { state, XCB_NONE }; // the state, and no icon window
    const xcb_void_cookie_t mapping = state == iconicState ? xcb_unmap_window_checked(c, window)
                                                           : xcb_map_window_checked(c, window);
    const xcb_void_cookie_t property =
        xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, window, wmState, wmState, 32, 2, value);
    for (const xcb_void_cookie_t cookie : { mapping, property }) {
        if (xcb_generic_error_t *error = xcb_request_check(c, cookie)) {
            std::fprintf(stderr, "no window %u\n", window);
            std::free(error);
            return 1;
        }
    }
    return 0;
}

int damage(xcb_connection_t *c, xcb_window_t window)
{
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(c, &xcb_damage_id);
    if (!extension || !extension->present) {
        std::fprintf(stderr, "no DAMAGE extension\n");
        return 1;
    }
    std::free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
    const xcb_damage_damage_t watch = xcb_generate_id(c);
    xcb_generic_error_t *error =
        xcb_request_check(c, xcb_damage_create_checked(c, watch, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES));
    if (error) {
        std::fprintf(stderr, "no window %u\n", window);
        std::free(error);
        return 1;
    }
    std::printf("watching\n");
    std::fflush(stdout);
    while (xcb_generic_event_t *event = xcb_wait_for_event(c)) {
        timespec now {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        if ((event->response_type & 0x7f) == extension->first_event + XCB_DAMAGE_NOTIFY) {
            const auto *notify = reinterpret_cast<const xcb_damage_notify_event_t *>(event);
            std::printf("%.3f %d %d %d %d\n", now.tv_sec * 1e3 + now.tv_nsec / 1e6, notify->area.x, notify->area.y,
                        notify->area.width, notify->area.height);
            std::fflush(stdout);
        }
        std::free(event);
    }
    return 0;
}

int clipboard(xcb_connection_t *c, const xcb_screen_t *screen)
{
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t property = atom(c, "XSESSIONTOOL_CLIPBOARD");
    xcb_convert_selection(c, window, atom(c, "CLIPBOARD"), atom(c, "UTF8_STRING"), property, XCB_CURRENT_TIME);
    xcb_flush(c);
    while (xcb_generic_event_t *event = xcb_wait_for_event(c)) {
        const bool answer = (event->response_type & 0x7f) == XCB_SELECTION_NOTIFY;
        const bool empty = answer && reinterpret_cast<xcb_selection_notify_event_t *>(event)->property == XCB_NONE;
        std::free(event);
        if (empty) {
            std::fprintf(stderr, "the clipboard holds no text\n");
            return 1;
        }
        if (!answer)
            continue;
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            c, xcb_get_property(c, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4), nullptr);
        if (!reply)
            return 1;
        std::fwrite(xcb_get_property_value(reply), 1, static_cast<size_t>(xcb_get_property_value_length(reply)), stdout);
        std::free(reply);
        // Taken by this window, which goes with the connection: the
        // clipboard is left to nobody.
        xcb_set_selection_owner(c, window, atom(c, "CLIPBOARD"), XCB_CURRENT_TIME);
        xcb_flush(c);
        return 0;
    }
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    const bool onWindow = command == "close" || command == "iconify" || command == "deiconify" || command == "damage";
    if (command != "saver" && command != "clipboard" && !(onWindow && argc > 2)) {
        std::fprintf(stderr, "usage: xsessiontool saver | clipboard | close | iconify | deiconify | damage WINDOW-ID\n");
        return 2;
    }
    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "cannot reach the X server\n");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int k = 0; k < screenNumber; ++k)
        xcb_screen_next(&screens);
    const xcb_window_t window = onWindow ? static_cast<xcb_window_t>(std::strtoul(argv[2], nullptr, 0)) : XCB_NONE;
    const int result = command == "saver" ? saver(c, screens.data->root)
        : command == "clipboard"          ? clipboard(c, screens.data)
        : command == "close"              ? close(c, window)
        : command == "iconify"            ? setState(c, window, iconicState)
        : command == "deiconify"          ? setState(c, window, normalState)
                                          : damage(c, window);
    xcb_disconnect(c);
    return result;
}
