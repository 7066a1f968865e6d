"""Measures the extension beside HAProxy, no relay at all and no relay with connection tracking on, over the lab's
cable. HAProxy runs on the bare host and on one with tracking on, as the extension's host always has it. Run by
scripts/bench.

BENCH_ROUNDS sets how many rounds each median takes. BENCH_ONLY, a comma-separated list of names from MEASURES and
"footprint", runs only those; BENCH_WAYS, a comma-separated list of keys of WAYS, runs only those ways."""

import contextlib
import json
import os
import re
import resource
import shutil
import socket
import statistics
import subprocess
import sys
import time
from collections import defaultdict, namedtuple
from pathlib import Path

ROUNDS = int(os.environ.get("BENCH_ROUNDS", 5))
SECONDS = 2
SERVER, LISTED_SERVER = "203.0.113.10", "203.0.113.11"
HTTP, IPERF = 80, 5201
DATAGRAM = 1200  # Bytes of a UDP datagram's payload.
PARALLEL = 4  # iperf3 runs on one thread, so parallel streams take as many clients, each with a server of its own.
IPERF_PORTS = range(IPERF, IPERF + PARALLEL)
WORK = Path("/run/bench")
LISTED = WORK / "listed"  # Copies of the applications, which the extension is told to claim.
CONGESTION_CONTROL = Path("/proc/sys/net/ipv4/tcp_congestion_control")
USUAL_CONGESTION_CONTROL = CONGESTION_CONTROL.read_text().strip()
INTERNET = ["nsenter", "--net=/run/lab/internet"]

# No nbthread: HAProxy runs a thread on each core it may use.
HAPROXY_DEFAULTS = """
global
  maxconn 6000
defaults
  timeout connect 5s
  timeout client 5m
  timeout server 5m
"""
WEB_SERVER = f"""
frontend web
  mode http
  bind :{HTTP} shards by-thread
  http-request return status 200 content-type text/plain string ok
"""
HAPROXY_RELAY = "  mode tcp\n  option splice-request\n  option splice-response\n" + "".join(
    f"listen port{port}\n  bind 127.0.0.1:{port}\n  server far {SERVER}:{port}\n" for port in (HTTP, *IPERF_PORTS))


def output_of(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True, timeout=60).stdout


@contextlib.contextmanager
def running(*command, **options):
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True, **options)
    try:
        yield process
    finally:
        os.killpg(process.pid, 15)
        process.wait()


def wait_for_listener(port, where=(), protocol="-t"):
    for _ in range(500):
        if output_of(*where, "ss", "-Hln", protocol, f"sport = {port}"):
            return
        time.sleep(0.01)
    sys.exit(f"Nothing listens on port {port}")


@contextlib.contextmanager
def haproxy(name, configuration, where=()):
    (WORK / name).write_text(HAPROXY_DEFAULTS + configuration)
    with running(*where, "haproxy", "-db", "-f", WORK / name) as process:
        wait_for_listener(HTTP, where)
        yield process


@contextlib.contextmanager
def extension():
    configuration = WORK / "configuration.json"
    configuration.write_text(json.dumps(
        {"ferroliteMode": "exclusion", "appIDs": [str(copy) for copy in LISTED.iterdir()], "ips": [LISTED_SERVER]}))
    with socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM) as readiness:
        readiness.bind("\0bench")
        readiness.settimeout(10)
        environment = {**os.environ, "NOTIFY_SOCKET": "@bench", "XDG_STATE_HOME": sys.argv[2]}
        with running(sys.argv[1], "--configuration", configuration, "--tunnel-interface", "wg0",
                     env=environment) as process:
            readiness.recv(64)
            yield process


def busy_seconds():
    """The CPU time that the whole machine has spent at work: in user space, in the kernel and on interrupts."""
    user, nice, system, _idle, _waiting, interrupts, softirqs = map(int, Path("/proc/stat").read_text().split()[1:8])
    return (user + nice + system + interrupts + softirqs) / os.sysconf("SC_CLK_TCK")


def iperf(streams, folder, host, *options):
    """Runs that many iperf3 clients at once. Returns the sum of what they received, in Gbit/s, and the machine's
    CPU time meanwhile, in µs per datagram received for UDP and per MB for TCP."""
    ports = IPERF_PORTS[:streams]
    with contextlib.ExitStack() as servers:
        for port in ports:
            servers.enter_context(running(*INTERNET, "iperf3", "--server", "--bind", SERVER, "--port", str(port)))
        for port in ports:
            wait_for_listener(port, INTERNET)
        busy = busy_seconds()
        clients = [subprocess.Popen([folder / "iperf3", "-J", "--client", host, "--port", str(port), "--time",
                                     str(SECONDS), *options], stdout=subprocess.PIPE, text=True) for port in ports]
        reports = [json.loads(client.communicate(timeout=60)[0]) for client in clients]
        busy = busy_seconds() - busy
    for report in reports:
        if "error" in report:
            sys.exit(f"iperf3 to {host}: {report['error']}")
    received = [report["end"]["sum_received"] for report in reports]
    units = sum(total["bytes"] for total in received) / (DATAGRAM if "--udp" in options else 1e6)
    return sum(total["bits_per_second"] for total in received) / 1e9, busy * 1e6 / units


def wrk(folder, host, *options):
    """Returns the requests a second, and the machine's CPU time per request, in µs."""
    busy = busy_seconds()
    report = output_of(folder / "wrk", f"-d{SECONDS}s", *options, f"http://{host}/")
    busy = busy_seconds() - busy
    rate, count = re.search(r"Requests/sec:\s*(\S+)", report)[1], re.search(r"(\d+) requests in", report)[1]
    return float(rate), busy * 1e6 / int(count)


def tcp(streams):
    return lambda *way: iperf(streams, *way, "--reverse")


def udp(senders, *options):
    return lambda *way: iperf(senders, *way, "--udp", "--bitrate", "0", "--length", str(DATAGRAM), *options)


def requests(threads, connections, *options):
    return lambda *way: wrk(*way, f"-t{threads}", f"-c{connections}", *options)


# What runs, over which protocol, under which congestion control (None for the usual one), the ratios that judge it
# besides AGAINST_BASELINES, which judge every measure, and what its run's CPU time is divided by.
Measure = namedtuple("Measure", "title run protocol congestion_control ratios unit")
TRACKED = "tracking only"  # The way with no relay and connection tracking on.
TRACKED_HAPROXY = "HAProxy with tracking"  # HAProxy on that host.
AGAINST_HAPROXY = [("claimed", "HAProxy"), ("claimed", TRACKED_HAPROXY)]
AGAINST_NO_RELAY = [("claimed", "no relay")]
AGAINST_BOTH = AGAINST_HAPROXY + AGAINST_NO_RELAY
AGAINST_BASELINES = [("declined", "no relay"), ("declined", TRACKED)]
CLOSE = ("-H", "Connection: close")
MEASURES = {
    "tcp": Measure(f"TCP throughput, 1 stream, under {USUAL_CONGESTION_CONTROL} (Gbit/s received)", tcp(1), "TCP",
                   None, AGAINST_BOTH, "MB"),
    "tcp4": Measure(f"TCP throughput, {PARALLEL} streams", tcp(PARALLEL), "TCP", None, AGAINST_HAPROXY, "MB"),
    "reno": Measure("TCP throughput, 1 stream, under Reno, which does not pace its packets", tcp(1), "TCP", "reno",
                    AGAINST_BOTH, "MB"),
    "reno4": Measure(f"TCP throughput, {PARALLEL} streams, under Reno", tcp(PARALLEL), "TCP", "reno",
                     AGAINST_HAPROXY, "MB"),
    "round-trips": Measure("request round trips a second, 1 connection", requests(1, 1), "TCP", None,
                           AGAINST_HAPROXY, "request"),
    "round-trips64": Measure("request round trips a second, 64 connections", requests(4, 64), "TCP", None,
                             AGAINST_HAPROXY, "request"),
    "connections": Measure("new connections a second, 16 at once", requests(2, 16, *CLOSE), "TCP", None,
                           AGAINST_HAPROXY, "connection"),
    "connections64": Measure("new connections a second, 64 at once", requests(4, 64, *CLOSE), "TCP", None,
                             AGAINST_HAPROXY, "connection"),
    "udp": Measure(f"UDP of {DATAGRAM}-byte datagrams, 1 sender (Gbit/s received)", udp(1), "UDP", None,
                   AGAINST_NO_RELAY, "datagram"),
    "udp4": Measure(f"UDP of {DATAGRAM}-byte datagrams, {PARALLEL} senders", udp(PARALLEL), "UDP", None,
                    AGAINST_NO_RELAY, "datagram"),
    "udp-answers": Measure(f"UDP answers of {DATAGRAM}-byte datagrams from the far side, 1 sender",
                           udp(1, "--reverse"), "UDP", None, AGAINST_NO_RELAY, "datagram"),
}


@contextlib.contextmanager
def tracking():
    """Turns connection tracking on, as any stateful firewall does, with one rule that reads it on each path."""
    rule = "ct state established accept;"
    output_of("nft", f"table inet bench_tracking {{ chain out {{ type filter hook output priority 0; {rule} }}; "
                     f"chain pre {{ type filter hook prerouting priority 0; {rule} }}; }}")
    try:
        yield None
    finally:
        output_of("nft", "delete table inet bench_tracking")


def haproxy_relay():
    return haproxy("relay.cfg", HAPROXY_RELAY)


@contextlib.contextmanager
def tracked_haproxy_relay():
    with tracking(), haproxy_relay() as process:
        yield process


SYSTEM = Path("/usr/bin")
# What runs meanwhile, whose applications, where they connect, and what it relays. Every UDP flow is claimed.
WAYS = {
    "no relay": (contextlib.nullcontext, SYSTEM, SERVER, {"TCP", "UDP"}),
    TRACKED: (tracking, SYSTEM, SERVER, {"TCP", "UDP"}),
    "HAProxy": (haproxy_relay, SYSTEM, "127.0.0.1", {"TCP"}),
    TRACKED_HAPROXY: (tracked_haproxy_relay, SYSTEM, "127.0.0.1", {"TCP"}),
    "claimed": (extension, LISTED, SERVER, {"TCP", "UDP"}),
    "declined": (extension, SYSTEM, SERVER, {"TCP", "UDP"}),
}


def chosen(variable, names):
    """The names that the variable lists, in their table's order; all of them when it is unset."""
    wanted = set(filter(None, os.environ.get(variable, "").split(",")))
    if wanted - set(names):
        sys.exit(f"{variable} names {', '.join(sorted(wanted - set(names)))}; choose from {', '.join(names)}")
    return [name for name in names if not wanted or name in wanted]


@contextlib.contextmanager
def congestion_control(algorithm):
    def choose(name):
        for where in ((), INTERNET):
            output_of(*where, "sh", "-c", f"echo {name} >{CONGESTION_CONTROL}")

    if algorithm is None:
        yield
        return
    choose(algorithm)
    try:
        yield
    finally:
        choose(USUAL_CONGESTION_CONTROL)


def compare_ways(measures, ways):
    samples, threads = defaultdict(list), {}
    for _ in range(ROUNDS):
        for way in ways:
            relay, folder, host, protocols = WAYS[way]
            relayed = [name for name in measures if MEASURES[name].protocol in protocols]
            if not relayed:
                continue
            with relay() as process:
                for name in relayed:
                    with congestion_control(MEASURES[name].congestion_control):
                        samples[name, way].append(MEASURES[name].run(folder, host))
                if process:
                    threads[way] = len(list(Path(f"/proc/{process.pid}/task").iterdir()))
    ways = [way for way in ways if any((name, way) in samples for name in measures)]
    rates = {key: statistics.median(rate for rate, _ in values) for key, values in samples.items()}
    print_table(measures, ways, f"median of {ROUNDS}", rates, lambda measure: measure.title)
    print(f"\nThreads at the end of a round: {', '.join(f'{way} {count}' for way, count in threads.items())}.\n")
    costs = {key: statistics.median(cost for _, cost in values) for key, values in samples.items()}
    print_table(measures, ways, "µs of CPU, the whole machine's; less is less work", costs,
                lambda measure: f"per {measure.unit}: {measure.title.split(' (')[0]}")


def print_table(measures, ways, heading, median, title):
    def cell(key):
        if key not in median:
            return ""
        return f"{median[key]:,.{2 if median[key] < 10 else 1 if median[key] < 1000 else 0}f}"

    print(f"| {heading} | {' | '.join(ways)} | ratios |\n|---|{'--:|' * len(ways)}---|")
    for name in measures:
        ratios = [f"{way} {median[name, way] / median[name, other]:.2f} × {other}"
                  for way, other in [*MEASURES[name].ratios, *AGAINST_BASELINES]
                  if (name, way) in median and (name, other) in median]
        print(f"| {title(MEASURES[name])} | {' | '.join(cell((name, way)) for way in ways)} | {'; '.join(ratios)} |")


def connect_times(folder):
    curl = (folder / "curl", "--noproxy", "*", "-so", "/dev/null", "-w", "%{time_connect}", SERVER)
    return [float(output_of(*curl)) * 1e6 for _ in range(40)]


@contextlib.contextmanager
def crowd():
    with contextlib.ExitStack() as stack:
        files = [stack.enter_context(open("/dev/null")).fileno() for _ in range(40)]
        for _ in range(500):
            stack.enter_context(running("sleep", "120", pass_fds=files))
        yield


def status_sum(process, field, files="status"):
    return sum(int(value) for status in Path(f"/proc/{process.pid}").glob(files)
               for value in re.findall(rf"{field}:\s*(\d+)", status.read_text()))


def first_connections(folder):
    """Medians of the time that a new process takes to connect, in µs: alone, and beside a crowd."""
    alone, crowded = [], []
    for _ in range(ROUNDS):
        alone += connect_times(folder)
        with crowd():
            crowded += connect_times(folder)
    return statistics.median(alone), statistics.median(crowded)


def measure_footprint():
    direct = first_connections(SYSTEM)
    with extension() as process:
        time.sleep(5)  # The tunnel's own first datagrams, which the extension judges, come in these seconds.
        idle_memory = status_sum(process, "VmRSS") / 1024
        switches = status_sum(process, "ctxt_switches", "task/*/status")
        time.sleep(5)
        switches = status_sum(process, "ctxt_switches", "task/*/status") - switches
        claimed = first_connections(LISTED)
        with contextlib.ExitStack() as connections:
            for _ in range(5000):
                connection = connections.enter_context(socket.create_connection((LISTED_SERVER, HTTP), timeout=10))
                connection.sendall(b"GET / HTTP/1.1\r\nHost: bench\r\n\r\n")
                connection.recv(1024)
            busy_memory = status_sum(process, "VmRSS") / 1024
        time.sleep(10)
        after_memory = status_sum(process, "VmRSS") / 1024
    print(f"""
- A new process's first connection: {direct[0]:.0f} µs with no relay, {claimed[0]:.0f} µs claimed \
({claimed[0] / direct[0]:.2f} ×); beside 500 processes holding 20,000 descriptors, {direct[1]:.0f} µs and \
{claimed[1]:.0f} µs ({claimed[1] / direct[1]:.2f} × no relay; {claimed[1] / claimed[0]:.2f} × claimed alone).
- Resident memory: {idle_memory:.1f} MiB idle; {busy_memory:.1f} MiB with 5,000 idle claimed connections; \
{after_memory:.1f} MiB 10 s after they closed ({after_memory / idle_memory:.2f} × idle).
- Wake-ups in 5 idle seconds: {switches}.""")


def main():
    measures = chosen("BENCH_ONLY", [*MEASURES, "footprint"])
    ways = chosen("BENCH_WAYS", list(WAYS))
    resource.setrlimit(resource.RLIMIT_NOFILE, (resource.getrlimit(resource.RLIMIT_NOFILE)[1],) * 2)
    LISTED.mkdir(parents=True)
    for application in ("curl", "iperf3", "wrk"):
        shutil.copy(SYSTEM / application, LISTED)
    with haproxy("web.cfg", WEB_SERVER, INTERNET):
        if set(measures) - {"footprint"}:
            compare_ways([name for name in measures if name != "footprint"], ways)
        if "footprint" in measures:
            measure_footprint()


if __name__ == "__main__":
    main()
