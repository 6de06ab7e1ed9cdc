/*
 * Makes two independent D-Bus requests, one for sleep and one for the screen, and either may fail
 * without affecting the other. The sleep request lives in a file descriptor, so its bus connection
 * is dropped at once. The screen request lives in a cookie tied to its connection, which the
 * object keeps until the destructor gives both back.
 */
#include "platform/power/KeepAwake.h"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <unistd.h>

namespace zb {

namespace {

// Limits each service call; the constructor can make two, one after the other.
constexpr int kCallTimeoutMs = 1000;
const char* const kApp = "Zembrax";

GDBusConnection* Bus(GBusType type)
{
    // Only an existing bus: never start one.
    gchar* address = g_dbus_address_get_for_bus_sync(type, nullptr, nullptr);
    if (!address)
        return nullptr;
    // A private connection, not GLib's shared one, so its lifetime is the caller's to decide; null
    // on failure.
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address, static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                   G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    g_free(address);
    return bus;
}

// The screen-saver service drops a request when the connection that made it closes: the
// connection lives as long as the request.
unsigned InhibitScreenSaver(GDBusConnection* bus, const std::string& why)
{
    // Stays 0 when the call fails, which callers read as no request held.
    unsigned cookie = 0;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver",
        "Inhibit", g_variant_new("(ss)", kApp, why.c_str()), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
        kCallTimeoutMs, nullptr, nullptr);
    if (reply) {
        g_variant_get(reply, "(u)", &cookie);
        g_variant_unref(reply);
    }
    return cookie;
}

void UnInhibitScreenSaver(GDBusConnection* bus, unsigned cookie)
{
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver",
        "UnInhibit", g_variant_new("(u)", cookie), nullptr, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr,
        nullptr);
    if (reply)
        g_variant_unref(reply);
}

// The login manager holds its inhibitor while the returned descriptor is open.
int InhibitIdleSleep(const std::string& why)
{
    GDBusConnection* bus = Bus(G_BUS_TYPE_SYSTEM);
    if (!bus)
        return -1;
    GUnixFDList* fds = nullptr;
    GVariant* reply = g_dbus_connection_call_with_unix_fd_list_sync(
        bus, "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "Inhibit",
        g_variant_new("(ssss)", "idle:sleep", kApp, why.c_str(), "block"), G_VARIANT_TYPE("(h)"),
        G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &fds, nullptr, nullptr);
    int fd = -1;
    if (reply && fds) {
        gint32 index = -1;
        g_variant_get(reply, "(h)", &index);
        // The reply carries an index into the descriptor list, not a descriptor. The list hands
        // out a duplicate, which stays open after the list is released and must be closed by the
        // caller.
        fd = g_unix_fd_list_get(fds, index, nullptr);
    }
    if (reply)
        g_variant_unref(reply);
    if (fds)
        g_object_unref(fds);
    g_object_unref(bus);
    return fd;
}

} // namespace

CKeepAwake::CKeepAwake(const std::string& why) : m_fd(InhibitIdleSleep(why))
{
    GDBusConnection* bus = Bus(G_BUS_TYPE_SESSION);
    if (!bus)
        return;
    m_cookie = InhibitScreenSaver(bus, why);
    // The connection is kept only with a nonzero cookie, so the destructor needs to test just the
    // pointer.
    if (m_cookie != 0)
        m_pSessionBus = bus;
    else
        g_object_unref(bus);
}

CKeepAwake::~CKeepAwake()
{
    if (m_pSessionBus) {
        auto* bus = static_cast<GDBusConnection*>(m_pSessionBus);
        // The cookie is given back before the connection that obtained it is released.
        UnInhibitScreenSaver(bus, m_cookie);
        g_object_unref(bus);
    }
    if (m_fd >= 0)
        close(m_fd);
}

} // namespace zb
