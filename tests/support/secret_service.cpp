/*
 * Gives tests a D-Bus session bus and a keyring daemon of their own. The constructor starts the
 * bus, publishes its address in the environment and then starts the keyring on it. Each restart or
 * stop waits until the bus shows that the service's name is taken or free, so callers never meet a
 * half-started service. Killing and reaping the processes is left to Daemon's destructor.
 */
#include "support/secret_service.h"

#include <csignal>
#include <cstdlib>
#include <vector>

#include <gio/gio.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include "platform/error/fatal_error.h"
#include "platform/glib/handles.h"
#include "platform/system/file_descriptor.h"
#include "support/waiting.h"

// GLib is not instrumented, so the thread sanitizer sees its accesses but not its locks.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" const char* __tsan_default_suppressions() {
  return "called_from_lib:libglib-2.0.so\ncalled_from_lib:libgobject-2.0.so\ncalled_from_lib:libgio-2.0.so\n"
         "called_from_lib:libsecret-1.so\n";
}

namespace tavoro::test {
namespace {

namespace glib = platform::glib;

constexpr const char* serviceName = "org.freedesktop.secrets";

constexpr std::string_view busConfiguration = R"(<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <policy context="default"><allow own="*"/><allow send_destination="*"/><allow receive_sender="*"/></policy>
</busconfig>)";

glib::Object<GDBusConnection> sessionBus() {
  glib::ErrorSlot error;
  // GIO shares one session bus connection within the process, so the address has to be in the
  // environment before the first call.
  glib::Object<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
  error.check("Connecting to the test's bus");
  return bus;
}

/// Waits until the Secret Service is on the bus, or has left it.
void waitForService(bool present) {
  const glib::Object<GDBusConnection> bus = sessionBus();
  const glib::Object<GDBusProxy> proxy(
      g_dbus_proxy_new_sync(bus.get(), G_DBUS_PROXY_FLAGS_DO_NOT_LOAD_PROPERTIES, nullptr, serviceName, "/",
                            serviceName, nullptr, nullptr));
  const auto giveUp = [](gpointer) -> gboolean {
    platform::fatalError("The keyring daemon does not answer");
  };
  // The iteration below blocks until something happens. This timer wakes it if the bus stays
  // silent, and ends the program.
  const guint limit = g_timeout_add_seconds(patience.count(), giveUp, nullptr);
  // No owner means that the service is absent, so the loop goes on while the state is the wrong
  // one: with `present` true, while the owner is empty. Changes of owner arrive as signals, which
  // only the iteration delivers.
  while (glib::takeString(g_dbus_proxy_get_name_owner(proxy.get())).empty() == present)
    g_main_context_iteration(nullptr, TRUE);
  g_source_remove(limit);
}

}  // namespace

class SecretService::Daemon {
 public:
  Daemon(const std::filesystem::path& home, std::vector<const char*> command, std::string_view input) {
    const std::string homeVariable = "HOME=" + home.string();
    const std::string runtimeVariable = "XDG_RUNTIME_DIR=" + home.string();
    // env changes the variables for the daemon alone and then becomes the daemon, so process_ is
    // the daemon's own id. The pointers refer to the two strings above, which must live until the
    // spawn.
    command.insert(command.begin(), {"env", "-u", "DISPLAY", homeVariable.c_str(), runtimeVariable.c_str()});
    command.push_back(nullptr);
    // Runs in the child before exec, where only async-signal-safe calls are allowed. The signal
    // comes when the thread that started the daemon ends, so that thread must outlive the daemon's
    // use.
    const auto endWithTheTest = [](gpointer) { ::prctl(PR_SET_PDEATHSIG, SIGKILL); };
    int in = -1;
    int out = -1;
    glib::ErrorSlot error;
    g_spawn_async_with_pipes(nullptr, const_cast<char**>(command.data()), nullptr,
                             static_cast<GSpawnFlags>(int{G_SPAWN_SEARCH_PATH} | G_SPAWN_DO_NOT_REAP_CHILD |
                                                      G_SPAWN_STDERR_TO_DEV_NULL),
                             endWithTheTest, nullptr, &process_, &in, &out, nullptr, error.out());
    error.check("Starting a daemon");
    // Kept open while the daemon runs, since its later writes to a closed pipe would raise
    // SIGPIPE.
    output_ = platform::FileDescriptor(out);
    // Closes at the end of the constructor. The keyring daemon reads its password up to the end of
    // the input, so it would wait if this stayed open.
    const platform::FileDescriptor inputPipe(in);
    platform::checkSystemCall(::write(in, input.data(), input.size()), "Writing to a daemon");
  }

  ~Daemon() {
    ::kill(process_, SIGKILL);
    ::waitpid(process_, nullptr, 0);
  }

  // Blocks until the daemon has written a line. If its output ends first, the result is what came
  // before that.
  std::string firstLine() const {
    std::string line;
    for (char character = 0; ::read(output_.get(), &character, 1) == 1 && character != '\n';)
      line += character;
    return line;
  }

 private:
  GPid process_ = 0;
  platform::FileDescriptor output_;
};

SecretService::SecretService() {
  const std::string option = "--config-file=" + home_.write("bus.conf", busConfiguration).string();
  bus_ = std::make_unique<Daemon>(home(), std::vector{"dbus-daemon", "--print-address", option.c_str()}, "");
  ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_->firstLine().c_str(), 1);
  restart();
}

SecretService::~SecretService() = default;

void SecretService::restart() {
  // The first time, there is no keyring and the name is free, so this returns at once.
  stop();
  keyring_ = std::make_unique<Daemon>(
      home(), std::vector{"gnome-keyring-daemon", "--foreground", "--components=secrets", "--unlock"},
      "password");
  waitForService(true);
}

void SecretService::lock() const {
  const glib::Object<GDBusConnection> bus = sessionBus();
  glib::ErrorSlot error;
  const glib::Handle<GVariant, g_variant_unref> reply(g_dbus_connection_call_sync(
      bus.get(), serviceName, "/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "Lock",
      g_variant_new_parsed("([objectpath '/org/freedesktop/secrets/collection/login'],)"), nullptr,
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, error.out()));
  error.check("Locking the keyring");
}

void SecretService::stop() {
  // The process is dead after this, but the bus frees the name only when it notices the lost
  // connection. Without the wait, a restart could take the old owner for the new one.
  keyring_.reset();
  waitForService(false);
}

}  // namespace tavoro::test
