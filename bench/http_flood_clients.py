"""The callers of bench/http_flood_bench.sh: many TCP clients at once against an HTTP server on
127.0.0.1, each from a local address of its own choosing (on Linux every 127.x.y.z address is this
machine, so clients on 127.0.0.2 are another caller than the program's good caller on 127.0.0.1).
Run with the system's python3; prints one JSON object when done.

  http_flood_clients.py idle PORT FIRST_SOURCE SOURCES CONNECTIONS SECONDS
      Keeps CONNECTIONS connections open that send nothing, spread over SOURCES addresses counting
      up from FIRST_SOURCE; each one the server closes is opened again at once, for SECONDS or
      until SIGTERM.
      Prints "connects" (connections opened), "closed" (closed by the server) and "open" (open at
      the end).

  http_flood_clients.py flood PORT SOURCE CLIENTS SECONDS REQUEST
      CLIENTS threads, each sending REQUEST ("\\r\\n" written as escapes) over a new connection
      from SOURCE as soon as the one before has ended, for SECONDS or until SIGTERM (the
      exchanges under way still end). Prints "statuses": how many exchanges ended with each
      status ("none": closed without a reply, "error": no connection or no answer within 20 s).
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


# Connects under way at once in idle mode.
CONNECTING = 256


def idle(port, first_source, sources, connections, seconds):
    # As many sockets as the hard limit allows, whatever the soft limit the bench was started with.
    hard = resource.getrlimit(resource.RLIMIT_NOFILE)[1]
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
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

    def record(status):
        with lock:
            statuses[status] = statuses.get(status, 0) + 1

    def client():
        while time.monotonic() < end and not stop.is_set():
            received = b""
            try:
                with socket.create_connection(("127.0.0.1", port), timeout=20, source_address=(source, 0)) as sock:
                    sock.sendall(request)
                    while True:
                        chunk = sock.recv(65536)
                        if not chunk:
                            break
                        received += chunk
            except ConnectionError:
                pass
            except OSError:
                record("error")
                continue
            record(received.split(b" ")[1].decode("latin-1") if received.startswith(b"HTTP/") else "none")

    threads = [threading.Thread(target=client, daemon=True) for _ in range(clients)]
    for thread in threads:
        thread.start()
    for thread in threads:
        while thread.is_alive():
            thread.join(0.2)
    print(json.dumps({"statuses": statuses}), flush=True)


def main():
    mode = sys.argv[1]
    if mode == "idle":
        idle(int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), int(sys.argv[5]), float(sys.argv[6]))
    elif mode == "flood":
        request = sys.argv[6].encode("latin-1").decode("unicode_escape").encode("latin-1")
        flood(int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), float(sys.argv[5]), request)
    else:
        sys.exit("http_flood_clients.py: unknown mode " + mode)


if __name__ == "__main__":
    main()
