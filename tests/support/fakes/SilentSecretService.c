/* A Secret Service that never answers: it owns the service's bus name and drops every
 * call made to it, as a keyring waiting on a prompt nobody answers would. Prints
 * "ready" once the name is owned. */
#include <gio/gio.h>
#include <stdio.h>
#include <stdlib.h>

static GDBusMessage* drop_calls(GDBusConnection* connection, GDBusMessage* message, gboolean incoming,
                                gpointer data) {
    (void)connection;
    (void)data;
    if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
        g_object_unref(message);
        return NULL;
    }
    return message;
}

static void acquired(GDBusConnection* connection, const gchar* name, gpointer data) {
    (void)connection;
    (void)name;
    (void)data;
    printf("ready\n");
    fflush(stdout);
}

static void lost(GDBusConnection* connection, const gchar* name, gpointer data) {
    (void)connection;
    (void)name;
    (void)data;
    exit(1);
}

int main(void) {
    GError* error = NULL;
    GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, NULL, &error);
    if (!connection) {
        fprintf(stderr, "no session bus: %s\n", error ? error->message : "?");
        return 1;
    }
    g_dbus_connection_add_filter(connection, drop_calls, NULL, NULL);
    g_bus_own_name_on_connection(connection, "org.freedesktop.secrets", G_BUS_NAME_OWNER_FLAGS_NONE, acquired,
                                 lost, NULL, NULL);
    g_main_loop_run(g_main_loop_new(NULL, FALSE));
    return 0;
}
