/*
 * Asks the desktop portal's FileChooser for a path over a private session-bus connection and
 * blocks until one of three things settles the answer: a Response signal, the portal leaving the
 * bus, or a failed method call. AskPortalFileChooser makes its own main context thread-default, so
 * the signal subscription and the name watch deliver their callbacks only into the loop it spins
 * itself. A Wait on its stack is the only state the callbacks share; they fill its answer and set
 * done, which ends the loop. The request's object path is predicted from the connection's unique
 * name and a token before the call, so the subscription exists before the portal can emit
 * Response.
 */
#include "platform/PortalFileChooser.h"

#include <gio/gio.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>

#include "platform/Trace.h"

namespace dravik::platform {
namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
// Bounds only the OpenFile/SaveFile method call; the user's later answer arrives as a signal and
// has no bound.
constexpr int kCallTimeoutMs = 30000;

// Numbers each request so tokens differ within the process; the pid added beside it separates
// processes. Atomic so callers on different threads still get distinct numbers.
std::atomic<unsigned> gTokenCounter{0};

// The session bus's address without autolaunching a bus: only one that is announced or that
// sits at its usual place in the runtime folder.
std::string SessionBusAddress() {
    // An announced address is preferred over the runtime-folder socket; an empty result makes the
    // caller return the default answer, Unavailable.
    if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a && *a)
        return a;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
        std::error_code ec;
        const std::filesystem::path socket = std::filesystem::path(run) / "bus";
        // The error_code overload does not throw: a missing runtime folder or socket just gives
        // false.
        if (std::filesystem::is_socket(socket, ec))
            return "unix:path=" + socket.string();
    }
    return {};
}

// Lives on AskPortalFileChooser's stack; its callbacks are unsubscribed and unwatched before it
// goes out of scope. The answer starts as Unavailable.
struct Wait {
    GMainContext* context = nullptr;
    bool done = false;
    bool portalSeen = false;  // the portal's name had an owner (it may start on the call)
    PortalAnswer answer;
};

void OnResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                GVariant* parameters, gpointer data) {
    auto* wait = static_cast<Wait*>(data);
    guint32 response = 2;
    GVariant* results = nullptr;
    // "@a{sv}" hands back a new reference in results, released after the answer is taken.
    g_variant_get(parameters, "(u@a{sv})", &response, &results);
    if (response == 0) {
        const gchar** uris = nullptr;
        // "^a&s" gives a newly allocated array whose strings point into results, so only the array
        // is freed and results must still be alive here. Only the first URI is used; a URI that is
        // not a local file makes g_filename_from_uri return null.
        if (results && g_variant_lookup(results, "uris", "^a&s", &uris) && uris && uris[0]) {
            if (gchar* file = g_filename_from_uri(uris[0], nullptr, nullptr)) {
                wait->answer = {PortalOutcome::Chosen, file};
                g_free(file);
            }
        }
        g_free(uris);
        // A success without a usable path counts as Cancelled, not Unavailable, so the caller does
        // not go on to another dialog.
        if (wait->answer.outcome != PortalOutcome::Chosen)
            wait->answer = {PortalOutcome::Cancelled, {}};
    } else {
        // 1: cancelled; 2: closed another way (the window's close button, Escape).
        wait->answer = {PortalOutcome::Cancelled, {}};
    }
    if (results)
        g_variant_unref(results);
    wait->done = true;
}

void OnPortalAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer data) {
    // Recorded so that OnPortalVanished can tell a real departure from the initial no-owner report
    // of a portal that the call itself has yet to start.
    static_cast<Wait*>(data)->portalSeen = true;
}

// The portal went away while its dialog was open: nobody will answer.
void OnPortalVanished(GDBusConnection*, const gchar*, gpointer data) {
    auto* wait = static_cast<Wait*>(data);
    // A vanished report before the portal was ever seen is ignored; if the portal cannot be
    // started, the failed call handles that case.
    if (wait->portalSeen && !wait->done) {
        wait->answer = {PortalOutcome::Unavailable, {}};
        wait->done = true;
    }
}

// a(sa(us)): the request's filter and one for every file.
GVariant* Filters(const FileDialogRequest& r) {
    GVariantBuilder all;
    g_variant_builder_init(&all, G_VARIANT_TYPE("a(sa(us))"));
    if (!r.filterPattern.empty()) {
        GVariantBuilder patterns;
        g_variant_builder_init(&patterns, G_VARIANT_TYPE("a(us)"));
        std::string rest = r.filterPattern;
        while (!rest.empty()) {
            const auto cut = rest.find(';');
            const std::string one = rest.substr(0, cut);
            if (!one.empty())
                g_variant_builder_add(&patterns, "(us)", 0u, one.c_str());
            // Each pass takes the text up to the next ';' and keeps the rest; no ';' left ends the
            // loop.
            rest = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
        }
        g_variant_builder_add(&all, "(sa(us))",
                              (r.filterName.empty() ? r.filterPattern : r.filterName).c_str(),
                              &patterns);
    }
    GVariantBuilder any;
    g_variant_builder_init(&any, G_VARIANT_TYPE("a(us)"));
    g_variant_builder_add(&any, "(us)", 0u, "*");
    g_variant_builder_add(&all, "(sa(us))", "*", &any);
    return g_variant_builder_end(&all);
}

// Example: unique name ":1.42" becomes "1_42", giving ".../request/1_42/<token>", the path the
// portal derives from handle_token.
std::string RequestPath(GDBusConnection* bus, const std::string& token) {
    std::string sender = g_dbus_connection_get_unique_name(bus);
    if (!sender.empty() && sender[0] == ':')
        sender.erase(0, 1);
    for (char& c : sender)
        if (c == '.')
            c = '_';
    return std::string(kPortalPath) + "/request/" + sender + "/" + token;
}

}  // namespace

PortalAnswer AskPortalFileChooser(FileDialogMode mode, const FileDialogRequest& request) {
    const std::string address = SessionBusAddress();
    if (address.empty())
        return {};
    Wait wait;
    wait.context = g_main_context_new();
    // Pushed before the connection is created so that the connection's signal and watch callbacks
    // are dispatched to this context; every return path pops and releases it.
    g_main_context_push_thread_default(wait.context);
    GError* error = nullptr;
    // A private connection, so closing it below affects no other user of the bus; the message-bus
    // flag registers it, which gives it the unique name RequestPath needs.
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!bus) {
        Trace("file dialog: no session bus: %s\n", error ? error->message : "?");
        g_clear_error(&error);
        g_main_context_pop_thread_default(wait.context);
        g_main_context_unref(wait.context);
        return {};
    }
    const std::string token =
        "dravik" + std::to_string(::getpid()) + "_" + std::to_string(++gTokenCounter);
    std::string handle = RequestPath(bus, token);
    // Subscribed before the call so that a Response sent at once is not missed.
    guint subscription = g_dbus_connection_signal_subscribe(
        bus, kPortalName, "org.freedesktop.portal.Request", "Response", handle.c_str(), nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, OnResponse, &wait, nullptr);
    const guint watch =
        g_bus_watch_name_on_connection(bus, kPortalName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                       OnPortalAppeared, OnPortalVanished, &wait, nullptr);

    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    // handle_token lets the portal build the same request path that was predicted above.
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(TRUE));
    g_variant_builder_add(&options, "{sv}", "filters", Filters(request));
    if (mode == FileDialogMode::Save && !request.suggestedName.empty())
        g_variant_builder_add(&options, "{sv}", "current_name",
                              g_variant_new_string(request.suggestedName.c_str()));
    if (!request.folder.empty()) {
        const std::string folder = request.folder.string();
        // Sent as a nul-terminated byte string, so folder names that are not UTF-8 pass unchanged.
        g_variant_builder_add(&options, "{sv}", "current_folder",
                              g_variant_new_bytestring(folder.c_str()));
    }
    GVariant* reply = g_dbus_connection_call_sync(
        bus, kPortalName, kPortalPath, "org.freedesktop.portal.FileChooser",
        mode == FileDialogMode::Save ? "SaveFile" : "OpenFile",
        g_variant_new("(ss@a{sv})", "", request.title.c_str(), g_variant_builder_end(&options)),
        G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
    // A missing portal or FileChooser interface ends here; done is set so the loop below does not
    // wait, and the answer stays Unavailable.
    if (!reply) {
        Trace("file dialog: the portal does not answer: %s\n", error ? error->message : "?");
        g_clear_error(&error);
        wait.done = true;
        wait.answer = {};
    } else {
        const gchar* returned = nullptr;
        g_variant_get(reply, "(&o)", &returned);
        if (returned && handle != returned) {  // an older portal names the request itself
            g_dbus_connection_signal_unsubscribe(bus, subscription);
            handle = returned;
            subscription = g_dbus_connection_signal_subscribe(
                bus, kPortalName, "org.freedesktop.portal.Request", "Response", handle.c_str(),
                nullptr, G_DBUS_SIGNAL_FLAGS_NONE, OnResponse, &wait, nullptr);
        }
        g_variant_unref(reply);
    }
    // Dispatches only this private context; sources of other loops are not run while the dialog is
    // open.
    while (!wait.done)
        g_main_context_iteration(wait.context, TRUE);
    g_bus_unwatch_name(watch);
    g_dbus_connection_signal_unsubscribe(bus, subscription);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    // Dispatches whatever closing the connection queued while the context is still thread-default,
    // before it is popped and released.
    while (g_main_context_iteration(wait.context, FALSE)) {
    }
    g_main_context_pop_thread_default(wait.context);
    g_main_context_unref(wait.context);
    return wait.answer;
}

}  // namespace dravik::platform
