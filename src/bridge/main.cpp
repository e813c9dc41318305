// torvane-bridge: serves the JV-Link of this machine to one client at a time over TCP (the
// protocol of docs/bridge.md).
//
//   torvane-bridge --listen HOST:PORT [--token-file F] [--service DIR]
//                  [--clock "YYYY-MM-DD hh:mm[:ss]" [--speed N]] [--call-limit SECONDS]
//
// Listening on anything but a loopback address needs a token file. The JV-Link runs in a worker
// process: this executable started with the hidden --worker option.
#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <csignal>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "acquire/jv_link_connection.h"
#include "bridge/bridge_jv_link.h"
#include "bridge/bridge_server.h"
#include "bridge/bridge_worker.h"
#include "racing/cp932.h"
#include "shell/atomic_file.h"
#include "shell/clock.h"
#include "shell/utf8_arguments.h"
#include "shell/virtual_clock.h"
#include "torvane_version.h"

namespace {

using namespace torvane;

int Fail(const std::string& message) {
  std::fprintf(stderr, "torvane-bridge: %s\n", message.c_str());
  return 2;
}

// "HOST:PORT" with an IPv4 address, [IPv6] or "localhost"; no names are looked up.
std::optional<asio::ip::tcp::endpoint> ParseListen(const std::string& text) {
  std::string host, port;
  if (!text.empty() && text[0] == '[') {
    const size_t close = text.find("]:");
    if (close == std::string::npos) return std::nullopt;
    host = text.substr(1, close - 1);
    port = text.substr(close + 2);
  } else {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos) return std::nullopt;
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
  }
  if (host == "localhost") host = "127.0.0.1";
  if (port.empty() || port.size() > 5) return std::nullopt;
  for (char c : port)
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
  const int number = std::stoi(port);
  if (number > 65535) return std::nullopt;
  std::error_code ec;
  const asio::ip::address address = asio::ip::make_address(host, ec);
  if (ec) return std::nullopt;
  return asio::ip::tcp::endpoint(address, static_cast<unsigned short>(number));
}

// The token of a token file: its first line without surrounding blanks. The file must not be
// readable by other users.
std::optional<std::string> ReadToken(const std::string& path, std::string& error) {
#ifndef _WIN32
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    error = "cannot read the token file " + path;
    return std::nullopt;
  }
  if ((info.st_mode & 077) != 0) {
    error = "the token file " + path + " is readable by other users (chmod 600 it)";
    return std::nullopt;
  }
#endif
  const std::optional<std::string> bytes = ReadFileBytes(PathFromUtf8(path));
  if (!bytes) {
    error = "cannot read the token file " + path;
    return std::nullopt;
  }
  std::string text = TokenLine(*bytes);
  if (text.size() < 16 || text.size() > bridge::kMaxTokenBytes) {
    error = "the token file " + path + " must hold a token of 16 to " +
            std::to_string(bridge::kMaxTokenBytes) + " bytes on its first line";
    return std::nullopt;
  }
  return text;
}

std::string ClockArgument(const JapanTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const Utf8Arguments utf8_arguments(argc, argv);
#ifndef _WIN32
  std::signal(SIGPIPE, SIG_IGN);  // a vanished peer shows as a failed write, not a dead bridge
#endif
  CLI::App app{"torvane-bridge: serves this machine's JV-Link to one client at a time"};
  app.name("torvane-bridge");
  app.set_version_flag("--version", std::string("torvane-bridge ") + kProgramVersion);
  std::string listen;
  std::string token_file;
  std::string service;
  std::string clock;
  std::optional<double> speed;
  double call_limit = 60;
  bool worker = false;
  app.add_option("--listen", listen, "HOST:PORT to listen on (127.0.0.1:PORT; port 0: any free)")
      ->required();
  app.add_option("--token-file", token_file,
                 "file whose first line is the token every client must present (needed to "
                 "listen on any address but loopback)");
  app.add_option("--service", service,
                 "emulated service folder (default: $TORVANE_SERVICE_DIR; on Windows the "
                 "JV-Link control)");
  app.add_option("--clock", clock,
                 "start the service's clock at this Japan time, YYYY-MM-DD hh:mm[:ss] (default: "
                 "the system clock)");
  app.add_option("--speed", speed, "virtual seconds per real second (default 1)")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--call-limit", call_limit,
                 "seconds a JV-Link call may take before its worker is replaced (default 60)")
      ->check(CLI::Range(0.1, 3600.0));
  app.add_flag("--worker", worker)->group("");  // the worker process the bridge starts itself
  // The worker is started without --listen.
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--worker") app.get_option("--listen")->required(false);
  CLI11_PARSE(app, argc, argv);

  if (speed && clock.empty()) return Fail("--speed needs --clock");
  std::optional<JapanTime> start;
  if (!clock.empty()) {
    start = ParseDateTimeText(clock, '-', /*seconds_optional=*/true);
    if (!start) return Fail("--clock is not a date and time YYYY-MM-DD hh:mm[:ss]: " + clock);
  }
#ifndef _WIN32
  // On Windows a bridge without --service serves the JV-Link control.
  const std::string variable(kServiceDirEnvironmentVariable);
  if (service.empty())
    if (const char* env = std::getenv(variable.c_str()); env && *env) service = env;
#endif

  bridge::JvLinkSettings settings{PathFromUtf8(service), start, speed.value_or(1.0)};
  if (worker) {
    std::string error;
    bridge::BridgeJvLink made = bridge::MakeBridgeJvLink(settings, error);
    if (!made.link) return Fail(error);
    return bridge::RunWorker(*made.link);
  }

  const std::optional<asio::ip::tcp::endpoint> endpoint = ParseListen(listen);
  if (!endpoint) return Fail("--listen needs HOST:PORT with an IP address: " + listen);
  bridge::ServerOptions options;
  options.listen = *endpoint;
  if (!token_file.empty()) {
    std::string error;
    options.token = ReadToken(token_file, error);
    if (!options.token) return Fail(error);
  } else if (!endpoint->address().is_loopback()) {
    return Fail("listening on " + endpoint->address().to_string() +
                " needs --token-file (only loopback addresses may go without a token)");
  }
#ifndef _WIN32
  if (service.empty()) return Fail("no service folder: give --service DIR");
#endif

  // The bridge's clock runs from its start; every worker starts at its current time.
  std::unique_ptr<Clock> bridge_clock;
  if (start)
    bridge_clock = std::make_unique<VirtualClock>(*start, speed.value_or(1.0));
  const double worker_speed = speed.value_or(1.0);
  options.worker_arguments = [&]() {
    std::vector<std::string> args{"--worker"};
    if (!service.empty()) args.insert(args.end(), {"--service", service});
    if (bridge_clock) {
      char speed_text[64];
      std::snprintf(speed_text, sizeof speed_text, "%.17g", worker_speed);
      args.insert(args.end(), {"--clock", ClockArgument(bridge_clock->Now()), "--speed",
                               speed_text});
    }
    return args;
  };
  options.call_limit = std::chrono::milliseconds(static_cast<long long>(call_limit * 1000));
  return bridge::RunServer(options);
}
