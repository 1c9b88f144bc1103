/*
 * Shows the program in the desktop tray through the StatusNotifierItem D-Bus protocol, with its
 * menu served through libdbusmenu. Show starts a worker thread and waits for it. That thread
 * connects to the session bus and exports the item object and the menu. It then owns a per-process
 * bus name and registers with the watcher once both the name and the watcher are present. It
 * iterates GLib's default main context until Stop. D-Bus method calls and menu activations are
 * turned into messages or tasks for the owner window on the UI thread. SetMenu and HostPresent are
 * called from the UI thread; the menu list is shared through a mutex.
 */
#include "ui/SniTray.h"

#include <cairo.h>
#include <gio/gio.h>
#include <libdbusmenu-glib/menuitem.h>
#include <libdbusmenu-glib/server.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Event.h"
#include "platform/Folders.h"
#include "platform/Trace.h"
#include "platform/WorkerThread.h"
#include "ui/MenuWnd.h"
#include "ui/Window.h"

namespace dravik::ui {
namespace {

constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kMenuPath = "/MenuBar";
constexpr const char* kIconName = "dev.dravik.Dravik";
// Bound for the asynchronous RegisterStatusNotifierItem call.
constexpr int kCallTimeoutMs = 2000;
// Bound for HostPresent's synchronous query, which blocks the calling UI thread.
constexpr int kHostQueryTimeoutMs = 500;
// How long Show waits for the tray thread to connect before it gives up.
constexpr uint32_t kStartBoundMs = 3000;
// How long Stop waits for the tray thread to end.
constexpr uint32_t kStopBoundMs = 1000;

// Introspection data for the item object; Setup exports its single interface, and OnGetProperty
// answers its properties.
constexpr const char* kItemXml = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

// The program's mark at one size, as the item protocol wants it: ARGB32, not premultiplied, in
// network byte order. A blue rounded square with a white mouse seen from above.
GVariant* IconPixmap(int size) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    // The picture is drawn on a 32-unit grid: at size 48, s is 1.5 and the corner radius r is 9
    // pixels.
    const double s = size / 32.0;
    const double r = 6 * s;
    // Four quarter arcs, one per corner, clockwise from the top-right, make the rounded square.
    cairo_new_sub_path(cr);
    cairo_arc(cr, size - r, r, r, -G_PI / 2, 0);
    cairo_arc(cr, size - r, size - r, r, 0, G_PI / 2);
    cairo_arc(cr, r, size - r, r, G_PI / 2, G_PI);
    cairo_arc(cr, r, r, r, G_PI, 3 * G_PI / 2);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0x3D / 255.0, 0x7B / 255.0, 0xD9 / 255.0);
    cairo_fill(cr);
    // The mouse body: a capsule, split at the top into its two buttons, with the wheel.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 2 * s);
    cairo_new_sub_path(cr);
    // Upper half circle centred at (16,12) and lower half circle at (16,20), both of radius 7,
    // joined by the path into a capsule.
    cairo_arc(cr, 16 * s, 12 * s, 7 * s, G_PI, 0);
    cairo_arc(cr, 16 * s, 20 * s, 7 * s, 0, G_PI);
    cairo_close_path(cr);
    cairo_stroke(cr);
    cairo_move_to(cr, 16 * s, 5 * s);
    cairo_line_to(cr, 16 * s, 14 * s);
    cairo_stroke(cr);
    cairo_move_to(cr, 9 * s, 14 * s);
    cairo_line_to(cr, 23 * s, 14 * s);
    cairo_stroke(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);

    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<guchar> bytes;
    bytes.reserve(static_cast<size_t>(size * size * 4));
    for (int y = 0; y < size; ++y) {
        // Rows are read through the stride, which can be wider than size * 4 bytes.
        const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < size; ++x) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            // Cairo stores premultiplied colour; dividing by alpha undoes that, e.g. a = 128 and c
            // = 64 give 64 * 255 / 128 = 127; a transparent pixel gets 0.
            auto un = [a](uint32_t c) { return a ? static_cast<guchar>(c * 255 / a) : 0; };
            // Bytes are pushed as A, R, G, B taken from the 32-bit value, so the order is
            // big-endian whatever the host's byte order.
            bytes.push_back(static_cast<guchar>(a));
            bytes.push_back(un((p >> 16) & 0xFF));
            bytes.push_back(un((p >> 8) & 0xFF));
            bytes.push_back(un(p & 0xFF));
        }
    }
    cairo_surface_destroy(surface);
    GVariant* pixels =
        g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, bytes.data(), bytes.size(), sizeof(guchar));
    // One (width, height, bytes) entry of the a(iiay) array.
    return g_variant_new("(ii@ay)", size, size, pixels);
}

// Drawn fresh on every IconPixmap property read, at 22, 32 and 48 pixels.
GVariant* IconPixmaps() {
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("a(iiay)"));
    for (int size : {22, 32, 48})
        g_variant_builder_add_value(&b, IconPixmap(size));
    return g_variant_builder_end(&b);
}

// An empty a(iiay), for pixmap properties the item does not use.
GVariant* EmptyPixmaps() {
    return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
}

// The tray backend: UI-thread calls go through Show, SetMenu and HostPresent, and every GLib and
// D-Bus call runs on thread_, except HostPresent's synchronous query.
class StatusNotifierTray : public TrayBackend {
  public:
    // Stop is a no-op once context_ is null, so a failed Show followed by destruction stops the
    // thread only once.
    ~StatusNotifierTray() override { Stop(); }

    bool Show(HWND owner, uint32_t callbackMessage, const std::string& tooltip) override {
        owner_ = owner;
        callback_ = callbackMessage;
        tooltip_ = tooltip;
        // One name per process, e.g. pid 4242 gives "org.kde.StatusNotifierItem-4242-1".
        serviceName_ = "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-1";
        // The icon by its name in the desktop's theme (installed with the program); run in
        // place, the theme folder beside the program has it; the drawn pixmap is the fallback.
        const auto themeFolder = platform::ProgramFolder() / "icons";
        std::error_code ec;
        if (std::filesystem::is_directory(themeFolder, ec))
            iconThemePath_ = themeFolder.string();
        // libdbusmenu queues its event handling on GLib's global default context, so the tray
        // thread runs that one (nothing else in the program iterates it).
        context_ = g_main_context_ref(g_main_context_default());
        // Run captures this, so the object must outlive the thread; Stop joins it.
        thread_.Start([this](platform::WorkerThread&) { Run(); });
        // connected_ is set before ready_, so it is read only after the thread reports; a timeout
        // and a failed Setup are handled alike.
        if (!ready_.Wait(kStartBoundMs) || !connected_) {
            platform::Trace("tray: no session bus, the icon is not shown\n");
            Stop();
            return false;
        }
        return true;
    }

    // The list is copied under the mutex and the rebuild is handed to the tray thread's context;
    // before Show, or after Stop, only the stored list changes.
    void SetMenu(const std::vector<TrayMenuItem>& items) override {
        {
            std::lock_guard lock(menuMutex_);
            menuItems_ = items;
        }
        if (context_)
            g_main_context_invoke(context_, &StatusNotifierTray::RebuildMenuOnThread, this);
    }

    // False until the watcher has accepted the item; then asks the watcher synchronously whether
    // any host is registered, and counts a missing or non-boolean answer as no.
    bool HostPresent() override {
        if (!registered_ || !bus_)
            return false;
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(
            bus_, kWatcherName, kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
            g_variant_new("(ss)", kWatcherName, "IsStatusNotifierHostRegistered"),
            G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, kHostQueryTimeoutMs, nullptr, &error);
        if (!reply) {
            platform::Trace("tray: the watcher does not answer: %s\n", error->message);
            g_error_free(error);
            return false;
        }
        GVariant* value = nullptr;
        g_variant_get(reply, "(v)", &value);
        const bool host =
            g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
        g_variant_unref(value);
        g_variant_unref(reply);
        return host;
    }

  private:
    // Sets the stop event, then wakes the context so the blocking iteration in Run returns and
    // sees it. Then it joins the thread and drops the context reference taken in Show.
    void Stop() {
        if (context_) {
            thread_.StopEvent().Set();
            g_main_context_wakeup(context_);
            thread_.Stop(kStopBoundMs, "tray thread ended\n", "tray thread did not end in time\n");
            g_main_context_unref(context_);
            context_ = nullptr;
        }
    }

    // The tray thread: everything of GLib happens here, in the thread's own main context.
    void Run() {
        // Makes the context the thread default, so that GLib callbacks and asynchronous replies
        // started on this thread are dispatched by this loop.
        g_main_context_push_thread_default(context_);
        if (Setup()) {
            connected_ = true;
            ready_.Set();
            while (!thread_.StopRequested())
                g_main_context_iteration(context_, TRUE);
        } else {
            // ready_ is set even on failure, so Show returns at once instead of waiting out the
            // bound.
            ready_.Set();
        }
        // Runs on both paths, so that a partial Setup is released as well.
        TearDown();
        g_main_context_pop_thread_default(context_);
    }

    // Order: bus, item object, menu server and first menu, then the name and the watcher watch,
    // whose callbacks arrive later from the loop. Any failure returns false with the fields set so
    // far left for TearDown.
    bool Setup() {
        GError* error = nullptr;
        bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (!bus_) {
            platform::Trace("tray: %s\n", error->message);
            g_error_free(error);
            return false;
        }
        node_ = g_dbus_node_info_new_for_xml(kItemXml, nullptr);
        static const GDBusInterfaceVTable vtable = {
            &StatusNotifierTray::OnMethodCall, &StatusNotifierTray::OnGetProperty, nullptr, {}};
        // interfaces[0] is the only interface in kItemXml; the vtable is static, so it outlives
        // the registration.
        objectId_ = g_dbus_connection_register_object(bus_, kItemPath, node_->interfaces[0],
                                                      &vtable, this, nullptr, &error);
        if (!objectId_) {
            platform::Trace("tray: %s\n", error->message);
            g_error_free(error);
            return false;
        }
        menuServer_ = dbusmenu_server_new(kMenuPath);
        RebuildMenu();
        // OnNameAcquired fires once the bus grants the name; Register needs that and the watcher.
        ownId_ = g_bus_own_name_on_connection(
            bus_, serviceName_.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE,
            &StatusNotifierTray::OnNameAcquired, nullptr, this, nullptr);
        // OnWatcherAppeared fires at once if the watcher already runs, and again whenever it
        // reappears, so the item registers again.
        watchId_ =
            g_bus_watch_name_on_connection(bus_, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                           &StatusNotifierTray::OnWatcherAppeared,
                                           &StatusNotifierTray::OnWatcherVanished, this, nullptr);
        return true;
    }

    // Runs on the tray thread after the loop ends; clearing registered_ first makes HostPresent on
    // the UI thread answer false without touching the bus.
    void TearDown() {
        registered_ = false;
        if (watchId_)
            g_bus_unwatch_name(watchId_);
        if (ownId_)
            g_bus_unown_name(ownId_);
        if (objectId_)
            g_dbus_connection_unregister_object(bus_, objectId_);
        if (menuServer_)
            g_object_unref(menuServer_);
        if (menuRoot_)
            g_object_unref(menuRoot_);
        if (node_)
            g_dbus_node_info_unref(node_);
        if (bus_) {
            // Pending outgoing messages are written before the last reference is dropped.
            g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
            g_object_unref(bus_);
        }
        // Sources still queued (a menu rebuild, say) must not run against a backend that is
        // going away.
        while (g_main_context_iteration(context_, FALSE)) {
        }
        // Zeroed so a later Setup and TearDown pair starts from empty fields.
        watchId_ = ownId_ = objectId_ = 0;
        menuServer_ = nullptr;
        menuRoot_ = nullptr;
        node_ = nullptr;
    }

    static gboolean RebuildMenuOnThread(gpointer self) {
        static_cast<StatusNotifierTray*>(self)->RebuildMenu();
        return G_SOURCE_REMOVE;
    }

    // Builds a whole new root from a snapshot of the list and swaps it in; it runs only on the
    // tray thread, and does nothing before Setup or after TearDown.
    void RebuildMenu() {
        if (!menuServer_)
            return;
        std::vector<TrayMenuItem> items;
        {
            std::lock_guard lock(menuMutex_);
            items = menuItems_;
        }
        DbusmenuMenuitem* root = dbusmenu_menuitem_new();
        for (const TrayMenuItem& item : items) {
            DbusmenuMenuitem* entry = dbusmenu_menuitem_new();
            dbusmenu_menuitem_property_set(entry, DBUSMENU_MENUITEM_PROP_LABEL, item.text.c_str());
            // Each entry carries its command name and text, freed with the item, so OnMenuItem
            // needs no index into the list.
            g_object_set_data_full(G_OBJECT(entry), "dravik-command", g_strdup(item.name.c_str()),
                                   g_free);
            g_object_set_data_full(G_OBJECT(entry), "dravik-text", g_strdup(item.text.c_str()),
                                   g_free);
            g_signal_connect(entry, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED,
                             G_CALLBACK(&StatusNotifierTray::OnMenuItem), this);
            dbusmenu_menuitem_child_append(root, entry);
            // The root now holds the entry; this drops the reference from dbusmenu_menuitem_new.
            g_object_unref(entry);
        }
        // The server gets the new root before the old one is released.
        dbusmenu_server_set_root(menuServer_, root);
        if (menuRoot_)
            g_object_unref(menuRoot_);
        menuRoot_ = root;
    }

    // Runs on the tray thread when a host activates an entry; the command is copied into a task
    // for the UI thread.
    static void OnMenuItem(DbusmenuMenuitem* item, guint, gpointer self) {
        auto* tray = static_cast<StatusNotifierTray*>(self);
        const char* name =
            static_cast<const char*>(g_object_get_data(G_OBJECT(item), "dravik-command"));
        const char* text =
            static_cast<const char*>(g_object_get_data(G_OBJECT(item), "dravik-text"));
        // Missing data gives empty strings rather than null pointers.
        MenuCommand command{name ? name : "", text ? text : ""};
        const HWND owner = tray->owner_;
        platform::Trace("tray menu: %s\n", command.name.c_str());
        // The command reaches the owner as the program's own pop-up menu delivers it.
        PostTask([owner, command] {
            // The pointer is to the task's own copy of command, which lives as long as the task.
            SendMessageChecked(owner, kMenuCommandMessage, 0, reinterpret_cast<int64_t>(&command));
        });
    }

    // Activate and ContextMenu reach the owner as the notify-icon callback message, with the
    // button-up code in lParam; SecondaryActivate and Scroll only get a reply.
    static void OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                             const gchar* method, GVariant*, GDBusMethodInvocation* invocation,
                             gpointer self) {
        auto* tray = static_cast<StatusNotifierTray*>(self);
        const std::string m = method;
        platform::Trace("tray: %s\n", method);
        if (m == "Activate")
            PostMessage(tray->owner_, tray->callback_, 0, WM_LBUTTONUP);
        else if (m == "ContextMenu")  // a host that does not read the menu: our own pop-up
            PostMessage(tray->owner_, tray->callback_, 0, WM_RBUTTONUP);
        // Every method is answered with an empty reply, including those that do nothing.
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }

    // Property reads arrive on the tray thread; tooltip_ and iconThemePath_ are set in Show before
    // the thread starts.
    static GVariant* OnGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                   const gchar* property, GError**, gpointer self) {
        auto* tray = static_cast<StatusNotifierTray*>(self);
        const std::string p = property;
        if (p == "Category")
            return g_variant_new_string("ApplicationStatus");
        if (p == "Id")
            return g_variant_new_string("dravik");
        if (p == "Title")
            return g_variant_new_string(tray->tooltip_.c_str());
        if (p == "Status")
            return g_variant_new_string("Active");
        if (p == "WindowId")
            return g_variant_new_int32(0);
        if (p == "IconName")
            return g_variant_new_string(kIconName);
        if (p == "IconThemePath")
            return g_variant_new_string(tray->iconThemePath_.c_str());
        if (p == "IconPixmap")
            return IconPixmaps();
        if (p == "OverlayIconPixmap" || p == "AttentionIconPixmap")
            return EmptyPixmaps();
        // ToolTip is (icon name, icon pixmaps, title, text): only the text is filled, with the
        // tooltip.
        if (p == "ToolTip")
            return g_variant_new("(s@a(iiay)ss)", "", EmptyPixmaps(), tray->tooltip_.c_str(), "");
        if (p == "ItemIsMenu")
            return g_variant_new_boolean(FALSE);
        if (p == "Menu")
            return g_variant_new_object_path(kMenuPath);
        return g_variant_new_string("");  // overlay and attention names, movie: none
    }

    // Called from both the name and the watcher callbacks; it does nothing until both have
    // happened, so whichever comes second sends the registration.
    void Register() {
        if (!nameOwned_ || !watcherPresent_)
            return;
        g_dbus_connection_call(
            bus_, kWatcherName, kWatcherPath, kWatcherName, "RegisterStatusNotifierItem",
            g_variant_new("(s)", serviceName_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE,
            kCallTimeoutMs, nullptr, &StatusNotifierTray::OnRegistered, this);
    }

    // Only a successful reply sets registered_, which HostPresent requires.
    static void OnRegistered(GObject* source, GAsyncResult* result, gpointer self) {
        auto* tray = static_cast<StatusNotifierTray*>(self);
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        if (!reply) {
            platform::Trace("tray: the watcher refused the item: %s\n", error->message);
            g_error_free(error);
            tray->registered_ = false;
            return;
        }
        g_variant_unref(reply);
        platform::Trace("tray: item registered as %s\n", tray->serviceName_.c_str());
        tray->registered_ = true;
    }

    // The bus has granted serviceName_ on this connection.
    static void OnNameAcquired(GDBusConnection*, const gchar*, gpointer self) {
        auto* tray = static_cast<StatusNotifierTray*>(self);
        tray->nameOwned_ = true;
        tray->Register();
    }

    // Also runs when the watcher restarts, so the item is registered again.
    static void OnWatcherAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer self) {
        auto* tray = static_cast<StatusNotifierTray*>(self);
        tray->watcherPresent_ = true;
        tray->Register();
    }

    // A registration dies with the watcher, so HostPresent reports false until the next one
    // succeeds.
    static void OnWatcherVanished(GDBusConnection*, const gchar*, gpointer self) {
        auto* tray = static_cast<StatusNotifierTray*>(self);
        tray->watcherPresent_ = false;
        tray->registered_ = false;
    }

    HWND owner_ = 0;
    // The message posted to owner_ for Activate and ContextMenu.
    uint32_t callback_ = 0;
    std::string tooltip_;
    std::string serviceName_;
    std::string iconThemePath_;
    platform::WorkerThread thread_{"tray"};
    // Manual reset: once set by Run, it stays set for Show's single wait.
    platform::Event ready_{platform::Event::Reset::Manual};
    GMainContext* context_ = nullptr;
    // Set on the tray thread only when Setup succeeds, before ready_.
    std::atomic<bool> connected_{false};
    // Written on the tray thread, read by HostPresent on the UI thread.
    std::atomic<bool> registered_{false};
    // Written on the tray thread before ready_ is set; read on the UI thread after it.
    GDBusConnection* bus_ = nullptr;
    // Tray-thread state.
    GDBusNodeInfo* node_ = nullptr;
    // Zero means not registered, not owned or not watched; TearDown releases only the non-zero
    // ones.
    guint objectId_ = 0, ownId_ = 0, watchId_ = 0;
    bool nameOwned_ = false, watcherPresent_ = false;
    DbusmenuServer* menuServer_ = nullptr;
    DbusmenuMenuitem* menuRoot_ = nullptr;
    // Guards menuItems_, written by SetMenu on the UI thread and copied by RebuildMenu on the tray
    // thread.
    std::mutex menuMutex_;
    std::vector<TrayMenuItem> menuItems_;
};

}  // namespace

// The tray does nothing until Show is called.
std::unique_ptr<TrayBackend> MakeStatusNotifierTray() {
    return std::make_unique<StatusNotifierTray>();
}

}  // namespace dravik::ui
