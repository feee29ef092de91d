"""Many TCP clients at once against an HTTP server on 127.0.0.1, for the tests of the servers'
limits and bench/http_flood_bench.sh. Each client connects from a local address of its own
choosing: on Linux every 127.x.y.z address is this machine, so a client bound to 127.0.0.2 is
another peer than one on 127.0.0.1. Run with the system's python3.

  crowd_client.py idle PORT FIRST_SOURCE SOURCES PER_SOURCE
      Waits for a line on standard input, then opens PER_SOURCE connections from each of SOURCES
      addresses counting up from FIRST_SOURCE (127.0.0.2, 127.0.0.3, ...) and sends nothing on
      them. Prints "ready <opened> <failed>" once every connect has ended (at most 10 s), then
      keeps the connections until standard input closes.

  crowd_client.py churn PORT FIRST_SOURCE SOURCES CONNECTIONS SECONDS
      Keeps CONNECTIONS connections open that send nothing, spread over SOURCES addresses counting
      up from FIRST_SOURCE; each one the server closes is opened again at once, for SECONDS or
      until SIGTERM. Prints one JSON object: "connects" (connections opened), "closed" (closed by
      the server), "failed" and "open" (open at the end).

  crowd_client.py flood PORT SOURCE CLIENTS SECONDS REQUEST
      CLIENTS threads, each sending REQUEST ("\\r\\n" written as escapes) over a new connection
      from SOURCE as soon as the one before has ended, for SECONDS or until SIGTERM (the exchanges
      under way still end). Prints one JSON object: "statuses", how many exchanges ended with each
      status ("none" for a connection closed or reset without a reply, "error" for a failed
      connect or no answer within 20 s), and "bodies", the body of the first reply of each status.

  crowd_client.py hangup PORT SOURCE SECONDS REQUEST
      One client sending REQUEST over a new connection from SOURCE, waiting a moment (50 ms) for
      an answer and closing the connection, then again at once, for SECONDS or until SIGTERM.
      Prints one JSON object: "sent" (requests sent) and "statuses", how many exchanges ended
      with each status within the moment ("quiet" when nothing came, "none" for a connection
      closed or reset without a reply, "error" for a failed connect).

  crowd_client.py each PORT FIRST_SOURCE SOURCES REQUEST
      Sends REQUEST once from each of SOURCES addresses counting up from FIRST_SOURCE, one after
      another, each waiting for its reply (at most 20 s). Prints one JSON object as flood does.
"""
import errno
import ipaddress
import json
import resource
import selectors
import signal
import socket
import sys
import threading
import time


# Connects under way at once in churn mode.
CONNECTING = 256


def raise_open_files_limit():
    # As many sockets as the hard limit allows, whatever soft limit the caller has.
    hard = resource.getrlimit(resource.RLIMIT_NOFILE)[1]
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))


def idle(port, first_source, sources, per_source):
    raise_open_files_limit()
    sys.stdin.readline()
    selector = selectors.DefaultSelector()
    pending = []
    failed = 0
    start = ipaddress.IPv4Address(first_source)
    for s in range(sources):
        for _ in range(per_source):
            sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            sock.setblocking(False)
            sock.bind((str(start + s), 0))
            if sock.connect_ex(("127.0.0.1", port)) not in (0, errno.EINPROGRESS):
                failed += 1
                sock.close()
                continue
            selector.register(sock, selectors.EVENT_WRITE)
            pending.append(sock)
    opened = []
    deadline = time.monotonic() + 10
    while pending and time.monotonic() < deadline:
        for key, _ in selector.select(timeout=0.2):
            sock = key.fileobj
            selector.unregister(sock)
            pending.remove(sock)
            if sock.getsockopt(socket.SOL_SOCKET, socket.SO_ERROR) == 0:
                opened.append(sock)
            else:
                failed += 1
                sock.close()
    failed += len(pending)
    print("ready", len(opened), failed, flush=True)
    sys.stdin.read()


def churn(port, first_source, sources, connections, seconds):
    raise_open_files_limit()
    selector = selectors.DefaultSelector()
    first = ipaddress.IPv4Address(first_source)
    counts = {"connects": 0, "closed": 0, "failed": 0}

    def open_one(slot):
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        sock.setblocking(False)
        sock.bind((str(first + slot % sources), 0))
        if sock.connect_ex(("127.0.0.1", port)) not in (0, errno.EINPROGRESS):
            counts["failed"] += 1
            sock.close()
            return False
        selector.register(sock, selectors.EVENT_READ | selectors.EVENT_WRITE, [slot, False])
        return True

    # Connects are started a few at a time, as fast as they end: a burst of hundreds at once would
    # overrun the server's accept queue, and the system would hold the rest back for seconds.
    waiting = list(range(connections))
    end = time.monotonic() + seconds
    stop = []
    signal.signal(signal.SIGTERM, lambda *_: stop.append(True))
    while time.monotonic() < end and not stop:
        for key, events in selector.select(timeout=0.01 if waiting else 0.2):
            sock, data = key.fileobj, key.data
            if not data[1]:
                # The connect has ended.
                if sock.getsockopt(socket.SOL_SOCKET, socket.SO_ERROR) != 0:
                    counts["failed"] += 1
                    selector.unregister(sock)
                    sock.close()
                    waiting.append(data[0])
                    continue
                data[1] = True
                counts["connects"] += 1
                selector.modify(sock, selectors.EVENT_READ, data)
                continue
            if events & selectors.EVENT_READ:
                try:
                    if sock.recv(65536):
                        continue
                except OSError:
                    pass
                counts["closed"] += 1
                selector.unregister(sock)
                sock.close()
                waiting.append(data[0])
        # Connections closed (or not opened yet) are opened again; a failed connect waits a pass.
        connecting = sum(1 for key in selector.get_map().values() if not key.data[1])
        again, waiting = waiting[:max(0, CONNECTING - connecting)], waiting[max(0, CONNECTING - connecting):]
        for slot in again:
            if not open_one(slot):
                waiting.append(slot)
    counts["open"] = sum(1 for key in selector.get_map().values() if key.data[1])
    print(json.dumps(counts), flush=True)


def flood(port, source, clients, seconds, request):
    end = time.monotonic() + seconds
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    lock = threading.Lock()
    statuses = {}
    bodies = {}

    def record(status, body=""):
        with lock:
            statuses[status] = statuses.get(status, 0) + 1
            bodies.setdefault(status, body)

    def client():
        while time.monotonic() < end and not stop.is_set():
            try:
                status, body = exchange(port, source, request, 20)
            except ConnectionError:
                status, body = "none", ""
            except OSError:
                record("error")
                continue
            record(status, body)

    threads = [threading.Thread(target=client, daemon=True) for _ in range(clients)]
    for thread in threads:
        thread.start()
    for thread in threads:
        while thread.is_alive():
            thread.join(0.2)
    print(json.dumps({"statuses": statuses, "bodies": bodies}), flush=True)


def exchange(port, source, request, timeout):
    """Sends the request from the source address and reads until the server closes the
    connection; the status of the reply ("none" when there was none) and its body."""
    received = b""
    with socket.create_connection(("127.0.0.1", port), timeout=timeout, source_address=(source, 0)) as sock:
        sock.sendall(request)
        try:
            while True:
                chunk = sock.recv(65536)
                if not chunk:
                    break
                received += chunk
        except ConnectionError:
            pass
    if not received.startswith(b"HTTP/"):
        return "none", ""
    head, _, body = received.partition(b"\n\n")
    return head.split(b" ")[1].decode("latin-1"), body.decode("latin-1")


def hangup(port, source, seconds, request):
    end = time.monotonic() + seconds
    stop = []
    signal.signal(signal.SIGTERM, lambda *_: stop.append(True))
    statuses = {}
    sent = 0
    while time.monotonic() < end and not stop:
        status = "quiet"
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=5, source_address=(source, 0)) as sock:
                sock.sendall(request)
                sent += 1
                sock.settimeout(0.05)
                try:
                    received = sock.recv(65536)
                    status = received.split(b" ")[1].decode("latin-1") if received.startswith(b"HTTP/") else "none"
                except socket.timeout:
                    pass
                except ConnectionError:
                    status = "none"
        except OSError:
            status = "error"
        statuses[status] = statuses.get(status, 0) + 1
    print(json.dumps({"sent": sent, "statuses": statuses}), flush=True)


def each(port, first_source, sources, request):
    statuses = {}
    bodies = {}
    first = ipaddress.IPv4Address(first_source)
    for s in range(sources):
        try:
            status, body = exchange(port, str(first + s), request, 20)
        except OSError:
            status, body = "error", ""
        statuses[status] = statuses.get(status, 0) + 1
        bodies.setdefault(status, body)
    print(json.dumps({"statuses": statuses, "bodies": bodies}), flush=True)


def unescaped(text):
    return text.encode("latin-1").decode("unicode_escape").encode("latin-1")


def main():
    mode = sys.argv[1]
    if mode == "idle":
        idle(int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), int(sys.argv[5]))
    elif mode == "churn":
        churn(int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), int(sys.argv[5]), float(sys.argv[6]))
    elif mode == "flood":
        flood(int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), float(sys.argv[5]), unescaped(sys.argv[6]))
    elif mode == "hangup":
        hangup(int(sys.argv[2]), sys.argv[3], float(sys.argv[4]), unescaped(sys.argv[5]))
    elif mode == "each":
        each(int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), unescaped(sys.argv[5]))
    else:
        sys.exit("crowd_client.py: unknown mode " + mode)


if __name__ == "__main__":
    main()
