"""Measures the extension beside HAProxy, socat and no relay at all, over the lab's cable. Run by scripts/bench."""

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
from collections import defaultdict
from pathlib import Path

ROUNDS = int(os.environ.get("BENCH_ROUNDS", 5))
SECONDS = 2
SERVER, LISTED_SERVER = "203.0.113.10", "203.0.113.11"
HTTP, IPERF = 80, 5201
WORK = Path("/run/bench")
LISTED = WORK / "listed"  # Copies of the applications, which the extension is told to claim.
CONGESTION_CONTROL = Path("/proc/sys/net/ipv4/tcp_congestion_control")
INTERNET = ["nsenter", "--net=/run/lab/internet"]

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
    f"listen port{port}\n  bind 127.0.0.1:{port}\n  server far {SERVER}:{port}\n" for port in (HTTP, IPERF))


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
    with running(*where, "haproxy", "-db", "-f", WORK / name):
        wait_for_listener(HTTP, where)
        yield


@contextlib.contextmanager
def socat():
    with contextlib.ExitStack() as stack:
        for kind, port, options in (("TCP", HTTP, ",fork,backlog=128"), ("TCP", IPERF, ",fork"), ("UDP", IPERF, "")):
            stack.enter_context(running("socat", "-b131072", f"{kind}4-LISTEN:{port},reuseaddr{options}",
                                        f"{kind}4:{SERVER}:{port}"))
            wait_for_listener(port, protocol="-" + kind[0].lower())
        yield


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


def iperf(folder, host, *options):
    with running(*INTERNET, "iperf3", "--server", "--bind", SERVER):
        wait_for_listener(IPERF, INTERNET)
        report = json.loads(output_of(folder / "iperf3", "-J", "--client", host, "--time", str(SECONDS), *options))
    if "error" in report:
        sys.exit(f"iperf3 to {host}: {report['error']}")
    return report["end"]["sum_received"]["bits_per_second"]


def wrk(folder, host, *options):
    report = output_of(folder / "wrk", f"-d{SECONDS}s", *options, f"http://{host}/")
    return float(re.search(r"Requests/sec:\s*(\S+)", report)[1])


MEASURES = {
    "throughput": lambda *way: iperf(*way) / 1e9,
    "round trips": lambda *way: wrk(*way, "-t1", "-c1"),
    "connections": lambda *way: wrk(*way, "-t2", "-c16", "-H", "Connection: close"),
    "datagrams": lambda *way: iperf(*way, "--udp", "--bitrate", "0", "--length", "1200") / 8 / 1200,
}
TITLES = {
    "throughput": f"TCP throughput, one stream, under {CONGESTION_CONTROL.read_text().strip()} (Gbit/s)",
    "unpaced": "the same under Reno, which does not pace its packets",
    "round trips": "request round trips a second, one connection",
    "connections": "new connections a second, 16 at a time",
    "datagrams": "UDP datagrams of 1200 bytes delivered a second",
}
SYSTEM = Path("/usr/bin")
# What runs meanwhile, whose applications, and where they connect. Every UDP flow is claimed; HAProxy relays none.
WAYS = {
    "no relay": (contextlib.nullcontext, SYSTEM, SERVER),
    "HAProxy": (lambda: haproxy("relay.cfg", HAPROXY_RELAY), SYSTEM, "127.0.0.1"),
    "socat": (socat, SYSTEM, "127.0.0.1"),
    "claimed": (extension, LISTED, SERVER),
    "declined": (extension, SYSTEM, SERVER),
}
RATIOS = [
    ("throughput", "claimed", "HAProxy"), ("round trips", "claimed", "HAProxy"),
    ("connections", "claimed", "HAProxy"), ("datagrams", "claimed", "socat"), ("datagrams", "claimed", "no relay"),
    ("unpaced", "claimed", "HAProxy"), ("unpaced", "declined", "no relay"),
    ("throughput", "declined", "no relay"), ("connections", "declined", "no relay"),
]


@contextlib.contextmanager
def congestion_control(algorithm):
    def choose(name):
        for where in ((), INTERNET):
            output_of(*where, "sh", "-c", f"echo {name} >{CONGESTION_CONTROL}")

    usual = CONGESTION_CONTROL.read_text().strip()
    choose(algorithm)
    yield
    choose(usual)


def compare_ways():
    samples = defaultdict(list)
    for _ in range(ROUNDS):
        for way, (relay, folder, host) in WAYS.items():
            with relay():
                for name, measure in MEASURES.items():
                    if name != "datagrams" or way not in ("HAProxy", "declined"):
                        samples[name, way].append(measure(folder, host))
            with congestion_control("reno"), relay():
                samples["unpaced", way].append(MEASURES["throughput"](folder, host))
    median = {key: statistics.median(values) for key, values in samples.items()}

    def cell(key):
        return "" if key not in median else f"{median[key]:,.{1 if median[key] < 1000 else 0}f}"

    print(f"| median of {ROUNDS} | {' | '.join(WAYS)} | ratios |\n|---|{'--:|' * len(WAYS)}---|")
    for name, title in TITLES.items():
        ratios = [f"{way} {median[name, way] / median[name, other]:.2f} × {other}"
                  for measure, way, other in RATIOS if measure == name]
        print(f"| {title} | {' | '.join(cell((name, way)) for way in WAYS)} | {'; '.join(ratios)} |")


def first_connections():
    curl = (LISTED / "curl", "--noproxy", "*", "-so", "/dev/null", "-w", "%{time_connect}", SERVER)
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


def measure_footprint():
    with extension() as process, contextlib.ExitStack() as connections:
        time.sleep(1)
        idle_memory = status_sum(process, "VmRSS") / 1024
        switches = status_sum(process, "ctxt_switches", "task/*/status")
        time.sleep(5)
        switches = status_sum(process, "ctxt_switches", "task/*/status") - switches
        quiet, crowded = [], []
        for _ in range(ROUNDS):
            quiet += first_connections()
            with crowd():
                crowded += first_connections()
        quiet, crowded = statistics.median(quiet), statistics.median(crowded)
        for _ in range(5000):
            connection = connections.enter_context(socket.create_connection((LISTED_SERVER, HTTP), timeout=10))
            connection.sendall(b"GET / HTTP/1.1\r\nHost: bench\r\n\r\n")
            connection.recv(1024)
        busy_memory = status_sum(process, "VmRSS") / 1024
    print(f"""
- A new process's first connection: {quiet:.0f} µs; beside 500 processes holding 20,000 descriptors, {crowded:.0f} µs \
({crowded / quiet:.2f} ×).
- Resident memory: {idle_memory:.1f} MiB idle; {busy_memory:.1f} MiB with 5,000 idle claimed connections.
- Wake-ups in 5 idle seconds: {switches}.""")


def main():
    resource.setrlimit(resource.RLIMIT_NOFILE, (resource.getrlimit(resource.RLIMIT_NOFILE)[1],) * 2)
    LISTED.mkdir(parents=True)
    for application in ("curl", "iperf3", "wrk"):
        shutil.copy(SYSTEM / application, LISTED)
    with haproxy("web.cfg", WEB_SERVER, INTERNET):
        compare_ways()
        measure_footprint()


if __name__ == "__main__":
    main()
